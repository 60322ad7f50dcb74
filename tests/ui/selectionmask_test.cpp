// The "Select Mask" dialog: its controls read into the mask, each action on a small table of
// areas through the main window's command, what an opening resets, and the criteria that
// need SqaFix.
#include "uitest.h"

#include "areas/views.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/dialogs/selectionmaskdialog.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/screentext.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Every criterion by the object name of its check box, with the field of the mask it sets:
// the test's own list, so that a check box wired to the wrong field shows.
struct TField {
    // Handed to findChild, so it must match the control's object name exactly. It is also the
    // failure text of a QVERIFY2 later on, which shows which criterion broke.
    const char* Check;
    // Returns the switch as the mask stores it. EachCheckBoxSwitchesItsOwnCriterion compares the
    // number with exactly 1 or 0, so another non-zero value would fail there.
    std::function<uint8_t(const TMask&)> Enabled;
};
// A new criterion in the dialog needs a row here as well: the first test compares the size of this
// list with that of the dialog's Criteria. That test also tells rows apart by address, which works
// because the vector is const and its elements stay where they are.
const std::vector<TField> Fields = {
    {"NameCheck", [](const TMask& m) { return m.NameMask.Enabled; }},
    {"TypeCheck", [](const TMask& m) { return m.TypeMask.Enabled; }},
    {"AkaCheck", [](const TMask& m) { return m.AkaMask.Enabled; }},
    {"GroupCheck", [](const TMask& m) { return m.GroupMask.Enabled; }},
    {"DescCheck", [](const TMask& m) { return m.DescMask.Enabled; }},
    {"LinksCheck", [](const TMask& m) { return m.LinksCount.Enabled; }},
    {"LinksFindCheck", [](const TMask& m) { return m.LinksFind.Enabled; }},
    {"ReadOnlyCheck", [](const TMask& m) { return m.ReadOnlyCount.Enabled; }},
    {"ReadOnlyFindCheck", [](const TMask& m) { return m.ReadOnlyFind.Enabled; }},
    {"SeenByCheck", [](const TMask& m) { return m.SeenByCount.Enabled; }},
    {"SeenByFindCheck", [](const TMask& m) { return m.SeenByFind.Enabled; }},
    {"UpdateCheck", [](const TMask& m) { return m.UpdateCount.Enabled; }},
    {"UpdateFindCheck", [](const TMask& m) { return m.UpdateFind.Enabled; }},
    {"PassiveCheck", [](const TMask& m) { return m.PassiveCount.Enabled; }},
    {"PassiveFindCheck", [](const TMask& m) { return m.PassiveFind.Enabled; }},
    {"PassThruCheck", [](const TMask& m) { return m.PassThruMask.Enabled; }},
    {"HideMsgsCheck", [](const TMask& m) { return m.HideMsgsMask.Enabled; }},
    {"StripPvtCheck", [](const TMask& m) { return m.StripPvtMask.Enabled; }},
    {"VisibleCheck", [](const TMask& m) { return m.VisibleMask.Enabled; }},
    {"RescanCheck", [](const TMask& m) { return m.RescanMask.Enabled; }},
    {"OrphanCheck", [](const TMask& m) { return m.OrphanMask.Enabled; }},
    {"KeepMsgsCheck", [](const TMask& m) { return m.KeepMsgsMask.Enabled; }},
    {"KeepDaysCheck", [](const TMask& m) { return m.KeepDaysMask.Enabled; }},
    {"SkipMsgsCheck", [](const TMask& m) { return m.SkipMsgsMask.Enabled; }},
    {"AccessLevelCheck", [](const TMask& m) { return m.AccessLevelMask.Enabled; }},
};

// These names must be spelled as in Fields. The lookup is a plain contains(), so a misspelt name
// would simply count as a criterion that works without SqaFix. Seven of the 25 rows are listed.
const QStringList SqaFixOnly = {
    QStringLiteral("GroupCheck"),      QStringLiteral("DescCheck"),
    QStringLiteral("VisibleCheck"),    QStringLiteral("RescanCheck"),
    QStringLiteral("PassiveCheck"),    QStringLiteral("PassiveFindCheck"),
    QStringLiteral("AccessLevelCheck")};

// A main window over a few areas, sorted by name, with the mask dialog made as at start-up.
struct TFixture {
    // D and S stand in front of Window, so they are destroyed after it. The window works on this
    // very D: the tests write marks and flags into it before a command and read the outcome from
    // it afterwards.
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;
    // Nothing here deletes it; it is made with the window as its last argument and then handed to
    // that window. One fixture has one dialog, so a second RunMask opens the same object, with
    // whatever the first one left in it.
    TSelectionMaskDialog* Dialog = nullptr;

    explicit TFixture(bool sqaFix = true) {
        // Has to come before the dialog is made, since the dialog receives the value as a
        // constructor argument.
        S.SqaFixPresent = sqaFix;
        D.ViewScheme.Codes = {tcName, tcSelected};
        D.SortScheme.Codes = {tcName};
        D.MainAddress = "2:5020/10";
        // The link counts drive the Links rows further down: TEST.ONE and ALT.ONE.X have one link,
        // ONE.TWO has two, the other three have none. The bare "11" takes zone and net from the
        // link before it and so means 2:5020/11.
        AddArea(D, "TEST.ONE", atEchoArea, {"2:5020/52"});
        AddArea(D, "ONE.TWO", atEchoArea, {"2:5020/52", "11"});
        // The only name in lower case. It shows that a mask ignores case, and it sorts behind the
        // upper-case names, since 'l' is a higher code than 'T'.
        AddArea(D, "local.one", atEchoArea);
        AddArea(D, "ALT.ONE.X", atEchoArea, {"2:5030/1"});
        AddArea(D, "NETMAIL", atNetArea);
        AddArea(D, "DUPES", atDupeArea);
        // Empties the AKA of every area, so that no row carries an address the test did not give
        // it.
        for (const auto& area : D.AreaList) {
            area->Flags.Aka.clear();
        }
        // The window comes first because the dialog needs its Text() and its pointer. Only after
        // SetSelectionMaskDialog does the window's own command have this dialog to open, which
        // RunMask depends on.
        Window = std::make_unique<TMainWindow>(D, S);
        Dialog = new TSelectionMaskDialog(S.SqaFixPresent, Window->Text(), Window.get());
        Window->SetSelectionMaskDialog(Dialog);
        Window->show();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        Window->RefreshGrid();
        Window->AreaGrid->setFocus();
    }
    // Takes the window down explicitly while D and S still exist.
    ~TFixture() { Window.reset(); }

    // Finds an area by its exact name, case included, and returns the live object in D, so that
    // writing through the reference changes the table the window shows. An unknown name ends the
    // whole run in qFatal; callers need no check.
    TArea& Area(const char* name) {
        for (auto& area : D.AreaList) {
            if (area->Name == name) {
                return *area;
            }
        }
        qFatal("no area %s", name);
    }
    // Goes through AreaList and not ViewList, so a mark on an area that is not shown is reported
    // too. TheMaskReachesOnlyTheRowsShown needs that.
    QStringList Marked() const {
        QStringList marked;
        for (const auto& area : D.AreaList) {
            if (area->Marked) {
                marked << QString::fromStdString(area->Name);
            }
        }
        // The default sort compares character codes, upper case before lower case: "TEST.ONE"
        // comes before "local.one". The expected lists must be written in that order, because they
        // are compared element by element.
        marked.sort();
        return marked;
    }
    // The class counts as well as the name: a control of another class with the same object name
    // is not found. A missing control ends the run, so the result can be used without a null
    // check.
    template <typename T> T* Control(const char* name) const {
        T* control = Dialog->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) {
            qFatal("no control %s", name);
        }
        return control;
    }
    // Keypad + in the grid, then act in the dialog while it is open.
    void RunMask(std::function<void(TSelectionMaskDialog*)> act) {
        // The keys reach the grid of the active window, as after a click into it.
        Window->activateWindow();
        // Activation is asynchronous on most window systems, so this waits for it before giving
        // the grid the focus.
        QTRY_VERIFY(QApplication::activeWindow() == Window.get());
        Window->AreaGrid->setFocus();
        bool acted = false;
        // Must be registered before the key is sent. The key opens the dialog modally and keyClick
        // comes back only when it is closed, so the step has to run from inside that wait; by the
        // next line after the key, acted is already set.
        WhenModal([&acted, act](QWidget* modal) {
            auto* dialog = qobject_cast<TSelectionMaskDialog*>(modal);
            // A QVERIFY that fails in here leaves this lambda only. In that case acted stays
            // false, and the check after the key makes RunMask fail too.
            QVERIFY(dialog);
            // Its keys work once it is the active window.
            QTRY_VERIFY(QApplication::activeWindow() == dialog);
            // A check that fails inside act returns from act alone, so control still reaches the
            // closing step below.
            act(dialog);
            acted = true;
            // A step that failed must not leave the dialog waiting for ever.
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        QTest::keyClick(Window->AreaGrid, Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(acted);
        // Waits until the dialog is really gone, so that a test may call RunMask again on the same
        // fixture.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

// Keeps the order given and does not sort: lists that are compared with Marked() must be written
// in its order.
QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names) {
        list << QString::fromLatin1(name);
    }
    return list;
}

// click() toggles, so the box must be off beforehand if it is to be on afterwards. On a disabled
// box click() does nothing.
void Check(QWidget* dialog, const char* name) {
    auto* box = dialog->findChild<QCheckBox*>(QString::fromLatin1(name));
    QVERIFY2(box, name);
    box->click();
}

} // namespace

// Each test function builds its own TFixture, so areas, stored mask and dialog start afresh every
// time. A function ending in _data supplies the rows for the test of the same name, which Qt Test
// then runs once per row.
class TSelectionMaskTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, not once for
    // the class.
    void init() { ResetBoxes(); }
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // By now the test function has returned and its local fixture is destroyed, so a modal
        // widget found here was left behind by the test.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Ticks one box at a time and looks at all 25 switches of the mask. With LinksCheck on, for
    // example, LinksCount.Enabled must be 1 while LinksFind.Enabled and the other 23 are 0.
    void EachCheckBoxSwitchesItsOwnCriterion() {
        TFixture f;
        QCOMPARE(f.Dialog->windowTitle(), QStringLiteral("Select Mask"));
        // Catches a criterion that the dialog has and Fields lacks, which the loop below could not
        // notice.
        QCOMPARE(static_cast<size_t>(f.Dialog->Criteria.size()), Fields.size());
        f.Dialog->show();
        for (const TField& field : Fields) {
            QCheckBox* box = f.Control<QCheckBox>(field.Check);
            box->click();
            // Read from a blank mask, so a switch that is on can only come from the box just
            // clicked.
            const TMask mask = f.Dialog->ReadMask(TMask{});
            for (const TField& other : Fields) {
                // Both loops run over the same vector by reference, so equal addresses mean the
                // same row.
                QCOMPARE(int(other.Enabled(mask)), &other == &field ? 1 : 0);
            }
            // Off again, or the next round would find two switches on.
            box->click();
        }
        f.Dialog->reject();
    }

    // No box is ticked here. The setters work on disabled controls too, so the test also shows
    // that ReadMask takes the values of criteria that are switched off.
    void TheValuesAreReadAsTypedAndChosen() {
        TFixture f;
        f.Dialog->show();
        // The blanks on both sides and the mixed case are there on purpose: the text must arrive
        // in the mask exactly as typed.
        f.Control<QLineEdit>("NameEdit")->setText(QStringLiteral(" *.Local "));
        // Typed text reaches the mask in the files' code pages: Cyrillic names in CP866,
        // descriptions in CP1251.
        f.Control<QLineEdit>("GroupEdit")->setText(QStringLiteral("\u0410"));
        f.Control<QLineEdit>("DescEdit")->setText(QStringLiteral("\u0410*"));
        f.Control<QComboBox>("TypeCombo")->setCurrentText(QStringLiteral("Dupes"));
        f.Control<QLineEdit>("LinksEdit")->setText(QStringLiteral("12"));
        f.Control<QComboBox>("LinksOpCombo")->setCurrentText(QStringLiteral("Greater"));
        f.Control<QLineEdit>("ReadOnlyEdit")->setText(QString());
        f.Control<QComboBox>("ReadOnlyOpCombo")->setCurrentText(QStringLiteral("Not Equal"));
        // The second character is the letter O and not a zero, so the field holds no number.
        f.Control<QLineEdit>("KeepMsgsEdit")->setText(QStringLiteral("1O"));
        f.Control<QComboBox>("KeepMsgsOpCombo")->setCurrentText(QStringLiteral("Less"));
        f.Control<QLineEdit>("AccessLevelEdit")->setText(QStringLiteral("-7"));
        f.Control<QLineEdit>("LinksFindEdit")->setText(QStringLiteral("2:5020/*"));
        f.Control<QRadioButton>("PassThruOffRadio")->setChecked(true);
        f.Control<QRadioButton>("VisibleOnRadio")->setChecked(true);
        // Gives the mask other values than the combos show, so that a value merely carried over
        // from the previous mask would be noticed: atBadArea against the chosen "Dupes",
        // OpNotEqual against the untouched "Equal".
        TMask previous;
        previous.SkipMsgsMask.Op = OpNotEqual;
        previous.TypeMask.Value = atBadArea;
        const TMask m = f.Dialog->ReadMask(previous);
        QCOMPARE(QByteArray::fromStdString(m.NameMask.Text), QByteArray(" *.Local "));
        // One letter, two encodings: U+0410 is byte 80 hex in CP866 and C0 hex in CP1251. The
        // bytes expected here and on the next line therefore show which code page each field went
        // through.
        QCOMPARE(QByteArray::fromStdString(m.GroupMask.Text), QByteArray("\x80"));
        QCOMPARE(QByteArray::fromStdString(m.DescMask.Text), QByteArray("\xC0*"));
        QCOMPARE(int(m.TypeMask.Value), int(atDupeArea));
        QCOMPARE(m.LinksCount.Value, 12);
        QCOMPARE(m.LinksCount.Op, OpGreater);
        // An empty number field reads as -1, and so does one that holds no number, such as "1O"
        // below. The operator chosen beside it is still taken.
        QCOMPARE(m.ReadOnlyCount.Value, -1);
        QCOMPARE(m.ReadOnlyCount.Op, OpNotEqual);
        QCOMPARE(m.KeepMsgsMask.Value, -1);
        QCOMPARE(m.KeepMsgsMask.Op, OpLess);
        // A negative number is taken as typed; it does not fall back to -1 like text that is no
        // number.
        QCOMPARE(m.AccessLevelMask.Value, -7);
        QCOMPARE(QByteArray::fromStdString(m.LinksFind.Text), QByteArray("2:5020/*"));
        QCOMPARE(int(m.PassThruMask.On), 0);
        QCOMPARE(int(m.VisibleMask.On), 1);
        QCOMPARE(int(m.HideMsgsMask.On), 1); // "On" is chosen at first
        // A combo left at its first choice reads as that choice, not as the previous mask.
        QCOMPARE(m.SkipMsgsMask.Op, OpEqual);
        f.Dialog->reject();
    }

    // The lists are compared in order, and the first entry has to be the one chosen in a dialog
    // nobody has touched yet.
    void TheCombosOfferTheirChoices() {
        TFixture f;
        // Collects the texts in index order, the order in which the user sees them.
        const auto items = [](const QComboBox* combo) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
            return texts;
        };
        for (const char* name :
             {"LinksOpCombo", "ReadOnlyOpCombo", "SeenByOpCombo", "UpdateOpCombo", "PassiveOpCombo",
              "KeepMsgsOpCombo", "KeepDaysOpCombo", "SkipMsgsOpCombo", "AccessLevelOpCombo"}) {
            QComboBox* combo = f.Control<QComboBox>(name);
            QCOMPARE(items(combo),
                     QStringList({QStringLiteral("Equal"), QStringLiteral("Less"),
                                  QStringLiteral("Greater"), QStringLiteral("Not Equal")}));
            QCOMPARE(combo->currentText(), QStringLiteral("Equal"));
        }
        QComboBox* type = f.Control<QComboBox>("TypeCombo");
        QCOMPARE(items(type), QStringList({QStringLiteral("Echo"), QStringLiteral("Mail"),
                                           QStringLiteral("Bad"), QStringLiteral("Dupes")}));
        QCOMPARE(type->currentText(), QStringLiteral("Echo"));
        QStringList actions;
        // Read from the button group and not from the layout, so a radio button left out of the
        // group would be missing here.
        for (QAbstractButton* button : f.Dialog->ActionGroup->buttons()) {
            actions << button->text();
        }
        QCOMPARE(actions, QStringList({QStringLiteral("Mark"), QStringLiteral("Unmark"),
                                       QStringLiteral("Invert"), QStringLiteral("AND"),
                                       QStringLiteral("XOR")}));
    }

    void SwitchingACriterionOnEnablesItsControlsAndFocusesItsField() {
        TFixture f;
        // Goes through the window's command and not through show(), because the focus and the Alt
        // shortcuts need the dialog to be the active window.
        f.RunMask([&f](TSelectionMaskDialog* dialog) {
            QLineEdit* edit = f.Control<QLineEdit>("KeepDaysEdit");
            QComboBox* op = f.Control<QComboBox>("KeepDaysOpCombo");
            QVERIFY(!edit->isEnabled() && !op->isEnabled());
            // Names the colour group outright, so the grey of the disabled state is read. Once the
            // field is enabled, the check below asks for the Active group instead.
            QCOMPARE(edit->palette().color(QPalette::Disabled, QPalette::Base),
                     QColor(192, 192, 192));
            // Alt with the letter switches it on at once; what is typed next lands in the field.
            QTest::keyClick(dialog, Qt::Key_Y, Qt::AltModifier);
            QVERIFY(f.Control<QCheckBox>("KeepDaysCheck")->isChecked());
            QVERIFY(edit->isEnabled() && op->isEnabled());
            QCOMPARE(edit->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
            QCOMPARE(QApplication::focusWidget(), edit);
            // Sent to whatever has the focus and not to the field itself: only then does the text
            // prove that Alt+Y moved the focus.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
            QCOMPARE(edit->text(), QStringLiteral("30"));
            // The type criterion gives its combo the focus; a flag criterion enables its
            // radio buttons.
            QTest::keyClick(dialog, Qt::Key_E, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), f.Control<QComboBox>("TypeCombo"));
            QRadioButton* on = f.Control<QRadioButton>("HideMsgsOnRadio");
            QVERIFY(!on->isEnabled());
            QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
            QVERIFY(on->isEnabled() && f.Control<QRadioButton>("HideMsgsOffRadio")->isEnabled());
            // Off again: disabled again.
            QTest::keyClick(dialog, Qt::Key_Y, Qt::AltModifier);
            QVERIFY(!f.Control<QCheckBox>("KeepDaysCheck")->isChecked());
            QVERIFY(!edit->isEnabled() && !op->isEnabled());
            dialog->reject();
        });
    }

    // In every row the expected list follows from six areas. "*.ONE" matches TEST.ONE and
    // local.one; "*ONE*" matches these two, ALT.ONE.X and ONE.TWO.
    void EachActionChangesTheMarksOfTheMatchingRows_data() {
        QTest::addColumn<QString>("name"); // the Name text, or none for no criterion
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QStringList none;
        const QStringList all =
            Names({"ALT.ONE.X", "DUPES", "NETMAIL", "ONE.TWO", "TEST.ONE", "local.one"});
        QTest::newRow("Mark: the names that end in .ONE, whatever their case")
            << "*.ONE"
            << "MarkRadio" << Names({"DUPES"}) << Names({"DUPES", "TEST.ONE", "local.one"});
        QTest::newRow("Unmark: matching rows lose their mark, others keep it")
            << "*.ONE"
            << "UnmarkRadio" << Names({"DUPES", "TEST.ONE"}) << Names({"DUPES"});
        // Of the four matching rows TEST.ONE was marked and loses its mark, while the other three
        // gain one. NETMAIL does not match and stays marked.
        QTest::newRow("Invert: matching rows flip")
            << "*ONE*"
            << "InvertRadio" << Names({"TEST.ONE", "NETMAIL"})
            << Names({"ALT.ONE.X", "NETMAIL", "ONE.TWO", "local.one"});
        QTest::newRow("XOR: the same as Invert")
            << "*ONE*"
            << "XorRadio" << Names({"TEST.ONE", "NETMAIL"})
            << Names({"ALT.ONE.X", "NETMAIL", "ONE.TWO", "local.one"});
        // NETMAIL and ONE.TWO are marked but do not match, so they lose their mark. local.one
        // matches but was not marked, and AND never adds a mark.
        QTest::newRow("AND: marked rows that do not match lose their mark")
            << "*.ONE"
            << "AndRadio" << Names({"TEST.ONE", "NETMAIL", "ONE.TWO"}) << Names({"TEST.ONE"});
        // A mask without any criterion matches every row. That explains this row and the next
        // three; for AND it means that no marked row fails to match, so nothing is cleared.
        QTest::newRow("No criterion, Mark: every row") << QString() << "MarkRadio" << none << all;
        QTest::newRow("No criterion, Unmark: no row") << QString() << "UnmarkRadio" << all << none;
        QTest::newRow("No criterion, Invert: every row flips")
            << QString() << "InvertRadio" << Names({"DUPES"})
            << Names({"ALT.ONE.X", "NETMAIL", "ONE.TWO", "TEST.ONE", "local.one"});
        QTest::newRow("No criterion, AND: nothing changes")
            << QString() << "AndRadio" << Names({"DUPES", "ONE.TWO"})
            << Names({"DUPES", "ONE.TWO"});
    }
    void EachActionChangesTheMarksOfTheMatchingRows() {
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        TFixture f;
        for (const QString& marked : before) {
            // Set directly in the table, behind the window's back, hence the RefreshGrid that
            // follows.
            f.Area(marked.toLatin1().constData()).Marked = 1;
        }
        f.Window->RefreshGrid();
        f.RunMask([&](TSelectionMaskDialog* dialog) {
            // Asks for null and not for empty: only QString() stands for "no criterion". An empty
            // but non-null name would switch the criterion on with an empty text.
            if (!name.isNull()) {
                QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
                QTest::keyClicks(QApplication::focusWidget(), name);
            }
            dialog->findChild<QRadioButton*>(action)->click();
            // Goes to the widget that has the focus and not to the OK button, so it also shows
            // that Return confirms from there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(f.Marked(), after);
        // The marks are counted and the rows repainted.
        QCOMPARE(f.D.AreaCounters.SelectedCount, int(after.size()));
        // A mark is no edit: Changed must stay 0, whatever the action did to the marks.
        for (const auto& area : f.D.AreaList) {
            QCOMPARE(int(area->Changed), 0);
        }
    }

    // Nothing is marked at first and the action is left at Mark, so the expected list is exactly
    // the set of areas that match.
    void CriteriaOfEachKindSelectTheirAreas_data() {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("value"); // typed into the field, or the combo's choice
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("Type Dupes") << "TypeCheck"
                                    << "Dupes" << Names({"DUPES"});
        QTest::newRow("Type Mail: the net mail areas") << "TypeCheck"
                                                       << "Mail" << Names({"NETMAIL"});
        QTest::newRow("Links Equal 1") << "LinksCheck"
                                       << "1" << Names({"ALT.ONE.X", "TEST.ONE"});
        // The empty field reads as -1, and no area has -1 links; even an area without links has 0.
        QTest::newRow("Links Equal, empty field: -1, no area") << "LinksCheck"
                                                               << "" << QStringList{};
        QTest::newRow("Find a link by its meaning: 11 after 2:5020/52 is 2:5020/11")
            << "LinksFindCheck"
            << "2:5020/11" << Names({"ONE.TWO"});
        QTest::newRow("Find * : every area with a link")
            << "LinksFindCheck"
            << "*" << Names({"ALT.ONE.X", "ONE.TWO", "TEST.ONE"});
        // The empty field again reads as -1, which here is the value of an area that sets no
        // limit. TEST.ONE has 100 and ONE.TWO has 0 and both drop out: 0 is a value of its own,
        // not the lack of one.
        QTest::newRow("Keep Msgs Equal, empty field: the areas without one")
            << "KeepMsgsCheck"
            << "" << Names({"ALT.ONE.X", "DUPES", "NETMAIL", "local.one"});
    }
    void CriteriaOfEachKindSelectTheirAreas() {
        QFETCH(QString, check);
        QFETCH(QString, value);
        QFETCH(QStringList, marked);
        TFixture f;
        f.Area("TEST.ONE").Flags.KeepMsgs = 100;
        f.Area("ONE.TWO").Flags.KeepMsgs = 0;
        f.RunMask([&](TSelectionMaskDialog* dialog) {
            auto* box = dialog->findChild<QCheckBox*>(check);
            box->click();
            // Ticking a box gives its value control the focus, so the row need not name that
            // control: a combo means choose, anything else means type. An empty value types
            // nothing and leaves the field empty.
            if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget())) {
                combo->setCurrentText(value);
            } else {
                QTest::keyClicks(QApplication::focusWidget(), value);
            }
            dialog->OkButton->click();
        });
        QCOMPARE(f.Marked(), marked);
    }

    void TheMaskReachesOnlyTheRowsShown() {
        TFixture f;
        f.Area("TEST.ONE").Marked = 1;
        f.Area("NETMAIL").Marked = 1;
        // Narrows the grid to the two areas marked above before the mask is opened.
        f.Window->ShowMarkedAction->trigger();
        QCOMPARE(f.D.ViewList.size(), size_t(2));
        f.RunMask([](TSelectionMaskDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*.ONE"));
            // Of the two rows shown, TEST.ONE matches and was marked, so Invert clears it; NETMAIL
            // does not match and keeps its mark.
            dialog->findChild<QRadioButton*>(QStringLiteral("InvertRadio"))->click();
            dialog->OkButton->click();
        });
        // local.one matches but is no row: it is neither tested nor marked.
        QCOMPARE(f.Marked(), QStringList{QStringLiteral("NETMAIL")});
    }

    void CancelChangesNothing() {
        TFixture f;
        // A recognisable mask stored beforehand, so that a cancelled dialog that wrote its own
        // would show. The "*" typed below would match every area, so a mark set in spite of Escape
        // would show as well.
        f.D.CurrentMask.NameMask = TextCriterion("X*");
        f.RunMask([](TSelectionMaskDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QVERIFY(f.Marked().isEmpty());
        QCOMPARE(f.D.CurrentMask.NameMask.Text, std::string("X*"));
    }

    // The first round confirms with two boxes on, the operator at Less and the action at Unmark.
    // The second opens the same dialog and finds boxes and action reset, but the name text and the
    // operator as they were left.
    void EachOpeningResetsTheSwitchesAndKeepsTheTexts() {
        TFixture f;
        f.RunMask([](TSelectionMaskDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*.ONE"));
            Check(dialog, "LinksCheck");
            dialog->findChild<QComboBox*>(QStringLiteral("LinksOpCombo"))
                ->setCurrentText(QStringLiteral("Less"));
            dialog->findChild<QRadioButton*>(QStringLiteral("UnmarkRadio"))->click();
            dialog->OkButton->click();
        });
        // OK stored the mask in D, so the reset seen below concerns the dialog's controls and not
        // a mask that was never taken.
        QCOMPARE(f.D.CurrentMask.NameMask.Text, std::string("*.ONE"));
        f.RunMask([&](TSelectionMaskDialog* dialog) {
            for (const TField& field : Fields) {
                QVERIFY2(
                    !dialog->findChild<QCheckBox*>(QString::fromLatin1(field.Check))->isChecked(),
                    field.Check);
            }
            QVERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("NameEdit"))->isEnabled());
            QCOMPARE(dialog->ActionGroup->checkedButton()->text(), QStringLiteral("Mark"));
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("NameEdit"))->text(),
                     QStringLiteral("*.ONE"));
            QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("LinksOpCombo"))->currentText(),
                     QStringLiteral("Less"));
            dialog->reject();
        });
    }

    void WithoutSqaFixItsCriteriaCannotBeSwitchedOn_data() {
        QTest::addColumn<bool>("sqaFix");
        QTest::newRow("SqaFix in use") << true;
        QTest::newRow("no SqaFix") << false;
    }
    void WithoutSqaFixItsCriteriaCannotBeSwitchedOn() {
        QFETCH(bool, sqaFix);
        TFixture f(sqaFix);
        // An area that carries a group from the Squish file all the same.
        f.Area("TEST.ONE").Group = "A";
        f.RunMask([&](TSelectionMaskDialog* dialog) {
            for (const TField& field : Fields) {
                const QString name = QString::fromLatin1(field.Check);
                auto* box = dialog->findChild<QCheckBox*>(name);
                // With SqaFix all 25 boxes can be used; without it the seven of SqaFixOnly are
                // disabled and the other 18 are not.
                QCOMPARE(box->isEnabled(), sqaFix || !SqaFixOnly.contains(name));
            }
            // Alt+G is the Group criterion's letter.
            QTest::keyClick(dialog, Qt::Key_G, Qt::AltModifier);
            // Without SqaFix Alt+G switches nothing on, so this letter does not reach the group
            // field.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A"));
            dialog->OkButton->click();
        });
        QCOMPARE(int(f.D.CurrentMask.GroupMask.Enabled), sqaFix ? 1 : 0);
        // Without SqaFix the switch stays off, so no criterion holds back any row.
        const QStringList marked =
            sqaFix ? Names({"TEST.ONE"})
                   : Names({"ALT.ONE.X", "DUPES", "NETMAIL", "ONE.TWO", "TEST.ONE", "local.one"});
        QCOMPARE(f.Marked(), marked);
    }

    void ACharacterTheCodePageLacksIsRefusedNotTurnedIntoAWildcard() {
        TFixture f;
        // Has to be noted inside the step, before reject(): once RunMask returns, the dialog is
        // closed in any case.
        bool stillOpen = false;
        f.RunMask([&](TSelectionMaskDialog* dialog) {
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
            // "€" is no CP866 character; as "?" it would match every name of that length.
            qobject_cast<QLineEdit*>(QApplication::focusWidget())
                ->insert(QStringLiteral("\u20ac*"));
            // The refusal happens here: the message is shown and OK returns with the dialog still
            // open, so no mask is applied and no area gets a mark.
            dialog->OkButton->click();
            stillOpen = dialog->isVisible();
            dialog->reject();
        });
        QVERIFY(stillOpen);
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList{QStringLiteral("The Name text holds \"\u20ac\", a character the code "
                                            "page of the configuration lacks: no area can match "
                                            "it. Type the text without it.")});
        QVERIFY(f.Marked().isEmpty());
    }

    // What a sysop does: keypad +, Alt+N, "*.ONE", Enter, then Ctrl+M.
    void KeypadPlusAltNAndEnterMarkAndCtrlMShowsThem() {
        TFixture f;
        // Written out without RunMask, so that nothing closes the dialog afterwards: it must go
        // away through Enter alone.
        WhenModal([](QWidget* modal) {
            QTRY_VERIFY(QApplication::activeWindow() == modal);
            QTest::keyClick(modal, Qt::Key_N, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*.ONE"));
            // Key_Enter is the one on the keypad; the action test above uses Key_Return. Both have
            // to confirm.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        });
        QTest::keyClick(f.Window->AreaGrid, Qt::Key_Plus, Qt::KeypadModifier);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(f.Marked(),
                 QStringList({QStringLiteral("TEST.ONE"), QStringLiteral("local.one")}));
        // Ctrl+M belongs to the main window, so it can be sent only once the window is active
        // again.
        QTRY_VERIFY(QApplication::activeWindow() == f.Window.get());
        QTest::keyClick(f.Window->AreaGrid, Qt::Key_M, Qt::ControlModifier);
        QStringList rows;
        // Taken from ViewList without sorting, so the check covers the order of the rows too:
        // sorted by name, with upper case in front.
        for (const TArea* area : f.D.ViewList) {
            rows << QString::fromStdString(area->Name);
        }
        QCOMPARE(rows, QStringList({QStringLiteral("TEST.ONE"), QStringLiteral("local.one")}));
    }
};

// Supplies main() with the application object that widgets need. The .moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TSelectionMaskTest)
#include "selectionmask_test.moc"
