// The statistics panel, the link lists and the status bar under the grid, and Show All.
#include "uitest.h"

#include "areas/views.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/panels.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The data, the settings and the main window of one test. A test fills D first and then calls
// Show, which builds the window on it; later changes to D reach the screen through RefreshGrid.
struct TFixture {
    Datas D;
    TSettings S;
    // Declared after D and S, since the window works on D for as long as it lives and must not
    // outlast it.
    std::unique_ptr<TMainWindow> Window;

    TFixture() {
        // Sorting by name alone makes the row numbers predictable: areas A.ECHO to E.ECHO stand in
        // rows 0 to 4, which the tests below count on. A test that needs another order changes the
        // scheme before Show.
        D.ViewScheme.Codes = {tcName, tcLinks};
        D.SortScheme.Codes = {tcName};
    }
    void Show() {
        Window = std::make_unique<TMainWindow>(D, S);
        Window->show();
        // Sizes and item positions can be relied on once the window is exposed. A failure here
        // returns from Show alone, not from the test that called it.
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->RefreshGrid();
        // Gives the grid the focus, as it has when an operator works in it; the tests send their
        // keys to it.
        Window->AreaGrid->setFocus();
    }
    // The window is destroyed here, before the members it shows.
    ~TFixture() { Window.reset(); }
};

// Keeps the order of the box, so a comparison with the result also checks the order of the
// entries.
QStringList Items(const QListWidget* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->item(i)->text();
    }
    return items;
}

} // namespace

class TPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    // No command in these tests should bring up a message, so a box shown at any time fails the
    // test it appeared in.
    void cleanup() { QVERIFY(TMessageBox::Shown().isEmpty()); }

    void TheStatisticsCountTheRows() {
        TFixture f;
        for (int i = 0; i < 10; ++i) {
            TArea& a = AddArea(f.D, "AREA" + std::to_string(i), atEchoArea, {"2:5020/1"});
            // Areas 0 to 2 are marked, 1 and 5 orphaned, the five odd ones pass-through, and 0 and
            // 9 changed. That gives 10, 3, 2, 5 and 2 for the full table. Among the marked three,
            // area 1 is the one orphan and the one pass-through, and area 0 the one changed.
            a.Marked = i < 3;
            a.Orphan = i == 1 || i == 5;
            a.Flags.PassThru = i % 2;
            a.Changed = i == 0 || i == 9;
        }
        f.Show();
        QCOMPARE(f.Window->StatisticsBox->toPlainText(),
                 QStringLiteral("\n Total \t\t: 10\n Selected \t: 3\n Orphaned \t: 2\n"
                                " PassThru \t: 5\n Changed \t: 2"));
        // Narrowed to the marked rows, the changed area outside them is not counted.
        QVERIFY(ShowMarked(f.D));
        f.Window->RefreshGrid();
        QCOMPARE(f.Window->StatisticsBox->toPlainText(),
                 QStringLiteral("\n Total \t\t: 3\n Selected \t: 3\n Orphaned \t: 1\n"
                                " PassThru \t: 1\n Changed \t: 1"));
    }

    void TheColonsOfTheStatisticsLineUp() {
        TFixture f;
        f.Show();
        const QFontMetricsF fm(f.Window->StatisticsBox->font());
        const qreal stop = f.Window->StatisticsBox->tabStopDistance();
        // Works out where the colon lands after a name and its tabs. A tab goes to the next stop
        // strictly to the right: with stops 40 apart, a name 35 wide reaches 40 with one tab and
        // 80 with two, and a name 50 wide reaches 80 with one.
        const auto colon = [&](const QString& name, int tabs) {
            qreal x = fm.horizontalAdvance(name);
            for (int i = 0; i < tabs; ++i) {
                x = (std::floor(x / stop) + 1) * stop;
            }
            return x;
        };
        // " Total " is the short name and takes two tabs where the others take one, so the colons
        // line up as long as the longer names reach exactly one stop further than it does. A
        // change of font or tab distance can break this.
        const qreal total = colon(QStringLiteral(" Total "), 2);
        for (const char* name : {" Selected ", " Orphaned ", " PassThru ", " Changed "}) {
            QCOMPARE(colon(QString::fromLatin1(name), 1), total);
        }
    }

    void ARowChangeFillsTheListsAndTheStatusBar() {
        TFixture f;
        TArea& a = AddArea(f.D, "A.ECHO", atEchoArea, {"2:5020/52", "2:5020/53"});
        // The description is stored as bytes in the files' code page; the status bar has to show
        // it decoded, as the five letters compared at the end.
        a.Desc = "\xC0\xEB\xFC\xF4\xE0"; // CP1251
        // The links are out of order on purpose, so that a box which sorts its entries fails. The
        // area fills all five lists, so the way back to A.ECHO, which has links alone, shows
        // whether the others are emptied.
        TArea& b = AddArea(f.D, "B.ECHO", atEchoArea,
                           {"2:5020/9", "2:5020/1", "2:5020/5", "2:5020/3", "2:5020/7"});
        b.ReadOnly = {"2:5030/1"};
        b.Update = {"2:5020/60", "2:5020/61"};
        b.SeenBy = {"2:50/0"};
        b.Passive = {"2:5020/99"};
        f.Show();
        // The first row is current from the start, and the panels show its area.
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("A.ECHO"));
        QCOMPARE(f.Window->NodeBox->count(), 2);

        // One key press moves the current row, and the checks follow at once: the panels are
        // filled while the key is handled, with no RefreshGrid from the test.
        QTest::keyClick(f.Window->AreaGrid, Qt::Key_Down);
        // In the order of the lists, unsorted.
        QCOMPARE(Items(f.Window->NodeBox),
                 QStringList({QStringLiteral("2:5020/9"), QStringLiteral("2:5020/1"),
                              QStringLiteral("2:5020/5"), QStringLiteral("2:5020/3"),
                              QStringLiteral("2:5020/7")}));
        QCOMPARE(Items(f.Window->ROBox), QStringList(QStringLiteral("2:5030/1")));
        QCOMPARE(Items(f.Window->UpdateBox),
                 QStringList({QStringLiteral("2:5020/60"), QStringLiteral("2:5020/61")}));
        QCOMPARE(Items(f.Window->SeenByBox), QStringList(QStringLiteral("2:50/0")));
        QCOMPARE(Items(f.Window->PassiveBox), QStringList(QStringLiteral("2:5020/99")));
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("B.ECHO"));
        // B.ECHO has no description, so the text of A.ECHO must be gone and not left standing.
        QVERIFY(f.Window->StatusAreaDesc->text().isEmpty());

        QTest::keyClick(f.Window->AreaGrid, Qt::Key_Up);
        QCOMPARE(Items(f.Window->NodeBox),
                 QStringList({QStringLiteral("2:5020/52"), QStringLiteral("2:5020/53")}));
        // The entries of B.ECHO must not stay behind when the new area has none of that kind.
        QCOMPARE(f.Window->ROBox->count(), 0);
        QCOMPARE(f.Window->PassiveBox->count(), 0);
        QCOMPARE(f.Window->StatusAreaDesc->text(), QString::fromUtf8("Альфа"));
    }

    void AClickOnTheCurrentRowShowsItsLinks() {
        TFixture f;
        AddArea(f.D, "A.ECHO", atEchoArea, {"2:5020/52"});
        f.Show();
        QCOMPARE(f.Window->AreaGrid->currentIndex().row(), 0);
        // visualRect answers in coordinates of the viewport, which is why the click is sent to the
        // viewport and not to the grid. Row 0 is already current, so the click does not change the
        // current row, and the links must be there all the same.
        const QRect cell = f.Window->AreaGrid->visualRect(f.Window->AreaGrid->Model()->index(0, 0));
        QTest::mouseClick(f.Window->AreaGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Items(f.Window->NodeBox), QStringList(QStringLiteral("2:5020/52")));
    }

    void TheLinksBoxRunsOnIntoItsSecondColumn() {
        TFixture f;
        // Fifteen entries cannot fit in one column: the panel is 157 pixels high and a box's
        // content starts at 19, which leaves room for ten rows of 13 pixels at most.
        std::initializer_list<const char*> links = {
            "2:5020/1",  "2:5020/2",  "2:5020/3",  "2:5020/4",  "2:5020/5",
            "2:5020/6",  "2:5020/7",  "2:5020/8",  "2:5020/9",  "2:5020/10",
            "2:5020/11", "2:5020/12", "2:5020/13", "2:5020/14", "2:5020/15"};
        AddArea(f.D, "A.ECHO", atEchoArea, links);
        f.Show();
        f.Window->FillSideLists(0, 0);
        TListBox* box = f.Window->NodeBox;
        // Show has already filled the box for the first row; a count of 15 and not 30 shows that
        // filling replaces the old entries.
        QCOMPARE(box->count(), 15);
        const QRect first = box->visualItemRect(box->item(0));
        const QRect last = box->visualItemRect(box->item(14));
        QCOMPARE(first.height(), 13);
        QVERIFY(last.left() > first.left());
        // An entry takes half the width of the box, so two columns fit side by side without
        // scrolling.
        QCOMPARE(first.width(), box->viewport()->width() / 2);
        // Down the first column before the second.
        QCOMPARE(box->visualItemRect(box->item(1)).left(), first.left());
    }

    void DraggingADividerResizesTheBoxOnItsLeft() {
        TFixture f;
        f.Show();
        QSplitter* panel = f.Window->LowerPanel;
        const QList<int> before = panel->sizes();
        // The first five widths are fixed. The sixth is left out, as it takes what remains of the
        // window's width.
        QCOMPARE(before.mid(0, 5), QList<int>({185, 201, 100, 100, 100}));
        // The divider between "Statistics" and "Links", dragged 48 pixels to the right.
        QSplitterHandle* handle = panel->handle(1);
        const QPoint start(0, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        // The event carries the left button as held, without which the splitter handle ignores a
        // move.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(48, 0)),
                         handle->mapToGlobal(QPointF(start + QPoint(48, 0))), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        // The panel does not resize while the divider is dragged, so the new widths take effect
        // with this release and must be read after it.
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(48, 0));
        const QList<int> after = panel->sizes();
        const int grown = after[0] - before[0];
        // The growth is not tied to the exact 48 pixels; what must match exactly is that the last
        // box loses what the first one gains.
        QVERIFY2(grown > 30, qPrintable(QString::number(grown)));
        // The boxes to its right keep their widths; the last one gives the room.
        QCOMPARE(after.mid(1, 4), QList<int>({201, 100, 100, 100}));
        QCOMPARE(after.last(), before.last() - grown);
    }

    void TheLowerPanelHoldsSixTitledBoxesWithSplitters() {
        TFixture f;
        f.Show();
        QSplitter* panel = f.Window->LowerPanel;
        QCOMPARE(panel->count(), 6);
        QVERIFY(!panel->opaqueResize());
        QCOMPARE(panel->height(), 157);
        QStringList titles;
        QStringList contents;
        for (int i = 0; i < panel->count(); ++i) {
            auto* box = qobject_cast<TTitledBox*>(panel->widget(i));
            QVERIFY(box);
            titles << box->Title->text();
            contents << box->Content->objectName();
            // The title takes the top 19 pixels of a box, and the content begins right below it.
            QCOMPARE(box->Content->geometry().top(), 19);
        }
        QCOMPARE(titles, QStringList({QStringLiteral("Statistics"), QStringLiteral("Links"),
                                      QStringLiteral("Read Only"), QStringLiteral("Update"),
                                      QStringLiteral("Add SeenBy"), QStringLiteral("Passive")}));
        QCOMPARE(contents,
                 QStringList({QStringLiteral("StatisticsBox"), QStringLiteral("NodeBox"),
                              QStringLiteral("ROBox"), QStringLiteral("UpdateBox"),
                              QStringLiteral("SeenByBox"), QStringLiteral("PassiveBox")}));
        QCOMPARE(panel->sizes().mid(0, 5), QList<int>({185, 201, 100, 100, 100}));
        QCOMPARE(f.Window->StatusAreaName->width(), 250);
        QCOMPARE(f.Window->StatusAreaDesc->width(), 450);
        QVERIFY(f.Window->StatisticsBox->isReadOnly());
        // A click on the statistics must not take the focus, and with it the keys, away from the
        // grid.
        QCOMPARE(f.Window->StatisticsBox->focusPolicy(), Qt::NoFocus);
        // The grid takes whatever height the panels leave, and the panels sit right under it.
        QCOMPARE(panel->mapTo(f.Window.get(), QPoint(0, 0)).y(),
                 f.Window->AreaGrid->mapTo(f.Window.get(), QPoint(0, 0)).y() +
                     f.Window->AreaGrid->height());
        QVERIFY(f.Window->AreaGrid->height() >= 352);
        const int before = f.Window->AreaGrid->height();
        f.Window->resize(f.Window->width(), f.Window->height() + 100);
        // The layout runs through the event loop after a resize, hence the retry. All 100 added
        // pixels go to the grid, and the lower panel keeps its 157.
        QTRY_COMPARE(f.Window->AreaGrid->height(), before + 100);
        QCOMPARE(panel->height(), 157);
    }

    void ShowAllBringsEveryAreaBackAndTakesTheCheckMark() {
        TFixture f;
        AddArea(f.D, "A").Marked = 1;
        AddArea(f.D, "B");
        f.Show();
        QVERIFY(ShowMarked(f.D));
        // ShowMarked was called on the data, past the menu, so the check mark is set by hand to
        // bring the window into the state the menu command would leave.
        f.Window->ShowMarkedAction->setChecked(true);
        f.Window->RefreshGrid();
        QCOMPARE(f.Window->AreaGrid->Model()->rowCount(), 1);
        f.Window->ContextShowAllAction->trigger();
        QCOMPARE(f.Window->AreaGrid->Model()->rowCount(), 2);
        // The command came from the context menu, whose items carry no check marks; the mark has
        // to move in the View menu's group.
        QCOMPARE(f.Window->ShowGroup->checkedAction(), f.Window->ShowAllAction);

        // Ctrl+A in the grid is "Show all", not the grid's select-all.
        QVERIFY(ShowMarked(f.D));
        f.Window->ShowMarkedAction->setChecked(true);
        f.Window->RefreshGrid();
        // Menu shortcuts work in the active window alone, so the test waits for activation before
        // it sends the key.
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        QTest::keyClick(f.Window->AreaGrid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.Window->AreaGrid->Model()->rowCount(), 2);
        QCOMPARE(f.Window->ShowGroup->checkedAction(), f.Window->ShowAllAction);
    }

    // Mark two areas, Ctrl+M, then Ctrl+A: after each the rows are rebuilt and the current
    // row holds another area than before; the lists and the status bar show that area.
    void TheListsFollowTheCurrentRowThroughShowMarkedAndShowAll() {
        TFixture f;
        for (const char* name : {"A.ECHO", "B.ECHO", "C.ECHO", "D.ECHO", "E.ECHO"}) {
            // The link ends in the first letter of the area's name, as in "2:5020/B", so the links
            // box tells on its own which area it was filled for.
            const std::string link = std::string("2:5020/") + name[0];
            AddArea(f.D, name, atEchoArea, {link.c_str()});
        }
        f.D.AreaList[1]->Marked = 1; // B.ECHO
        f.D.AreaList[4]->Marked = 1; // E.ECHO
        f.Show();
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        f.Window->AreaGrid->selectRow(3);
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("D.ECHO"));

        // The rows are B and E; row 4 is brought within them, to E.
        QTest::keyClick(f.Window->AreaGrid, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(f.Window->AreaGrid->Model()->rowCount(), 2);
        // Row index 3 no longer exists with two rows, so the current row becomes the last one,
        // index 1.
        QCOMPARE(f.Window->AreaGrid->currentIndex().row(), 1);
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("E.ECHO"));
        QCOMPARE(Items(f.Window->NodeBox), QStringList(QStringLiteral("2:5020/E")));

        // All rows again; the current row 2 is now B.
        QTest::keyClick(f.Window->AreaGrid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.Window->AreaGrid->Model()->rowCount(), 5);
        // The row index is kept, not the area: index 1 was E.ECHO among the marked rows and is
        // B.ECHO in the full table.
        QCOMPARE(f.Window->AreaGrid->currentIndex().row(), 1);
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("B.ECHO"));
        QCOMPARE(Items(f.Window->NodeBox), QStringList(QStringLiteral("2:5020/B")));
    }

    // The other commands that rebuild or reorder the rows keep the panels on the current row:
    // with the rows sorted unmarked first, a mark command moves another area under it.
    void TheListsFollowTheCurrentRowThroughEveryRowCommand() {
        TFixture f;
        // Unmarked areas sort before marked ones, and by name within both groups, so a change of
        // marks alone reorders the rows.
        f.D.SortScheme.Codes = {tcSelected, tcName};
        for (const char* name : {"A.ECHO", "B.ECHO", "C.ECHO", "D.ECHO"}) {
            const std::string link = std::string("2:5020/") + name[0];
            AddArea(f.D, name, atEchoArea, {link.c_str()});
        }
        f.D.AreaList[1]->Marked = 1;  // B.ECHO: the rows are A, C, D, B
        f.D.AreaList[2]->Changed = 1; // C.ECHO
        f.Show();
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        // Row 0 is current from the start, so the test goes to row 1 and back to make a real
        // change to it.
        f.Window->AreaGrid->selectRow(1);
        f.Window->AreaGrid->selectRow(0);
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("A.ECHO"));
        // One command of the sequence: a text that names it when the check fails, the action
        // itself, and the letter of the area that must be on top afterwards.
        struct TStep {
            const char* What;
            std::function<void()> Run;
            QString Current; // the area of row 1 afterwards
        };
        // The steps build on one another and cannot be reordered. Inverting leaves B.ECHO as the
        // one unmarked area and puts it first; C.ECHO is the one changed area and stands alone
        // after Ctrl+C; showing all brings back the order of the first step; with everything
        // marked, the name alone decides and A.ECHO comes first.
        const TStep steps[] = {
            {"keypad * (invert all): the rows are B, A, C, D",
             [&] { QTest::keyClick(f.Window->AreaGrid, Qt::Key_Asterisk, Qt::KeypadModifier); },
             QStringLiteral("B")},
            {"Ctrl+C (show changed): the row is C",
             [&] { QTest::keyClick(f.Window->AreaGrid, Qt::Key_C, Qt::ControlModifier); },
             QStringLiteral("C")},
            {"Show all: the rows are B, A, C, D again", [&] { f.Window->ShowAllAction->trigger(); },
             QStringLiteral("B")},
            {"Mark All: the rows are A, B, C, D",
             [&] { f.Window->ContextMarkAllAction->trigger(); }, QStringLiteral("A")},
        };
        for (const TStep& step : steps) {
            step.Run();
            // The current row stays at index 0 throughout, so a panel refreshed just when the row
            // number changes would still show the area of the step before.
            QVERIFY2(f.Window->AreaGrid->currentIndex().row() == 0, step.What);
            QCOMPARE(f.Window->StatusAreaName->text(), step.Current + QStringLiteral(".ECHO"));
            QCOMPARE(Items(f.Window->NodeBox),
                     QStringList(QStringLiteral("2:5020/") + step.Current));
        }
    }
};

QTEST_MAIN(TPanelsTest)
#include "panels_test.moc"
