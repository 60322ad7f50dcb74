// The Changes window (File "Preview Changes...") and the Check window (Options "Check
// Configuration..."), on the program started from a working folder, compared with what the
// batch tool prints for the same node and what Save All then writes.
#include "uitest.h"

#include "config/diff.h"
#include "edits/flags.h"
#include "ui/areagrid.h"
#include "ui/dialogs/changeswindow.h"
#include "ui/dialogs/checkwindow.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/screentext.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

const QString SquishQuestion = QStringLiteral("Save Squish Config with all changes?");
const QString SqaFixQuestion = QStringLiteral("Save SqaFix Config with all changes?");

// The program started in a fresh copy of a fixture folder, the splash dismissed and the main
// window active.
struct TNode {
    TWorkDir Dir;
    TProgram Program;

    explicit TNode(const QString& fixture) {
        Dir.CopyFixture(fixture);
        QCOMPARE(Program.Start(), std::nullopt);
        if (auto* about = Window()->findChild<TAboutBox*>()) {
            about->close();
        }
        Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window()));
        Window()->AreaGrid->setFocus();
    }
    ~TNode() {
        for (auto& area : Program.Data().AreaList) {
            area->Changed = 0;
        }
    }

    TMainWindow* Window() const { return Program.MainWindow(); }
    Datas& D() { return Program.Data(); }
    TArea& Area(const char* name) {
        for (auto& area : D().AreaList) {
            if (area->Name == name) {
                return *area;
            }
        }
        qFatal("no area %s", name);
    }
    // The area of the grid's current row.
    QString CurrentArea() const {
        const QModelIndex current = Window()->AreaGrid->currentIndex();
        const TArea* area =
            current.isValid() ? Window()->AreaGrid->Model()->Area(current.row()) : nullptr;
        return area ? QString::fromStdString(area->Name) : QString();
    }
    // Set Flags on one area, as the dialog applies it: KeepMsgs and the group.
    void SetFlags(const char* name, const char* keepMsgs, const char* group) {
        TSetFlagsValues values;
        values.KeepMsgs = TTextValue{true, keepMsgs};
        values.Group = TTextValue{true, group};
        for (TArea* area : D().ViewList) {
            area->Marked = area->Name == name ? 1 : 0;
        }
        const TEditResult result = ApplySetFlags(D(), Program.Settings(), values, true, 0);
        QVERIFY2(result.Ok(), result.Error.c_str());
        for (TArea* area : D().ViewList) {
            area->Marked = 0;
        }
        Window()->RefreshGrid();
    }
};

// The batch tool run in a fresh copy of a fixture folder.
struct TCliRun {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

TCliRun RunCli(const QString& fixture, const QStringList& args) {
    TWorkDir dir;
    dir.CopyFixture(fixture);
    QProcess cli;
    cli.setWorkingDirectory(dir.Path(QStringLiteral(".")));
    cli.start(QStringLiteral(MORVANE_CLI), args);
    TCliRun run;
    if (!cli.waitForFinished(60000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.Code = cli.exitCode();
    run.Out = cli.readAllStandardOutput();
    run.Err = cli.readAllStandardError();
    return run;
}

// A diff as the window shows it: decoded from the files' code page, one line a line, without
// the line ends (CR LF files included).
QString AsShown(const QByteArray& diff) {
    QString text = TScreenText().Oem(diff.toStdString());
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

// The menu's shortcuts belong to the main window: it must be the active window itself when a
// key comes, not merely share the activation of a window of its own that has just closed.
void ActivateMainWindow(TNode& node) {
    node.Window()->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == node.Window());
}

// Opens the Changes window with Ctrl+P, lets act look at it, and closes it as act says.
void WithChangesWindow(TNode& node, const std::function<void(TChangesWindow*)>& act) {
    bool opened = false;
    // Stopped when this returns, so that a window that failed to open leaves nothing waiting
    // for the next test's windows.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&watch, &opened, &act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        watch.stop();
        auto* window = qobject_cast<TChangesWindow*>(modal);
        if (window == nullptr) {
            modal->close();
            QFAIL("the Changes window is not what opened");
        }
        opened = true;
        act(window);
        if (window->isVisible()) {
            window->reject();
        }
    });
    watch.start();
    ActivateMainWindow(node);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(opened);
}

// Ctrl+K: the Check window, shown beside the main window.
TCheckWindow* OpenCheck(TNode& node) {
    ActivateMainWindow(node);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_K, Qt::ControlModifier);
    auto* window = node.Window()->findChild<TCheckWindow*>();
    if (window != nullptr) {
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window)); }();
    }
    return window;
}

struct TRow {
    QString File;
    QString Line;
    QString Area;
    QString Problem;
    bool operator==(const TRow& o) const {
        return File == o.File && Line == o.Line && Area == o.Area && Problem == o.Problem;
    }
};

char* toString(const TRow& row) {
    return QTest::toString(row.File + QLatin1Char('|') + row.Line + QLatin1Char('|') + row.Area +
                           QLatin1Char('|') + row.Problem);
}

QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromLatin1(text);
    }
    return list;
}

QList<TRow> Rows(const QTreeWidget* list) {
    QList<TRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2), item->text(3)});
    }
    return rows;
}

QStringList Column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts.append(list->topLevelItem(i)->text(column));
    }
    return texts;
}

// Makes the list's row whose problem begins with text the current one.
void SelectFinding(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(TCheckWindow::ProblemColumn).startsWith(text)) {
            list->setCurrentItem(list->topLevelItem(i));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no finding ") + text));
}

QStringList Names(const std::vector<TArea*>& rows) {
    QStringList names;
    for (const TArea* area : rows) {
        names << QString::fromStdString(area->Name);
    }
    return names;
}

QStringList Texts(TMessageBox::TKind kind) {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == kind) {
            texts << shown.Text;
        }
    }
    return texts;
}

} // namespace

class TPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void ChangesShowWhatTheBatchToolShows();
    void ChangesShowExactlyWhatSaveAllWrites();
    void ChangesColourRemovedAndAddedLines();
    void ARemovedLineThatLooksLikeAFileHeaderIsARemovedLine();
    void RefusedStatementsAreListedFirst();
    void NothingChangedSaysSo();
    void ChangesWindowKeysAndSize();

    void CheckListsWhatTheBatchToolReports();
    void CheckSortsByColumn();
    void EnterOrDoubleClickGoesToTheArea();
    void AHiddenAreaIsShownFirst();
    void FindingsWithoutAnAreaInTheTable();
    void CheckLeavesRowsAndOrphanMarksAlone();
    void CheckSeesEditsNotYetSaved();
    void CheckWindowKeysAndSize();
};

// ---- Changes -------------------------------------------------------------------------------

void TPreviewTest::ChangesShowWhatTheBatchToolShows() {
    // The same edit in the window and by the batch tool, each on its own copy of the node.
    const TCliRun cli = RunCli(
        QStringLiteral("node"),
        {QStringLiteral("--dry-run"), QStringLiteral("--diff"), QStringLiteral("set"),
         QStringLiteral("--name"), QStringLiteral("ALPHA.ECHO"), QStringLiteral("--keep-msgs"),
         QStringLiteral("300"), QStringLiteral("--group"), QStringLiteral("NEWGROUP")});
    QCOMPARE(cli.Code, 0);
    const qsizetype end = cli.Out.indexOf("would write ");
    QVERIFY2(end > 0, cli.Out.constData());
    const QByteArray cliDiff = cli.Out.left(end);
    // Both files change, the description in the files' own code page among the lines.
    QVERIFY(cliDiff.contains("+++ squish.cfg") && cliDiff.contains("+++ sqafix.cfg"));

    TNode node(QStringLiteral("node"));
    node.SetFlags("ALPHA.ECHO", "300", "NEWGROUP");
    QString shown;
    WithChangesWindow(node, [&shown](TChangesWindow* window) {
        shown = window->DiffView->toPlainText();
        QVERIFY(window->SaveAllButton->isEnabled());
        QVERIFY(window->SummaryLabel->text().startsWith(
            QStringLiteral("1 area is changed: Save All would change 2 files as shown below")));
    });
    QCOMPARE(shown, AsShown(cliDiff));
    QVERIFY(shown.contains(QStringLiteral("\"Альфа\"")));
    // Opening it wrote nothing.
    QVERIFY(!node.Dir.Exists(QStringLiteral("squish.mv")));
    QVERIFY(!node.Dir.Exists(QStringLiteral("sqafix.mv")));
    QVERIFY(!node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m300"));
    QCOMPARE(node.Window()->ChangedAreaCount(), 1);
}

void TPreviewTest::ChangesShowExactlyWhatSaveAllWrites() {
    TNode node(QStringLiteral("node"));
    const QByteArray squish = node.Dir.Read(QStringLiteral("squish.cfg"));
    const QByteArray sqafix = node.Dir.Read(QStringLiteral("sqafix.cfg"));
    node.SetFlags("ZED.ECHO", "42", "ZG");
    // The grid shows only the changed area: the save still sees every area.
    node.Window()->ShowChangedAction->trigger();
    QCOMPARE(node.D().ViewList.size(), size_t(1));

    QString shown;
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    WithChangesWindow(node, [&shown](TChangesWindow* window) {
        shown = window->DiffView->toPlainText();
        QTest::mouseClick(window->SaveAllButton, Qt::LeftButton);
        QVERIFY(!window->isVisible());
    });
    // The Save All of the File menu: both questions, then both files written.
    QCOMPARE(Texts(TMessageBox::QuestionBox), (QStringList{SquishQuestion, SqaFixQuestion}));
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
    QVERIFY(node.Window()->ShowAllAction->isChecked());
    const QByteArray written = QByteArray::fromStdString(
        UnifiedDiff(squish.toStdString(), node.Dir.Read(QStringLiteral("squish.cfg")).toStdString(),
                    "squish.cfg", "squish.cfg") +
        UnifiedDiff(sqafix.toStdString(), node.Dir.Read(QStringLiteral("sqafix.cfg")).toStdString(),
                    "sqafix.cfg", "sqafix.cfg"));
    QVERIFY(written.contains("-$m42"));
    QCOMPARE(shown, AsShown(written));
}

void TPreviewTest::ChangesColourRemovedAndAddedLines() {
    TNode node(QStringLiteral("node"));
    node.SetFlags("ZED.ECHO", "42", "Z");
    WithChangesWindow(node, [](TChangesWindow* window) {
        window->resize(900, 600);
        QPlainTextEdit* view = window->DiffView;
        QTRY_VERIFY(view->isVisible());
        const QImage image = view->viewport()->grab().toImage();
        // The band of pixels of a line of the view.
        const auto band = [view, &image](int line) {
            QTextCursor cursor(view->document()->findBlockByNumber(line));
            const QRect at = view->cursorRect(cursor);
            const qreal scale = image.devicePixelRatio();
            return QRect(0, int(at.top() * scale), int(view->viewport()->width() * scale),
                         int(at.height() * scale));
        };
        const QColor red(0xff, 0xe4, 0xe4);
        const QColor green(0xdc, 0xf8, 0xdc);
        int removed = -1;
        int added = -1;
        int context = -1;
        for (int i = 0; i < view->document()->blockCount(); ++i) {
            const TChangesWindow::TLineKind kind = window->LineKind(i);
            const QString text = view->document()->findBlockByNumber(i).text();
            if (kind == TChangesWindow::Removed && removed < 0) {
                removed = i;
                QVERIFY(text.startsWith(QLatin1Char('-')));
            } else if (kind == TChangesWindow::Added && added < 0) {
                added = i;
                QVERIFY(text.startsWith(QLatin1Char('+')));
            } else if (kind == TChangesWindow::Context && context < 0) {
                context = i;
            }
        }
        QVERIFY(removed >= 0 && added >= 0 && context >= 0);
        const int wide = band(removed).width() * band(removed).height() / 4;
        QVERIFY(CountPixels(image, band(removed), red, 6) > wide);
        QCOMPARE(CountPixels(image, band(removed), green, 6), 0);
        QVERIFY(CountPixels(image, band(added), green, 6) > wide);
        QCOMPARE(CountPixels(image, band(added), red, 6), 0);
        QCOMPARE(CountPixels(image, band(context), red, 6), 0);
        QCOMPARE(CountPixels(image, band(context), green, 6), 0);
    });
}

void TPreviewTest::ARemovedLineThatLooksLikeAFileHeaderIsARemovedLine() {
    // A comment "-- old" removed and "++ new" added read "--- old" and "+++ new" in the diff.
    TSetPreview set;
    set.What = "Squish Config";
    set.Preview.Outputs.push_back({"squish.cfg", "Address 2:5020/1\n-- old\nEchoArea A a\n",
                                   "Address 2:5020/1\n++ new\n"
                                   "EchoArea A a\n"});
    set.Preview.Outputs.push_back({"areas.cfg", "EchoArea B b\n", "EchoArea B b -$\n"});
    const TScreenText text;
    TChangesWindow window(text);
    window.SetPreview(1, {set});
    const QStringList lines = window.DiffView->toPlainText().split(QLatin1Char('\n'));
    using K = TChangesWindow;
    const QList<QPair<QString, K::TLineKind>> expected = {
        {QStringLiteral("--- squish.cfg"), K::FileHeader},
        {QStringLiteral("+++ squish.cfg"), K::FileHeader},
        {QStringLiteral("@@ -1,3 +1,3 @@"), K::Hunk},
        {QStringLiteral(" Address 2:5020/1"), K::Context},
        {QStringLiteral("--- old"), K::Removed},
        {QStringLiteral("+++ new"), K::Added},
        {QStringLiteral(" EchoArea A a"), K::Context},
        {QStringLiteral("--- areas.cfg"), K::FileHeader},
        {QStringLiteral("+++ areas.cfg"), K::FileHeader},
        {QStringLiteral("@@ -1 +1 @@"), K::Hunk},
        {QStringLiteral("-EchoArea B b"), K::Removed},
        {QStringLiteral("+EchoArea B b -$"), K::Added},
    };
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i], expected[i].first);
        QCOMPARE(int(window.LineKind(i)), int(expected[i].second));
    }
    QVERIFY(window.SummaryLabel->text().contains(QStringLiteral("change 2 files")));
}

void TPreviewTest::RefusedStatementsAreListedFirst() {
    TNode node(QStringLiteral("node"));
    // A path the Squish writer cannot write, a group the SqaFix writer cannot, and an edit
    // that both write.
    TArea& zed = node.Area("ZED.ECHO");
    zed.Path.clear();
    zed.Changed = 1;
    TArea& alpha = node.Area("ALPHA.ECHO");
    alpha.Group = "TWO WORDS";
    alpha.Changed = 1;
    node.SetFlags("ORPHAN.ECHO", "7", "O");
    WithChangesWindow(node, [](TChangesWindow* window) {
        QVERIFY(window->RefusalList->isVisible());
        QVERIFY(window->RefusalLabel->isVisible());
        QStringList refusals;
        for (int i = 0; i < window->RefusalList->count(); ++i) {
            refusals << window->RefusalList->item(i)->text();
        }
        QCOMPARE(refusals,
                 (QStringList{QStringLiteral("squish.cfg:4: ZED.ECHO: it has no path"),
                              QStringLiteral("sqafix.cfg:3: ALPHA.ECHO: its group \"TWO WORDS\" "
                                             "holds a blank or tab")}));
        // Above the diff, which leaves the refused statements as they stand.
        QVERIFY(window->RefusalList->geometry().bottom() < window->DiffView->geometry().top());
        const QString diff = window->DiffView->toPlainText();
        QVERIFY(diff.contains(QStringLiteral("-$m7")));
        for (const QString& line : diff.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('-')) || line.startsWith(QLatin1Char('+'))) {
                QVERIFY2(!line.startsWith(QStringLiteral("-EchoArea ZED.ECHO zed")),
                         qPrintable(line));
                QVERIFY2(!line.contains(QStringLiteral("TWO WORDS")), qPrintable(line));
            }
        }
    });
    // With nothing refused the list is not shown.
    zed.Changed = 0;
    alpha.Changed = 0;
    WithChangesWindow(node, [](TChangesWindow* window) {
        QCOMPARE(window->RefusalList->count(), 0);
        QVERIFY(!window->RefusalList->isVisible());
        QVERIFY(window->DiffView->toPlainText().contains(QStringLiteral("-$m7")));
    });
    // Only a statement that is refused: no line would change, and the window says why.
    TArea& orphan = node.Area("ORPHAN.ECHO");
    orphan.Path.clear();
    WithChangesWindow(node, [](TChangesWindow* window) {
        QCOMPARE(window->RefusalList->count(), 1);
        QCOMPARE(window->RefusalList->item(0)->text(),
                 QStringLiteral("squish.cfg:6: ORPHAN.ECHO: it has no path"));
        QCOMPARE(window->DiffView->toPlainText(), QString());
        QCOMPARE(window->SummaryLabel->text(),
                 QStringLiteral("1 area is changed, but Save All would change no line of any "
                                "file."));
        // Save All still runs: its questions and its report of the refusal are its own.
        QVERIFY(window->SaveAllButton->isEnabled());
    });
}

void TPreviewTest::NothingChangedSaysSo() {
    TNode node(QStringLiteral("node"));
    // A file the preview would have to read is gone: with nothing changed none is read.
    QVERIFY(QFile::remove(node.Dir.Path(QStringLiteral("sqafix.cfg"))));
    WithChangesWindow(node, [](TChangesWindow* window) {
        QCOMPARE(window->SummaryLabel->text(),
                 QStringLiteral("No area is changed: Save All has nothing to write."));
        QCOMPARE(window->DiffView->toPlainText(), QString());
        QVERIFY(!window->SaveAllButton->isEnabled());
        QVERIFY(!window->RefusalList->isVisible());
    });
    QCOMPARE(TMessageBox::ShownTexts(), QStringList());

    // Changed, and the file cannot be read: the error is shown and no window opens.
    node.SetFlags("ZED.ECHO", "1", "Z");
    ActivateMainWindow(node);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_P, Qt::ControlModifier);
    const QStringList errors = Texts(TMessageBox::ErrorBox);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("sqafix.cfg")), qPrintable(errors[0]));
    QVERIFY(node.Window()->ChangesWindow == nullptr || !node.Window()->ChangesWindow->isVisible());
}

void TPreviewTest::ChangesWindowKeysAndSize() {
    TNode node(QStringLiteral("node"));
    QCOMPARE(node.Window()->PreviewChangesAction->text(), QStringLiteral("Preview Changes..."));
    QVERIFY(node.Window()->FileMenu->actions().contains(node.Window()->PreviewChangesAction));
    node.SetFlags("ZED.ECHO", "5", "Z");
    int topic = 0;
    WithChangesWindow(node, [&topic](TChangesWindow* window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("Changes"));
        QSignalSpy help(window, &TChangesWindow::HelpRequested);
        QTest::keyClick(window->DiffView, Qt::Key_F1);
        QCOMPARE(help.size(), 1);
        topic = help[0][0].toInt();
        // Enter closes without saving; Escape too.
        QTest::keyClick(window->DiffView, Qt::Key_Return);
        QVERIFY(!window->isVisible());
    });
    QCOMPARE(topic, 11);
    QCOMPARE(TMessageBox::ShownTexts(), QStringList());
    QCOMPARE(node.Window()->ChangedAreaCount(), 1);

    // The size the operator gave it comes back in the next run of the program.
    const TScreenText text;
    {
        TChangesWindow window(text);
        window.show();
        window.resize(913, 587);
        window.reject();
    }
    TChangesWindow again(text);
    again.show();
    QCOMPARE(again.size(), QSize(913, 587));
    again.reject();
}

// ---- Check ---------------------------------------------------------------------------------

void TPreviewTest::CheckListsWhatTheBatchToolReports() {
    const TCliRun cli = RunCli(QStringLiteral("check"), {QStringLiteral("check")});
    QCOMPARE(cli.Code, 4); // findings
    TNode node(QStringLiteral("check"));
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Check"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    const QList<TRow> expected = {
        {QStringLiteral("squish.cfg"), QStringLiteral("7"), QStringLiteral("BETA.ECHO"),
         QStringLiteral("Area BETA.ECHO: \"-$mMANY\": the number of messages to keep is not a "
                        "decimal number; the word is kept as written")},
        {QStringLiteral("squish.cfg"), QStringLiteral("5"), QStringLiteral("ALPHA.ECHO"),
         QStringLiteral("node 2:5020/1 stands twice among the links of ALPHA.ECHO")},
        {QStringLiteral("squish.cfg"), QStringLiteral("6"), QStringLiteral("BETA.ECHO"),
         QStringLiteral("update node 2:5020/9 is no link of echo area BETA.ECHO")},
        {QStringLiteral("squish.cfg"), QStringLiteral("8"), QStringLiteral("LONE.ECHO"),
         QStringLiteral("orphaned echo LONE.ECHO: it has no links")},
        {QStringLiteral("squish.cfg"), QStringLiteral("13"), QStringLiteral("ZETA.ECHO"),
         QStringLiteral("read-only node 2:5020/8 is no link of echo area ZETA.ECHO")},
        {QStringLiteral("areas.cfg"), QStringLiteral("2"), QStringLiteral("EPSILON.ECHO"),
         QStringLiteral("seen-by node 2:5020/66 is no link of echo area EPSILON.ECHO")},
        {QStringLiteral("sqafix.cfg"), QStringLiteral("7"), QStringLiteral("GONE.ECHO"),
         QStringLiteral("SqaFix statement for GONE.ECHO names no Squish area")},
        {QStringLiteral("squish.cfg"), QStringLiteral("8"), QStringLiteral("LONE.ECHO"),
         QStringLiteral("echo area LONE.ECHO has no SqaFix statement")},
    };
    QCOMPARE(Rows(window->FindingsList), expected);
    // Each row is a line of the batch tool's report, in its order.
    QStringList lines;
    for (const TRow& row : Rows(window->FindingsList)) {
        lines << row.File + QLatin1Char(':') + row.Line + QStringLiteral(": ") + row.Problem;
    }
    QCOMPARE(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), QString::fromUtf8(cli.Out));
    QVERIFY(window->SummaryLabel->text().startsWith(QStringLiteral("8 findings.")));
    // The current finding in full below the list.
    QCOMPARE(window->DetailBox->toPlainText(),
             QStringLiteral("squish.cfg:7: ") + expected[0].Problem);
    window->FindingsList->setCurrentItem(window->FindingsList->topLevelItem(5));
    QCOMPARE(window->DetailBox->toPlainText(),
             QStringLiteral("areas.cfg:2: ") + expected[5].Problem);

    // A node the check finds nothing in says so.
    node.Dir.Write(QStringLiteral("squish.cfg"),
                   "Address 2:5020/1000\nEchoArea ALPHA.ECHO alpha -$ 2:5020/1 2:5020/2\n");
    node.Dir.Write(QStringLiteral("sqafix.cfg"), "EchoArea ALPHA.ECHO A \"Alpha\"\n");
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->ReReadAction->trigger();
    QTest::mouseClick(window->CheckAgainButton, Qt::LeftButton);
    QCOMPARE(window->FindingsList->topLevelItemCount(), 0);
    QVERIFY(window->SummaryLabel->text().startsWith(QStringLiteral("No findings")));
    QVERIFY(!window->GoToAreaButton->isEnabled());
}

void TPreviewTest::CheckSortsByColumn() {
    TNode node(QStringLiteral("check"));
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    QHeaderView* header = window->FindingsList->header();
    const auto click = [header](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(TCheckWindow::LineColumn);
    // Lines by number (13 after 8), then by file.
    QCOMPARE(Column(window->FindingsList, TCheckWindow::LineColumn),
             L({"2", "5", "6", "7", "7", "8", "8", "13"}));
    QCOMPARE(Column(window->FindingsList, TCheckWindow::FileColumn).first(),
             QStringLiteral("areas.cfg"));
    click(TCheckWindow::LineColumn);
    QCOMPARE(Column(window->FindingsList, TCheckWindow::LineColumn),
             L({"13", "8", "8", "7", "7", "6", "5", "2"}));
    click(TCheckWindow::AreaColumn);
    QCOMPARE(Column(window->FindingsList, TCheckWindow::AreaColumn),
             L({"ALPHA.ECHO", "BETA.ECHO", "BETA.ECHO", "EPSILON.ECHO", "GONE.ECHO", "LONE.ECHO",
                "LONE.ECHO", "ZETA.ECHO"}));
    // Equal areas keep the order of their lines.
    QCOMPARE(Column(window->FindingsList, TCheckWindow::LineColumn).mid(1, 2), L({"6", "7"}));
    click(TCheckWindow::FileColumn);
    QCOMPARE(Column(window->FindingsList, TCheckWindow::FileColumn),
             L({"areas.cfg", "sqafix.cfg", "squish.cfg", "squish.cfg", "squish.cfg", "squish.cfg",
                "squish.cfg", "squish.cfg"}));
    QCOMPARE(Column(window->FindingsList, TCheckWindow::LineColumn).mid(2),
             L({"5", "6", "7", "8", "8", "13"}));
    // Going to an area works from any order.
    SelectFinding(window->FindingsList, QStringLiteral("read-only node 2:5020/8"));
    QTest::keyClick(window->FindingsList, Qt::Key_Return);
    QCOMPARE(node.CurrentArea(), QStringLiteral("ZETA.ECHO"));
}

void TPreviewTest::EnterOrDoubleClickGoesToTheArea() {
    TNode node(QStringLiteral("check"));
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    QTRY_VERIFY(window->FindingsList->hasFocus());
    // Down the list with the arrow keys, Enter on each: every finding one Enter away.
    const QStringList areas =
        L({"BETA.ECHO", "ALPHA.ECHO", "BETA.ECHO", "LONE.ECHO", "ZETA.ECHO", "EPSILON.ECHO"});
    for (int i = 0; i < areas.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(window->FindingsList, Qt::Key_Down);
        }
        QTest::keyClick(window->FindingsList, i % 2 == 0 ? Qt::Key_Return : Qt::Key_Enter);
        QCOMPARE(node.CurrentArea(), areas[i]);
        QCOMPARE(window->StatusLabel->text(), QString());
        // The side lists follow the grid.
        QCOMPARE(node.Window()->StatusAreaName->text(), areas[i]);
    }
    // The window stays open for the next finding.
    QVERIFY(window->isVisible());
    // A double-click on a row.
    SelectFinding(window->FindingsList, QStringLiteral("node 2:5020/1 stands twice"));
    QTreeWidgetItem* item = window->FindingsList->currentItem();
    const QRect rect = window->FindingsList->visualItemRect(item);
    // As the window system delivers it: a press and release, then the double-click.
    QTest::mouseClick(window->FindingsList->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(window->FindingsList->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(node.CurrentArea(), QStringLiteral("ALPHA.ECHO"));
    // The button does the same.
    SelectFinding(window->FindingsList, QStringLiteral("orphaned echo LONE.ECHO"));
    QTest::mouseClick(window->GoToAreaButton, Qt::LeftButton);
    QCOMPARE(node.CurrentArea(), QStringLiteral("LONE.ECHO"));
}

void TPreviewTest::AHiddenAreaIsShownFirst() {
    TNode node(QStringLiteral("check"));
    node.Area("ALPHA.ECHO").Marked = 1;
    node.Window()->ShowMarkedAction->trigger();
    QCOMPARE(Names(node.D().ViewList), QStringList{QStringLiteral("ALPHA.ECHO")});
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    // The rows were not touched by the check itself.
    QCOMPARE(Names(node.D().ViewList), QStringList{QStringLiteral("ALPHA.ECHO")});
    // A finding of a shown area: the rows stay.
    SelectFinding(window->FindingsList, QStringLiteral("node 2:5020/1 stands twice"));
    QTest::keyClick(window->FindingsList, Qt::Key_Return);
    QCOMPARE(node.D().ViewList.size(), size_t(1));
    QVERIFY(node.Window()->ShowMarkedAction->isChecked());
    // A hidden one, in an include file: every area is shown, then the area is current.
    SelectFinding(window->FindingsList, QStringLiteral("seen-by node 2:5020/66"));
    QTest::keyClick(window->FindingsList, Qt::Key_Return);
    QCOMPARE(node.D().ViewList.size(), node.D().AreaList.size());
    QVERIFY(node.Window()->ShowAllAction->isChecked());
    QCOMPARE(node.CurrentArea(), QStringLiteral("EPSILON.ECHO"));
    QCOMPARE(window->StatusLabel->text(), QString());
}

void TPreviewTest::FindingsWithoutAnAreaInTheTable() {
    TNode node(QStringLiteral("check"));
    // A line the tosser cannot take, in a comment: about no area.
    node.Dir.Write(QStringLiteral("areas.cfg"),
                   "EchoArea DELTA.ECHO delta   -$ 2:5020/5\n"
                   "EchoArea EPSILON.ECHO epsilon -$ 2:5020/6 -+2:5020/66\n; " +
                       QByteArray(4100, 'x') + "\n");
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    const QString before = node.CurrentArea();
    SelectFinding(window->FindingsList, QStringLiteral("line of 4102 characters"));
    QCOMPARE(window->FindingsList->currentItem()->text(TCheckWindow::AreaColumn), QString());
    QTest::keyClick(window->FindingsList, Qt::Key_Return);
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("This finding is about no area."));
    QCOMPARE(node.CurrentArea(), before);
    // A SqaFix statement for an area the Squish configuration lacks.
    SelectFinding(window->FindingsList, QStringLiteral("SqaFix statement for GONE.ECHO"));
    QTest::keyClick(window->FindingsList, Qt::Key_Return);
    QCOMPARE(window->StatusLabel->text(), QStringLiteral("No area GONE.ECHO is in the table."));
    QCOMPARE(node.CurrentArea(), before);
    // Moving to another finding clears the note.
    QTest::keyClick(window->FindingsList, Qt::Key_Up);
    QCOMPARE(window->StatusLabel->text(), QString());
}

void TPreviewTest::CheckLeavesRowsAndOrphanMarksAlone() {
    // The node's settings leave orphans uncomputed: the grid marks none, the check reports them.
    TNode node(QStringLiteral("check"));
    QVERIFY(!node.Program.Settings().Config.CalculateOrphanedEchoes);
    node.Area("ALPHA.ECHO").Marked = 1;
    node.Area("LONE.ECHO").Marked = 1;
    node.Window()->ShowMarkedAction->trigger();
    const QStringList rows = Names(node.D().ViewList);
    QCOMPARE(rows.size(), 2);
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    QVERIFY(Column(window->FindingsList, TCheckWindow::ProblemColumn)
                .contains(QStringLiteral("orphaned echo LONE.ECHO: it has no links")));
    QCOMPARE(Names(node.D().ViewList), rows);
    for (const auto& area : node.D().AreaList) {
        QCOMPARE(int(area->Orphan), 0);
    }
    QCOMPARE(node.D().AreaCounters.OrphanedCount, 0);
}

void TPreviewTest::CheckSeesEditsNotYetSaved() {
    TNode node(QStringLiteral("check"));
    // The duplicate link is removed and a read-only node that is no link added, in memory.
    TArea& alpha = node.Area("ALPHA.ECHO");
    alpha.Links = {"2:5020/1"};
    alpha.ReadOnly = {"2:5020/77"};
    alpha.Changed = 1;
    node.Window()->RefreshGrid();
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    const QStringList problems = Column(window->FindingsList, TCheckWindow::ProblemColumn);
    QVERIFY(!problems.contains(QStringLiteral("node 2:5020/1 stands twice among the links of "
                                              "ALPHA.ECHO")));
    QVERIFY(problems.contains(
        QStringLiteral("read-only node 2:5020/77 is no link of echo area ALPHA.ECHO")));
    QVERIFY2(window->SummaryLabel->text().contains(QStringLiteral("1 area is changed and not "
                                                                  "saved")),
             qPrintable(window->SummaryLabel->text()));
}

void TPreviewTest::CheckWindowKeysAndSize() {
    TNode node(QStringLiteral("check"));
    QCOMPARE(node.Window()->CheckConfigurationAction->text(),
             QStringLiteral("Check Configuration..."));
    QVERIFY(
        node.Window()->OptionsMenu->actions().contains(node.Window()->CheckConfigurationAction));
    TCheckWindow* window = OpenCheck(node);
    QVERIFY(window != nullptr);
    QSignalSpy help(window, &TCheckWindow::HelpRequested);
    QTest::keyClick(window->FindingsList, Qt::Key_F1);
    QCOMPARE(help.size(), 1);
    QCOMPARE(help[0][0].toInt(), 12);
    // Enter goes to the area and never presses a button.
    QTest::keyClick(window->FindingsList, Qt::Key_Return);
    QVERIFY(window->isVisible());
    QTest::keyClick(window->FindingsList, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    // Ctrl+K brings it back, with the findings of now.
    window->resize(701, 433);
    QVERIFY(OpenCheck(node) == window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->FindingsList->topLevelItemCount(), 8);
    window->resize(702, 434);
    window->close();

    const TScreenText text;
    TCheckWindow again(text, {});
    again.show();
    QCOMPARE(again.size(), QSize(702, 434));
    again.close();
    // The window goes with the main window.
    QVERIFY(OpenCheck(node) == window);
    node.Window()->hide();
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(TPreviewTest)
#include "preview_test.moc"
