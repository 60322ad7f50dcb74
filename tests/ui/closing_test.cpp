// Closing the main window with changed areas, and the File menu's save commands, on the
// program started from a working folder with a Squish and a SqaFix configuration.
#include "uitest.h"

#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>

using TPromptAction = std::function<void(QWidget*)>;
// Lets QTest::addColumn and QFETCH carry the function type through a data table. The macro has to
// stand at global scope, so the alias is kept out of the unnamed namespace below.
Q_DECLARE_METATYPE(TPromptAction)

namespace {

// Both texts are compared word for word with what the writers' question boxes show, so a change of
// wording in the program has to be made here too.
const QString SquishQuestion = QStringLiteral("Save Squish Config with all changes?");
const QString SqaFixQuestion = QStringLiteral("Save SqaFix Config with all changes?");

// The program started in a fresh copy of the sample node, the splash dismissed and the main
// window active, as after the operator's first click.
struct TNode : TStartedProgram {
    // The bytes of both configurations before a test touches anything, the measure for
    // SquishUntouched and SqaFixUntouched.
    QByteArray Squish;
    QByteArray SqaFix;

    TNode() : TStartedProgram(QStringLiteral("node")) {
        Squish = Dir.Read(QStringLiteral("squish.cfg"));
        SqaFix = Dir.Read(QStringLiteral("sqafix.cfg"));
        // Tests below count on five areas, both when they check that none was lost and when they
        // list the rows.
        QCOMPARE(Program.Data().AreaList.size(), size_t(5));
    }
    // Searches AreaList and not ViewList, so an area hidden by the current view is found too. An
    // unknown name ends the test program. Closing empties AreaList, so look an area up again
    // instead of keeping the reference across a close.
    TArea& Area(const char* name) {
        for (auto& area : Program.Data().AreaList) {
            if (area->Name == name) {
                return *area;
            }
        }
        qFatal("no area %s", name);
    }
    // An edit as the Set Flags dialog makes it.
    void Change(const char* name, int32_t keepMsgs) {
        // The flag is written straight into the area, which marks nothing by itself, so Changed is
        // set by hand. After a save the value shows in squish.cfg as "-$m" and the number: 500
        // gives "-$m500".
        TArea& area = Area(name);
        area.Flags.KeepMsgs = keepMsgs;
        area.Changed = 1;
        Window()->RefreshGrid();
    }
    // The bytes alone would not reveal a writer that put the same text back, so the backup
    // squish.mv must be absent as well.
    bool SquishUntouched() const {
        return Dir.Read(QStringLiteral("squish.cfg")) == Squish &&
               !Dir.Exists(QStringLiteral("squish.mv"));
    }
    bool SqaFixUntouched() const {
        return Dir.Read(QStringLiteral("sqafix.cfg")) == SqaFix &&
               !Dir.Exists(QStringLiteral("sqafix.mv"));
    }
    // Names in the order of ViewList, so a comparison checks the filter and the sorting at once.
    QStringList Rows() {
        QStringList rows;
        for (const TArea* area : Program.Data().ViewList) {
            rows << QString::fromStdString(area->Name);
        }
        return rows;
    }
};

// Keeps the order of TMessageBox::Shown(), on which the checks that Squish is asked about before
// SqaFix depend.
QStringList Texts(TMessageBox::TKind kind) {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == kind) {
            texts << shown.Text;
        }
    }
    return texts;
}

// Answers the save-changes prompt when it opens and records its question.
void AnswerPrompt(const TPromptAction& answer, QString* question) {
    // Set up before the step that opens the prompt, because that step does not come back until the
    // prompt is answered. The answer is copied, but question is kept as a bare pointer, so the
    // caller's string must live until then.
    WhenModal([answer, question](QWidget* modal) {
        auto* prompt = qobject_cast<TSaveChangesPrompt*>(modal);
        QVERIFY2(prompt != nullptr, "the save-changes prompt is not what opened");
        *question = prompt->MessageLabel->text();
        // Comes last because the answer closes the prompt; its label has been read by now.
        answer(prompt);
    });
}

} // namespace

using TSpoil = std::function<void(TNode&)>;
// The same for the column of spoiling steps; it can only follow TNode, which its signature names.
Q_DECLARE_METATYPE(TSpoil)

class TClosingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row, not just around each function, so a row
    // starts without the boxes and answers of the one before.
    void init() { ResetBoxes(); }
    void cleanup() {
        // A queued answer that nobody took means that an expected question was not asked. Queue
        // exactly as many answers as there should be questions, or the test fails here.
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // Keeps events running while it waits, so a dialog still on its way out is gone before the
        // next test looks for a modal widget.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void Closing_data();
    void Closing();
    void PromptCountsHiddenChangedAreas();
    void FailingWriterKeepsTheWindowOpen_data();
    void FailingWriterKeepsTheWindowOpen();
    void StatementTheWriterRefusesKeepsTheWindowOpen();
    void ExitAndTheMessageLoopEndWithCodeZero();
    void SaveAllAsksBothQuestionsInOrder();
    void CloseRequestDuringASaveWaits();
    void SaveAllThenShowsEveryAreaSorted();
    void SaveSquishAsksOnlyItsQuestion();
    void SaveSqaFixWithoutSqaFixDoesNothing();
    void SavingWithNothingChangedAsksNothing();
    void ASaveThatWouldLoseAnEditWritesNothing();
};

void TClosingTest::Closing_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<TPromptAction>("answer"); // empty: no prompt is expected
    QTest::addColumn<QList<int>>("writerAnswers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("written");

    const auto press = [](const char* button) {
        // The button is found by its object name, so renaming a button in the prompt breaks these
        // rows. Only the pointer to the name is captured, which is enough for string literals.
        return TPromptAction([button](QWidget* prompt) {
            QTest::mouseClick(prompt->findChild<QWidget*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        });
    };
    const auto key = [](Qt::Key k) {
        // The key goes to the prompt itself and not to a button, so the row tests what the dialog
        // makes of Enter or Esc.
        return TPromptAction([k](QWidget* prompt) { QTest::keyClick(prompt, k); });
    };
    const QList<int> none;
    // The answers travel as plain int in a QList<int> column; Closing turns them back into
    // TButton.
    const int yes = TMessageBox::Yes;
    const int no = TMessageBox::No;

    QTest::newRow("With no changed area the window closes without a prompt")
        << false << TPromptAction() << none << true << QStringList() << false;
    QTest::newRow("Cancel keeps the window open with every area")
        << true << press("CancelButton") << none << false << QStringList() << false;
    QTest::newRow("Esc in the prompt is Cancel")
        << true << key(Qt::Key_Escape) << none << false << QStringList() << false;
    QTest::newRow("Closing the prompt itself is Cancel")
        << true << TPromptAction([](QWidget* prompt) { prompt->close(); }) << none << false
        << QStringList() << false;
    QTest::newRow("No writes nothing and closes")
        << true << press("NoButton") << none << true << QStringList() << false;
    // Unlike No in the prompt, this gets as far as the writers. Declining both their questions is
    // no failure, so the window still closes, with the change dropped.
    QTest::newRow("Yes, then No to both writers' questions, writes nothing and closes")
        << true << press("YesButton") << QList<int>{no, no} << true
        << QStringList{SquishQuestion, SqaFixQuestion} << false;
    QTest::newRow("Enter is Yes: both configurations are written and the window closes")
        << true << key(Qt::Key_Return) << QList<int>{yes, yes} << true
        << QStringList{SquishQuestion, SqaFixQuestion} << true;
}

void TClosingTest::Closing() {
    QFETCH(bool, changed);
    QFETCH(TPromptAction, answer);
    QFETCH(QList<int>, writerAnswers);
    QFETCH(bool, closed);
    QFETCH(QStringList, questions);
    QFETCH(bool, written);

    TNode node;
    if (changed) {
        node.Change("ZED.ECHO", 500);
    }
    // Queued before the close and used up in order: the first answer goes to the Squish question,
    // the second to the SqaFix one.
    for (int a : writerAnswers) {
        TMessageBox::SetNextAnswer(TMessageBox::TButton(a));
    }
    QString question;
    // An empty function tests false: no handler is set up, and question stays empty for the
    // comparison below.
    if (answer) {
        AnswerPrompt(answer, &question);
    }
    // The close box and "Exit" are the same request.
    node.Window()->close();

    // The program uses the plural for a single area too, so the expected text is "1 Areas".
    QCOMPARE(question, answer ? QStringLiteral("1 Areas was modified. Save changes?") : QString());
    QCOMPARE(Texts(TMessageBox::QuestionBox), questions);
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    QCOMPARE(node.Window()->isVisible(), !closed);
    // Released on closing; all kept, changes included, when the window stays.
    QCOMPARE(node.Program.Data().AreaList.size(), closed ? size_t(0) : size_t(5));
    // Only for a window that stayed: after a close AreaList is empty and Area() would end the test
    // program.
    if (!closed) {
        QCOMPARE(node.Area("ZED.ECHO").Changed, uint8_t(1));
        QCOMPARE(node.Window()->AreaGrid->Model()->rowCount(), 5);
    }
    // One flag serves both files, since no row answers the two writers differently.
    // SaveAllAsksBothQuestionsInOrder covers the mixed case.
    QCOMPARE(!node.SquishUntouched(), written);
    QCOMPARE(!node.SqaFixUntouched(), written);
    if (written) {
        QVERIFY(node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m500"));
        // The backup must hold the configuration as it was before the save, not the new text.
        QCOMPARE(node.Dir.Read(QStringLiteral("squish.mv")), node.Squish);
    }
}

void TClosingTest::PromptCountsHiddenChangedAreas() {
    TNode node;
    node.Change("ZED.ECHO", 10);
    node.Change("ALPHA.ECHO", 20);
    // PASS.ECHO is marked but not changed, so showing only marked areas hides both changed ones. A
    // count taken from the view would give 0 instead of 2.
    node.Area("PASS.ECHO").Marked = 1;
    node.Window()->ShowMarkedAction->trigger();
    QCOMPARE(node.Rows(), QStringList{QStringLiteral("PASS.ECHO")});
    QString question;
    AnswerPrompt([](QWidget* prompt) { QTest::keyClick(prompt, Qt::Key_Escape); }, &question);
    // Sent to the grid, which has the focus in normal use, so the shortcut must work from there
    // too.
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_X, Qt::AltModifier); // "Exit"
    QCOMPARE(question, QStringLiteral("2 Areas was modified. Save changes?"));
    QVERIFY(node.Window()->isVisible());
    // Cancelling must also leave the operator's filter as it was.
    QCOMPARE(node.Rows(), QStringList{QStringLiteral("PASS.ECHO")});
}

void TClosingTest::FailingWriterKeepsTheWindowOpen_data() {
    QTest::addColumn<TSpoil>("spoil");
    QTest::addColumn<QString>("what");
    QTest::newRow("A backup name equal to the configuration's own name") << TSpoil([](TNode& node) {
        // Here the backup extension replaces the file's own, as squish.mv shows, so ".cfg" turns
        // squish.cfg into squish.cfg again and the backup would fall on the configuration itself.
        node.Program.Settings().Config.AddBackupExtension = false;
        node.Program.Settings().Config.BackupExtension = ".cfg";
    }) << QStringLiteral("Squish Config not saved.");
    QTest::newRow("The configuration replaced by a folder") << TSpoil([](TNode& node) {
        // The file has to go first, as a folder cannot be made under a name already in use.
        QVERIFY(QFile::remove(node.Dir.Path(QStringLiteral("squish.cfg"))));
        QVERIFY(QDir(node.Dir.Path(QString())).mkdir(QStringLiteral("squish.cfg")));
    }) << QStringLiteral("Squish Config not saved.");
}

void TClosingTest::FailingWriterKeepsTheWindowOpen() {
    QFETCH(TSpoil, spoil);
    QFETCH(QString, what);
    TNode node;
    node.Change("ZED.ECHO", 500);
    // Done after the program has loaded its configurations, so that only the save meets the
    // damage.
    spoil(node);
    // A single Yes: the failure on the Squish side must end the save before the SqaFix question. A
    // second answer would be left over and fail cleanup.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    QString question;
    AnswerPrompt([](QWidget* prompt) { QTest::keyClick(prompt, Qt::Key_Return); }, &question);
    node.Window()->close();

    QCOMPARE(Texts(TMessageBox::QuestionBox), QStringList{SquishQuestion});
    const QStringList errors = Texts(TMessageBox::ErrorBox);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(what), qPrintable(errors.first()));
    QVERIFY(errors.first().contains(QStringLiteral("squish.cfg")));
    QVERIFY(node.Window()->isVisible());
    QCOMPARE(node.Program.Data().AreaList.size(), size_t(5));
    QCOMPARE(node.Area("ZED.ECHO").Changed, uint8_t(1));
    QVERIFY(node.SqaFixUntouched());
    QVERIFY(!node.Dir.Exists(QStringLiteral("squish.mv")));
}

void TClosingTest::StatementTheWriterRefusesKeepsTheWindowOpen() {
    TNode node;
    node.Change("ZED.ECHO", 500);
    // A group of two words cannot be written as a SqaFix statement's group.
    node.Area("ZED.ECHO").Group = "Z Z";
    // Two answers this time, because the group is refused only on the SqaFix side, after the
    // Squish side has been asked about and written.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    QString question;
    AnswerPrompt([](QWidget* prompt) { QTest::keyClick(prompt, Qt::Key_Return); }, &question);
    node.Window()->close();

    QCOMPARE(Texts(TMessageBox::QuestionBox), (QStringList{SquishQuestion, SqaFixQuestion}));
    const QStringList errors = Texts(TMessageBox::ErrorBox);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("ZED.ECHO")), qPrintable(errors.first()));
    // The Squish side was written; the SqaFix statement was kept and the change with it.
    QVERIFY(node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m500"));
    // The statement still has its old group Z, so the refused line was neither dropped nor half
    // rewritten.
    QVERIFY(node.Dir.Read(QStringLiteral("sqafix.cfg")).contains("EchoArea ZED.ECHO Z \"Zed\""));
    QVERIFY(node.Window()->isVisible());
    QCOMPARE(node.Program.Data().AreaList.size(), size_t(5));
    QCOMPARE(node.Area("ZED.ECHO").Changed, uint8_t(1));
}

void TClosingTest::ExitAndTheMessageLoopEndWithCodeZero() {
    // TNode is not used here, since this test needs the program's own Run(). The folder is
    // declared before the program and so outlives it.
    TWorkDir dir;
    dir.CopyFixture(QStringLiteral("node"));
    TProgram program;
    // Once the loop runs: the splash goes, an area is changed, "Exit" is chosen and the
    // prompt answered No.
    QTimer::singleShot(0, [&program] {
        // findChild gives null when there is no splash, and the test then simply goes on.
        if (auto* about = program.MainWindow()->findChild<TAboutBox*>()) {
            about->close();
        }
        program.Data().AreaList.front()->Changed = 1;
        // Has to be in place before ExitAction is triggered, for the prompt opens inside that
        // call.
        WhenModal([](QWidget* prompt) {
            QTest::mouseClick(prompt->findChild<QWidget*>(QStringLiteral("NoButton")),
                              Qt::LeftButton);
        });
        program.MainWindow()->ExitAction->trigger();
    });
    QCOMPARE(program.Run(), 0);
    // Run() has returned, and the areas are released although the change was not saved.
    QVERIFY(program.Data().AreaList.empty());
    QCOMPARE(Texts(TMessageBox::QuestionBox), QStringList());
}

void TClosingTest::SaveAllAsksBothQuestionsInOrder() {
    TNode node;
    node.Change("ALPHA.ECHO", 42);
    // Different answers for the two writers tie each answer to its question: with the order
    // swapped, squish.cfg would be written and sqafix.cfg left alone.
    TMessageBox::SetNextAnswer(TMessageBox::No);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F2);
    QCOMPARE(Texts(TMessageBox::QuestionBox), (QStringList{SquishQuestion, SqaFixQuestion}));
    QVERIFY(node.SquishUntouched());
    QVERIFY(node.Dir.Exists(QStringLiteral("sqafix.mv")));
    // The Squish side is still to be saved: the change stays.
    QCOMPARE(node.Area("ALPHA.ECHO").Changed, uint8_t(1));
    QVERIFY(node.Window()->isVisible());
}

void TClosingTest::CloseRequestDuringASaveWaits() {
    TNode node;
    node.Change("ZED.ECHO", 31);
    // A prompt that opened would be counted and cancelled, so that the test cannot hang.
    int prompts = 0;
    QTimer watch;
    // An interval of 0 fires whenever the event loop is otherwise idle, including loops run inside
    // the save, so a prompt opened there is caught.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, [&prompts] {
        if (auto* prompt = qobject_cast<TSaveChangesPrompt*>(QApplication::activeModalWidget())) {
            ++prompts;
            prompt->reject();
        }
    });
    watch.start();
    // The window system's close request arrives while the info popup of the save is shown.
    QCoreApplication::postEvent(node.Window(), new QCloseEvent);
    // The posted event is not delivered until events are processed, so it is still waiting when
    // the save starts.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->SaveAllAction->trigger();
    watch.stop();

    QCOMPARE(prompts, 0);
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    // All changes are saved, so a close carried out now would need no prompt. The visible window
    // shows that the request did not close it during the save, which the prompt count alone would
    // not prove.
    QVERIFY(node.Window()->isVisible());
    QCOMPARE(node.Program.Data().AreaList.size(), size_t(5));
    QVERIFY(node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m31"));
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

void TClosingTest::SaveAllThenShowsEveryAreaSorted() {
    TNode node;
    node.Change("ZED.ECHO", 77);
    // With only ZED.ECHO marked the view shrinks to one row, so the full list after the save
    // proves that the filter was taken off.
    node.Area("ZED.ECHO").Marked = 1;
    node.Window()->ShowMarkedAction->trigger();
    QCOMPARE(node.Rows(), QStringList{QStringLiteral("ZED.ECHO")});
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->SaveAllAction->trigger();
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    // All five areas in order of name, whichever was edited.
    QCOMPARE(node.Rows(), (QStringList{QStringLiteral("ALPHA.ECHO"), QStringLiteral("NETMAIL"),
                                       QStringLiteral("ORPHAN.ECHO"), QStringLiteral("PASS.ECHO"),
                                       QStringLiteral("ZED.ECHO")}));
    QVERIFY(node.Window()->ShowAllAction->isChecked());
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
    QVERIFY(node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m77"));
    // Saved: closing now asks nothing.
    node.Window()->close();
    QVERIFY(!node.Window()->isVisible());
}

void TClosingTest::SaveSquishAsksOnlyItsQuestion() {
    TNode node;
    node.Change("ALPHA.ECHO", 9);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->SaveSquishAction->trigger();
    QCOMPARE(Texts(TMessageBox::QuestionBox), QStringList{SquishQuestion});
    QVERIFY(node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m9"));
    QVERIFY(node.SqaFixUntouched());
    // Only one of the two configurations in use is saved: the change stays marked.
    QCOMPARE(node.Area("ALPHA.ECHO").Changed, uint8_t(1));
}

void TClosingTest::SaveSqaFixWithoutSqaFixDoesNothing() {
    TNode node;
    // Switched off after loading, so sqafix.cfg is still in the folder and can be checked for
    // being left alone.
    node.Program.Settings().SqaFixPresent = false;
    node.Change("ZED.ECHO", 5);
    node.Window()->SaveSqaFixAction->trigger();
    // No box of any kind is expected here, so all texts are compared and not just the questions.
    QCOMPARE(TMessageBox::ShownTexts(), QStringList());
    QVERIFY(node.SqaFixUntouched());
    QVERIFY(node.SquishUntouched());
    // Save All then saves the Squish configuration alone.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->SaveAllAction->trigger();
    QCOMPARE(Texts(TMessageBox::QuestionBox), QStringList{SquishQuestion});
    QVERIFY(node.SqaFixUntouched());
    // With Squish the only configuration in use, saving it is enough to clear the mark, unlike in
    // SaveSquishAsksOnlyItsQuestion, where SqaFix is still to be saved.
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

void TClosingTest::SavingWithNothingChangedAsksNothing() {
    TNode node;
    for (QAction* save : {node.Window()->SaveAllAction, node.Window()->SaveSquishAction,
                          node.Window()->SaveSqaFixAction}) {
        // Triggering a disabled action does nothing, so without this check the silence below would
        // prove nothing about the commands.
        QVERIFY(save->isEnabled());
        save->trigger();
    }
    QCOMPARE(TMessageBox::ShownTexts(), QStringList());
    QVERIFY(node.SquishUntouched());
    QVERIFY(node.SqaFixUntouched());
    QVERIFY(!node.Window()->ReportAction->isEnabled());
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc output must be included here,
// below the class, for the test slots to be found.
QTEST_MAIN(TClosingTest)
#include "closing_test.moc"

void TClosingTest::ASaveThatWouldLoseAnEditWritesNothing() {
    // ORPHAN.ECHO has no SqaFix statement: outside ParmaTosser mode its new group would be
    // written nowhere. Every way of saving refuses, says why, and leaves the area changed.
    const std::vector<std::pair<const char*, std::function<void(TNode&)>>> saves = {
        {"Save All", [](TNode& n) { n.Window()->SaveAllAction->trigger(); }},
        {"Save Squish", [](TNode& n) { n.Window()->SaveSquishAction->trigger(); }},
        {"Save SqaFix", [](TNode& n) { n.Window()->SaveSqaFixAction->trigger(); }},
        {"save at closing",
         [](TNode& n) {
             // AnswerPrompt keeps a pointer to this local string; that holds because the prompt is
             // answered before close() returns.
             QString question;
             AnswerPrompt(
                 [](QWidget* prompt) {
                     QTest::mouseClick(prompt->findChild<QWidget*>(QStringLiteral("YesButton")),
                                       Qt::LeftButton);
                 },
                 &question);
             n.Window()->close();
             // Shows that the prompt did open and was answered Yes, so the refusal came from the
             // save and not from a close that never asked.
             QVERIFY(!question.isEmpty());
             QVERIFY(n.Window()->isVisible());
         }},
    };
    for (const auto& [label, save] : saves) {
        // init runs once for the whole function, not once a round. Without this reset the second
        // round would find two error boxes instead of one.
        ResetBoxes();
        TNode node;
        // The new group alone is what cannot be saved; the flag edit on the next line can, as the
        // end of this test shows.
        node.Area("ORPHAN.ECHO").Group = "NEW";
        node.Change("ORPHAN.ECHO", 7);
        node.Change("ALPHA.ECHO", 9); // an area that alone could be saved
        save(node);
        const QStringList errors = Texts(TMessageBox::ErrorBox);
        QVERIFY2(errors.size() == 1, label);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Nothing was written")), label);
        QVERIFY2(errors[0].contains(QStringLiteral("squish.cfg:6: ORPHAN.ECHO: its group NEW")),
                 qPrintable(errors[0]));
        // ALPHA.ECHO could be saved, so it is not blamed, though it stays unwritten and changed
        // along with the other.
        QVERIFY2(!errors[0].contains(QStringLiteral("ALPHA.ECHO")), label);
        // The check comes before the writers' questions, so no answers are queued in this loop.
        QVERIFY2(Texts(TMessageBox::QuestionBox).isEmpty(), label);
        QVERIFY2(node.SquishUntouched() && node.SqaFixUntouched(), label);
        QCOMPARE(node.Window()->ChangedAreaCount(), 2);
        QCOMPARE(node.Area("ORPHAN.ECHO").Group, std::string("NEW"));
    }
    // Once the group is off again there is nothing to lose and the save goes ahead.
    ResetBoxes();
    // A fresh node has the sample's own group for ORPHAN.ECHO, leaving only the flag edit. That
    // goes to squish.cfg as "-$m7" and needs no SqaFix statement.
    TNode node;
    node.Change("ORPHAN.ECHO", 7);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->SaveAllAction->trigger();
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
    QVERIFY(node.Dir.Read(QStringLiteral("squish.cfg")).contains("-$m7"));
}
