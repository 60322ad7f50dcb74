// The scheme editor and its name dialog: the allowed tags of each kind, the order list, every
// scheme operation with its effect on the record and on the file, the failed save, OK and
// Cancel; and the Sort and View commands, at once and after a restart.
#include "uitest.h"

#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/dialogs/schemeeditor.h"
#include "ui/dialogs/schemenamedialog.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/program.h"
#include "ui/screentext.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// The list is built in argument order, so an expected value can stand inline in a QCOMPARE that
// checks count, order and letter case in one step. The bytes are read as Latin-1, so a text with
// other characters needs a different helper.
QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names) {
        list << QString::fromLatin1(name);
    }
    return list;
}

// Copies the texts in row order, including any edit made with setText. The result does not follow
// later changes of the box, so it has to be taken again after each click.
QStringList Items(const QListWidget* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->item(i)->text();
    }
    return items;
}

// Converts the record's strings for comparison with the boxes. fromStdString reads UTF-8, where
// Names reads Latin-1; the two agree as long as the tags and names are plain ASCII.
QStringList Texts(const TStringList& list) {
    QStringList texts;
    for (const std::string& s : list) {
        texts << QString::fromStdString(s);
    }
    return texts;
}

// The order counts, since it is compared with the box row by row. Orphan and Selected must stay
// last: the view case takes mid(0, 19) of these 21, which ends at Passive Nodes and drops just
// those two.
const QStringList SortTags =
    Names({"Name",          "Type",      "AKA",       "Links",     "R/O Nodes", "SeenBy Nodes",
           "Update Nodes",  "Pass-Thru", "Strip Pvt", "Hide Msgs", "Keep Msgs", "Keep Days",
           "Skip Msgs",     "Group",     "Desc",      "Access",    "Visible",   "Rescan",
           "Passive Nodes", "Orphan",    "Selected"});

// The file-size limit of the process, for the length of a test step: a write beyond it fails.
class TFileSizeLimit {
public:
    // Saves the present limit and signal handler for the destructor. The limit belongs to the
    // whole process, so every file written while the object lives is held to it.
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &Old);
        // By default SIGXFSZ ends the process. Ignoring it makes a write past the limit return an
        // error instead, which is what the code under test has to meet. It must come before the
        // limit is lowered.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Old;
        // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
        // limit, whereas a lowered hard limit could not be undone by the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the limit goes back first, so there is no moment when it is
    // still low and SIGXFSZ could already end the process.
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    // A copy would restore the limit in its own destructor, lifting it while the first object is
    // still meant to hold it.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

// An editor over schemes of both kinds, in a working folder holding both scheme files.
struct TFixture {
    // The order of the members matters, because they are destroyed from last to first: Owner goes
    // before Text, D and the folder, and takes the editor with it while the objects the editor was
    // given still exist.
    TWorkDir Dir;
    Datas D;
    TScreenText Text;
    std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
    // Not owned here: the editor has Owner as its parent and is deleted by it.
    TSchemeEditor* Editor;

    // Fills both records before the editor is made. In each kind the order list equals the tags of
    // the default scheme, and the second scheme differs from it, so loading the second one is
    // visible in the order box.
    TFixture() {
        D.SortScheme.DefaultName = "By name";
        D.SortScheme.Schemes = {{"By name", {"Name"}}, {"By type", {"Type", "Name"}}};
        D.SortScheme.Order = {"Name"};
        D.ViewScheme.DefaultName = "Standard";
        D.ViewScheme.Schemes = {{"Standard", {"Name", "Type", "Links"}}, {"Short", {"Name"}}};
        D.ViewScheme.Order = {"Name", "Type", "Links"};
        // These texts are not scheme files on purpose: a test that finds them unchanged knows that
        // no save has touched that file.
        Dir.Write(QStringLiteral("SortOrd.ini"), "sort file as it was\r\n");
        Dir.Write(QStringLiteral("DrawOrd.ini"), "view file as it was\r\n");
        Editor = new TSchemeEditor(D, Text, nullptr, Owner.get());
    }
    // Opens the editor on a kind, without waiting (the test plays the operator).
    void Open(bool sort) {
        // open takes no argument for the kind, so the flag has to be set first. Scheme() reads the
        // same flag and therefore follows the kind opened last.
        D.SortMode = sort;
        Editor->open();
        // QVERIFY in a helper returns from the helper only. The test is marked as failed but runs
        // on, which also holds for the checks in SelectTag and AnswerName.
        QVERIFY(Editor->isVisible());
    }
    // Gives the live record, not a copy, so a test sees what the editor has changed in it without
    // closing the editor.
    TScheme& Scheme() { return D.SortMode ? D.SortScheme : D.ViewScheme; }
    QStringList SchemeNames() {
        QStringList names;
        for (const TNamedScheme& s : Scheme().Schemes) {
            names << QString::fromStdString(s.Name);
        }
        return names;
    }
    void SelectTag(const char* tag) {
        // The size is checked before front() is used, so a misspelt tag is reported as a wrong
        // count.
        const auto found = Editor->TagsBox->findItems(QString::fromLatin1(tag), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        Editor->TagsBox->setCurrentItem(found.front());
    }
    void SelectOrder(int row) { Editor->OrderBox->setCurrentRow(row); }
    // Selects a scheme as the keyboard does, answering the question with answer.
    void SelectScheme(int row, TMessageBox::TButton answer) {
        // The answer must be queued first, because the question comes up inside setCurrentRow. The
        // row must also differ from the current one: setting the same row again is no change, so
        // nothing would be asked and the answer would be left over.
        TMessageBox::SetNextAnswer(answer);
        Editor->SchemesBox->setCurrentRow(row);
    }
    // The name dialog, answered with text (or cancelled when text is null).
    void AnswerName(const QString& text) {
        // Call this before the click that opens the dialog, since that click does not return until
        // the dialog is closed. The text is captured by value because the handler runs after this
        // method has returned.
        WhenModal([text](QWidget* modal) {
            auto* dialog = qobject_cast<TSchemeNameDialog*>(modal);
            QVERIFY(dialog);
            // Null and empty differ here: QString() presses Escape, while QStringLiteral("") is
            // not null and goes on to confirm an empty field.
            if (text.isNull()) {
                QTest::keyClick(dialog->NameEdit, Qt::Key_Escape);
                return;
            }
            // The operator types over what the field holds.
            dialog->NameEdit->selectAll();
            // The selection is deleted by a key of its own because keyClicks types nothing for an
            // empty text. Without this, the old name would still be in the field when Return is
            // pressed.
            QTest::keyClick(dialog->NameEdit, Qt::Key_Backspace);
            QTest::keyClicks(dialog->NameEdit, text);
            QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
        });
    }
};

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it, and once per
// row where a slot of the same name ending in _data exists. Each test builds its own fixture or
// program, so none depends on the records of another.
class TSchemeEditorTest : public QObject {
    Q_OBJECT
private slots:
    // The message box keeps its queued answers and shown texts in static state, which would
    // otherwise pass from one test to the next.
    void init() { ResetBoxes(); }
    void cleanup() {
        // A question for which the test queued no answer fails here, even when every check in the
        // test itself has passed.
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // Waits in the event loop for a modal window to go, so that one left open is charged to
        // this test and not to the next.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void EachKindHasItsTagsTitlesAndFile_data() {
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("orderTitle");
        QTest::addColumn<QString>("schemesTitle");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("topic");
        QTest::newRow("sort schemes: all 21 tags")
            << true << "Edit Sort Schemes"
            << "Sort Order"
            << "Sort Schemes List" << SortTags << "SortOrd.ini" << 7;
        QTest::newRow("view schemes: 19, without Orphan and Selected")
            << false << "Edit View Schemes"
            << "View Order"
            << "View Schemes List" << SortTags.mid(0, 19) << "DrawOrd.ini" << 8;
    }
    void EachKindHasItsTagsTitlesAndFile() {
        QFETCH(bool, sort);
        QFETCH(QString, caption);
        QFETCH(QString, orderTitle);
        QFETCH(QString, schemesTitle);
        QFETCH(QStringList, tags);
        QFETCH(QString, file);
        QFETCH(int, topic);
        TFixture f;
        f.Open(sort);
        QCOMPARE(f.Editor->windowTitle(), caption);
        QCOMPARE(f.Editor->TagsPanel->Title->text(), QStringLiteral("Allowed Tags"));
        QCOMPARE(f.Editor->OrderPanel->Title->text(), orderTitle);
        QCOMPARE(f.Editor->OperationPanel->Title->text(), QStringLiteral("Operation"));
        QCOMPARE(f.Editor->SchemesPanel->Title->text(), schemesTitle);
        QCOMPARE(Items(f.Editor->TagsBox), tags);
        // The scheme names are read through Scheme() after Open, because before it the flag may
        // still point at the other kind.
        QCOMPARE(Items(f.Editor->SchemesBox),
                 Texts({f.Scheme().Schemes[0].Name, f.Scheme().Schemes[1].Name}));
        QCOMPARE(Items(f.Editor->OrderBox), Texts(f.Scheme().Order));
        QCOMPARE(f.Editor->DefaultSchemeEdit->text(),
                 QString::fromStdString(f.Scheme().DefaultName));
        QCOMPARE(QString::fromStdString(f.Editor->FileName()), file);
        QCOMPARE(f.Editor->HelpTopic(), topic);
        // Opening alone leaves nothing to save. The button becomes available only once a scheme or
        // the default has changed.
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        // The buttons' letters.
        QStringList captions;
        for (QPushButton* b :
             {f.Editor->AddTagButton, f.Editor->DeleteTagButton, f.Editor->UpButton,
              f.Editor->DownButton, f.Editor->UpdateSchemeButton, f.Editor->AddSchemeButton,
              f.Editor->SaveSchemesButton, f.Editor->SetDefaultButton, f.Editor->DeleteSchemeButton,
              f.Editor->RenameButton}) {
            captions << b->text();
        }
        // The ten letters are A, L, U, D, P, S, V, F, T and R, all different. They must stay so:
        // when two buttons share a letter, Qt moves between them instead of pressing one.
        QCOMPARE(captions,
                 Names({"&Add", "De&lete", "&Up", "&Down", "U&pdate Scheme", "Add &Scheme",
                        "Sa&ve Schemes", "Set to De&fault", "Dele&te", "&Rename"}));
        QCOMPARE(f.Editor->DefaultSchemeLabel->text(), QStringLiteral("Default Scheme:"));
        f.Editor->reject();
    }

    void TheOrderListIsBuiltFromTheAllowedTags() {
        TFixture f;
        f.Open(true);
        f.SelectTag("Type");
        f.Editor->AddTagButton->click();
        f.SelectTag("Links");
        f.Editor->AddTagButton->click();
        // A new tag goes to the end of the list, whichever row is current.
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Name", "Type", "Links"}));
        // A tag stands once at most, letter case aside.
        f.Editor->OrderBox->item(1)->setText(QStringLiteral("TYPE"));
        f.SelectTag("Type");
        f.Editor->AddTagButton->click();
        // The refused tag leaves the list at three entries and does not change the spelling of the
        // one already there.
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Name", "TYPE", "Links"}));
        f.Editor->OrderBox->item(1)->setText(QStringLiteral("Type"));

        // Links starts at row 2. The first Up takes it to row 1, the next to row 0, and the third
        // changes nothing. The selection moves with the tag, so repeated clicks carry the same
        // entry.
        f.SelectOrder(2);
        f.Editor->UpButton->click();
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Name", "Links", "Type"}));
        QCOMPARE(f.Editor->OrderBox->currentRow(), 1);
        f.Editor->UpButton->click();
        f.Editor->UpButton->click(); // the first entry stays first
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Links", "Name", "Type"}));
        QCOMPARE(f.Editor->OrderBox->currentRow(), 0);
        // Name is now at row 1. The first Down takes it to row 2 and the second changes nothing,
        // so the delete that follows removes Name.
        f.SelectOrder(1);
        f.Editor->DownButton->click();
        f.Editor->DownButton->click(); // the last entry stays last
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Links", "Type", "Name"}));
        QCOMPARE(f.Editor->OrderBox->currentRow(), 2);
        f.Editor->DeleteTagButton->click();
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Links", "Type"}));
        // Nothing of this reaches the record before OK, and nothing is unsaved.
        QCOMPARE(Texts(f.D.SortScheme.Order), Names({"Name"}));
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        f.Editor->reject();
    }

    void ChoosingASchemeAsksBeforeLoadingIt() {
        TFixture f;
        f.Open(true);
        f.SelectScheme(1, TMessageBox::No);
        QCOMPARE(TMessageBox::ShownTexts(), Names({"Load scheme into order list?"}));
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Name"}));
        // Row 1 is still selected although the load was declined, so the test goes to row 0 first;
        // only then is choosing row 1 a change again.
        f.SelectScheme(0, TMessageBox::Yes);
        f.SelectScheme(1, TMessageBox::Yes);
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Type", "Name"}));
        // A click on a scheme asks once, also on the scheme already selected.
        TMessageBox::Reset();
        // visualItemRect gives viewport coordinates, so the click is sent to the viewport and not
        // to the box.
        const QRect first = f.Editor->SchemesBox->visualItemRect(f.Editor->SchemesBox->item(0));
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        QTest::mouseClick(f.Editor->SchemesBox->viewport(), Qt::LeftButton, {}, first.center());
        // This click both changes the row from 1 to 0 and is a click on an item. The two events
        // together must lead to one question.
        QCOMPARE(TMessageBox::ShownTexts().size(), 1);
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Name"}));
        TMessageBox::SetNextAnswer(TMessageBox::No);
        QTest::mouseClick(f.Editor->SchemesBox->viewport(), Qt::LeftButton, {}, first.center());
        // Row 0 is already selected here, so no row change occurs and the question comes from the
        // click alone.
        QCOMPARE(TMessageBox::ShownTexts().size(), 2);
        f.Editor->reject();
    }

    void AddSchemeKeepsTheOrderUnderANewName() {
        TFixture f;
        f.Open(true);
        f.SelectTag("Group");
        f.Editor->AddTagButton->click();
        f.AnswerName(QStringLiteral("By group"));
        f.Editor->AddSchemeButton->click();
        QCOMPARE(f.SchemeNames(), Names({"By name", "By type", "By group"}));
        // The new scheme takes the tags of the order box, here Name from the record plus the Group
        // just added, not those of a selected scheme.
        QCOMPARE(Texts(f.D.SortScheme.Schemes[2].Tags), Names({"Name", "Group"}));
        QCOMPARE(Items(f.Editor->SchemesBox), f.SchemeNames());
        QVERIFY(f.Editor->SaveSchemesButton->isEnabled());
        // The same name again is allowed.
        f.AnswerName(QStringLiteral("By group"));
        f.Editor->AddSchemeButton->click();
        QCOMPARE(f.SchemeNames(), Names({"By name", "By type", "By group", "By group"}));
        f.Editor->reject();
    }

    void AnEmptyNameOrCancelAddsAndRenamesNothing_data() {
        QTest::addColumn<QString>("answer");
        // A null answer makes AnswerName press Escape; the row below confirms an emptied field
        // instead.
        QTest::newRow("Cancel") << QString();
        QTest::newRow("empty name") << QStringLiteral("");
    }
    void AnEmptyNameOrCancelAddsAndRenamesNothing() {
        QFETCH(QString, answer);
        TFixture f;
        f.Open(true);
        f.AnswerName(answer);
        f.Editor->AddSchemeButton->click();
        // Rename needs a selected scheme, or it would do nothing for that reason alone. Declining
        // the load keeps the order list as it is.
        f.SelectScheme(1, TMessageBox::No);
        f.AnswerName(answer);
        f.Editor->RenameButton->click();
        QCOMPARE(f.SchemeNames(), Names({"By name", "By type"}));
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        // The one text is the load question: an empty name is dropped without a message.
        QCOMPARE(TMessageBox::ShownTexts(), Names({"Load scheme into order list?"}));
        f.Editor->reject();
    }

    void ANameWithADoubleQuoteIsRefused() {
        TFixture f;
        f.Open(true);
        // The scheme file puts the name between double quotes, as in [Scheme] "Names", so a quote
        // inside it would end the name early when read back.
        f.AnswerName(QStringLiteral("My \"best\""));
        f.Editor->AddSchemeButton->click();
        QCOMPARE(f.SchemeNames(), Names({"By name", "By type"}));
        QCOMPARE(TMessageBox::ShownTexts(),
                 Names({"A scheme name cannot hold a double quote (\"): the scheme file could "
                        "not give the name back."}));
        f.Editor->reject();
    }

    void UpdateAsksAndOnYesTakesTheOrderList() {
        TFixture f;
        f.Open(true);
        f.SelectTag("Links");
        f.Editor->AddTagButton->click();
        // Answering No selects the scheme but keeps Name, Links in the order box. With Yes the box
        // would hold Type, Name, the scheme's own tags, and the update would change nothing.
        f.SelectScheme(1, TMessageBox::No);
        TMessageBox::SetNextAnswer(TMessageBox::No);
        f.Editor->UpdateSchemeButton->click();
        QCOMPARE(Texts(f.D.SortScheme.Schemes[1].Tags), Names({"Type", "Name"}));
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        f.Editor->UpdateSchemeButton->click();
        QCOMPARE(Texts(f.D.SortScheme.Schemes[1].Tags), Names({"Name", "Links"}));
        QVERIFY(f.Editor->SaveSchemesButton->isEnabled());
        // The texts cover the whole test: one load question, then one update question for each of
        // the two clicks.
        QCOMPARE(TMessageBox::ShownTexts(),
                 Names({"Load scheme into order list?", "Update scheme \"By type\"?",
                        "Update scheme \"By type\"?"}));
        f.Editor->reject();
    }

    void RenamingTheDefaultRenamesTheDefaultName() {
        TFixture f;
        f.Open(true);
        // Row 0 is the default scheme. The default is kept as a name, not as a row, so the rename
        // has to change both, or no scheme would match it any more.
        f.SelectScheme(0, TMessageBox::No);
        f.AnswerName(QStringLiteral("Names"));
        f.Editor->RenameButton->click();
        QCOMPARE(f.SchemeNames(), Names({"Names", "By type"}));
        QCOMPARE(f.D.SortScheme.DefaultName, std::string("Names"));
        QCOMPARE(f.Editor->DefaultSchemeEdit->text(), QStringLiteral("Names"));
        // Another scheme renamed: the default stays.
        f.SelectScheme(1, TMessageBox::No);
        f.AnswerName(QStringLiteral("Types"));
        f.Editor->RenameButton->click();
        QCOMPARE(f.SchemeNames(), Names({"Names", "Types"}));
        QCOMPARE(Texts(f.D.SortScheme.Schemes[1].Tags), Names({"Type", "Name"}));
        QCOMPARE(f.D.SortScheme.DefaultName, std::string("Names"));
        f.Editor->SaveSchemesButton->click();
        // The exact file: the word Default follows the matching name, each tag has its own line,
        // an empty line closes each scheme, and lines end in CR LF.
        QCOMPARE(f.Dir.Read(QStringLiteral("SortOrd.ini")),
                 QByteArray("[Scheme] \"Names\" Default\r\nName\r\n\r\n"
                            "[Scheme] \"Types\"\r\nType\r\nName\r\n\r\n"));
        f.Editor->reject();
    }

    void SetToDefaultAndDeleteTheDefault() {
        TFixture f;
        f.Open(false);
        f.SelectScheme(1, TMessageBox::No);
        f.Editor->SetDefaultButton->click();
        QCOMPARE(f.D.ViewScheme.DefaultName, std::string("Short"));
        QCOMPARE(f.Editor->DefaultSchemeEdit->text(), QStringLiteral("Short"));
        QVERIFY(f.Editor->SaveSchemesButton->isEnabled());
        // Deleting it leaves its name as the default; the file then marks no default.
        f.Editor->DeleteSchemeButton->click();
        QCOMPARE(f.SchemeNames(), Names({"Standard"}));
        QCOMPARE(f.Editor->DefaultSchemeEdit->text(), QStringLiteral("Short"));
        f.Editor->SaveSchemesButton->click();
        // No scheme is called Short any more, so no heading carries the Default mark.
        QCOMPARE(f.Dir.Read(QStringLiteral("DrawOrd.ini")),
                 QByteArray("[Scheme] \"Standard\"\r\nName\r\nType\r\nLinks\r\n\r\n"));
        // Saving one kind must leave the file of the other alone.
        QCOMPARE(f.Dir.Read(QStringLiteral("SortOrd.ini")), QByteArray("sort file as it was\r\n"));
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        f.Editor->reject();
    }

    void OperationsWithoutASelectedSchemeDoNothing() {
        TFixture f;
        f.Open(true);
        QCOMPARE(f.Editor->SchemesBox->currentRow(), -1);
        f.Editor->UpdateSchemeButton->click();
        // No name is prepared for the dialog. If Rename opened it without a selected scheme, the
        // test would sit waiting for input.
        f.Editor->RenameButton->click();
        f.Editor->SetDefaultButton->click();
        f.Editor->DeleteSchemeButton->click();
        QCOMPARE(f.SchemeNames(), Names({"By name", "By type"}));
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        QVERIFY(TMessageBox::Shown().isEmpty());
        f.Editor->reject();
    }

    void AFailedSaveIsReportedAndSaveStaysAvailable() {
        TFixture f;
        f.Open(true);
        f.SelectScheme(1, TMessageBox::No);
        f.Editor->SetDefaultButton->click();
        const QByteArray before = f.Dir.Read(QStringLiteral("SortOrd.ini"));
        {
            // Eight bytes are too few for any scheme, as "[Scheme] " alone takes nine. The inner
            // block ends the limit before the later steps, so the second save can succeed.
            const TFileSizeLimit limit(8);
            f.Editor->SaveSchemesButton->click();
        }
        const QStringList shown = TMessageBox::ShownTexts();
        // The first text is the load question, the second the error. Only the start and the end of
        // the error are checked, which leaves room for a reason in between.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].startsWith(QStringLiteral("SortOrd.ini")), qPrintable(shown[1]));
        QVERIFY2(
            shown[1].endsWith(QStringLiteral("The schemes are not saved; the file is as it was.")),
            qPrintable(shown[1]));
        QVERIFY(f.Editor->SaveSchemesButton->isEnabled());
        QCOMPARE(f.Dir.Read(QStringLiteral("SortOrd.ini")), before);
        // The folder holds just the two files, so the failed save has left no partial or temporary
        // one behind.
        QCOMPARE(QDir(f.Dir.Path(QString())).entryList(QDir::Files),
                 Names({"DrawOrd.ini", "SortOrd.ini"}));
        // The failure does not take back the change in memory, which is why saving again is
        // enough.
        QCOMPARE(f.D.SortScheme.DefaultName, std::string("By type"));
        // Once the file can be written, the same command saves.
        f.Editor->SaveSchemesButton->click();
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        QCOMPARE(f.Dir.Read(QStringLiteral("SortOrd.ini")),
                 QByteArray::fromStdString(SchemeFileText(f.D.SortScheme)));
        f.Editor->reject();
    }

    void AnEmptyViewOrderIsRefusedAnEmptySortOrderIsNot() {
        TFixture f;
        f.Open(false);
        // Each delete shortens the list, so row 0 is chosen anew every time until the count
        // reaches zero.
        while (f.Editor->OrderBox->count() > 0) {
            f.SelectOrder(0);
            f.Editor->DeleteTagButton->click();
        }
        // The refusal keeps the window open and the record unchanged, so the operator can still
        // add a tag or cancel.
        f.Editor->OkButton->click();
        QVERIFY(f.Editor->isVisible());
        QCOMPARE(TMessageBox::ShownTexts(),
                 Names({"View Order Box must contain at least one position."}));
        QCOMPARE(Texts(f.D.ViewScheme.Order), Names({"Name", "Type", "Links"}));
        f.Editor->reject();

        f.Open(true);
        f.SelectOrder(0);
        f.Editor->DeleteTagButton->click();
        // Return in the order list acts as OK, and here the empty list is stored: a grid needs a
        // column, but it can do without a sort order.
        QTest::keyClick(f.Editor->OrderBox, Qt::Key_Return);
        QVERIFY(!f.Editor->isVisible());
        QCOMPARE(f.Editor->result(), int(QDialog::Accepted));
        QVERIFY(f.D.SortScheme.Order.empty());
    }

    void OkStoresTheOrderCancelKeepsIt() {
        TFixture f;
        f.Open(true);
        f.SelectTag("Type");
        f.Editor->AddTagButton->click();
        f.Editor->CancelButton->click();
        QCOMPARE(Texts(f.D.SortScheme.Order), Names({"Name"}));
        f.Open(true);
        // The box is filled from the record at each opening, so the tag added before Cancel is
        // gone.
        QCOMPARE(Items(f.Editor->OrderBox), Names({"Name"}));
        f.SelectTag("Type");
        f.Editor->AddTagButton->click();
        f.Editor->OkButton->click();
        QCOMPARE(Texts(f.D.SortScheme.Order), Names({"Name", "Type"}));
        // Unsaved concerns the schemes and the default. Storing another order with OK does not set
        // it.
        QVERIFY(!f.D.SortScheme.Unsaved);
    }

    void UnsavedSchemesStayOfferedForSavingAfterOkAndAfterCancel_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("closed with OK") << true;
        QTest::newRow("closed with Cancel") << false;
    }
    void UnsavedSchemesStayOfferedForSavingAfterOkAndAfterCancel() {
        QFETCH(bool, ok);
        TFixture f;
        f.Open(true);
        f.AnswerName(QStringLiteral("New"));
        f.Editor->AddSchemeButton->click();
        (ok ? f.Editor->OkButton : f.Editor->CancelButton)->click();
        // The scheme stays in the list either way, not yet in the file: Save is offered again.
        QCOMPARE(f.SchemeNames(), Names({"By name", "By type", "New"}));
        // The flag is kept in the record and not in the window, so it outlasts closing and the
        // next opening can offer Save again.
        QVERIFY(f.D.SortScheme.Unsaved);
        f.Open(true);
        QVERIFY(f.Editor->SaveSchemesButton->isEnabled());
        f.Editor->SaveSchemesButton->click();
        // Cancel after a save does not bring the flag back; what was written stays written.
        f.Editor->CancelButton->click();
        QVERIFY(!f.D.SortScheme.Unsaved);
        f.Open(true);
        QVERIFY(!f.Editor->SaveSchemesButton->isEnabled());
        f.Editor->reject();
    }

    void TheNameDialogIsBorderlessWithItsTitleAndShadow() {
        TFixture f;
        TShadow shadow;
        // The fixture's own editor has no shadow, so this test makes a second one that does.
        auto* editor = new TSchemeEditor(f.D, f.Text, &shadow, f.Owner.get());
        TSchemeNameDialog* dialog = editor->NameDialog;
        QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(dialog->TitleLabel->text(), QStringLiteral("Enter Scheme Name:"));
        QVERIFY(!dialog->NameEdit->hasFrame());
        bool shadowShown = false;
        bool focusInEdit = false;
        WhenModal([&](QWidget* modal) {
            // Focus is only meaningful in the active window, and activation may take a moment, so
            // the handler waits for it before reading the focus.
            QTRY_VERIFY(QApplication::activeWindow() == modal);
            shadowShown = shadow.isVisible();
            focusInEdit = QApplication::focusWidget() == dialog->NameEdit;
            QCOMPARE(dialog->NameEdit->text(), QStringLiteral("old name"));
            QTest::keyClick(dialog->NameEdit, Qt::Key_Escape);
        });
        // Ask returns only after the handler has closed the dialog. Escape gives an empty
        // optional, which a caller can tell from an empty text that was confirmed.
        QCOMPARE(dialog->Ask(QStringLiteral("old name")), std::optional<QString>());
        QVERIFY(shadowShown);
        QVERIFY(focusInEdit);
        QVERIFY(!shadow.isVisible());
    }

    // ---- the commands of the main window ----

    void SortAndViewAreInForceAtOnce() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        TMainWindow* w = program.MainWindow();
        // Reads the grid anew at each call, so the same lambda serves before and after every
        // command.
        const auto rows = [w] {
            QStringList names;
            for (int r = 0; r < w->AreaGrid->Model()->rowCount(); ++r) {
                names << QString::fromStdString(w->AreaGrid->Model()->Area(r)->Name);
            }
            return names;
        };
        const auto heads = [w] {
            QStringList texts;
            for (int c = 0; c < w->AreaGrid->Model()->columnCount(); ++c) {
                texts << w->AreaGrid->Model()->headerData(c, Qt::Horizontal).toString();
            }
            return texts;
        };
        QCOMPARE(rows(), Names({"ALPHA.ECHO", "NETMAIL", "ORPHAN.ECHO", "PASS.ECHO", "ZED.ECHO"}));

        // Sort: by type, then by links.
        WhenModal([](QWidget* modal) {
            auto* editor = qobject_cast<TSchemeEditor*>(modal);
            QVERIFY(editor);
            // Clearing the box directly stands in for deleting the tags one by one; the tags are
            // then added through the button as an operator would.
            editor->OrderBox->clear();
            for (const char* tag : {"Type", "Links"}) {
                editor->TagsBox->setCurrentItem(
                    editor->TagsBox->findItems(QString::fromLatin1(tag), Qt::MatchExactly).front());
                editor->AddTagButton->click();
            }
            editor->OkButton->click();
        });
        w->SortAction->trigger();
        // Links only orders the areas that Type leaves equal.
        QCOMPARE(rows(), Names({"NETMAIL", "ORPHAN.ECHO", "ALPHA.ECHO", "ZED.ECHO", "PASS.ECHO"}));

        // View: the columns follow the order list.
        WhenModal([](QWidget* modal) {
            auto* editor = qobject_cast<TSchemeEditor*>(modal);
            editor->OrderBox->clear();
            for (const char* tag : {"Links", "Name"}) {
                editor->TagsBox->setCurrentItem(
                    editor->TagsBox->findItems(QString::fromLatin1(tag), Qt::MatchExactly).front());
                editor->AddTagButton->click();
            }
            editor->OkButton->click();
        });
        w->ViewSchemesAction->trigger();
        QCOMPARE(heads(), Names({"Links", "Name"}));

        // Cancel changes neither.
        WhenModal([](QWidget* modal) {
            auto* editor = qobject_cast<TSchemeEditor*>(modal);
            editor->OrderBox->clear();
            // With the box emptied, OK would be refused for a view. Cancel must close the window
            // and leave the columns as they were.
            editor->CancelButton->click();
        });
        w->ContextViewSchemesAction->trigger();
        QCOMPARE(heads(), Names({"Links", "Name"}));

        // An empty sort order: the rows of the files, in their order, all of them.
        w->Data().AreaList[1]->Marked = 1;
        // Narrows the grid to the one marked area first, so that the return of all five rows below
        // is an effect of the empty sort order.
        w->ShowMarkedAction->trigger();
        QCOMPARE(rows().size(), 1);
        WhenModal([](QWidget* modal) {
            auto* editor = qobject_cast<TSchemeEditor*>(modal);
            editor->OrderBox->clear();
            editor->OkButton->click();
        });
        w->ContextSortSchemesAction->trigger();
        QCOMPARE(rows(), Names({"NETMAIL", "ZED.ECHO", "ALPHA.ECHO", "ORPHAN.ECHO", "PASS.ECHO"}));
        // The menu has to follow as well, or it would still show the marked filter over a full
        // grid.
        QCOMPARE(w->ShowGroup->checkedAction(), w->ShowAllAction);
        QVERIFY(TMessageBox::Shown().isEmpty());
    }

    void ASchemeMadeDefaultAndSavedIsInForceAfterARestart() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        {
            // The inner block ends this program before the second one starts, so only the files in
            // the folder can carry the scheme over. The folder is declared outside and outlives
            // both.
            TProgram program;
            QCOMPARE(program.Start(), std::nullopt);
            WhenModal([](QWidget* modal) {
                auto* editor = qobject_cast<TSchemeEditor*>(modal);
                QVERIFY(editor);
                editor->OrderBox->clear();
                for (const char* tag : {"Name", "Keep Msgs"}) {
                    editor->TagsBox->setCurrentItem(
                        editor->TagsBox->findItems(QString::fromLatin1(tag), Qt::MatchExactly)
                            .front());
                    editor->AddTagButton->click();
                }
                // The handler for the name dialog is set from within the editor's handler, because
                // that dialog opens on top of the editor while this handler is still running.
                WhenModal([](QWidget* name) {
                    auto* dialog = qobject_cast<TSchemeNameDialog*>(name);
                    QVERIFY(dialog);
                    dialog->NameEdit->setText(QStringLiteral("Keeping"));
                    dialog->OkButton->click();
                });
                editor->AddSchemeButton->click();
                // No row is chosen here, and the command does nothing without one, so the test
                // relies on AddScheme leaving the new scheme selected.
                editor->SetDefaultButton->click();
                // OK stores the order in memory only. This save is what makes the scheme and its
                // default last beyond the restart.
                editor->SaveSchemesButton->click();
                editor->OkButton->click();
            });
            program.MainWindow()->ViewSchemesAction->trigger();
            QCOMPARE(program.MainWindow()->AreaGrid->Model()->columnCount(), 2);
            program.MainWindow()->hide();
        }
        TProgram again;
        QCOMPARE(again.Start(), std::nullopt);
        const TAreaGridModel* model = again.MainWindow()->AreaGrid->Model();
        QCOMPARE(model->columnCount(), 2);
        // A column heading need not equal its tag: Keep Msgs is shown as Msgs.
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Msgs"));
        QCOMPARE(again.Data().ViewScheme.DefaultName, std::string("Keeping"));
    }
};

// Supplies a main that creates the QApplication the windows need. The include after it brings in
// the meta-object code, which must be compiled here because the test class is declared in this
// source file.
QTEST_MAIN(TSchemeEditorTest)
#include "schemeeditor_test.moc"
