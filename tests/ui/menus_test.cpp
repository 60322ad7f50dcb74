// The menu bar and the grid's context menu item by item, the commands they and their keys
// start, and the outside editor.
#include "uitest.h"

#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/dialogs/schemeeditor.h"
#include "ui/dialogs/selectionmaskdialog.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/help.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// A menu as lines: "-" for a separator, "Text >" for a submenu followed by its items under
// "Text/", an item's shortcut in brackets, a radio item marked as such (and whether it is
// checked).
void MenuLines(const QList<QAction*>& actions, const QString& prefix, QStringList& lines) {
    // The walk is depth first, so a submenu's items come right after its own line, and the prefix
    // grows by one menu text per level: the flags item under Current Area in the Edit menu becomes
    // "&Edit/Current Area/Set Flags... [Ctrl+Alt+F]". The mnemonic "&" stays in the text, so a
    // moved or lost mnemonic shows up as a difference too.
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            lines << prefix + QStringLiteral("-");
            continue;
        }
        // A submenu is recognised before shortcuts and checks are looked at, so its line holds
        // just the text and " >".
        if (action->menu() != nullptr) {
            lines << prefix + action->text() + QStringLiteral(" >");
            MenuLines(action->menu()->actions(), prefix + action->text() + QLatin1Char('/'), lines);
            continue;
        }
        QString line = prefix + action->text();
        // QKeySequence::toString gives the portable form by default, so "Ctrl+Del" reads the same
        // whatever the language of the desktop.
        if (!action->shortcut().isEmpty()) {
            line += QStringLiteral(" [") + action->shortcut().toString() + QLatin1Char(']');
        }
        // The first part leaves its bracket open and the second closes it: "Show Marked",
        // unchecked in an exclusive group, ends in " (radio)", while the checked "Show All" ends
        // in " (radio, checked)". A checkable item without a group, or in a group that is not
        // exclusive, counts as a plain check item.
        if (action->isCheckable()) {
            const bool radio =
                action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
            line += radio ? QStringLiteral(" (radio") : QStringLiteral(" (check");
            line += action->isChecked() ? QStringLiteral(", checked)") : QStringLiteral(")");
        }
        lines << line;
    }
}

// Items other windows add to the menus, which this table does not own.
const QStringList AddedElsewhere = {QStringLiteral("&File/Preview Changes... [Ctrl+P]"),
                                    QStringLiteral("&Options/Check Configuration... [Ctrl+K]")};
// The area commands at the end of the Edit menu, after a separator of their own.
const QStringList AreaCommands = {QStringLiteral("&Edit/-"),
                                  QStringLiteral("&Edit/&New Area... [Ctrl+N]"),
                                  QStringLiteral("&Edit/&Delete Areas... [Ctrl+Del]"),
                                  QStringLiteral("&Edit/&Import Echolist...")};

// Lists the whole menu bar and then cuts out the lines of AddedElsewhere and AreaCommands. The
// lines are matched in full, shortcut included, so an added item whose text or key changes is no
// longer cut out and fails the comparison in TheMenuBarHoldsEveryItemInItsPlace.
QStringList MenuBarLines(const TMainWindow& window) {
    QStringList lines;
    MenuLines(window.MainMenuBar->actions(), QString(), lines);
    for (const QString& added : AddedElsewhere) {
        lines.removeAll(added);
    }
    // The separator "&Edit/-" stands in the Edit menu more than once and cannot be searched for,
    // so the search is for "New Area..." and steps back one line to the separator before it.
    // Without that item indexOf gives -1, the result is -2, and the next test leaves the list
    // alone.
    const qsizetype areaCommands = lines.indexOf(AreaCommands[1]) - 1;
    // The four lines go together or not at all: if one is missing, renamed or out of order, the
    // slice differs from AreaCommands and the block stays in the list.
    if (areaCommands >= 0 && lines.mid(areaCommands, AreaCommands.size()) == AreaCommands) {
        lines.remove(areaCommands, AreaCommands.size());
    }
    return lines;
}

// The program started on the sample node of the tests, every window made, the splash closed.
struct TStarted : TStartedProgram {
    TStarted() : TStartedProgram(QStringLiteral("node")) {}
};

// Runs command and records the modal window it opens, by class and caption, into seen; the
// window is then closed.
void NextModal(const std::function<void()>& command, QString& seen) {
    // The handler is set up before the command runs, because a command that opens its dialog with
    // exec does not return until that dialog is closed. It keeps a reference to seen, so the
    // caller's string must live until the window has been recorded.
    WhenModal([&seen](QWidget* modal) {
        // The class name comes first, then the caption in quotes; a window without a caption gives
        // an empty pair, as in TAboutBox "".
        seen = QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" \"") +
               modal->windowTitle() + QLatin1Char('"');
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    command();
}

// Where the recorder writes the arguments it was started with.
QString RecordedArgsFile(const TWorkDir& dir) {
    // The path lies in the working folder of the test that asks, so the mere existence of the file
    // tells that test whether its editor was run.
    return dir.Path(QStringLiteral("recorded-args.txt"));
}

} // namespace

// Each test starts a program of its own through TStarted, so check marks, settings and open
// windows do not pass from one test to the next. A slot whose name ends in _data fills the table
// for the slot of the same name, which Qt Test then runs once per row.
class TMenusTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // Closing a window may need the event loop, hence the retrying check. A modal window left
        // open would block input to the main window of the next test.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void TheMenuBarHoldsEveryItemInItsPlace() {
        TStarted s;
        const QStringList expected = {
            QStringLiteral("&File >"),
            QStringLiteral("&File/ReRead [F3]"),
            QStringLiteral("&File/-"),
            QStringLiteral("&File/Save All [F2]"),
            QStringLiteral("&File/Save Squish"),
            QStringLiteral("&File/Save SqaFix"),
            QStringLiteral("&File/-"),
            QStringLiteral("&File/Report"),
            QStringLiteral("&File/-"),
            QStringLiteral("&File/Exit [Alt+X]"),
            QStringLiteral("&Quick search"),
            QStringLiteral("&Edit >"),
            QStringLiteral("&Edit/Set &Flags... [Ctrl+F]"),
            QStringLiteral("&Edit/Edit &Links... [Ctrl+L]"),
            QStringLiteral("&Edit/-"),
            QStringLiteral("&Edit/Current Area >"),
            QStringLiteral("&Edit/Current Area/Set Flags... [Ctrl+Alt+F]"),
            QStringLiteral("&Edit/Current Area/Edit Links... [Ctrl+Alt+L]"),
            QStringLiteral("&Edit/-"),
            QStringLiteral("&Edit/S&quish config..."),
            QStringLiteral("&Edit/SqaFi&x config..."),
            QStringLiteral("&Mask"),
            QStringLiteral("&Sort"),
            QStringLiteral("&View >"),
            QStringLiteral("&View/View Schemes... [Ctrl+V]"),
            QStringLiteral("&View/Show All [Ctrl+A] (radio, checked)"),
            QStringLiteral("&View/Show Marked [Ctrl+M] (radio)"),
            QStringLiteral("&View/Show Changed [Ctrl+C] (radio)"),
            QStringLiteral("&Options >"),
            QStringLiteral("&Options/Setup... [Ctrl+S]"),
            QStringLiteral("&Options/Components..."),
            QStringLiteral("&Help >"),
            QStringLiteral("&Help/Contents"),
            QStringLiteral("&Help/About..."),
        };
        const QStringList actual = MenuBarLines(*s.Window());
        // The loop runs to the longer of the two lists, and value() gives an empty string past the
        // end. A missing or extra line therefore fails at its own place with both texts shown:
        // with 34 lines expected and 35 found, the last one is compared with an empty string.
        for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
            QCOMPARE(actual.value(i), expected.value(i));
        }
    }

    void TheContextMenuHoldsEveryItemWithoutKeysOrChecks() {
        TStarted s;
        QStringList lines;
        // The same MenuLines is used as for the menu bar, so a shortcut or a check mark would add
        // its brackets to a line and fail the comparison: "Show All" has to stand here bare,
        // though its menu bar counterpart carries Ctrl+A and a radio mark.
        MenuLines(s.Window()->GridContextMenu->actions(), QString(), lines);
        QCOMPARE(lines,
                 QStringList({QStringLiteral("Mark All"), QStringLiteral("Unmark All"),
                              QStringLiteral("Invert All"), QStringLiteral("-"),
                              QStringLiteral("Selection Mask..."), QStringLiteral("-"),
                              QStringLiteral("Set Flags..."), QStringLiteral("Edit Links..."),
                              QStringLiteral("-"), QStringLiteral("Sort Schemes..."),
                              QStringLiteral("View Schemes..."), QStringLiteral("-"),
                              QStringLiteral("Show All"), QStringLiteral("Show Marked"),
                              QStringLiteral("Show Changed")}));
    }

    void ReportAndComponentsCanNeverBeChosenEveryOtherCommandHereCan() {
        TStarted s;
        TMainWindow* w = s.Window();
        QVERIFY(!w->ReportAction->isEnabled());
        QVERIFY(!w->ComponentsAction->isEnabled());
        // The editing commands belong to the editing windows and are checked with them.
        const QList<QAction*> editing = {w->SetFlagsAction,        w->EditLinksAction,
                                         w->CurrentSetFlagsAction, w->CurrentEditLinksAction,
                                         w->ContextSetFlagsAction, w->ContextEditLinksAction};
        QList<QAction*> all = w->MainMenuBar->actions();
        // The list grows while it is walked: a submenu's actions are appended and reached later in
        // the same loop, which is how the items of Current Area, two levels down, are found. It
        // needs an index and a fresh size() on each turn, since appending may move the elements
        // and would invalidate iterators.
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (QMenu* menu = all[i]->menu()) {
                all += menu->actions();
            }
        }
        all += w->GridContextMenu->actions();
        for (QAction* action : all) {
            // Separators and submenu titles are no commands, and the two disabled actions were
            // checked above.
            if (action->isSeparator() || action->menu() != nullptr || editing.contains(action) ||
                action == w->ReportAction || action == w->ComponentsAction) {
                continue;
            }
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        }
    }

    void MenuItemsAndKeysOpenTheirWindows_data() {
        // This column holds either a key, spelled as the test below compares it, or the object
        // name of an action.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("opened");
        const QString mask = QStringLiteral("TSelectionMaskDialog \"Select Mask\"");
        const QString sort = QStringLiteral("TSchemeEditor \"Edit Sort Schemes\"");
        const QString view = QStringLiteral("TSchemeEditor \"Edit View Schemes\"");
        QTest::newRow("Mask menu") << "MaskAction" << mask;
        QTest::newRow("Alt+M") << "Alt+M" << mask;
        QTest::newRow("keypad plus in the grid") << "keypad +" << mask;
        QTest::newRow("context Selection Mask") << "ContextSelectionMaskAction" << mask;
        QTest::newRow("Sort menu") << "SortAction" << sort;
        QTest::newRow("Alt+S") << "Alt+S" << sort;
        QTest::newRow("context Sort Schemes") << "ContextSortSchemesAction" << sort;
        QTest::newRow("View Schemes item") << "ViewSchemesAction" << view;
        QTest::newRow("Ctrl+V") << "Ctrl+V" << view;
        QTest::newRow("context View Schemes") << "ContextViewSchemesAction" << view;
        QTest::newRow("Ctrl+S") << "Ctrl+S" << QStringLiteral("TSetupDialog \"Morvane Setup\"");
        QTest::newRow("About") << "AboutAction" << QStringLiteral("TAboutBox \"\"");
    }
    void MenuItemsAndKeysOpenTheirWindows() {
        QFETCH(QString, how);
        QFETCH(QString, opened);
        TStarted s;
        TMainWindow* w = s.Window();
        // The command is wrapped up rather than run here, so that NextModal can set up its handler
        // first.
        const std::function<void()> command = [&] {
            if (how == QStringLiteral("Alt+M")) {
                // The keys go to the grid, not to the menu bar, so these rows also show that the
                // grid lets the main window's shortcuts through.
                QTest::keyClick(w->AreaGrid, Qt::Key_M, Qt::AltModifier);
            } else if (how == QStringLiteral("Alt+S")) {
                QTest::keyClick(w->AreaGrid, Qt::Key_S, Qt::AltModifier);
            } else if (how == QStringLiteral("Ctrl+V")) {
                QTest::keyClick(w->AreaGrid, Qt::Key_V, Qt::ControlModifier);
            } else if (how == QStringLiteral("Ctrl+S")) {
                QTest::keyClick(w->AreaGrid, Qt::Key_S, Qt::ControlModifier);
            } else if (how == QStringLiteral("keypad +")) {
                // The keypad modifier is what sets this key apart from the plus of the main
                // keyboard.
                QTest::keyClick(w->AreaGrid, Qt::Key_Plus, Qt::KeypadModifier);
            } else {
                // Whatever is not one of the keys above is taken as an object name. A row with a
                // misspelled key ends here as well and fails with that text.
                QAction* action = w->findChild<QAction*>(how);
                QVERIFY2(action, qPrintable(how));
                action->trigger();
            }
        };
        QString seen;
        NextModal(command, seen);
        // The comparison retries, so it also holds for a window that appears after the command has
        // returned.
        QTRY_COMPARE(seen, opened);
    }

    void ContentsOpensTheHelpIndex() {
        TStarted s;
        s.Window()->ContentsAction->trigger();
        // The help window is fetched directly and not through NextModal, and it has to be visible
        // as soon as trigger() returns.
        THelpWindow* help = s.Window()->HelpWindow();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->Topic(), HelpContentsTopic);
    }

    // ---- the outside editor ----

    void TheEditorGetsItsOptionsAndTheWholePath_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        // The folder name holds a blank, so this row fails if the path is split like the options
        // or handed over in pieces.
        QTest::newRow("Squish config") << "EditSquishConfigAction"
                                       << "my node/squish.cfg";
        QTest::newRow("SqaFix config") << "EditSqaFixConfigAction"
                                       << "sqafix.cfg";
    }
    void TheEditorGetsItsOptionsAndTheWholePath() {
        QFETCH(QString, item);
        QFETCH(QString, file);
        TStarted s;
        TSettings& settings = s.Window()->Settings();
        const QString path = s.Dir.Path(file);
        // Two blanks, a tab and a blank at the end separate the words here. They must yield
        // exactly "-R" and "+1", with no empty argument between or after them.
        settings.Config.ExternalEditor = std::string(MORVANE_ARG_RECORDER) + "  -R\t+1 ";
        if (item == QStringLiteral("EditSquishConfigAction")) {
            settings.Config.SquishConfig = QFile::encodeName(path).toStdString();
        } else {
            settings.Config.SqaFixConfig = QFile::encodeName(path).toStdString();
        }
        // The variable is set before the command because a child process takes over the
        // environment as it is when it starts.
        qputenv("MORVANE_RECORDED_ARGS", QFile::encodeName(RecordedArgsFile(s.Dir)));
        s.Window()->findChild<QAction*>(item)->trigger();
        // The window goes on at once; the editor's arguments arrive when it has run.
        QTRY_VERIFY(QFile::exists(RecordedArgsFile(s.Dir)));
        QFile recorded(RecordedArgsFile(s.Dir));
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // One argument a line: the two options first, then the path as the last line, unbroken
        // even with the blank in "my node".
        const QByteArray expected = "-R\n+1\n" + QFile::encodeName(path) + "\n";
        QCOMPARE(recorded.readAll(), expected);
        QVERIFY(TMessageBox::Shown().isEmpty());
    }

    void WithoutAnEditorOrAFileAMessageSaysWhatToSet_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("sqaFixConfig");
        QTest::addColumn<QString>("message");
        QTest::newRow("no editor set")
            << ""
            << "sqafix.cfg"
            << "No outside editor is set. Name one in Options, Setup... (\"External Editor\" on "
               "the Files page), for example mcedit, or xterm -e mcedit.";
        // An editor setting of nothing but blanks has no program name in it and must give the same
        // message as an empty one.
        QTest::newRow("only blanks")
            << "  "
            << "sqafix.cfg"
            << "No outside editor is set. Name one in Options, Setup... (\"External Editor\" on "
               "the Files page), for example mcedit, or xterm -e mcedit.";
        // The word "recorder" stands for the recorder program, which the test below puts in its
        // place; with a working editor, the empty file name is the one thing that can stop the
        // command.
        QTest::newRow("no SqaFix file set")
            << "recorder"
            << ""
            << "No SqaFix configuration file is set. Name it in Options, Setup... (\"SqaFix "
               "Config\" on the Files page).";
        // The message names the program alone, without its "-R" option.
        QTest::newRow("a program that is not there")
            << "/no/such/editor -R"
            << "sqafix.cfg"
            << "The outside editor \"/no/such/editor\" could not be started: No such file or "
               "directory.";
    }
    void WithoutAnEditorOrAFileAMessageSaysWhatToSet() {
        QFETCH(QString, editor);
        QFETCH(QString, sqaFixConfig);
        QFETCH(QString, message);
        TStarted s;
        TSettings& settings = s.Window()->Settings();
        settings.Config.ExternalEditor = editor == QStringLiteral("recorder")
                                             ? std::string(MORVANE_ARG_RECORDER)
                                             : editor.toStdString();
        settings.Config.SqaFixConfig = sqaFixConfig.toStdString();
        // The recorder gets its file name here too, so that an editor started by mistake would
        // leave the file the last check looks for.
        qputenv("MORVANE_RECORDED_ARGS", QFile::encodeName(RecordedArgsFile(s.Dir)));
        s.Window()->EditSqaFixConfigAction->trigger();
        const QStringList shown = TMessageBox::ShownTexts();
        QCOMPARE(shown.size(), 1);
        // Just the beginning is compared, so the message may go on after it. The next check
        // matters most for the program that is not there: its expected beginning does not mention
        // Setup, so the rest of the message has to.
        QVERIFY2(shown.front().startsWith(message), qPrintable(shown.front()));
        QVERIFY2(shown.front().contains(QStringLiteral("Setup")), qPrintable(shown.front()));
        // Nothing was started.
        QVERIFY(!QFile::exists(RecordedArgsFile(s.Dir)));
    }
};

QTEST_MAIN(TMenusTest)
#include "menus_test.moc"
