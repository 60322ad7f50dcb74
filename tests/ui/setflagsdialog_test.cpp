// The Set Flags dialog on real widgets: the check-box rules, the two fillings, the values it
// hands over and those it refuses while staying open; and from the main window the three
// commands, the areas they change and what a save then writes.
#include "edittest.h"

#include "areas/views.h"
#include "settings/settings.h"
#include "ui/dialogs/setflagsdialog.h"
#include "ui/messagebox.h"
#include "ui/screentext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <memory>

using TDialogStep = std::function<void(TSetFlagsDialog&)>;
// Lets a function be a column of a data table: addColumn and QFETCH work only with types known to
// Qt's meta-type system. The macro must stand outside any namespace and before the first use of
// the type.
Q_DECLARE_METATYPE(TDialogStep)

namespace {

// Background of a value that can be edited; Silver is that of one whose box is clear.
const QColor White(Qt::white);
const QColor Silver(192, 192, 192);

// palette() comes with the colour group that fits the widget's present state, so the same call
// gives the disabled colour for a disabled control and the normal one otherwise.
QColor BaseColour(const QWidget* control) {
    return control->palette().color(QPalette::Base);
}

// A click where a check box takes it: on its indicator.
void ClickBox(QCheckBox* box) {
    // Toggles the box, so a second call clears it again. A real mouse event is used, at 6 pixels
    // from the left edge and half the height; a disabled box ignores it.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// Types text into widget key by key, letters beyond ASCII included.
void Type(QWidget* widget, const QString& text) {
    // The character travels in the text of the key event, and that text is what a field inserts.
    // The key code is only a filler: Key_A for all of ASCII, digits included, and Key_unknown for
    // the rest, such as Cyrillic.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, c.unicode() < 128 ? Qt::Key_A : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
    }
}

// Replaces a field's text as the operator would.
void Retype(QLineEdit* field, const QString& text) {
    // The field must be enabled, so its box has to be ticked first. With an empty text only the
    // deletion remains, which is how the tests produce an empty field.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    Type(field, text);
}

// The rightmost column of image with a dark pixel; -1 when none.
int InkRight(const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            // qGray runs from 0 for black to 255 for white. The limit of 100 passes over the pale
            // edges of smoothed letters and the background.
            if (qGray(image.pixel(x, y)) < 100) {
                return x;
            }
        }
    }
    return -1;
}

// Keeps the order in which the boxes were shown and leaves out other kinds, such as questions, so
// a test can compare the whole list with the messages it expects.
QStringList ErrorTexts() {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == TMessageBox::ErrorBox) {
            texts << shown.Text;
        }
    }
    return texts;
}

} // namespace

// The first group of tests works on the Dialog that init() makes over a small table. The second
// builds a TEditNode with a main window of its own and reaches the dialog through its commands,
// leaving the members D and Dialog alone.
class TSetFlagsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void StartsWithEveryBoxClearAndEveryValueSilver();
    void SqaFixOnlyBoxesFollowTheSettingsAtCreation_data();
    void SqaFixOnlyBoxesFollowTheSettingsAtCreation();
    void TickingABoxEnablesItsValueAndMovesTheFocus_data();
    void TickingABoxEnablesItsValueAndMovesTheFocus();
    void RadioRowsFollowTheirBox();
    void KeepMsgsGovernsSkipMsgs();
    void CurrentAreaFilling_data();
    void CurrentAreaFilling();
    void AllMarkedFillingEmptiesTheValuesAndKeepsTheBoxes();
    void MnemonicTicksTheBoxAndTypingReplacesTheValue();
    void ConfirmedValuesAreTheCheckedRows();
    void EnterAnywhereConfirms_data();
    void EnterAnywhereConfirms();
    void EscapeAndCancelHandNothingOver();
    void F1AsksForTheDialogsHelpTopic();
    void RefusedValuesKeepTheDialogOpen_data();
    void RefusedValuesKeepTheDialogOpen();
    void ShortAkaIsCompletedByTheMainAddress();
    void DescriptionInBothCodePagesIsTaken();

    // Through the main window on the sample node.
    void SetFlagsWorksOnMarkedAreasOrTheCurrentOne_data();
    void SetFlagsWorksOnMarkedAreasOrTheCurrentOne();
    void MarkedAreasHiddenByTheFilterAreNotTouched();
    void CancelChangesNothing();
    void BadNumberOnTheMainWindowChangesNoArea();
    void EmptyGridOpensNothing();
    void KeepMsgsByKeysIsSavedIntoTheSquishFile();
    void GroupAndDescriptionAreSavedIntoTheSqaFixFile();

private:
    // A null area stands for the filling for all marked areas, any other for the filling from that
    // one area.
    void Open(const TArea* area);
    // By position in the order init() adds them: 0 is R&D.TALK, 1 is NETMAIL.
    TArea& Area(int i) { return *D.AreaList[static_cast<size_t>(i)]; }

    // One test object serves all tests, so init() has to give D and Settings new values each time.
    // They and Text are declared in front of Dialog, which is built from them and so is destroyed
    // first.
    Datas D;
    TSettings Settings;
    TScreenText Text;
    std::unique_ptr<TSetFlagsDialog> Dialog;
};

// Gives the echo area a different kind of value in each field, so that a control filled from the
// wrong field shows: 500, -1, 20 and 0 for the numbers, 1 and 0 for the switches.
void TSetFlagsDialogTest::init() {
    ResetBoxes();
    D = Datas();
    D.MainAddress = "2:5020/1000";
    // Offered in the AKA list in this order; ConfirmedValuesAreTheCheckedRows picks index 1 and
    // expects 2:5020/1000.1.
    D.AddressList = {"2:5020/1000", "2:5020/1000.1", "2:50/100"};
    Settings = TSettings();
    // Must be set before the dialog is made at the end, because the dialog decides then which
    // boxes can be used.
    Settings.SqaFixPresent = true;
    // The name holds an ampersand on purpose: a label would normally take it for a mnemonic, and
    // CurrentAreaFilling checks that it is drawn.
    TArea& alpha = AddArea(D, "R&D.TALK", atEchoArea, {"2:5020/52"});
    alpha.Flags.Aka = "2:50/100";
    alpha.Group = "R";
    // The double quotes belong to the stored text and are expected in the field as well.
    alpha.Desc = "\"Research\"";
    alpha.Flags.PassThru = 1;
    alpha.Flags.HideMsgs = 0;
    alpha.Flags.StripPvt = 1;
    alpha.Flags.KeepMsgs = 500;
    alpha.Flags.KeepDays = -1;
    alpha.Flags.SkipMsgs = 20;
    alpha.AccessLevel = 0;
    // Visible and Rescan have three states: 1 is On, -1 is Off and 0 is None.
    alpha.Visible = -1;
    alpha.Rescan = 0;
    AddArea(D, "NETMAIL", atNetArea);
    Dialog = std::make_unique<TSetFlagsDialog>(D, Settings, Text);
}

// Also cleans up after a test that stopped half-way: it drops a step still waiting for a dialog
// and closes the dialog if it is open, before the object is deleted.
void TSetFlagsDialogTest::cleanup() {
    TDialogActs::Cancel();
    if (Dialog && Dialog->isVisible()) {
        Dialog->reject();
    }
    Dialog.reset();
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(TMessageBox::Unanswered(), 0);
}

// Fills first and opens afterwards. Filling does not touch the ticks, so a box ticked in an
// earlier opening is still ticked in this one.
void TSetFlagsDialogTest::Open(const TArea* area) {
    if (area) {
        Dialog->FillFromArea(*area);
    } else {
        Dialog->FillForAllMarked();
    }
    // open() returns at once, unlike exec(), so the test can go on and operate the dialog itself.
    Dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(Dialog.get()));
}

// Looks at the dialog straight from its constructor, neither filled nor opened.
void TSetFlagsDialogTest::StartsWithEveryBoxClearAndEveryValueSilver() {
    TSetFlagsDialog& d = *Dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Edit Area Parameters"));
    // The casts give the braced list one element type, which the loop needs.
    for (QCheckBox* box :
         {static_cast<QCheckBox*>(d.AkaCheck), static_cast<QCheckBox*>(d.GroupCheck),
          static_cast<QCheckBox*>(d.DescCheck), static_cast<QCheckBox*>(d.PassThruCheck),
          static_cast<QCheckBox*>(d.VisibleCheck), static_cast<QCheckBox*>(d.HideMsgsCheck),
          static_cast<QCheckBox*>(d.RescanCheck), static_cast<QCheckBox*>(d.StripMsgsCheck),
          static_cast<QCheckBox*>(d.KeepMsgsCheck), static_cast<QCheckBox*>(d.KeepDaysCheck),
          static_cast<QCheckBox*>(d.SkipMsgsCheck), static_cast<QCheckBox*>(d.AccessCheck)}) {
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    }
    for (QWidget* value :
         {static_cast<QWidget*>(d.AkaBox), static_cast<QWidget*>(d.GroupEdit),
          static_cast<QWidget*>(d.DescEdit), static_cast<QWidget*>(d.KeepMsgsEdit),
          static_cast<QWidget*>(d.KeepDaysEdit), static_cast<QWidget*>(d.SkipMsgsEdit),
          static_cast<QWidget*>(d.AccessEdit)}) {
        QVERIFY2(!value->isEnabled(), qPrintable(value->objectName()));
        QCOMPARE(BaseColour(value), Silver);
    }
    // Each row has On chosen from the start, although the buttons are disabled until the row's box
    // is ticked.
    for (QRadioButton* on : {d.PassThruOn, d.VisibleOn, d.HideMsgsOn, d.RescanOn, d.StripMsgsOn}) {
        QVERIFY2(on->isChecked(), qPrintable(on->objectName()));
        QVERIFY(!on->isEnabled());
    }
    for (QRadioButton* other : {d.PassThruOff, d.VisibleOff, d.VisibleNone, d.HideMsgsOff,
                                d.RescanOff, d.RescanNone, d.StripMsgsOff}) {
        QVERIFY(!other->isEnabled());
    }
    // Skip Msgs waits for Keep Msgs.
    QVERIFY(!d.SkipMsgsCheck->isEnabled());
    // The AKA list offers the node's addresses.
    QStringList offered;
    for (int i = 0; i < d.AkaBox->count(); ++i) {
        offered << d.AkaBox->itemText(i);
    }
    QCOMPARE(offered, (QStringList{QStringLiteral("2:5020/1000"), QStringLiteral("2:5020/1000.1"),
                                   QStringLiteral("2:50/100")}));
}

// The last two columns split the five boxes into two sets, because ParmaTosser compatibility takes
// away only Visible, Rescan and Access Level while SqaFix is present.
void TSetFlagsDialogTest::SqaFixOnlyBoxesFollowTheSettingsAtCreation_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("parma");
    QTest::addColumn<bool>("groupAndDesc");
    QTest::addColumn<bool>("visibleRescanAccess");
    QTest::newRow("SqaFix in use: every box") << true << false << true << true;
    QTest::newRow("no SqaFix: none of the five") << false << false << false << false;
    QTest::newRow("ParmaTosser: group and description, which Squish holds")
        << true << true << true << false;
}

void TSetFlagsDialogTest::SqaFixOnlyBoxesFollowTheSettingsAtCreation() {
    QFETCH(bool, present);
    QFETCH(bool, parma);
    QFETCH(bool, groupAndDesc);
    QFETCH(bool, visibleRescanAccess);
    Settings.SqaFixPresent = present;
    Settings.Config.ParmaTosserCompatible = parma;
    // The dialog from init() was made with SqaFix present, so the row's settings need a new one.
    Dialog = std::make_unique<TSetFlagsDialog>(D, Settings, Text);
    QCOMPARE(Dialog->GroupCheck->isEnabled(), groupAndDesc);
    QCOMPARE(Dialog->DescCheck->isEnabled(), groupAndDesc);
    QCOMPARE(Dialog->VisibleCheck->isEnabled(), visibleRescanAccess);
    QCOMPARE(Dialog->RescanCheck->isEnabled(), visibleRescanAccess);
    QCOMPARE(Dialog->AccessCheck->isEnabled(), visibleRescanAccess);
    // AKA and Pass Thru do not depend on these settings and can be used in every row.
    QVERIFY(Dialog->AkaCheck->isEnabled());
    QVERIFY(Dialog->PassThruCheck->isEnabled());

    // Decided once: a later change of the settings does not reach the dialog.
    Settings.SqaFixPresent = !present;
    Settings.Config.ParmaTosserCompatible = false;
    Open(&Area(0));
    QCOMPARE(Dialog->GroupCheck->isEnabled(), groupAndDesc);
    QCOMPARE(Dialog->AccessCheck->isEnabled(), visibleRescanAccess);
    // Only the row without SqaFix comes here: a click on the disabled box must not tick it.
    if (!groupAndDesc) {
        ClickBox(Dialog->GroupCheck);
        QVERIFY(!Dialog->GroupCheck->isChecked());
    }
}

// Box and value are object names, looked up with findChild. Skip Msgs has no row here because its
// box cannot be used before Keep Msgs is ticked; KeepMsgsGovernsSkipMsgs covers it.
void TSetFlagsDialogTest::TickingABoxEnablesItsValueAndMovesTheFocus_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text"); // as the current area fills it
    QTest::newRow("AKA") << "AkaCheck"
                         << "AkaBox"
                         << "2:50/100";
    QTest::newRow("Group") << "GroupCheck"
                           << "GroupEdit"
                           << "R";
    QTest::newRow("Desc") << "DescCheck"
                          << "DescEdit"
                          << "\"Research\"";
    QTest::newRow("Keep Msgs") << "KeepMsgsCheck"
                               << "KeepMsgsEdit"
                               << "500";
    QTest::newRow("Keep Days") << "KeepDaysCheck"
                               << "KeepDaysEdit"
                               << "-1";
    QTest::newRow("Access Level") << "AccessCheck"
                                  << "AccessEdit"
                                  << "0";
}

void TSetFlagsDialogTest::TickingABoxEnablesItsValueAndMovesTheFocus() {
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, text);
    Open(&Area(0));
    auto* check = Dialog->findChild<QCheckBox*>(box);
    auto* control = Dialog->findChild<QWidget*>(value);
    QVERIFY(check && control);
    // The AKA value is a combo and the others are line edits. The plain cast holds only as long as
    // each value named in the table is one of the two.
    const auto shown = [control] {
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            return combo->currentText();
        }
        return static_cast<QLineEdit*>(control)->text();
    };

    ClickBox(check);
    QVERIFY(check->isChecked());
    QVERIFY(control->isEnabled());
    QCOMPARE(BaseColour(control), White);
    // An editable combo may pass the focus on to the line edit inside it, so a focused child
    // counts as well.
    QVERIFY(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(shown(), text);

    ClickBox(check);
    QVERIFY(!check->isChecked());
    QVERIFY(!control->isEnabled());
    QCOMPARE(BaseColour(control), Silver);
    QCOMPARE(shown(), text); // the text is kept either way
}

// For each row: a choice exists before the box is ticked, the box enables all its buttons, exactly
// one stays chosen after a click, and clearing the box disables them without losing the choice.
void TSetFlagsDialogTest::RadioRowsFollowTheirBox() {
    Open(&Area(0));
    TSetFlagsDialog& d = *Dialog;
    // The last button of each row is the one clicked below. For this area that moves Pass Thru
    // from On to Off, Visible from Off to None and Strip Msgs from On to Off; the other two rows
    // are there already.
    const struct {
        QCheckBox* Box;
        QList<QRadioButton*> Buttons;
    } rows[] = {{d.PassThruCheck, {d.PassThruOn, d.PassThruOff}},
                {d.VisibleCheck, {d.VisibleOn, d.VisibleOff, d.VisibleNone}},
                {d.HideMsgsCheck, {d.HideMsgsOn, d.HideMsgsOff}},
                {d.RescanCheck, {d.RescanOn, d.RescanOff, d.RescanNone}},
                {d.StripMsgsCheck, {d.StripMsgsOn, d.StripMsgsOff}}};
    for (const auto& row : rows) {
        QRadioButton* chosen = nullptr;
        for (QRadioButton* button : row.Buttons) {
            if (button->isChecked()) {
                chosen = button;
            }
        }
        // The filling must have chosen a button even though the row is still disabled.
        QVERIFY(chosen != nullptr);
        ClickBox(row.Box);
        for (QRadioButton* button : row.Buttons) {
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        }
        // One choice per row.
        QTest::mouseClick(row.Buttons.last(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        int checked = 0;
        // Counts over the whole row, so two buttons that do not exclude each other would be
        // noticed.
        for (QRadioButton* button : row.Buttons) {
            checked += button->isChecked() ? 1 : 0;
        }
        QCOMPARE(checked, 1);
        QVERIFY(row.Buttons.last()->isChecked());
        ClickBox(row.Box);
        for (QRadioButton* button : row.Buttons) {
            QVERIFY(!button->isEnabled());
        }
        QVERIFY(row.Buttons.last()->isChecked()); // the choice is kept
    }
}

void TSetFlagsDialogTest::KeepMsgsGovernsSkipMsgs() {
    Open(&Area(0));
    TSetFlagsDialog& d = *Dialog;
    QVERIFY(!d.SkipMsgsCheck->isEnabled());
    ClickBox(d.KeepMsgsCheck);
    QVERIFY(d.SkipMsgsCheck->isEnabled());
    // Ticked while it can be, so that the next step has something to clear.
    ClickBox(d.SkipMsgsCheck);
    QVERIFY(d.SkipMsgsEdit->isEnabled());
    // Clearing Keep Msgs clears and disables Skip Msgs, and so its field.
    ClickBox(d.KeepMsgsCheck);
    QVERIFY(!d.SkipMsgsCheck->isChecked());
    QVERIFY(!d.SkipMsgsCheck->isEnabled());
    QVERIFY(!d.SkipMsgsEdit->isEnabled());
    QCOMPARE(BaseColour(d.SkipMsgsEdit), Silver);
    // Keep Msgs is clear at this point. The next opening keeps it so, and therefore the click
    // there ticks it.
    Dialog->reject();

    // The next opening with Keep Msgs ticked offers Skip Msgs again.
    Open(&Area(0));
    ClickBox(d.KeepMsgsCheck);
    Dialog->reject();
    // Opened with the other filling on purpose: the tick of Keep Msgs survives it, and with the
    // tick the use of Skip Msgs.
    Open(nullptr);
    QVERIFY(d.KeepMsgsCheck->isChecked());
    QVERIFY(d.SkipMsgsCheck->isEnabled());
}

// Between them the three rows take Visible and Rescan through -1, 0 and 1, never with the same
// value in both, so a mix-up of the two fields shows.
void TSetFlagsDialogTest::CurrentAreaFilling_data() {
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("rescan");
    QTest::addColumn<QString>("visibleChosen");
    QTest::addColumn<QString>("rescanChosen");
    QTest::newRow("Off and None") << -1 << 0 << "VisibleOff"
                                  << "RescanNone";
    QTest::newRow("On and Off") << 1 << -1 << "VisibleOn"
                                << "RescanOff";
    QTest::newRow("None and On") << 0 << 1 << "VisibleNone"
                                 << "RescanOn";
}

void TSetFlagsDialogTest::CurrentAreaFilling() {
    QFETCH(int, visible);
    QFETCH(int, rescan);
    QFETCH(QString, visibleChosen);
    QFETCH(QString, rescanChosen);
    // Before Open, since the dialog copies the values from the area while it is being filled.
    Area(0).Visible = visible;
    Area(0).Rescan = rescan;
    Open(&Area(0));
    TSetFlagsDialog& d = *Dialog;
    QVERIFY(d.NameCaption->isVisible());
    QVERIFY(d.TypeCaption->isVisible());
    QVERIFY(d.TypeLabel->isVisible());
    QCOMPARE(d.NameLabel->text(), QStringLiteral("R&D.TALK"));
    QCOMPARE(d.TypeLabel->text(), QStringLiteral("Echo"));
    QCOMPARE(d.AkaBox->currentText(), QStringLiteral("2:50/100"));
    QCOMPARE(d.GroupEdit->text(), QStringLiteral("R"));
    QCOMPARE(d.DescEdit->text(), QStringLiteral("\"Research\""));
    QVERIFY(d.PassThruOn->isChecked());
    // Hide Msgs has just two states, so the 0 of the area reads as Off; for Visible and Rescan a 0
    // would be None.
    QVERIFY(d.HideMsgsOff->isChecked());
    QVERIFY(d.StripMsgsOn->isChecked());
    QVERIFY(d.findChild<QRadioButton*>(visibleChosen)->isChecked());
    QVERIFY(d.findChild<QRadioButton*>(rescanChosen)->isChecked());
    QCOMPARE(d.KeepMsgsEdit->text(), QStringLiteral("500"));
    QCOMPARE(d.KeepDaysEdit->text(), QStringLiteral("-1"));
    QCOMPARE(d.SkipMsgsEdit->text(), QStringLiteral("20"));
    QCOMPARE(d.AccessEdit->text(), QStringLiteral("0"));
    // The ampersand of the name is drawn, not taken for a mnemonic: the ink reaches as far as
    // the whole name does.
    const QFontMetrics metrics(d.NameLabel->font());
    // Draws the label into an image. Its text() would return the name with the ampersand in either
    // case, so only the pixels can tell what is shown.
    const int inked = InkRight(d.NameLabel->grab().toImage());
    // Taken for a mnemonic, the ampersand would vanish and the ink would end at about the width of
    // "RD.TALK". Drawn, it adds its own width; asking for half of that leaves room for the empty
    // space beside the last letter.
    QVERIFY2(inked > metrics.horizontalAdvance(QStringLiteral("RD.TALK")) +
                         metrics.horizontalAdvance(QLatin1Char('&')) / 2,
             qPrintable(QString::number(inked)));
    Dialog->reject();

    // The second filling of the same dialog: nothing of the first area may remain, and an area
    // that sets no Keep Msgs shows -1.
    Open(&Area(1));
    QCOMPARE(d.NameLabel->text(), QStringLiteral("NETMAIL"));
    QCOMPARE(d.TypeLabel->text(), QStringLiteral("Mail"));
    QCOMPARE(d.AkaBox->currentText(), QStringLiteral("2:5020/1000")); // AddArea's address
    QCOMPARE(d.KeepMsgsEdit->text(), QStringLiteral("-1"));
}

// Opens the same dialog three times: for one area, for all marked ones, and for the one area
// again. Values and labels follow each filling, while the ticks come from the user and stay.
void TSetFlagsDialogTest::AllMarkedFillingEmptiesTheValuesAndKeepsTheBoxes() {
    Open(&Area(0));
    TSetFlagsDialog& d = *Dialog;
    ClickBox(d.GroupCheck);
    ClickBox(d.PassThruCheck);
    // Moves the choice away from On, so that the On expected after the next filling must have been
    // set by that filling.
    QTest::mouseClick(d.PassThruOff, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    ClickBox(d.KeepMsgsCheck);
    Dialog->reject();

    Open(nullptr);
    QVERIFY(!d.NameCaption->isVisible());
    QVERIFY(!d.TypeCaption->isVisible());
    QVERIFY(!d.TypeLabel->isVisible());
    QCOMPARE(d.NameLabel->text(), QStringLiteral("Edit parameters for all selected areas"));
    // The marked areas may differ, so no value is offered: the fields are empty and not filled
    // from one of them.
    QCOMPARE(d.AkaBox->currentText(), QString());
    QCOMPARE(d.GroupEdit->text(), QString());
    QCOMPARE(d.DescEdit->text(), QString());
    for (QLineEdit* edit : {d.KeepMsgsEdit, d.KeepDaysEdit, d.SkipMsgsEdit, d.AccessEdit}) {
        QCOMPARE(edit->text(), QString());
    }
    for (QRadioButton* on : {d.PassThruOn, d.VisibleOn, d.HideMsgsOn, d.RescanOn, d.StripMsgsOn}) {
        QVERIFY(on->isChecked());
    }
    // The boxes stay as they were left, their values usable.
    QVERIFY(d.GroupCheck->isChecked());
    QVERIFY(d.GroupEdit->isEnabled());
    QVERIFY(d.PassThruCheck->isChecked());
    QVERIFY(d.PassThruOn->isEnabled());
    QVERIFY(d.KeepMsgsCheck->isChecked());
    QVERIFY(!d.AkaCheck->isChecked());

    // Back on one area: its values, the boxes still as left.
    Dialog->reject();
    Open(&Area(0));
    QVERIFY(d.NameCaption->isVisible());
    QCOMPARE(d.GroupEdit->text(), QStringLiteral("R"));
    QVERIFY(d.GroupCheck->isChecked());
}

void TSetFlagsDialogTest::MnemonicTicksTheBoxAndTypingReplacesTheValue() {
    Open(&Area(0));
    // Sent to the dialog and not to the box: the shortcut has to find the box by itself.
    QTest::keyClick(Dialog.get(), Qt::Key_M, Qt::AltModifier);
    // At once: the keys typed next reach the field, and replace its text.
    QVERIFY(Dialog->KeepMsgsCheck->isChecked());
    QVERIFY(Dialog->KeepMsgsEdit->hasFocus());
    // The field holds 500 from the area. Were its text not selected, the typed digits would join
    // it, as in 500300, instead of replacing it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    QVERIFY(!Dialog->isVisible());
    // Only a reference, good for as long as Dialog lives; here the dialog is hidden but not
    // deleted.
    const TSetFlagsValues& v = Dialog->Values();
    QVERIFY(v.KeepMsgs.Checked);
    QCOMPARE(v.KeepMsgs.Text, std::string("300"));
    QVERIFY(v.AnyChecked());
    QVERIFY(!v.KeepDays.Checked && !v.Aka.Checked && !v.PassThru.Checked);
}

// Ticks rows of each kind, some edited and some left as filled, and checks that Values() reports
// these as checked and the others not, although the other fields hold text too, such as the group
// "R".
void TSetFlagsDialogTest::ConfirmedValuesAreTheCheckedRows() {
    Open(&Area(0));
    TSetFlagsDialog& d = *Dialog;
    ClickBox(d.AkaCheck);
    d.AkaBox->setCurrentIndex(1);
    ClickBox(d.DescCheck);
    Retype(d.DescEdit, QStringLiteral("Путешествия и походы"));
    ClickBox(d.VisibleCheck);
    QTest::mouseClick(d.VisibleNone, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    ClickBox(d.StripMsgsCheck);
    QTest::mouseClick(d.StripMsgsOff, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    // Must come before Skip Msgs, whose box is disabled until then. Its text is not changed, so
    // the filled 500 is handed over.
    ClickBox(d.KeepMsgsCheck);
    ClickBox(d.SkipMsgsCheck);
    Retype(d.SkipMsgsEdit, QStringLiteral("-1"));
    ClickBox(d.AccessCheck);
    // The sign shows that numbers are checked but not rewritten: "+7" is accepted and comes back
    // as "+7".
    Retype(d.AccessEdit, QStringLiteral("+7"));
    QTest::mouseClick(d.OkButton, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));

    const TSetFlagsValues& v = d.Values();
    QVERIFY(v.Aka.Checked);
    QCOMPARE(v.Aka.Text, std::string("2:5020/1000.1"));
    QVERIFY(!v.Group.Checked);
    QVERIFY(v.Desc.Checked);
    // The description is handed over in the bytes of the ANSI code page and not in those of the
    // OEM page.
    QCOMPARE(v.Desc.Text, Text.ToAnsi(QStringLiteral("Путешествия и походы")));
    QVERIFY(!v.PassThru.Checked && !v.HideMsgs.Checked && !v.Rescan.Checked);
    QVERIFY(v.Visible.Checked);
    // None is a choice of its own and differs from a row that is not checked: that one says
    // nothing about the areas.
    QCOMPARE(v.Visible.Choice, TFlagChoice::None);
    QVERIFY(v.StripMsgs.Checked);
    QCOMPARE(v.StripMsgs.Choice, TFlagChoice::Off);
    QVERIFY(v.KeepMsgs.Checked);
    QCOMPARE(v.KeepMsgs.Text, std::string("500"));
    QVERIFY(v.SkipMsgs.Checked);
    QCOMPARE(v.SkipMsgs.Text, std::string("-1"));
    QVERIFY(!v.KeepDays.Checked);
    QVERIFY(v.Access.Checked);
    QCOMPARE(v.Access.Text, std::string("+7"));
    QCOMPARE(ErrorTexts(), QStringList());
}

void TSetFlagsDialogTest::EnterAnywhereConfirms_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the AKA box") << "AkaBox";
    QTest::newRow("in the description") << "DescEdit";
    QTest::newRow("on a check box") << "HideMsgsCheck";
    QTest::newRow("on a radio button") << "RescanOff";
    // Even here Return confirms; only a click on the button, or Escape, cancels.
    QTest::newRow("on the Cancel button") << "CancelButton";
}

void TSetFlagsDialogTest::EnterAnywhereConfirms() {
    QFETCH(QString, focus);
    Open(&Area(0));
    // Ticks the rows whose value controls appear in the table, since a disabled AkaBox, DescEdit
    // or RescanOff could not take the focus. The Rescan tick is also the one looked for in the
    // values at the end.
    for (QCheckBox* box :
         {static_cast<QCheckBox*>(Dialog->AkaCheck), static_cast<QCheckBox*>(Dialog->DescCheck),
          static_cast<QCheckBox*>(Dialog->RescanCheck)}) {
        ClickBox(box);
    }
    auto* target = Dialog->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // With the AKA box the focus may sit in the line edit inside it. The key goes to whatever
    // really has the focus, as it would from a keyboard.
    QWidget* receiver = QApplication::focusWidget();
    QVERIFY(receiver == target || target->isAncestorOf(receiver));
    QTest::keyClick(receiver, Qt::Key_Return);
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    QVERIFY(!Dialog->isVisible());
    QVERIFY(Dialog->Values().Rescan.Checked);
}

void TSetFlagsDialogTest::EscapeAndCancelHandNothingOver() {
    Open(&Area(0));
    ClickBox(Dialog->KeepMsgsCheck);
    // Sent to the field, so Escape has to work from inside an edit control too.
    QTest::keyClick(Dialog->KeepMsgsEdit, Qt::Key_Escape);
    QCOMPARE(Dialog->result(), int(QDialog::Rejected));
    // Rejected is 0, which is also what open() puts into the result, so only the hidden dialog
    // proves that it was closed.
    QVERIFY(!Dialog->isVisible());
    // Opened again for the second way out. Keep Msgs is still ticked from the first round, as a
    // cancelled dialog keeps its ticks.
    Open(&Area(0));
    QTest::mouseClick(Dialog->CancelButton, Qt::LeftButton);
    QCOMPARE(Dialog->result(), int(QDialog::Rejected));
    QVERIFY(!Dialog->isVisible());
}

// The spy is connected before the opening. The key goes to a check box, so the request must come
// from any control the user happens to be in and leave the dialog open.
void TSetFlagsDialogTest::F1AsksForTheDialogsHelpTopic() {
    QSignalSpy help(Dialog.get(), &TSetFlagsDialog::HelpRequested);
    Open(&Area(0));
    QTest::keyClick(Dialog->PassThruCheck, Qt::Key_F1);
    QCOMPARE(help.count(), 1);
    // The first argument of the first signal: the number of the help topic.
    QCOMPARE(help.at(0).at(0).toInt(), 2);
    QVERIFY(Dialog->isVisible());
}

// Each row carries a function that brings one bad value into the dialog, the one message it must
// cause, and the control that must have the focus afterwards.
void TSetFlagsDialogTest::RefusedValuesKeepTheDialogOpen_data() {
    QTest::addColumn<TDialogStep>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field"); // has the focus afterwards

    // Builds the step for a number field. It copies what it needs, because the step runs only when
    // the test fetches it, after this function has returned; the two names are string literals and
    // remain valid.
    const auto number = [](const char* box, const char* edit, const QString& text) {
        return TDialogStep([=](TSetFlagsDialog& d) {
            // The Skip Msgs box can be ticked only after Keep Msgs. The 500 filled in there is
            // valid, so the one message concerns Skip Msgs.
            if (QLatin1String(box) == QLatin1String("SkipMsgsCheck")) {
                ClickBox(d.KeepMsgsCheck);
            }
            ClickBox(d.findChild<QCheckBox*>(QLatin1String(box)));
            Retype(d.findChild<QLineEdit*>(QLatin1String(edit)), text);
        });
    };
    // The text appears between the quotes just as typed, so an empty field gives '' at the start.
    const auto invalid = [](const char* text) {
        return QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(text));
    };
    QTest::newRow("Keep Msgs empty")
        << number("KeepMsgsCheck", "KeepMsgsEdit", QString()) << invalid("") << "KeepMsgsEdit";
    QTest::newRow("Keep Days not a number")
        << number("KeepDaysCheck", "KeepDaysEdit", QStringLiteral("30d")) << invalid("30d")
        << "KeepDaysEdit";
    // 2147483648 is two to the power of 31, one more than a signed 32-bit number can hold.
    QTest::newRow("Skip Msgs above 32 bits")
        << number("SkipMsgsCheck", "SkipMsgsEdit", QStringLiteral("2147483648"))
        << invalid("2147483648") << "SkipMsgsEdit";
    // Blanks are not trimmed from numbers, unlike those around an AKA, which
    // ShortAkaIsCompletedByTheMainAddress shows being dropped.
    QTest::newRow("Access Level with a blank")
        << number("AccessCheck", "AccessEdit", QStringLiteral(" 5")) << invalid(" 5")
        << "AccessEdit";
    QTest::newRow("Keep Msgs a fraction")
        << number("KeepMsgsCheck", "KeepMsgsEdit", QStringLiteral("1.5")) << invalid("1.5")
        << "KeepMsgsEdit";

    const auto group = [](const QString& text) {
        return TDialogStep([=](TSetFlagsDialog& d) {
            ClickBox(d.GroupCheck);
            Retype(d.GroupEdit, text);
        });
    };
    QTest::newRow("group empty")
        << group(QString())
        << "Group must not be empty: every SqaFix area statement names its group"
        << "GroupEdit";
    QTest::newRow("group of two words")
        << group(QStringLiteral("two words")) << "Group must be one word without blanks"
        << "GroupEdit";
    // The euro sign does not exist in CP866, so the message names both the character and that
    // page.
    QTest::newRow("group with a character the OEM page lacks")
        << group(QStringLiteral("G€"))
        << "The group holds the character '€', which the code page CP866 of the configuration "
           "files lacks."
        << "GroupEdit";

    // The box already shows 2:50/100, so all of it is selected and the typing replaces it. Plain
    // keyClicks is enough, as addresses are ASCII.
    const auto aka = [](const QString& text) {
        return TDialogStep([=](TSetFlagsDialog& d) {
            ClickBox(d.AkaCheck);
            d.AkaBox->lineEdit()->selectAll();
            QTest::keyClicks(d.AkaBox->lineEdit(), text);
        });
    };
    // Begins with the closing quote, so each row puts the opening quote and the typed text in
    // front of it.
    const QString akaTail = QStringLiteral(
        "' is not a FidoNet address: type zone:net/node or zone:net/node.point, or a short form "
        "that the main address 2:5020/1000 completes.");
    QTest::newRow("AKA a word") << aka(QStringLiteral("myaka"))
                                << QStringLiteral("'myaka") + akaTail << "AkaBox";
    // 99999 does not fit into 16 bits: no part of an address may exceed 65535.
    QTest::newRow("AKA with a part above 65535")
        << aka(QStringLiteral("2:99999/1")) << QStringLiteral("'2:99999/1") + akaTail << "AkaBox";
    // The dot announces a point number, and none follows.
    QTest::newRow("AKA ending in a dot")
        << aka(QStringLiteral("2:5020/52.")) << QStringLiteral("'2:5020/52.") + akaTail << "AkaBox";

    const auto desc = [](const QString& text) {
        return TDialogStep([=](TSetFlagsDialog& d) {
            ClickBox(d.DescCheck);
            Retype(d.DescEdit, text);
        });
    };
    // CP1251 has the euro sign and CP866 does not, so this text passes the one page and fails at
    // the other: a description must fit both.
    QTest::newRow("description with a character the OEM page lacks")
        << desc(QStringLiteral("Путешествия €"))
        << "The description holds the character '€', which the code page CP866 of the "
           "configuration files lacks."
        << "DescEdit";
    // Quotes around the whole text are accepted, as in "Research"; these stand in the middle.
    QTest::newRow("description with a double quote of its own")
        << desc(QStringLiteral("say \"hi\" now"))
        << "The description cannot be written so that it reads back: its description holds a "
           "double quote that would end it early."
        << "DescEdit";
    // Neither page has Greek letters. The message names CP1251, and the first letter that is
    // missing stands for all the others.
    QTest::newRow("description with a character neither page has")
        << desc(QStringLiteral("Ελλάδα"))
        << "The description holds the character 'Ε', which the code page CP1251 of the "
           "configuration files lacks."
        << "DescEdit";
}

void TSetFlagsDialogTest::RefusedValuesKeepTheDialogOpen() {
    QFETCH(TDialogStep, step);
    QFETCH(QString, message);
    QFETCH(QString, field);
    Open(&Area(0));
    // A good value in front of the bad one: nothing at all is handed over.
    ClickBox(Dialog->PassThruCheck);
    step(*Dialog);
    QTest::mouseClick(Dialog->OkButton, Qt::LeftButton);
    // The whole list is compared, so a second message for the same attempt would fail the test
    // too.
    QCOMPARE(ErrorTexts(), QStringList{message});
    QVERIFY(Dialog->isVisible());
    // open() has set the result to 0, which is Rejected. It still being 0 with the dialog visible
    // means that OK accepted nothing.
    QCOMPARE(Dialog->result(), int(QDialog::Rejected));
    auto* expected = Dialog->findChild<QWidget*>(field);
    QVERIFY(expected->hasFocus() || expected->isAncestorOf(QApplication::focusWidget()));
}

void TSetFlagsDialogTest::ShortAkaIsCompletedByTheMainAddress() {
    Open(&Area(0));
    ClickBox(Dialog->AkaCheck);
    Dialog->AkaBox->lineEdit()->selectAll();
    // The blanks on both sides are dropped, and zone and net come from the main address
    // 2:5020/1000: "1000.7" becomes 2:5020/1000.7.
    QTest::keyClicks(Dialog->AkaBox->lineEdit(), QStringLiteral(" 1000.7 "));
    QTest::keyClick(Dialog->AkaBox->lineEdit(), Qt::Key_Enter);
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    QCOMPARE(Dialog->Values().Aka.Text, std::string("2:5020/1000.7"));

    // An empty AKA gives the area the main address.
    Open(&Area(0));
    // The AKA box is still ticked from the first opening, so it is not clicked again; that would
    // clear it.
    Dialog->AkaBox->lineEdit()->clear();
    QTest::keyClick(Dialog->AkaBox->lineEdit(), Qt::Key_Enter);
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    // The tick tells this from a row left alone: both texts may be empty, but only a checked row
    // changes the areas.
    QVERIFY(Dialog->Values().Aka.Checked);
    QCOMPARE(Dialog->Values().Aka.Text, std::string());
}

// The counterpart of the refused descriptions: Cyrillic letters are in both pages, and a pair of
// quotes around the whole text is no obstacle.
void TSetFlagsDialogTest::DescriptionInBothCodePagesIsTaken() {
    Open(&Area(0));
    ClickBox(Dialog->DescCheck);
    // A question mark is a character of its own, not a lost one.
    Retype(Dialog->DescEdit, QStringLiteral("\"Что? Где? Когда?\""));
    QTest::keyClick(Dialog->DescEdit, Qt::Key_Return);
    QCOMPARE(ErrorTexts(), QStringList());
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    // Converted back from the ANSI bytes, so a letter lost on the way would show as a difference.
    QCOMPARE(Text.Ansi(Dialog->Values().Desc.Text), QStringLiteral("\"Что? Где? Когда?\""));
}

// ---- through the main window -----------------------------------------------------------------

void TSetFlagsDialogTest::SetFlagsWorksOnMarkedAreasOrTheCurrentOne_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<bool>("allMarkedMode");
    const QStringList none;
    const QStringList two{QStringLiteral("ALPHA.ECHO"), QStringLiteral("DELTA.ECHO")};
    // The area the test moves to before the command. It is not among the marked ones, so each row
    // shows clearly which of the two sets was used.
    const QStringList current{QStringLiteral("CHARLIE.ECHO")};
    QTest::newRow("Ctrl+F without marks: the current area") << "Ctrl+F" << none << current << false;
    QTest::newRow("Ctrl+F with marks: every marked area") << "Ctrl+F" << two << two << true;
    QTest::newRow("context menu with marks") << "context" << two << two << true;
    QTest::newRow("Ctrl+Alt+F with marks: still the current area")
        << "Ctrl+Alt+F" << two << current << false;
}

void TSetFlagsDialogTest::SetFlagsWorksOnMarkedAreasOrTheCurrentOne() {
    QFETCH(QString, command);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, changed);
    QFETCH(bool, allMarkedMode);
    TEditNode node;
    std::vector<std::string> names;
    for (const QString& name : marked) {
        names.push_back(name.toStdString());
    }
    for (const std::string& name : names) {
        node.Area(name.c_str()).Marked = 1;
    }
    node.Window()->RefreshGrid();
    // After the refresh, so that the current row is chosen in the grid as it will be when the
    // command runs.
    node.Go("CHARLIE.ECHO");

    bool labelsHidden = false;
    // Registered before the command, which opens the dialog and comes back only when it is closed.
    // The dialog is recognised by its object name, on which the cast below relies.
    TDialogActs::When("SetFlagsDialog", [&labelsHidden](QDialog* dialog) {
        auto* d = static_cast<TSetFlagsDialog*>(dialog);
        // The type label is hidden only in the filling for all marked areas, so it tells which of
        // the two the command used. Noted here, as the label is not visible once the dialog is
        // closed.
        labelsHidden = !d->TypeLabel->isVisible();
        ClickBox(d->PassThruCheck);
        QTest::mouseClick(d->PassThruOn, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        QTest::keyClick(d->PassThruCheck, Qt::Key_Return);
    });
    if (command == QLatin1String("Ctrl+F")) {
        QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F, Qt::ControlModifier);
    } else if (command == QLatin1String("Ctrl+Alt+F")) {
        QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    } else {
        node.Window()->ContextSetFlagsAction->trigger();
    }
    // No step left waiting means that the dialog did open and the step was run.
    QVERIFY(!TDialogActs::Pending());
    QCOMPARE(labelsHidden, allMarkedMode);

    // Goes through all areas and not just the expected ones, so an area changed by mistake is
    // found as well.
    for (auto& area : node.D().AreaList) {
        const bool expected = changed.contains(QString::fromStdString(area->Name));
        QCOMPARE(area->Changed != 0, expected);
        QCOMPARE(area->Flags.PassThru != 0, expected);
    }
    // Grid and panels are refreshed: the counters know the changes.
    QCOMPARE(node.D().AreaCounters.ChangedCount, int32_t(changed.size()));
    QCOMPARE(node.D().AreaCounters.PassThruCount, int32_t(changed.size()));
}

void TSetFlagsDialogTest::MarkedAreasHiddenByTheFilterAreNotTouched() {
    TEditNode node;
    // Set by hand so that the filter for changed areas keeps BRAVO.ECHO and hides ALPHA.ECHO.
    node.Area("BRAVO.ECHO").Changed = 1;
    node.Mark({"ALPHA.ECHO", "BRAVO.ECHO"});
    node.Window()->ShowChanged(); // ALPHA.ECHO is marked but no row now
    QCOMPARE(node.D().ViewList.size(), size_t(1));
    TDialogActs::When("SetFlagsDialog", [](QDialog* dialog) {
        auto* d = static_cast<TSetFlagsDialog*>(dialog);
        // Only the tick is needed: the filling for marked areas has On chosen, so confirming sets
        // Hide Msgs to 1.
        ClickBox(d->HideMsgsCheck);
        QTest::keyClick(d->HideMsgsCheck, Qt::Key_Return);
    });
    node.Window()->SetFlagsAction->trigger();
    QVERIFY(!TDialogActs::Pending());
    QCOMPARE(node.Area("BRAVO.ECHO").Flags.HideMsgs, uint8_t(1));
    QCOMPARE(node.Area("ALPHA.ECHO").Flags.HideMsgs, uint8_t(0));
    // The hidden area keeps its mark but must be neither altered nor listed for saving.
    QCOMPARE(node.Area("ALPHA.ECHO").Changed, uint8_t(0));
}

void TSetFlagsDialogTest::CancelChangesNothing() {
    TEditNode node;
    node.Go("BRAVO.ECHO");
    TDialogActs::When("SetFlagsDialog", [](QDialog* dialog) {
        auto* d = static_cast<TSetFlagsDialog*>(dialog);
        ClickBox(d->KeepMsgsCheck);
        // A valid number, so that Escape alone, and not a refused value, keeps the 100 in the
        // area.
        QTest::keyClicks(d->KeepMsgsEdit, QStringLiteral("7"));
        QTest::keyClick(d->KeepMsgsEdit, Qt::Key_Escape);
    });
    node.Window()->CurrentSetFlagsAction->trigger();
    QVERIFY(!TDialogActs::Pending());
    QCOMPARE(node.Area("BRAVO.ECHO").Flags.KeepMsgs, int32_t(100));
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

// Follows one opening through a refusal and its correction: 200 alone is good, the empty Keep Days
// stops the confirmation, and with 14 typed in both values reach all three areas.
void TSetFlagsDialogTest::BadNumberOnTheMainWindowChangesNoArea() {
    TEditNode node;
    node.Mark({"ALPHA.ECHO", "BRAVO.ECHO", "CHARLIE.ECHO"});
    TDialogActs::When("SetFlagsDialog", [](QDialog* dialog) {
        auto* d = static_cast<TSetFlagsDialog*>(dialog);
        ClickBox(d->KeepMsgsCheck);
        QTest::keyClicks(d->KeepMsgsEdit, QStringLiteral("200"));
        ClickBox(d->KeepDaysCheck); // left empty: no number
        QTest::keyClick(d->KeepDaysEdit, Qt::Key_Return);
        // The first Return must leave the dialog open, with the 200 still in its field for the
        // second attempt.
        QVERIFY(d->isVisible());
        QCOMPARE(ErrorTexts(), QStringList{QStringLiteral("'' is not a valid integer value")});
        // Corrected, it goes through.
        QTest::keyClicks(d->KeepDaysEdit, QStringLiteral("14"));
        QTest::keyClick(d->KeepDaysEdit, Qt::Key_Return);
    });
    node.Window()->SetFlagsAction->trigger();
    QVERIFY(!TDialogActs::Pending());
    for (const char* name : {"ALPHA.ECHO", "BRAVO.ECHO", "CHARLIE.ECHO"}) {
        QCOMPARE(node.Area(name).Flags.KeepMsgs, int32_t(200));
        QCOMPARE(node.Area(name).Flags.KeepDays, int32_t(14));
    }
    QCOMPARE(node.Window()->ChangedAreaCount(), 3);
}

void TSetFlagsDialogTest::EmptyGridOpensNothing() {
    TEditNode node;
    // With the table empty there is neither a marked area nor a current one, so none of the
    // commands has anything to work on.
    node.Window()->FreeAllAreas();
    node.Window()->RefreshGrid();
    QCOMPARE(node.Window()->AreaGrid->Model()->rowCount(), 0);
    bool opened = false;
    // Watches for any dialog at all, so that one opened by mistake is noted in opened and does not
    // block the test.
    TDialogActs::RefuseAny(&opened);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    node.Window()->ContextSetFlagsAction->trigger();
    // Gives an opening that was only queued the time to happen. The watch is ended before the
    // result is looked at.
    QTest::qWait(20);
    TDialogActs::Cancel();
    QVERIFY(!opened);
    QCOMPARE(ErrorTexts(), QStringList());
}

void TSetFlagsDialogTest::KeepMsgsByKeysIsSavedIntoTheSquishFile() {
    TEditNode node;
    node.Go("ALPHA.ECHO");
    TDialogActs::When("SetFlagsDialog", [](QDialog* dialog) {
        QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
        // Alt+M has selected the old value, so these digits replace it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!TDialogActs::Pending());
    QCOMPARE(node.Area("ALPHA.ECHO").Flags.KeepMsgs, int32_t(500));

    // Both answers are queued in advance, because the questions come while the key below is being
    // handled.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    // The key needs the main window to be active again after the dialog.
    node.Reactivate();
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F2);
    const QList<QByteArray> words = node.StatementWords(QStringLiteral("squish.cfg"), "ALPHA.ECHO");
    QVERIFY2(words.contains("-$m500"), words.join(' ').constData());
    // The links and the other words of the statement were not edited and must survive its being
    // rewritten.
    QVERIFY(words.contains("2:5020/52"));
    QVERIFY(words.contains("-x2:5030/1"));
    QVERIFY(words.contains("-+2:50/0"));
    // Only the statement of ALPHA.ECHO may differ from the file as it was, and the areas file
    // below must be the same byte for byte.
    QVERIFY(node.OtherLinesKept(QStringLiteral("squish.cfg"), node.Squish, {"ALPHA.ECHO"}));
    QCOMPARE(node.Dir.Read(QStringLiteral("areas.cfg")), node.Areas);
    // After a successful save no area counts as changed any more.
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

// Changes two fields that go into the SqaFix file on two areas at once, saves, and reads the
// written statements back word by word.
void TSetFlagsDialogTest::GroupAndDescriptionAreSavedIntoTheSqaFixFile() {
    TEditNode node;
    node.Mark({"BRAVO.ECHO", "DELTA.ECHO"});
    TDialogActs::When("SetFlagsDialog", [](QDialog* dialog) {
        auto* d = static_cast<TSetFlagsDialog*>(dialog);
        ClickBox(d->GroupCheck);
        QTest::keyClicks(d->GroupEdit, QStringLiteral("N"));
        ClickBox(d->DescCheck);
        // Typed with the helper above, because the text is Cyrillic.
        Type(d->DescEdit, QStringLiteral("Обсуждения"));
        QTest::keyClick(d->DescEdit, Qt::Key_Return);
    });
    node.Window()->SetFlagsAction->trigger();
    QVERIFY(!TDialogActs::Pending());

    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->SaveAllAction->trigger();
    const TScreenText text;
    for (const char* name : {"BRAVO.ECHO", "DELTA.ECHO"}) {
        const QList<QByteArray> words = node.StatementWords(QStringLiteral("sqafix.cfg"), name);
        // Checked first, since the group is read at index 2 and the description at index 3.
        QVERIFY2(words.size() >= 4, name);
        QCOMPARE(words[2], QByteArray("N"));
        // Typed without quotes and written with them, which keeps a description together as one
        // word. The file holds it in the OEM code page, hence Oem() for reading it back.
        QCOMPARE(text.Oem(words[3].toStdString()), QStringLiteral("\"Обсуждения\""));
    }
    // A switch the statement had before and the dialog did not touch must still be there.
    QVERIFY(node.StatementWords(QStringLiteral("sqafix.cfg"), "BRAVO.ECHO").contains("+V"));
    QVERIFY(node.OtherLinesKept(QStringLiteral("sqafix.cfg"), node.SqaFix,
                                {"BRAVO.ECHO", "DELTA.ECHO"}));
}

// Creates the application and runs every private slot that is a test. The .moc include below is
// needed because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TSetFlagsDialogTest)
#include "setflagsdialog_test.moc"
