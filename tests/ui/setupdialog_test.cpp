// The Setup dialog on real widgets: filling from the settings, the ParmaTosser and SqaFix
// boxes, storing on OK with the integer rule, the keys, the pages and the browse buttons.
#include "settings/settings.h"
#include "ui/dialogs/setupdialog.h"

#include "scriptedhost.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using TDialogAction = std::function<void(TSetupDialog&)>;
// Makes the function type known to Qt's meta-type system, so that it can be the type of a test
// data column and be read back with QFETCH. The macro has to stand outside any namespace, which is
// why the alias is not in the anonymous one below.
Q_DECLARE_METATYPE(TDialogAction)

namespace {

const QColor White(Qt::white);
// The grey expected behind a disabled SqaFix field. It is compared channel by channel, so a near
// shade from the system palette would fail.
const QColor Silver(192, 192, 192);

// Settings that differ from the defaults in every field.
TSettings SampleSettings() {
    // Both configuration paths are relative: they name files that init() creates in the working
    // folder, so OK passes with these values unchanged. The length 300 serves several cases as the
    // mark that nothing new was stored.
    TSettings s;
    s.Config.SquishConfig = "fido/squish.cfg";
    s.Config.SqaFixConfig = "fido/sqafix.cfg";
    s.Config.ExternalEditor = "/usr/bin/vi";
    s.Config.ParmaTosserCompatible = false;
    s.Config.ConvertDefaultAreaFlags = true;
    s.Config.CalculateOrphanedEchoes = false;
    s.Config.ConvertShortAddressesToFull = true;
    s.Config.ConvertFullAddressesToShort = true;
    s.Config.SquishConfigMaxStringLength = 300;
    s.Config.AddBackupExtension = true;
    s.Config.BackupExtension = ".old";
    s.SqaFixPresent = true;
    return s;
}

// Reads the base colour through the widget's current colour group. QWidget::palette() picks the
// disabled group for a disabled field, so the result is the colour painted in that state and not
// the one set for the enabled state.
QColor FieldColour(const QLineEdit* field) {
    return field->palette().color(QPalette::Base);
}

// A click where a check box takes it: on its indicator, at its left end.
void Click(QAbstractButton* button) {
    // A check box stretched wider than its text ignores clicks in the empty part, so its centre
    // may miss; the point 6 pixels from the left edge at half height falls on the indicator. Other
    // buttons take a click at their centre.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      qobject_cast<QCheckBox*>(button) != nullptr ? QPoint(6, button->height() / 2)
                                                                  : button->rect().center());
}

// The names the file dialog lists in folder, as far as it has read it.
QStringList Listed(const QFileSystemModel* model, const QString& folder) {
    // The model reads folders in the background and leaves out names its filter hides. A missing
    // name can therefore mean "not read yet" or "filtered out", and callers wait for a name they
    // expect before they judge another to be absent.
    QStringList names;
    const QModelIndex parent = model->index(folder);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        names.append(model->index(row, 0, parent).data().toString());
    }
    return names;
}

// Replaces a field's text as the operator would: select all, type.
void Retype(QLineEdit* field, const QString& text) {
    // Backspace deletes the selection before the typing starts, so an empty text leaves the field
    // empty. The keys are sent to the field itself, which lets cases fill fields on a page that is
    // not showing.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Runs action on the active modal window as soon as a nested event loop (the file dialog's
// exec) runs. Every action closes the window; one that does not, or a failed check, has it
// rejected, so that the test reports instead of hanging.
void WhenModal(std::function<void(QDialog*)> action) {
    // The zero timer fires only once an event loop runs, so this must be called before the trigger
    // that blocks in the file dialog. The action is captured by value because this function has
    // returned by then; locals that an action captures by reference still live, since the test is
    // waiting inside the trigger.
    QTimer::singleShot(0, [action] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr) {
            QFAIL("no modal dialog is open");
        }
        // A failed check inside the action returns from the action alone, so control still comes
        // back here. The dialog pointer stays usable after the action closes the dialog, because
        // the nested loop cannot return to its caller until this callback ends.
        action(modal);
        if (modal->isVisible()) {
            modal->reject();
            // Passes quietly when the action has already recorded a failure, and reports a fresh
            // one only when the action ran through its checks but did not close the dialog.
            QVERIFY2(QTest::currentTestFailed(), "the action left the dialog open");
        }
    });
}

} // namespace

// Qt Test runs init(), the case and cleanup() for each slot, and again for each row of a slot that
// has a matching _data function. A case adjusts Settings if it needs to, calls Open(), drives the
// dialog's public widgets with simulated keys and clicks, and then compares the widgets, Settings
// and what Host recorded. Nothing carries over between rows, as the folder, the settings and the
// dialog are made anew.
class TSetupDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void OpeningShowsTheSettings_data();
    void OpeningShowsTheSettings();
    void OkStoresEveryControl();
    void ParmaTosserAndSqaFixBoxes_data();
    void ParmaTosserAndSqaFixBoxes();
    void CancellingKeepsTheSettings_data();
    void CancellingKeepsTheSettings();
    void ReopeningAfterCancelShowsTheStoredSettings();
    void MaxLengthMustBeAnInteger_data();
    void MaxLengthMustBeAnInteger();
    void EnterAnywhereConfirms_data();
    void EnterAnywhereConfirms();
    void F1AsksForTheDialogsHelpTopic();
    void WindowsPageCannotBeChanged();
    void PagesKeepTheOperatorsChoice();
    void ConfigBrowseOffersConfigFilesFirstAndAllFiles();
    void ProgramBrowsePicksAProgramWithoutExtension();
    void CancelledBrowseKeepsTheField();
    void OkIsRefusedWhileAConfigurationCannotBeRead_data();
    void OkIsRefusedWhileAConfigurationCannotBeRead();
    void AnUnreadableConfigurationIsRefused();
    void TheFirstRunNoteShowsOnlyOnTheFirstRun();

private:
    // Opens the dialog as its callers do (modal), without blocking the test.
    void Open();

    std::unique_ptr<QTemporaryDir> Node; // the working folder of a case
    // The folder the process was in before the case; cleanup() returns to it before the temporary
    // one is deleted.
    QString OldDir;
    // The dialog is built on this object, and cases read it after OK to see what was stored. It is
    // declared before Dialog, as is Host, so both outlive the dialog when the members are
    // destroyed in reverse order.
    TSettings Settings;
    TScriptedHost Host;
    std::unique_ptr<TSetupDialog> Dialog;
};

void TSetupDialogTest::init() {
    // A working folder holding the configuration files the cases name: OK takes only files
    // that are there.
    Node = std::make_unique<QTemporaryDir>();
    QVERIFY(Node->isValid());
    OldDir = QDir::currentPath();
    // The folder change comes before the files are made, since their names are relative, and the
    // dialog later resolves relative paths against the same folder.
    QVERIFY(QDir::setCurrent(Node->path()));
    // The fido files are those of SampleSettings(); the node, new and other files are the
    // replacements that cases type when OK is to accept them.
    for (const char* name : {"fido/squish.cfg", "fido/sqafix.cfg", "node/SQUISH.CFG",
                             "node/sqafix.cfg", "new/sqafix.cfg", "other/squish.cfg"}) {
        const QString path = QString::fromLatin1(name);
        // Creates the parent folder, for example "fido" for "fido/squish.cfg". mkpath also
        // succeeds on a folder that exists, which matters because fido and node come up twice.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        // Opening for writing is enough to create the file. It stays empty, as the cases need it
        // to exist and be readable, not to hold anything.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Settings and Host are reset before the dialog is built on them, so no row sees values left
    // by the one before.
    Settings = SampleSettings();
    Host.Reset();
    Dialog = std::make_unique<TSetupDialog>(Settings, Host);
}

void TSetupDialogTest::cleanup() {
    // A case that ends with the dialog still open, on purpose or through a failed check, must not
    // leave a modal window blocking the next case.
    if (Dialog->isVisible()) {
        Dialog->reject();
    }
    Dialog.reset();
    // The process leaves the temporary folder before it is removed; otherwise the removal could
    // fail, or the process would be left in a folder that no longer exists.
    QDir::setCurrent(OldDir);
    Node.reset();
    // The checks come last because a failed one returns at once: the dialog is gone and the folder
    // restored by then, whatever they find.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(Host.Unanswered, 0);
}

void TSetupDialogTest::Open() {
    // open() shows the dialog as modal and returns at once, where exec() would block the test. It
    // can be called again after the dialog has closed, which the reopening cases rely on.
    Dialog->open();
    QVERIFY(Dialog->isVisible());
    // Focus checks such as those on QApplication::focusWidget() hold only in the active window, so
    // the test waits until the window system has activated it.
    QVERIFY(QTest::qWaitForWindowActive(Dialog.get()));
}

void TSetupDialogTest::OpeningShowsTheSettings_data() {
    QTest::addColumn<bool>("parma");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("sqaFixChecked");
    QTest::addColumn<bool>("sqaFixEnabled");
    QTest::addColumn<QString>("sqaFixText");
    QTest::addColumn<bool>("fieldEnabled");
    QTest::newRow("SqaFix in use shows its path in a white field")
        << false << true << true << true << QStringLiteral("fido/sqafix.cfg") << true;
    // Not in use is not the same as having no path: the path stays readable in the disabled field,
    // so ticking the box again can bring it back.
    QTest::newRow("SqaFix not in use shows the path it keeps in a silver disabled field")
        << false << false << false << true << QStringLiteral("fido/sqafix.cfg") << false;
    // The settings still hold "fido/sqafix.cfg" and say that SqaFix is present in this row; the
    // empty field and the disabled box come from ParmaTosser mode alone.
    QTest::newRow("ParmaTosser mode shows SqaFix checked and disabled and its field empty")
        << true << true << true << false << QString() << false;
}

void TSetupDialogTest::OpeningShowsTheSettings() {
    QFETCH(bool, parma);
    QFETCH(bool, present);
    QFETCH(bool, sqaFixChecked);
    QFETCH(bool, sqaFixEnabled);
    QFETCH(QString, sqaFixText);
    QFETCH(bool, fieldEnabled);
    // The dialog was already built in init() with the sample values, so a row passes only if the
    // dialog reads the settings when it opens and not when it is constructed.
    Settings.Config.ParmaTosserCompatible = parma;
    Settings.SqaFixPresent = present;
    Open();

    QCOMPARE(Dialog->windowTitle(), QStringLiteral("Morvane Setup"));
    QCOMPARE(Dialog->Pages->currentWidget(), Dialog->FilesPage);
    QCOMPARE(Dialog->SquishConfigEdit->text(), QStringLiteral("fido/squish.cfg"));
    QCOMPARE(Dialog->ParmaTosserCheck->isChecked(), parma);
    QCOMPARE(Dialog->SqaFixConfigCheck->isChecked(), sqaFixChecked);
    QCOMPARE(Dialog->SqaFixConfigCheck->isEnabled(), sqaFixEnabled);
    QCOMPARE(Dialog->SqaFixConfigEdit->text(), sqaFixText);
    QCOMPARE(Dialog->SqaFixConfigEdit->isEnabled(), fieldEnabled);
    QCOMPARE(FieldColour(Dialog->SqaFixConfigEdit), fieldEnabled ? White : Silver);
    QCOMPARE(Dialog->ExternalEditorEdit->text(), QStringLiteral("/usr/bin/vi"));
    QVERIFY(Dialog->ShowDefaultFlagsCheck->isChecked());
    QVERIFY(!Dialog->OrphansCheck->isChecked());
    QVERIFY(Dialog->ShortToFullCheck->isChecked());
    QVERIFY(Dialog->FullToShortCheck->isChecked());
    QCOMPARE(Dialog->MaxLineLengthEdit->text(), QStringLiteral("300"));
    QVERIFY(Dialog->AddBackupExtensionCheck->isChecked());
    QCOMPARE(Dialog->BackupExtensionEdit->text(), QStringLiteral(".old"));
    // Filling touched nothing: the settings are as they were.
    QCOMPARE(Settings.Config.ParmaTosserCompatible, parma);
    QCOMPARE(Settings.SqaFixPresent, present);
}

// Changes each control except the ParmaTosser and SqaFix boxes, which have cases of their own, and
// expects the opposite or the typed value in Settings.
void TSetupDialogTest::OkStoresEveryControl() {
    Open();
    Retype(Dialog->SquishConfigEdit, QStringLiteral("node/SQUISH.CFG"));
    Retype(Dialog->SqaFixConfigEdit, QStringLiteral("node/sqafix.cfg"));
    Retype(Dialog->ExternalEditorEdit, QStringLiteral("/usr/bin/mcedit"));
    // The boxes below are on this page, and Click() aims by a box's height on screen, so the page
    // is brought to the front first.
    Dialog->Pages->setCurrentWidget(Dialog->MiscPage);
    // One click flips each box from its sample value: OrphansCheck goes from off to on, the other
    // four from on to off.
    for (QCheckBox* box :
         {Dialog->ShowDefaultFlagsCheck, Dialog->OrphansCheck, Dialog->ShortToFullCheck,
          Dialog->FullToShortCheck, Dialog->AddBackupExtensionCheck}) {
        Click(box);
    }
    // A negative number shows that the field takes a signed integer and that no lower bound of
    // zero applies.
    Retype(Dialog->MaxLineLengthEdit, QStringLiteral("-5"));
    Retype(Dialog->BackupExtensionEdit, QStringLiteral("bak"));
    Click(Dialog->OkButton);

    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    QVERIFY(!Dialog->isVisible());
    const Tconfig& c = Settings.Config;
    QCOMPARE(c.SquishConfig, std::string("node/SQUISH.CFG"));
    QCOMPARE(c.SqaFixConfig, std::string("node/sqafix.cfg"));
    QCOMPARE(c.ExternalEditor, std::string("/usr/bin/mcedit"));
    QVERIFY(!c.ParmaTosserCompatible);
    QVERIFY(Settings.SqaFixPresent);
    QVERIFY(!c.ConvertDefaultAreaFlags);
    QVERIFY(c.CalculateOrphanedEchoes);
    QVERIFY(!c.ConvertShortAddressesToFull);
    QVERIFY(!c.ConvertFullAddressesToShort);
    QCOMPARE(c.SquishConfigMaxStringLength, -5);
    QVERIFY(!c.AddBackupExtension);
    // Stored as typed: no dot is added.
    QCOMPARE(c.BackupExtension, std::string("bak"));
    // An OK with nothing to complain about shows the operator no message and asks no question
    // through the host.
    QVERIFY(Host.Calls.isEmpty());
}

// Each row holds what to do to the dialog and the state expected afterwards. All rows start from
// the sample settings: ParmaTosser off, SqaFix on with "fido/sqafix.cfg".
void TSetupDialogTest::ParmaTosserAndSqaFixBoxes_data() {
    QTest::addColumn<TDialogAction>("act");
    QTest::addColumn<bool>("sqaFixChecked");
    QTest::addColumn<bool>("sqaFixEnabled");
    QTest::addColumn<bool>("fieldEnabled");
    QTest::addColumn<bool>("storedParma");
    QTest::addColumn<bool>("storedPresent");
    QTest::addColumn<QString>("storedPath");

    QTest::newRow("Ticking ParmaTosser checks and disables SqaFix and empties its field")
        << TDialogAction([](TSetupDialog& d) { Click(d.ParmaTosserCheck); }) << true << false
        << false << true << true << QString();
    // Ticking ParmaTosser has emptied the field, and clearing it does not bring the path back. OK
    // still accepts the empty path, because SqaFix is off and its file is not needed.
    QTest::newRow("Clearing ParmaTosser again clears SqaFix, which stays off without a tick")
        << TDialogAction([](TSetupDialog& d) {
               Click(d.ParmaTosserCheck);
               Click(d.ParmaTosserCheck);
           })
        << false << true << false << false << false << QString();
    // The path is typed without clearing the field first. The expected text is exactly
    // "new/sqafix.cfg", so the row also fails if the old path comes back on the second tick.
    QTest::newRow("Clearing ParmaTosser and ticking SqaFix again takes the path typed")
        << TDialogAction([](TSetupDialog& d) {
               Click(d.ParmaTosserCheck);
               Click(d.ParmaTosserCheck);
               Click(d.SqaFixConfigCheck);
               QTest::keyClicks(d.SqaFixConfigEdit, QStringLiteral("new/sqafix.cfg"));
           })
        << true << true << true << false << true << QStringLiteral("new/sqafix.cfg");
    // In contrast to ParmaTosser mode, clearing the SqaFix box alone leaves the path in place, and
    // it is stored together with SqaFixPresent false.
    QTest::newRow("Clearing SqaFix keeps its path in the disabled field, and OK stores it")
        << TDialogAction([](TSetupDialog& d) { Click(d.SqaFixConfigCheck); }) << false << true
        << false << false << false << QStringLiteral("fido/sqafix.cfg");
    QTest::newRow("Clearing and ticking SqaFix again keeps its path")
        << TDialogAction([](TSetupDialog& d) {
               Click(d.SqaFixConfigCheck);
               Click(d.SqaFixConfigCheck);
           })
        << true << true << true << false << true << QStringLiteral("fido/sqafix.cfg");
}

void TSetupDialogTest::ParmaTosserAndSqaFixBoxes() {
    QFETCH(TDialogAction, act);
    QFETCH(bool, sqaFixChecked);
    QFETCH(bool, sqaFixEnabled);
    QFETCH(bool, fieldEnabled);
    QFETCH(bool, storedParma);
    QFETCH(bool, storedPresent);
    QFETCH(QString, storedPath);
    Open();
    // The row's clicks run on the open dialog. The widget checks that follow come before OK, so
    // they show what the boxes do to each other at once, apart from any storing.
    act(*Dialog);

    QCOMPARE(Dialog->SqaFixConfigCheck->isChecked(), sqaFixChecked);
    QCOMPARE(Dialog->SqaFixConfigCheck->isEnabled(), sqaFixEnabled);
    QCOMPARE(Dialog->SqaFixConfigEdit->isEnabled(), fieldEnabled);
    QCOMPARE(FieldColour(Dialog->SqaFixConfigEdit), fieldEnabled ? White : Silver);
    // The same expected path is used twice: here for the text in the field, and after OK for the
    // stored value.
    QCOMPARE(Dialog->SqaFixConfigEdit->text(), storedPath);
    // Nothing is stored before OK.
    QVERIFY(!Settings.Config.ParmaTosserCompatible);
    QVERIFY(Settings.SqaFixPresent);

    Click(Dialog->OkButton);
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    QCOMPARE(Settings.Config.ParmaTosserCompatible, storedParma);
    QCOMPARE(Settings.SqaFixPresent, storedPresent);
    QCOMPARE(QString::fromStdString(Settings.Config.SqaFixConfig), storedPath);
}

void TSetupDialogTest::CancellingKeepsTheSettings_data() {
    QTest::addColumn<TDialogAction>("cancel");
    QTest::newRow("Esc in a field cancels") << TDialogAction(
        [](TSetupDialog& d) { QTest::keyClick(d.SquishConfigEdit, Qt::Key_Escape); });
    QTest::newRow("The Cancel button cancels")
        << TDialogAction([](TSetupDialog& d) { Click(d.CancelButton); });
    // close() goes through QDialog's close event, which rejects a visible dialog; that is why the
    // result below is Rejected in this row too.
    QTest::newRow("The close box cancels") << TDialogAction([](TSetupDialog& d) { d.close(); });
}

void TSetupDialogTest::CancellingKeepsTheSettings() {
    QFETCH(TDialogAction, cancel);
    Open();
    // Changes a path, a box and the number, so that a value written to Settings while typing, and
    // not on OK, would show up after the cancel.
    Retype(Dialog->SquishConfigEdit, QStringLiteral("/elsewhere.cfg"));
    Click(Dialog->ParmaTosserCheck);
    Retype(Dialog->MaxLineLengthEdit, QStringLiteral("2000"));
    cancel(*Dialog);

    QVERIFY(!Dialog->isVisible());
    QCOMPARE(Dialog->result(), int(QDialog::Rejected));
    const TSettings before = SampleSettings();
    QCOMPARE(Settings.Config.SquishConfig, before.Config.SquishConfig);
    QCOMPARE(Settings.Config.SqaFixConfig, before.Config.SqaFixConfig);
    QCOMPARE(Settings.Config.ParmaTosserCompatible, false);
    QCOMPARE(Settings.SqaFixPresent, true);
    QCOMPARE(Settings.Config.SquishConfigMaxStringLength, 300);
}

// The second Open() works on the same dialog object, so the widgets still hold what was typed
// before the cancel. They must be filled again from Settings, including the SqaFix box, field and
// colour that the ParmaTosser click changed.
void TSetupDialogTest::ReopeningAfterCancelShowsTheStoredSettings() {
    Open();
    Click(Dialog->ParmaTosserCheck);
    Retype(Dialog->SquishConfigEdit, QStringLiteral("/typed/but/cancelled.cfg"));
    QTest::keyClick(Dialog->SquishConfigEdit, Qt::Key_Escape);
    QVERIFY(!Dialog->isVisible());

    Open();
    QCOMPARE(Dialog->SquishConfigEdit->text(), QStringLiteral("fido/squish.cfg"));
    QVERIFY(!Dialog->ParmaTosserCheck->isChecked());
    QVERIFY(Dialog->SqaFixConfigCheck->isChecked());
    QVERIFY(Dialog->SqaFixConfigCheck->isEnabled());
    QVERIFY(Dialog->SqaFixConfigEdit->isEnabled());
    QCOMPARE(Dialog->SqaFixConfigEdit->text(), QStringLiteral("fido/sqafix.cfg"));
    QCOMPARE(FieldColour(Dialog->SqaFixConfigEdit), White);
}

void TSetupDialogTest::MaxLengthMustBeAnInteger_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("Letters") << QStringLiteral("abc");
    QTest::newRow("An empty field") << QString();
    // 2147483648 is 2 to the power 31, one more than the largest signed 32-bit value, 2147483647.
    QTest::newRow("A number beyond the signed 32-bit range") << QStringLiteral("2147483648");
    QTest::newRow("A number with a blank in front") << QStringLiteral(" 512");
}

// Pins the order in which OK stores the controls. A bad number is reported and ends the storing at
// that point, yet the dialog still closes as accepted, so Settings holds a mix of new and old
// values.
void TSetupDialogTest::MaxLengthMustBeAnInteger() {
    QFETCH(QString, typed);
    Open();
    Retype(Dialog->SquishConfigEdit, QStringLiteral("other/squish.cfg"));
    Click(Dialog->ShortToFullCheck); // ConvertShortAddressesToFull, stored before the length
    // The box goes from on to off in the dialog, but it is stored after the length, so the setting
    // must still be true at the end.
    Click(Dialog->AddBackupExtensionCheck);
    Retype(Dialog->MaxLineLengthEdit, typed);
    Retype(Dialog->BackupExtensionEdit, QStringLiteral(".new"));
    Click(Dialog->OkButton);

    // The message quotes the text as typed, so the row with a leading blank expects "' 512'" with
    // the blank kept, and the empty field gives two quotes with nothing between them.
    QCOMPARE(Host.Errors(),
             QStringList{QStringLiteral("'%1' is not a valid integer value").arg(typed)});
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    QVERIFY(!Dialog->isVisible());
    // Everything before the length is stored; the length and what follows it are not.
    QCOMPARE(Settings.Config.SquishConfig, std::string("other/squish.cfg"));
    QVERIFY(!Settings.Config.ConvertShortAddressesToFull);
    QVERIFY(Settings.SqaFixPresent);
    QCOMPARE(Settings.Config.SquishConfigMaxStringLength, 300);
    QVERIFY(Settings.Config.AddBackupExtension);
    QCOMPARE(Settings.Config.BackupExtension, std::string(".old"));
}

// The focus column holds object names, which findChild() looks up; each control's object name must
// therefore match its member name in the dialog.
void TSetupDialogTest::EnterAnywhereConfirms_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in the backup extension field confirms")
        << QStringLiteral("BackupExtensionEdit") << int(Qt::Key_Return);
    QTest::newRow("Enter in the length field confirms")
        << QStringLiteral("MaxLineLengthEdit") << int(Qt::Key_Return);
    QTest::newRow("Enter in the Squish path confirms")
        << QStringLiteral("SquishConfigEdit") << int(Qt::Key_Return);
    QTest::newRow("Enter on a check box confirms")
        << QStringLiteral("ParmaTosserCheck") << int(Qt::Key_Return);
    QTest::newRow("Enter on the focused Cancel button still confirms")
        << QStringLiteral("CancelButton") << int(Qt::Key_Return);
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both need a
    // row.
    QTest::newRow("The keypad's Enter confirms")
        << QStringLiteral("BackupExtensionEdit") << int(Qt::Key_Enter);
}

void TSetupDialogTest::EnterAnywhereConfirms() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    Open();
    auto* target = Dialog->findChild<QWidget*>(focus);
    QVERIFY(target != nullptr);
    // setCurrentWidget() needs the page itself, so the fields and boxes named in the rows must be
    // direct children of their page. The Cancel button's parent is the dialog, not a page, and the
    // Files page is shown for it.
    Dialog->Pages->setCurrentWidget(
        target->parentWidget() == Dialog.get() ? Dialog->FilesPage : target->parentWidget());
    target->setFocus();
    // New text is typed only when the target is the backup extension field. It shows that Enter
    // stores an edit still in progress; the cast gives null for a check box or button, which then
    // does not match.
    if (auto* field = qobject_cast<QLineEdit*>(target); field == Dialog->BackupExtensionEdit) {
        Retype(field, QStringLiteral(".bk"));
    }
    QTest::keyClick(target, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QVERIFY(!Dialog->isVisible());
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    // The two rows that target the backup extension field expect ".bk"; the others confirm without
    // typing and must keep ".old".
    QCOMPARE(Settings.Config.BackupExtension,
             std::string(focus == QStringLiteral("BackupExtensionEdit") ? ".bk" : ".old"));
}

void TSetupDialogTest::F1AsksForTheDialogsHelpTopic() {
    // The spy is connected before the dialog opens, so the count of one also rules out a request
    // sent by the opening itself.
    QSignalSpy help(Dialog.get(), &TSetupDialog::HelpRequested);
    Open();
    QTest::keyClick(Dialog->MaxLineLengthEdit, Qt::Key_F1);
    QCOMPARE(help.count(), 1);
    // The first argument of the signal is the number of the help topic, 10 for this dialog.
    QCOMPARE(help.at(0).at(0).toInt(), 10);
    QVERIFY(Dialog->isVisible());
}

// The boxes on this page are a fixed display: all are ticked, and neither the mouse nor the
// keyboard may clear them.
void TSetupDialogTest::WindowsPageCannotBeChanged() {
    Open();
    QTabBar* tabs = Dialog->Pages->tabBar();
    QCOMPARE(tabs->tabText(1), QStringLiteral("Windows"));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCOMPARE(Dialog->Pages->currentWidget(), Dialog->WindowsPage);

    const QStringList captions{QStringLiteral("Statistics"),      QStringLiteral("Links"),
                               QStringLiteral("Read only nodes"), QStringLiteral("Update Nodes"),
                               QStringLiteral("Seen-By Nodes"),   QStringLiteral("Passive Nodes")};
    const QList<QCheckBox*> boxes = Dialog->WindowsPage->findChildren<QCheckBox*>();
    // The equal count catches an extra or missing box, and the lookup in the loop catches a
    // changed caption; the order of the boxes on the page is left open.
    QCOMPARE(boxes.size(), captions.size());
    for (QCheckBox* box : boxes) {
        QVERIFY(captions.contains(box->text()));
        QVERIFY(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus();
        // Space is the key that toggles a focused check box, so it is tried as well as the click.
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY2(box->isChecked(), qPrintable(box->text()));
    }
    QVERIFY(Dialog->isVisible());
}

void TSetupDialogTest::PagesKeepTheOperatorsChoice() {
    Open();
    QCOMPARE(Dialog->Pages->currentWidget(), Dialog->FilesPage);
    QTabBar* tabs = Dialog->Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    QCOMPARE(Dialog->Pages->currentWidget(), Dialog->MiscPage);
    QVERIFY(Dialog->MiscPage->font().bold());
    Click(Dialog->CancelButton);
    // Cancelling drops typed values but not the page: the same dialog object comes back on the
    // page it was left on, while its first opening shows the Files page.
    Open();
    QCOMPARE(Dialog->Pages->currentWidget(), Dialog->MiscPage);
}

// Browses for the Squish file with two files in the folder, one with the .cfg extension and one
// without a dot. It checks the filter offered first, that "all files" really lists a name without
// a dot, and that the choice lands in the field.
void TSetupDialogTest::ConfigBrowseOffersConfigFilesFirstAndAllFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("squish.cfg"));
    const QString noDot = dir.filePath(QStringLiteral("SQUISH"));
    for (const QString& name : {config, noDot}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The settings hold paths as bytes in the file system's encoding, so the conversion goes
    // through QFile::encodeName, as it does again in the last check.
    Settings.Config.SquishConfig = QFile::encodeName(config).toStdString();
    // Kept to show that browsing another folder does not move the process there; relative paths in
    // the fields would then point to other files.
    const QString workingDir = QDir::currentPath();
    Open();

    QStringList shownFilters;
    QString chosenFilter;
    QString openedIn;
    bool noDotHiddenFirst = false;
    // Set up before the trigger, which does not return until the file dialog has closed. The
    // results are copied into locals so that they can be compared afterwards, when the file dialog
    // is gone.
    WhenModal([&](QDialog* modal) {
        // The setup dialog is modal too, so the active modal window is checked to be the file
        // dialog before anything is done to it.
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files != nullptr);
        QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
        openedIn = files->directory().absolutePath();
        // This is the object name Qt gives the filter list in its own file dialog; a native system
        // dialog would have no such child widget.
        auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shownFilters.append(types->itemText(i));
        }
        chosenFilter = types->currentText();
        auto* model = files->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        // Waits until the folder has been read. Without it, the next line would find "SQUISH"
        // missing from a list that is merely still empty.
        QTRY_VERIFY(Listed(model, dir.path()).contains(QStringLiteral("squish.cfg")));
        noDotHiddenFirst = !Listed(model, dir.path()).contains(QStringLiteral("SQUISH"));
        // The operator picks the first entry: every file shows, dots or not.
        types->setFocus();
        // "Config files" is selected though it is second in the list, so one step up reaches "all
        // files".
        QTest::keyClick(types, Qt::Key_Up);
        QTRY_VERIFY(Listed(model, dir.path()).contains(QStringLiteral("SQUISH")));
        files->selectFile(noDot);
        // Enter in the name field accepts the selected file and closes the dialog, as WhenModal()
        // requires.
        QTest::keyClick(files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                        Qt::Key_Return);
    });
    Dialog->SquishConfigBrowse->trigger();

    QCOMPARE(shownFilters, (QStringList{QStringLiteral("Все файлы (*.*)"),
                                        QStringLiteral("Config files (*.cfg)")}));
    QCOMPARE(chosenFilter, QStringLiteral("Config files (*.cfg)"));
    QCOMPARE(openedIn, QDir(dir.path()).absolutePath());
    QVERIFY(noDotHiddenFirst);
    QCOMPARE(Dialog->SquishConfigEdit->text(), noDot);
    QCOMPARE(QDir::currentPath(), workingDir);
    // Back in the setup dialog, what the browse chose stays until OK.
    QVERIFY(Dialog->isVisible());
    Click(Dialog->OkButton);
    QCOMPARE(Settings.Config.SquishConfig, QFile::encodeName(noDot).toStdString());
}

// The counterpart for the editor field: the filter starts on *.exe, and a program without an
// extension must be reachable through "all files" and come back with its full path.
void TSetupDialogTest::ProgramBrowsePicksAProgramWithoutExtension() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString exe = dir.filePath(QStringLiteral("tool.exe"));
    const QString editor = dir.filePath(QStringLiteral("editor"));
    for (const QString& name : {exe, editor}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both files get the owner's execute permission, so they count as programs where the
        // system goes by that bit and not by the extension.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Settings.Config.ExternalEditor = QFile::encodeName(exe).toStdString();
    Open();

    QStringList shownFilters;
    QString chosenFilter;
    WhenModal([&](QDialog* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files != nullptr);
        auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shownFilters.append(types->itemText(i));
        }
        chosenFilter = types->currentText();
        auto* model = files->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        // As "tool.exe" is already listed here, the absence of "editor" on the next line is the
        // filter's doing and not a folder still being read.
        QTRY_VERIFY(Listed(model, dir.path()).contains(QStringLiteral("tool.exe")));
        QVERIFY(!Listed(model, dir.path()).contains(QStringLiteral("editor")));
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Up);
        QTRY_VERIFY(Listed(model, dir.path()).contains(QStringLiteral("editor")));
        // Typed by name, as an operator who knows it would.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("editor"));
        // Typing can open the completion popup, which would take the Enter meant for the name
        // field. Esc is sent to the popup itself so that it closes only that and not the file
        // dialog.
        if (name->completer() != nullptr && name->completer()->popup()->isVisible()) {
            QTest::keyClick(name->completer()->popup(), Qt::Key_Escape);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    Dialog->ExternalEditorBrowse->trigger();

    QCOMPARE(shownFilters, (QStringList{QStringLiteral("Все файлы (*.*)"),
                                        QStringLiteral("Exec files (*.exe)")}));
    QCOMPARE(chosenFilter, QStringLiteral("Exec files (*.exe)"));
    // Only the bare name was typed; the field must receive it joined to the folder the dialog was
    // showing.
    QCOMPARE(Dialog->ExternalEditorEdit->text(), editor);
}

void TSetupDialogTest::CancelledBrowseKeepsTheField() {
    Open();
    // This file does not exist, which does no harm here: the case does not press OK, and cleanup()
    // rejects the dialog that is still open.
    Retype(Dialog->SqaFixConfigEdit, QStringLiteral("/typed/sqafix.cfg"));
    WhenModal([](QDialog* modal) {
        QVERIFY(qobject_cast<QFileDialog*>(modal) != nullptr);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    Dialog->SqaFixConfigBrowse->trigger();
    // The Esc belonged to the file dialog: the setup dialog is still open, its field kept.
    QVERIFY(Dialog->isVisible());
    QCOMPARE(Dialog->SqaFixConfigEdit->text(), QStringLiteral("/typed/sqafix.cfg"));
}

// A refusing row names the field at fault and the exact message; a row with an empty field name
// expects OK to be accepted without a message. Messages repeat the path as typed, and the relative
// ones add the full path in brackets.
void TSetupDialogTest::OkIsRefusedWhileAConfigurationCannotBeRead_data() {
    QTest::addColumn<TDialogAction>("act");
    QTest::addColumn<QString>("field"); // the field refused; empty: OK is taken
    QTest::addColumn<QString>("message");
    // %1 stands for the working folder.
    QTest::newRow("An empty Squish path")
        << TDialogAction([](TSetupDialog& d) { Retype(d.SquishConfigEdit, QString()); })
        << QStringLiteral("SquishConfigEdit")
        << QStringLiteral(
               "No Squish configuration file is named. Name it on the Files page, or Cancel.");
    QTest::newRow("A Squish path that names no file")
        << TDialogAction([](TSetupDialog& d) {
               Retype(d.SquishConfigEdit, QStringLiteral("/nowhere/squish.cfg"));
           })
        << QStringLiteral("SquishConfigEdit")
        << QStringLiteral("Squish configuration \"/nowhere/squish.cfg\" does not exist. Name "
                          "an existing file, or Cancel.");
    QTest::newRow("A relative Squish path is named with the folder it is read from")
        << TDialogAction(
               [](TSetupDialog& d) { Retype(d.SquishConfigEdit, QStringLiteral("sqush.cfg")); })
        << QStringLiteral("SquishConfigEdit")
        << QStringLiteral("Squish configuration \"sqush.cfg\" (%1/sqush.cfg) does not exist. "
                          "Name an existing file, or Cancel.");
    // init() has created "fido" as a folder, so the path exists and gets its own message and not
    // "does not exist".
    QTest::newRow("A Squish path that names a folder")
        << TDialogAction(
               [](TSetupDialog& d) { Retype(d.SquishConfigEdit, QStringLiteral("fido")); })
        << QStringLiteral("SquishConfigEdit")
        << QStringLiteral("Squish configuration \"fido\" (%1/fido) is a folder, not a file.");
    // The leading slash makes this an absolute path, unlike the "fido/sqafix.cfg" that exists in
    // the working folder.
    QTest::newRow("SqaFix in use with a path that names no file")
        << TDialogAction([](TSetupDialog& d) {
               Retype(d.SqaFixConfigEdit, QStringLiteral("/fido/sqafix.cfg"));
           })
        << QStringLiteral("SqaFixConfigEdit")
        << QStringLiteral("SqaFix configuration \"/fido/sqafix.cfg\" does not exist. Name an "
                          "existing file, or Cancel.");
    QTest::newRow("SqaFix in use with an empty path")
        << TDialogAction([](TSetupDialog& d) { Retype(d.SqaFixConfigEdit, QString()); })
        << QStringLiteral("SqaFixConfigEdit")
        << QStringLiteral(
               "No SqaFix configuration file is named. Name it on the Files page, or Cancel.");
    QTest::newRow("SqaFix not in use: its path is not looked at")
        << TDialogAction([](TSetupDialog& d) {
               // The path is typed before the box is cleared, since clearing it disables the
               // field.
               Retype(d.SqaFixConfigEdit, QStringLiteral("/nowhere/sqafix.cfg"));
               Click(d.SqaFixConfigCheck);
           })
        << QString() << QString();
    QTest::newRow("ParmaTosser mode reads no SqaFix configuration")
        << TDialogAction([](TSetupDialog& d) { Click(d.ParmaTosserCheck); }) << QString()
        << QString();
}

void TSetupDialogTest::OkIsRefusedWhileAConfigurationCannotBeRead() {
    QFETCH(TDialogAction, act);
    QFETCH(QString, field);
    QFETCH(QString, message);
    Open();
    act(*Dialog);
    // Leaves the Files page before pressing OK, so that a refusal has to bring that page back by
    // itself to show the field at fault.
    Dialog->Pages->setCurrentWidget(Dialog->MiscPage);
    // The length doubles as a probe: 300 in Settings means that nothing was stored, 2000 that OK
    // went through.
    Retype(Dialog->MaxLineLengthEdit, QStringLiteral("2000"));
    Click(Dialog->OkButton);

    if (field.isEmpty()) {
        QVERIFY(Host.Calls.isEmpty());
        QVERIFY(!Dialog->isVisible());
        QCOMPARE(Dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Settings.Config.SquishConfigMaxStringLength, 2000);
        return;
    }
    // arg() puts the working folder in place of %1; for messages with an absolute path or none,
    // which have no %1, it leaves the text as it is.
    QCOMPARE(Host.Errors(), QStringList(message.arg(QDir::currentPath())));
    // The dialog stays open on the field to mend, and nothing is stored.
    QVERIFY(Dialog->isVisible());
    QCOMPARE(Dialog->Pages->currentWidget(), Dialog->FilesPage);
    // Besides the page, the keyboard focus must be on the faulty field, so the operator can
    // correct it at once.
    QCOMPARE(QApplication::focusWidget(), Dialog->findChild<QWidget*>(field));
    const TSettings before = SampleSettings();
    QCOMPARE(Settings.Config.SquishConfig, before.Config.SquishConfig);
    QCOMPARE(Settings.Config.SqaFixConfig, before.Config.SqaFixConfig);
    QCOMPARE(Settings.Config.SquishConfigMaxStringLength, 300);

    // Mended, OK is taken.
    auto* edit = Dialog->findChild<QLineEdit*>(field);
    // Both replacements are files that init() created, and the choice depends on which field was
    // refused.
    Retype(edit, edit == Dialog->SquishConfigEdit ? QStringLiteral("other/squish.cfg")
                                                  : QStringLiteral("new/sqafix.cfg"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!Dialog->isVisible());
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    // Still the one error from the refusal, so the second OK added none. The 2000 typed before the
    // refusal must have survived it, as the next line shows.
    QCOMPARE(Host.Errors().size(), 1);
    QCOMPARE(Settings.Config.SquishConfigMaxStringLength, 2000);
}

void TSetupDialogTest::AnUnreadableConfigurationIsRefused() {
    QFile file(QStringLiteral("fido/squish.cfg"));
    // Leaves the owner write permission only, so the file exists but cannot be opened for reading.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    // Where permissions do not bind the user, the file stays readable and the refusal cannot be
    // provoked, so the case is skipped and not failed.
    if (QFileInfo(file).isReadable()) {
        QSKIP("this user reads any file (root): no file is unreadable to it");
    }
    Open();
    Click(Dialog->OkButton);
    QCOMPARE(
        Host.Errors(),
        QStringList(QStringLiteral("Squish configuration \"fido/squish.cfg\" (%1/fido/squish.cfg) "
                                   "cannot be read: no permission.")
                        .arg(QDir::currentPath())));
    QVERIFY(Dialog->isVisible());
}

void TSetupDialogTest::TheFirstRunNoteShowsOnlyOnTheFirstRun() {
    // Set before opening. The note's visibility can be checked only once the dialog is on screen,
    // as isVisible() is false for a child of a hidden window.
    Dialog->SetFirstRun(true);
    Open();
    QVERIFY(Dialog->FirstRunNote->isVisible());
    // Typing goes into the Squish path at once.
    QCOMPARE(QApplication::focusWidget(), Dialog->SquishConfigEdit);
    QCOMPARE(Dialog->FirstRunNote->text(),
             QStringLiteral("First start: name your Squish configuration file, and the SqaFix "
                            "one if you use SqaFix; OK keeps them in mvsetup.ini."));
    Dialog->reject();
    // The same dialog object is used again, so the note must disappear when the flag is cleared,
    // not merely be absent from a new dialog.
    Dialog->SetFirstRun(false);
    Open();
    QVERIFY(!Dialog->FirstRunNote->isVisible());
}

// Provides main() with the application object that widgets need. The generated .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TSetupDialogTest)
#include "setupdialog_test.moc"
