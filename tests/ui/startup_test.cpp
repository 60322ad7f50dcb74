// Start-up from a working folder, the first run, failures that end the program, re-reading
// and the setup command.
#include "uitest.h"

#include "ui/areagrid.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/program.h"
#include "ui/smallwindows.h"

#include "schemes/schemes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Start-up, then the splash closed and the main window active, as after the operator's first
// click: the window's shortcuts work from here on.
void StartAndDismissSplash(TProgram& program) {
    // No value from Start means the program is up; a value is the exit code it ended with. A
    // failed check in here returns from this helper only, so the calling test runs on with the
    // failure already recorded.
    QCOMPARE(program.Start(), std::nullopt);
    // Start returns while the splash is still open, and the splash is found as a child of the main
    // window. The test for null lets the helper work when there is none.
    if (auto* about = program.MainWindow()->findChild<TAboutBox*>()) {
        about->close();
    }
    // Activation is up to the window system and comes later than the call, so the next line runs
    // events until it has happened. A shortcut pressed before that would not reach its action.
    program.MainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(program.MainWindow()));
    program.MainWindow()->AreaGrid->setFocus();
}

} // namespace

// Each test makes its TWorkDir first and its TProgram after it, so the files are in place before
// start-up reads them and the folder outlives the program. Dialogs and message boxes open inside
// the call under test, which does not return until they are closed. A handler given to WhenModal,
// or an answer given to SetNextAnswer, must therefore be set before that call. What the boxes said
// is read back afterwards.
class TStartupTest : public QObject {
    Q_OBJECT
private slots:
    // The record of boxes is static and shared by the tests. Many tests compare the whole list of
    // texts, so one left over from the test before would make them fail.
    void init() { ResetBoxes(); }
    // Qt Test runs this after each test, also after a failed one, so a box or a dialog left behind
    // is reported against the test that caused it.
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // A closing dialog may need a turn of the event loop before it stops being the active
        // modal widget, so this check is repeated while events run.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void StartsFromTheFilesOfTheWorkingFolder() {
        TWorkDir dir;
        // The fixture holds mvsetup.ini, squish.cfg and both scheme files. With mvsetup.ini
        // present, start-up takes the normal path and no Setup dialog opens.
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        TMainWindow* window = program.MainWindow();
        QVERIFY(window->isVisible());
        // The title bar names the settings file in use.
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Morvane - ") + dir.Path(QStringLiteral("mvsetup.ini")));
        QCOMPARE(window->pos(), QPoint(0, 0));
        QCOMPARE(window->size(), QSize(805, 575));
        // Notices from reading the configurations would come up in a box, so an empty list also
        // says that the fixture reads without any.
        QVERIFY(TMessageBox::Shown().isEmpty());

        // Sorted by the default sort scheme (by name), with the columns of the view scheme.
        const TAreaGridModel* model = window->AreaGrid->Model();
        // The names are taken in row order and compared as a list, so this checks the sorting as
        // well as which areas were read.
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r) {
            names << model->data(model->index(r, 0)).toString();
        }
        QCOMPARE(names, QStringList({QStringLiteral("ALPHA.ECHO"), QStringLiteral("NETMAIL"),
                                     QStringLiteral("ORPHAN.ECHO"), QStringLiteral("PASS.ECHO"),
                                     QStringLiteral("ZED.ECHO")}));
        // Seven columns are indexes 0 to 6: the name is column 0, the group 5 and the description
        // 6, the last.
        QCOMPARE(model->columnCount(), 7);
        // SqaFix completed the areas: group and description (CP866 in the file).
        QCOMPARE(model->data(model->index(0, 5)).toString(), QStringLiteral("A"));
        // The literal here is UTF-8 while the file is CP866, so equality shows that the text was
        // decoded on reading. The quotation marks are part of the description.
        QCOMPARE(model->data(model->index(0, 6)).toString(), QString::fromUtf8("\"Альфа\""));
        // Orphans computed before the first fill.
        QCOMPARE(model->data(model->index(2, 3)).toString(), QStringLiteral("%+"));

        // The text is compared whole, tabs and blanks included. Total is 5 for the five rows
        // above. Changed is 0 although SqaFix filled in groups and descriptions: completing an
        // area while reading does not count as a change.
        QCOMPARE(window->StatisticsBox->toPlainText(),
                 QStringLiteral("\n Total \t\t: 5\n Selected \t: 0\n Orphaned \t: 1\n"
                                " PassThru \t: 1\n Changed \t: 0"));
        // The link lists and the status bar show the area of the current row, the first.
        QCOMPARE(window->AreaGrid->currentIndex().row(), 0);
        QCOMPARE(window->StatusAreaName->text(), QStringLiteral("ALPHA.ECHO"));
        // The count is checked before item(0) is used, because a list widget returns null for a
        // row it does not have.
        QCOMPARE(window->NodeBox->count(), 1);
        QCOMPARE(window->NodeBox->item(0)->text(), QStringLiteral("2:5020/52"));
        QCOMPARE(window->ROBox->item(0)->text(), QStringLiteral("2:5030/1"));
        // The splash is up.
        auto* about = window->findChild<TAboutBox*>();
        // The pointer is tested first, so a splash that was never made fails the check instead of
        // crashing the test.
        QVERIFY(about && about->isVisible());
    }

    // One key press has to do two things: close the splash and still act on the grid. This test
    // does not use StartAndDismissSplash, because the splash must still be open when the key
    // comes.
    void AKeyInTheWindowClosesTheSplashAndStillMovesTheRow() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        TMainWindow* window = program.MainWindow();
        auto* about = window->findChild<TAboutBox*>();
        QVERIFY(about->isVisible());
        // The operator clicks into the main window, the splash still above it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->AreaGrid->setFocus();
        // Activating the window and focusing the grid leave the splash open, so when it closes
        // below, the key press is what closed it.
        QVERIFY(about->isVisible());
        QCOMPARE(window->AreaGrid->currentIndex().row(), 0);
        // One step down goes from row 0, ALPHA.ECHO, to row 1, NETMAIL, in the sorted order of the
        // fixture.
        QTest::keyClick(window->AreaGrid, Qt::Key_Down);
        QVERIFY(!about->isVisible());
        QCOMPARE(window->AreaGrid->currentIndex().row(), 1);
        QCOMPARE(window->StatusAreaName->text(), QStringLiteral("NETMAIL"));
    }

    // The folder is left empty. Without mvsetup.ini, Start opens the Setup dialog itself and waits
    // for it, so the handler is set before Start is called.
    void FirstRunCancelledEndsWith255AndShowsNoWindow() {
        TWorkDir dir;
        QStringList modalClasses;
        WhenModal([&](QWidget* modal) {
            // The class names are collected here and compared after Start. The list of exactly one
            // name shows both that Setup was the dialog and that no second one followed.
            modalClasses << QString::fromLatin1(modal->metaObject()->className());
            static_cast<QDialog*>(modal)->reject();
        });
        TProgram program;
        // 255 is the code for a first run given up by the operator; the start-up failures tested
        // further down give 1.
        QCOMPARE(program.Start(), std::optional<int>(255));
        QCOMPARE(modalClasses, QStringList(QStringLiteral("TSetupDialog")));
        // The main window object exists even when start-up ends early; it is just not shown.
        QVERIFY(!program.MainWindow()->isVisible());
        QVERIFY(!dir.Exists(QStringLiteral("mvsetup.ini")));
        QVERIFY(!dir.Exists(QStringLiteral("SortOrd.ini")));
        // Giving up leaves no trace: not even the user folder is created.
        QVERIFY(!QFileInfo::exists(dir.UserPath(QString())));
        QVERIFY(TMessageBox::Shown().isEmpty());
    }

    // Only mvsetup.ini is taken out of the fixture, which is enough to make this a first run. The
    // scheme files still in the working folder do not prevent it, and they must come through
    // unchanged.
    void FirstRunConfirmedWritesTheSettingsAndSchemesInTheUserFolder() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        QFile::remove(dir.Path(QStringLiteral("mvsetup.ini")));
        // The bytes are kept from before the start, to show at the end that the default schemes
        // did not overwrite this file.
        const QByteArray sortBefore = dir.Read(QStringLiteral("SortOrd.ini"));
        QString shownInSetup;
        WhenModal([&shownInSetup](QWidget* modal) {
            // The cast gives null for a dialog of another class. The check after it leaves only
            // this handler, not the test.
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            shownInSetup = setup->SettingsFileLabel->text();
            setup->SquishConfigEdit->setText(QStringLiteral("squish.cfg"));
            // A click toggles the box, so it is made only when the box is ticked; on a clear box
            // it would switch SqaFix on.
            if (setup->SqaFixConfigCheck->isChecked()) {
                setup->SqaFixConfigCheck->click();
            }
            setup->OkButton->click();
        });
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        QVERIFY(program.MainWindow()->isVisible());
        // Setup named the file it was about to write, and the title names it now.
        const QString settingsFile = dir.UserPath(QStringLiteral("mvsetup.ini"));
        QCOMPARE(shownInSetup, QStringLiteral("Settings file: ") + settingsFile);
        QCOMPARE(program.MainWindow()->windowTitle(), QStringLiteral("Morvane - ") + settingsFile);
        QFile written(settingsFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The name is stored as it was typed, relative, and not turned into a full path.
        QVERIFY(written.readAll().contains("SquishConfig=squish.cfg"));
        // Both scheme files beside it get the built-in schemes; the working folder is left
        // as it was.
        QFile sort(dir.UserPath(QStringLiteral("SortOrd.ini")));
        QFile view(dir.UserPath(QStringLiteral("DrawOrd.ini")));
        QVERIFY(sort.open(QIODevice::ReadOnly) && view.open(QIODevice::ReadOnly));
        // Both files are opened without text mode, so the comparison is byte for byte and includes
        // the line endings.
        QCOMPARE(sort.readAll(),
                 QByteArray::fromStdString(DefaultSchemeFileText(TSchemeKind::Sort)));
        QCOMPARE(view.readAll(),
                 QByteArray::fromStdString(DefaultSchemeFileText(TSchemeKind::View)));
        QVERIFY(!dir.Exists(QStringLiteral("mvsetup.ini")));
        QCOMPARE(dir.Read(QStringLiteral("SortOrd.ini")), sortBefore);
        // All five areas of the fixture are there: the relative squish.cfg is found in the working
        // folder, although the settings that name it lie in the user folder.
        QCOMPARE(program.MainWindow()->AreaGrid->Model()->rowCount(), 5);
        QVERIFY(TMessageBox::Shown().isEmpty());
    }

    // The first run says what it needs and takes no Squish path that names no file: the
    // start-up that follows would only fail on it, with the settings already written.
    void FirstRunRefusesAMissingSquishConfigurationUntilOneIsNamed() {
        TWorkDir dir;
        // The folder holds one configuration, under the name node.cfg, with one area in it.
        // squish.cfg therefore names no file, and the grid has one row once the right name is
        // given.
        dir.Write(QStringLiteral("node.cfg"), "Address 2:5020/1000\r\n"
                                              "EchoArea ONE.ECHO one -$ 2:5020/52\r\n");
        bool noteShown = false;
        bool openAfterRefusal = false;
        // The handler presses OK three times: with no name, with squish.cfg, which does not exist,
        // and with node.cfg. The first two are refused and leave the dialog open for the next try;
        // the third closes it and lets Start go on.
        WhenModal([&](QWidget* modal) {
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            // Visibility is noted while the dialog is open, because a child of a hidden dialog
            // counts as not visible.
            noteShown = setup->FirstRunNote->isVisible();
            // There is no SqaFix file here. With the box cleared, OK depends on the Squish name
            // alone.
            if (setup->SqaFixConfigCheck->isChecked()) {
                setup->SqaFixConfigCheck->click();
            }
            // The field is emptied explicitly, so this step does not depend on what the dialog
            // proposes at first.
            setup->SquishConfigEdit->clear();
            setup->OkButton->click();
            setup->SquishConfigEdit->setText(QStringLiteral("squish.cfg"));
            setup->OkButton->click();
            openAfterRefusal = setup->isVisible();
            setup->SquishConfigEdit->setText(QStringLiteral("node.cfg"));
            setup->OkButton->click();
        });
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        QVERIFY(noteShown);
        QVERIFY(openAfterRefusal);
        // The two texts come in the order of the refused tries. A relative name is followed by the
        // full path it was looked up under, here in the working folder.
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList({QStringLiteral("No Squish configuration file is named. Name it on "
                                             "the Files page, or Cancel."),
                              QStringLiteral("Squish configuration \"squish.cfg\" (%1/squish.cfg) "
                                             "does not exist. Name an existing file, or Cancel.")
                                  .arg(QDir::currentPath())}));
        QFile written(dir.UserPath(QStringLiteral("mvsetup.ini")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Only the accepted name reaches the settings file; the refused ones were never saved.
        QVERIFY(written.readAll().contains("SquishConfig=node.cfg"));
        QCOMPARE(program.MainWindow()->AreaGrid->Model()->rowCount(), 1);
        // The note belongs to the first run: the Setup command shows the dialog without it.
        QVERIFY(!program.MainWindow()->findChild<TSetupDialog*>()->FirstRunNote->isVisible());
    }

    // Cancel after a refused OK ends just like Cancel straight away: code 255 and nothing written.
    void FirstRunGivenUpAfterARefusalWritesNothing() {
        TWorkDir dir;
        WhenModal([](QWidget* modal) {
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            setup->SquishConfigEdit->setText(QStringLiteral("/nowhere/squish.cfg"));
            setup->OkButton->click();
            // The dialog must still be open after the refusal, or there would be nothing left for
            // Cancel to close.
            QVERIFY(setup->isVisible());
            setup->CancelButton->click();
        });
        TProgram program;
        QCOMPARE(program.Start(), std::optional<int>(255));
        // The name is already a full path, so the message does not repeat it in brackets as it
        // does for a relative name.
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("Squish configuration \"/nowhere/squish.cfg\" does "
                                            "not exist. Name an existing file, or Cancel.")));
        QVERIFY(!dir.Exists(QStringLiteral("mvsetup.ini")));
        QVERIFY(!dir.Exists(QStringLiteral("SortOrd.ini")));
        QVERIFY(!dir.Exists(QStringLiteral("DrawOrd.ini")));
    }

    // The Setup command reads both configurations again right after OK, and a file missing
    // there ends the program: OK is refused first, and the areas and their changes stay.
    void SetupRefusesAMissingConfigurationAndKeepsTheAreas() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        // The list owns its areas and a re-read builds new ones. The same address at the front,
        // together with Changed still at 1, shows below that nothing was read again. The changed
        // mark backs up the address, since a new object could be placed where an old one was.
        TArea* first = program.Data().AreaList.front().get();
        first->Changed = 1;
        const QByteArray settingsBefore = dir.Read(QStringLiteral("mvsetup.ini"));
        WhenModal([](QWidget* modal) {
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            QVERIFY(!setup->FirstRunNote->isVisible());
            setup->SqaFixConfigEdit->setText(QStringLiteral("sqafix.cfx"));
            setup->OkButton->click();
            QVERIFY(setup->isVisible());
            setup->CancelButton->click();
        });
        // The command runs to its end inside this call, dialog included, so the results can be
        // checked on the next line.
        program.MainWindow()->SetupAction->trigger();
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("SqaFix configuration \"sqafix.cfx\" (%1/sqafix.cfx) "
                                            "does not exist. Name an existing file, or Cancel.")
                                 .arg(QDir::currentPath())));
        // No end code means that the command left the program running.
        QCOMPARE(program.MainWindow()->EndCode(), std::nullopt);
        QCOMPARE(program.Data().AreaList.front().get(), first);
        QCOMPARE(first->Changed, 1);
        QCOMPARE(dir.Read(QStringLiteral("mvsetup.ini")), settingsBefore);
    }

    // Each row is one start-up. "removed" is a file deleted from the copied fixture, or nothing;
    // "settings" replaces its mvsetup.ini; the other two are the expected exit code and the text
    // of the one box shown.
    void FailuresThatEndTheStartUp_data() {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Shared by the two scheme rows. It names both configurations, so the missing scheme file
        // is the only thing wrong there.
        const QByteArray settings = "[Files]\r\nSquishConfig=squish.cfg\r\nSqaFixPresent=1\r\n"
                                    "SqaFixConfig=sqafix.cfg\r\n";
        // %1 stands for the working folder. A missing scheme file is named in full, with what
        // it is and how to get one.
        QTest::newRow("A missing view scheme file is named and ends the program")
            << QStringLiteral("DrawOrd.ini") << settings << 1
            << QStringLiteral(
                   "%1/DrawOrd.ini: not found.\n"
                   "DrawOrd.ini is the view scheme file (the columns of the grid); Morvane looks "
                   "for it in its working folder, %1.\n"
                   "The first run (in a folder without mvsetup.ini) writes a default DrawOrd.ini; "
                   "or copy DrawOrd.ini from the examples folder that comes with Morvane into "
                   "%1.\nMorvane cannot start.");
        QTest::newRow("A missing sort scheme file is named and ends the program")
            << QStringLiteral("SortOrd.ini") << settings << 1
            << QStringLiteral(
                   "%1/SortOrd.ini: not found.\n"
                   "SortOrd.ini is the sort scheme file (the sort orders of the grid); Morvane "
                   "looks for it in its working folder, %1.\n"
                   "The first run (in a folder without mvsetup.ini) writes a default SortOrd.ini; "
                   "or copy SortOrd.ini from the examples folder that comes with Morvane into "
                   "%1.\nMorvane cannot start.");
        // The message gives the name as it stands in the settings, without the folder, followed by
        // the system's own reason.
        QTest::newRow("A missing Squish configuration ends the program")
            << QString() << QByteArray("[Files]\r\nSquishConfig=nowhere.cfg\r\n") << 1
            << QStringLiteral(
                   "Can't open Squish config \"nowhere.cfg\": No such file or directory.\n"
                   "Check SquishConfig in the settings. Program aborted.");
        // The Squish name is good in this row, so start-up gets past that file and stops at the
        // SqaFix one.
        QTest::newRow("A missing SqaFix configuration ends the program")
            << QString()
            << QByteArray("[Files]\r\nSquishConfig=squish.cfg\r\nSqaFixPresent=1\r\n"
                          "SqaFixConfig=gone.cfg\r\n")
            << 1
            << QStringLiteral("Can't open SqaFix config \"gone.cfg\": No such file or directory.\n"
                              "Check SqaFixConfig in the settings. Program aborted.");
        // The value begins with digits but is refused as a whole: 12ab is not read as 12.
        QTest::newRow("A maximum line length that is no number ends the program")
            << QString()
            << QByteArray("[Files]\r\nSquishConfig=squish.cfg\r\n[Misc]\r\n"
                          "SquishConfigMaxStringLength=12ab\r\n")
            << 1 << QStringLiteral("'12ab' is not a valid integer value");
    }
    void FailuresThatEndTheStartUp() {
        QFETCH(QString, removed);
        QFETCH(QByteArray, settings);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        // This comes after the fixture is copied, because the copy brings its own mvsetup.ini.
        dir.Write(QStringLiteral("mvsetup.ini"), settings);
        if (!removed.isEmpty()) {
            // The deletion itself is checked; if it failed, the start would succeed and the
            // failure reported later would mislead.
            QVERIFY(QFile::remove(dir.Path(removed)));
        }
        TProgram program;
        QCOMPARE(program.Start(), std::optional<int>(exitCode));
        // The scheme messages contain the place marker three times, and one call to arg fills them
        // all. The other rows have none, and arg would print a warning for them.
        if (message.contains(QStringLiteral("%1"))) {
            message = message.arg(QDir::currentPath());
        }
        QCOMPARE(TMessageBox::ShownTexts(), QStringList(message));
        QVERIFY(!program.MainWindow()->isVisible());
        // Only the first run makes a missing scheme file.
        QVERIFY(removed.isEmpty() || !dir.Exists(removed));
    }

    void ReadingNoticesAreShownOnceInOneBox() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        dir.Write(QStringLiteral("squish.cfg"), "Address 2:5020/1000\r\n"
                                                "EchoArea\r\n"
                                                "EchoArea ONE one -$ -x 2:5020/52\r\n");
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        QCOMPARE(TMessageBox::Shown().size(), 1);
        const QString text = TMessageBox::Shown().first().Text;
        QVERIFY2(text.contains(QStringLiteral("squish.cfg(2): \"ECHOAREA\" without an area tag")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("squish.cfg(3): Area ONE: \"-X\" names no node")),
                 qPrintable(text));
        // The line without a tag makes no area, while area ONE is kept in spite of its notice.
        QCOMPARE(program.MainWindow()->AreaGrid->Model()->rowCount(), 1);
    }

    void ReReadAnsweredNoKeepsEverything() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        TMainWindow* window = program.MainWindow();
        TArea* first = program.Data().AreaList.front().get();
        // The mark exists only in memory, so a re-read would lose it. That it is still 1
        // afterwards shows that No was respected.
        first->Marked = 1;
        TMessageBox::SetNextAnswer(TMessageBox::No);
        // The key goes through the shortcut of the command, which is why the window had to be made
        // active first.
        QTest::keyClick(window->AreaGrid, Qt::Key_F3);
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("ReRead Squish and SqaFix configs?")));
        QCOMPARE(program.Data().AreaList.front().get(), first);
        QCOMPARE(first->Marked, 1);
    }

    void ReReadAnsweredYesReadsTheFilesAnew() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        TMainWindow* window = program.MainWindow();
        // Every area is marked and changed beforehand, so zeros after the re-read can only come
        // from newly made areas.
        for (auto& area : program.Data().AreaList) {
            area->Marked = 1;
            area->Changed = 1;
        }
        window->ShowMarkedAction->setChecked(true);
        window->AreaGrid->selectRow(1);
        // BETA stands before ALPHA in the file but must end up in row 1, so the new areas are
        // sorted again. BETA has two links and ALPHA one, which tells the side lists of the two
        // rows apart.
        dir.Write(QStringLiteral("squish.cfg"), "Address 2:5020/1000\r\n"
                                                "EchoArea BETA.ECHO beta -$ 2:5020/77 2:5020/78\r\n"
                                                "EchoArea ALPHA.ECHO alpha -$ 2:5020/52\r\n");
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        window->ReReadAction->trigger();

        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("ReRead Squish and SqaFix configs?")));
        // QCOMPARE wants the same type on both sides, hence the size_t.
        QCOMPARE(program.Data().AreaList.size(), size_t(2));
        for (auto& area : program.Data().AreaList) {
            QCOMPARE(area->Marked, 0);
            QCOMPARE(area->Changed, 0);
        }
        const TAreaGridModel* model = window->AreaGrid->Model();
        // Both areas are shown although neither is marked and the show command is still checked.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("BETA.ECHO"));
        // The side lists follow the current row, which stayed row 2.
        QCOMPARE(window->StatusAreaName->text(), QStringLiteral("BETA.ECHO"));
        QCOMPARE(window->NodeBox->count(), 2);
        // The show commands' check mark stays as it was.
        QVERIFY(window->ShowMarkedAction->isChecked());
        // An override cursor stays on the whole application until it is restored, so none may be
        // left over after the command.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The failure comes in the middle of reading. Unlike a missing main configuration, it is
    // reported and the program goes on with what it had read by then.
    void AnInputOutputFailureOfACommandIsShownAndTheWindowStays() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        TMainWindow* window = program.MainWindow();
        // Row 2 will not exist after the re-read, which leaves one row. The current row then has
        // to move, and the status bar and the link lists with it.
        window->AreaGrid->selectRow(2);
        const QString before = window->StatusAreaName->text();
        // An include that is a folder cannot be read.
        QVERIFY(QDir(dir.Path(QString())).mkdir(QStringLiteral("inc.cfg")));
        // The area stands before the Include line, so it has already been read when the include
        // fails.
        dir.Write(QStringLiteral("squish.cfg"), "Address 2:5020/1000\r\n"
                                                "EchoArea FIRST.ECHO first -$ 2:5020/52\r\n"
                                                "Include " +
                                                    dir.Path(QStringLiteral("inc.cfg")).toUtf8() +
                                                    "\r\n");
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        window->ReReadAction->trigger();
        // Box 0 is the question whether to re-read and box 1 the error. The size is checked first
        // because at(1) needs two entries.
        QCOMPARE(TMessageBox::Shown().size(), 2);
        const QString error = TMessageBox::Shown().at(1).Text;
        // Only the path at the front is compared; the reason after it is left open.
        QVERIFY2(error.startsWith(dir.Path(QStringLiteral("inc.cfg")) + QStringLiteral(": ")),
                 qPrintable(error));
        QVERIFY(window->isVisible());
        QCOMPARE(window->EndCode(), std::nullopt);
        // What was read before the failure is shown, and the side lists follow it.
        QCOMPARE(window->AreaGrid->Model()->rowCount(), 1);
        // Guards the check that follows: had the old name been empty or already FIRST.ECHO, the
        // status bar would prove nothing by showing it.
        QVERIFY(!before.isEmpty() && before != QStringLiteral("FIRST.ECHO"));
        QCOMPARE(window->StatusAreaName->text(), QStringLiteral("FIRST.ECHO"));
        QCOMPARE(window->NodeBox->count(), 1);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void AMissingConfigurationAtReReadEndsTheProgram() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        // The file is deleted after start-up, so it is the re-read that fails and not the start.
        QVERIFY(QFile::remove(dir.Path(QStringLiteral("squish.cfg"))));
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        program.MainWindow()->ReReadAction->trigger();
        // The question came first, so the last text is the one that ended the program.
        QCOMPARE(
            TMessageBox::ShownTexts().last(),
            QStringLiteral("Can't open Squish config \"squish.cfg\": No such file or directory.\n"
                           "Check SquishConfig in the settings. Program aborted."));
        QCOMPARE(program.MainWindow()->EndCode(), std::optional<int>(1));
        QVERIFY(!program.MainWindow()->isVisible());
        // The old areas are gone by then: they are dropped before the new file is opened, not kept
        // as a fallback.
        QCOMPARE(program.MainWindow()->AreaGrid->Model()->rowCount(), 0);
    }

    void SetupConfirmedSavesTheSettingsAndReReads() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        TMainWindow* window = program.MainWindow();
        WhenModal([](QWidget* modal) {
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            setup->ShowDefaultFlagsCheck->setChecked(true); // Show Default Area Flags
            setup->OkButton->click();
        });
        // This answers the question that follows once OK has closed the dialog, so it must be set
        // before the key is pressed.
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        QTest::keyClick(window->AreaGrid, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("ReRead Squish and SqaFix configs?")));
        // The setting is checked twice, in the file and in the settings the running program uses,
        // since either could be updated without the other.
        QVERIFY(dir.Read(QStringLiteral("mvsetup.ini")).contains("ConvertDefaultAreaFlags=1"));
        QVERIFY(program.Settings().Config.ConvertDefaultAreaFlags);
    }

    void SetupCancelledDoesNothing() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        // Read before the program starts, so the comparison at the end covers start-up as well as
        // the cancelled command.
        const QByteArray before = dir.Read(QStringLiteral("mvsetup.ini"));
        TProgram program;
        StartAndDismissSplash(program);
        // Without this flag the test would also pass if the command opened nothing at all.
        bool opened = false;
        WhenModal([&opened](QWidget* modal) {
            opened = qobject_cast<TSetupDialog*>(modal) != nullptr;
            static_cast<QDialog*>(modal)->reject();
        });
        program.MainWindow()->SetupAction->trigger();
        QVERIFY(opened);
        QVERIFY(TMessageBox::Shown().isEmpty());
        QCOMPARE(dir.Read(QStringLiteral("mvsetup.ini")), before);
    }

    void SetupWhoseSettingsCannotBeSavedDoesNotReRead() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        StartAndDismissSplash(program);
        TArea* first = program.Data().AreaList.front().get();
        // The settings file became a folder: it cannot be written.
        QVERIFY(QFile::remove(dir.Path(QStringLiteral("mvsetup.ini"))));
        QVERIFY(QDir(dir.Path(QString())).mkdir(QStringLiteral("mvsetup.ini")));
        // The names are left as they are and their files exist, so OK is accepted and the failure
        // comes at the saving.
        WhenModal([](QWidget* modal) { qobject_cast<TSetupDialog*>(modal)->OkButton->click(); });
        program.MainWindow()->SetupAction->trigger();
        // One box only: after the failed save the question about re-reading is not asked, and the
        // first area is still the same object.
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("Unable to write to ./mvsetup.ini")));
        QCOMPARE(program.Data().AreaList.front().get(), first);
    }

    // The two below run the message loop, so they come last.
    void ClosingTheMainWindowEndsTheProgramWithCode0() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        // Run does not return until the event loop ends, so the command is queued beforehand and
        // fires inside the loop.
        QTimer::singleShot(50, [&program] { program.MainWindow()->ExitAction->trigger(); });
        QCOMPARE(program.Run(), 0);
        // The program object still exists here, yet its areas have already been released by the
        // end of Run.
        QVERIFY(program.Data().AreaList.empty());
    }

    void ACommandThatEndsTheProgramGivesItsExitCode() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        // The file is removed from within the loop, after start-up has read it; removed earlier,
        // it would make the start itself fail. The references stay valid because Run is called in
        // this same scope.
        QTimer::singleShot(50, [&] {
            QFile::remove(dir.Path(QStringLiteral("squish.cfg")));
            TMessageBox::SetNextAnswer(TMessageBox::Yes);
            program.MainWindow()->ReReadAction->trigger();
        });
        // The end code set by the command becomes the result of Run.
        QCOMPARE(program.Run(), 1);
        QCOMPARE(
            TMessageBox::ShownTexts().last(),
            QStringLiteral("Can't open Squish config \"squish.cfg\": No such file or directory.\n"
                           "Check SquishConfig in the settings. Program aborted."));
    }
};

// Makes the main function with the application object that widgets need, and runs the slots in the
// order they are declared.
QTEST_MAIN(TStartupTest)
#include "startup_test.moc"
