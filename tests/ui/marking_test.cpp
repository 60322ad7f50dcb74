// Marks, the show commands and the keyboard map of the main window, driven through its keys,
// menus and mouse on areas made by hand.
#include "uitest.h"

#include "areas/views.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/quicksearch.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The row colour the pixel checks look for as the sign of a mark. A marked row shows it only when
// it is not the current one, so those tests move the current row away before they count.
const QColor Yellow(255, 255, 0);

// A main window over five areas (ALPHA .. ECHO, sorted by name), shown and active, the grid
// focused on its first row.
struct TFixture {
    // D and S are declared before Window because the window is built on both; they must be alive
    // for as long as it is.
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;
    std::unique_ptr<TShadow> Shadow;

    // The default names are out of order on purpose: only the sort by name puts ALPHA on row 0,
    // BRAVO on 1, CHARLIE on 2, DELTA on 3 and ECHO on 4. The row numbers used throughout the
    // tests rest on that order.
    explicit TFixture(std::initializer_list<const char*> names = {"DELTA", "ALPHA", "CHARLIE",
                                                                  "BRAVO", "ECHO"}) {
        // The order of the codes is the order of the columns: the name is column 0 and the Sel
        // text is column 1, which SelColumnChangesOnlyAtTheNextRefresh reads by that index.
        D.ViewScheme.Codes = {tcName, tcSelected};
        D.SortScheme.Codes = {tcName};
        for (const char* name : names) {
            AddArea(D, name);
        }
        Window = std::make_unique<TMainWindow>(D, S);
        Window->show();
        Window->activateWindow();
        // Focus belongs to the active window, so the wait has to come before the grid is given the
        // focus and before a test presses a key.
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        Window->RefreshGrid();
        Window->AreaGrid->setFocus();
        // Without areas there is no row 0 to go to: the current index would stay invalid, its row
        // would read -1, and the comparison in Go would fail.
        if (!D.ViewList.empty()) {
            Go(0);
        }
    }
    ~TFixture() {
        // The window's own close would offer to save; the fixture only drops it.
        Window.reset();
    }

    TAreaGrid* Grid() const { return Window->AreaGrid; }
    // An invalid current index gives -1, so a grid without a current row is told apart from one on
    // row 0.
    int Row() const { return Grid()->currentIndex().row(); }
    // Moves the current row without a key or a click and checks at once that the move took effect,
    // so a row that does not exist fails here and not in some later comparison.
    void Go(int row) {
        Grid()->setCurrentIndex(Grid()->Model()->index(row, 0));
        QCOMPARE(Row(), row);
    }
    // Searches all areas, not just the rows, so a test can reach an area that the current show
    // command hides. The reference lets tests set Marked and Changed directly, which bypasses the
    // window: nothing is recounted or refilled until a refresh or a command does it. An unknown
    // name ends the whole test program through qFatal.
    TArea& Area(const char* name) {
        for (auto& area : D.AreaList) {
            if (area->Name == name) {
                return *area;
            }
        }
        qFatal("no area %s", name);
    }
    // Sets the flags by hand and then refreshes once, so the selected count and the statistics
    // text agree with the marks before the test goes on. It only adds marks; areas marked earlier
    // stay marked.
    void Mark(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Area(name).Marked = 1;
        }
        Window->RefreshGrid();
    }
    // The names of the rows, in row order.
    QStringList Rows() const {
        QStringList rows;
        for (const TArea* area : D.ViewList) {
            rows << QString::fromStdString(area->Name);
        }
        return rows;
    }
    // Collects the marks from all areas, including those that are not rows at the moment, which is
    // how the tests notice a command that touches hidden areas. The names are sorted because
    // AreaList need not be in name order: with DELTA and ALPHA marked the result is ALPHA, DELTA.
    QStringList Marked() const {
        QStringList marked;
        for (const auto& area : D.AreaList) {
            if (area->Marked) {
                marked << QString::fromStdString(area->Name);
            }
        }
        marked.sort();
        return marked;
    }
    QString CheckedShow() const {
        // With no item checked the name is empty, so a comparison with an expected item name fails
        // instead of following a null pointer.
        QAction* checked = Window->ShowGroup->checkedAction();
        return checked ? checked->objectName() : QString();
    }
    // What the operator sees of the state a key leaves: the current row, the marks, the rows,
    // the quick search field and the checked show item.
    QString State() const {
        // One string holds the whole state, so a failing comparison prints all of it. After Space
        // on the first row it reads "row 1; marked ALPHA; rows ALPHA,BRAVO,CHARLIE,DELTA,ECHO;
        // search closed; ShowAllAction". KeyboardMap_data builds its expected strings from the
        // same pattern, so the two must be changed together.
        return QStringLiteral("row %1; marked %2; rows %3; search %4; %5")
            .arg(Row())
            .arg(Marked().join(QLatin1Char(',')))
            .arg(Rows().join(QLatin1Char(',')))
            .arg(Window->QuickSearchEdit->isVisible() ? QStringLiteral("open")
                                                      : QStringLiteral("closed"))
            .arg(CheckedShow());
    }
};

const QString AllRows = QStringLiteral("ALPHA,BRAVO,CHARLIE,DELTA,ECHO");

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name. Each test builds its own TFixture, so areas and marks do not carry over; the
// message box record is shared by all of them and is therefore handled in init and cleanup.
class TMarkingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and, for a test with a table, before each of its rows.
    // The exact comparisons with ShownTexts depend on it, as they expect the messages of the
    // current run alone.
    void init() { ResetBoxes(); }
    void cleanup() {
        // These run after each test and each table row, so a test also fails when it ends with a
        // message left unanswered or a modal window still open.
        QCOMPARE(TMessageBox::Unanswered(), 0);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void KeyboardMap_data();
    void KeyboardMap();
    void SpaceOnTheLastRowRepaintsAndStays();
    void SelColumnChangesOnlyAtTheNextRefresh();
    void SpaceOnAMarkedRowUnmarksIt();
    void DoubleClickFlipsTheMarkAndRepaints();
    void ContextMenuMarksOnlyTheRows();
    void ShowMarkedWithNothingMarked_data();
    void ShowMarkedWithNothingMarked();
    void ShowMarkedThenUnmarkingKeepsTheRows();
    void ShowMarkedFromTheChangedRows();
    void ShowItemsAreExclusiveRadioItems();
    void KeypadPlusRunsTheMaskCommand();
    void ArrowKeyClosesTheSplashAndMoves();
    void NothingHappensWithoutRows_data();
    void NothingHappensWithoutRows();
};

void TMarkingTest::KeyboardMap_data() {
    QTest::addColumn<bool>("inField"); // the quick search field is open and focused
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QStringList>("marks"); // marked before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("state"); // TFixture::State() afterwards
    QTest::addColumn<QStringList>("messages");

    using TNames = std::initializer_list<const char*>;
    const TNames none;
    // Adds one table row. Key and modifiers are passed as int because the columns are declared as
    // int, and Qt Test insists that the streamed type is the column's type. Messages default to
    // none, so a row that does not name any also asserts that no box was shown.
    const auto row = [&](const char* name, bool inField, int startRow, TNames marks, int key,
                         int modifiers, const QString& state, QStringList messages = {}) {
        QStringList marked;
        for (const char* mark : marks) {
            marked << QString::fromLatin1(mark);
        }
        QTest::newRow(name) << inField << startRow << marked << key << modifiers << state
                            << messages;
    };
    // Builds the expected text in the pattern of TFixture::State. The first arg fills %1 with the
    // row, and the second fills %2 to %5 in one pass.
    const auto state = [](int r, const char* marked, const QString& rows, const char* search,
                          const char* show = "ShowAllAction") {
        return QStringLiteral("row %1; marked %2; rows %3; search %4; %5")
            .arg(r)
            .arg(QString::fromLatin1(marked), rows, QString::fromLatin1(search),
                 QString::fromLatin1(show));
    };
    const int ctrl = Qt::ControlModifier;
    const int keypad = Qt::KeypadModifier;

    // The grid.
    row("Space in the grid marks the row and moves down", false, 0, none, Qt::Key_Space, 0,
        state(1, "ALPHA", AllRows, "closed"));
    row("Insert in the grid marks the row and moves down", false, 1, none, Qt::Key_Insert, 0,
        state(2, "BRAVO", AllRows, "closed"));
    row("Shift+Space marks as well: any modifiers", false, 0, none, Qt::Key_Space,
        Qt::ShiftModifier, state(1, "ALPHA", AllRows, "closed"));
    // Row 4 is the last of five: the mark is set, but there is no row below to move to, and the
    // current row does not wrap round to 0.
    row("Space on the last row marks it and stays", false, 4, none, Qt::Key_Space, 0,
        state(4, "ECHO", AllRows, "closed"));
    // The search goes down from row 0 past BRAVO and CHARLIE, which are not marked, and stops at
    // DELTA on row 3.
    row("Ctrl+PgDn goes to the next marked row", false, 0, {"DELTA"}, Qt::Key_PageDown, ctrl,
        state(3, "DELTA", AllRows, "closed"));
    // Both ALPHA (row 0) and CHARLIE (row 2) lie above row 4. The expected row 2 shows that the
    // search goes upwards from the current row and not down from the top.
    row("Ctrl+PgUp goes to the nearest marked row above", false, 4, {"ALPHA", "CHARLIE"},
        Qt::Key_PageUp, ctrl, state(2, "ALPHA,CHARLIE", AllRows, "closed"));
    // DELTA is on row 3, below the current row 2. A search that wrapped round at the top would
    // land there.
    row("Ctrl+PgUp with no marked row above moves nothing", false, 2, {"DELTA"}, Qt::Key_PageUp,
        ctrl, state(2, "DELTA", AllRows, "closed"));
    row("Ctrl+PgDn on the last row moves nothing", false, 4, {"ALPHA"}, Qt::Key_PageDown, ctrl,
        state(4, "ALPHA", AllRows, "closed"));
    // The two marked areas lose their marks and the other three gain one. The current row does not
    // move, unlike with Space.
    row("Keypad star inverts every mark", false, 0, {"ALPHA", "DELTA"}, Qt::Key_Asterisk, keypad,
        state(0, "BRAVO,CHARLIE,ECHO", AllRows, "closed"));
    row("The main keyboard's star inverts nothing", false, 0, {"ALPHA"}, Qt::Key_Asterisk, 0,
        state(0, "ALPHA", AllRows, "closed"));
    row("Keypad minus unmarks every row", false, 1, {"ALPHA", "ECHO"}, Qt::Key_Minus, keypad,
        state(1, "", AllRows, "closed"));
    row("The main keyboard's minus unmarks nothing", false, 1, {"ALPHA"}, Qt::Key_Minus, 0,
        state(1, "ALPHA", AllRows, "closed"));
    row("Ctrl+Q opens the quick search", false, 2, none, Qt::Key_Q, ctrl,
        state(2, "", AllRows, "open"));
    row("Ctrl+Shift+Q opens it too: other modifiers are allowed", false, 2, none, Qt::Key_Q,
        ctrl | Qt::ShiftModifier, state(2, "", AllRows, "open"));
    row("Q alone opens nothing", false, 2, none, Qt::Key_Q, 0, state(2, "", AllRows, "closed"));
    row("Alt+Q, the menu letter, opens the quick search", false, 2, none, Qt::Key_Q,
        Qt::AltModifier, state(2, "", AllRows, "open"));
    row("Down moves the current row", false, 1, none, Qt::Key_Down, 0,
        state(2, "", AllRows, "closed"));
    // The list shrinks to BRAVO and DELTA, so row 0 is now BRAVO and no longer ALPHA.
    row("Ctrl+M shows the marked areas", false, 0, {"BRAVO", "DELTA"}, Qt::Key_M, ctrl,
        state(0, "BRAVO,DELTA", QStringLiteral("BRAVO,DELTA"), "closed", "ShowMarkedAction"));
    // The command finds nothing to show, so besides the message the rows and the checked item must
    // be as they were.
    row("Ctrl+C with nothing changed tells so", false, 0, none, Qt::Key_C, ctrl,
        state(0, "", AllRows, "closed"), {QStringLiteral("No Areas changed.")});
    row("Ctrl+M with nothing marked tells so", false, 0, none, Qt::Key_M, ctrl,
        state(0, "", AllRows, "closed"), {QStringLiteral("No Areas selected.")});

    // The quick search field.
    row("Enter in the field closes it", true, 2, none, Qt::Key_Return, 0,
        state(2, "", AllRows, "closed"));
    row("The keypad's Enter closes it", true, 2, none, Qt::Key_Enter, keypad,
        state(2, "", AllRows, "closed"));
    row("Esc in the field closes it", true, 2, none, Qt::Key_Escape, 0,
        state(2, "", AllRows, "closed"));
    row("Space in the field is typed, not a mark", true, 2, none, Qt::Key_Space, 0,
        state(2, "", AllRows, "open"));
    // The start is the last row, while CHARLIE is on row 2 above it: a search that only went down
    // from the current row would not find it.
    row("A letter in the field searches from the first row", true, 4, none, Qt::Key_C, 0,
        state(2, "", AllRows, "open"));
    // The shortcut works while the field has the focus, and the field stays open over the new,
    // shorter list.
    row("Ctrl+M in the field runs the menu's Show marked", true, 0, {"ECHO"}, Qt::Key_M, ctrl,
        state(0, "ECHO", QStringLiteral("ECHO"), "open", "ShowMarkedAction"));
    // A line edit normally takes Ctrl+C as copy, so this row guards the shortcut's precedence over
    // the field's own editing keys.
    row("Ctrl+C in the field is the menu's Show changed, not a copy", true, 0, none, Qt::Key_C,
        ctrl, state(0, "", AllRows, "open"), {QStringLiteral("No Areas changed.")});
    row("Keypad star in the field is typed, no mark changes", true, 0, {"ALPHA"}, Qt::Key_Asterisk,
        keypad, state(0, "ALPHA", AllRows, "open"));
}

void TMarkingTest::KeyboardMap() {
    QFETCH(bool, inField);
    QFETCH(int, startRow);
    QFETCH(QStringList, marks);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, state);
    QFETCH(QStringList, messages);

    TFixture f;
    // The marks are written first and refreshed once, then the start row is set, and the field is
    // opened last because it takes the focus from the grid.
    for (const QString& name : marks) {
        f.Area(name.toLatin1().constData()).Marked = 1;
    }
    f.Window->RefreshGrid();
    f.Go(startRow);
    if (inField) {
        f.Window->StartQuickSearch();
        QVERIFY(f.Window->QuickSearchEdit->hasFocus());
    }
    // QTest delivers a key to the widget it is given, whatever has the focus. Asking for the focus
    // widget sends the key where a real one would go, and the check below makes sure that this is
    // the widget the table row means.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target == (inField ? static_cast<QWidget*>(f.Window->QuickSearchEdit) : f.Grid()));

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(f.State(), state);
    QCOMPARE(TMessageBox::ShownTexts(), messages);
    // The field, when open, has the focus; when closed, the grid has it.
    QCOMPARE(QApplication::focusWidget(), f.Window->QuickSearchEdit->isVisible()
                                              ? static_cast<QWidget*>(f.Window->QuickSearchEdit)
                                              : f.Grid());
    // The menu item is enabled exactly while the field is closed, so this also catches a key that
    // closes the field but leaves the item disabled.
    QCOMPARE(f.Window->QuickSearchAction->isEnabled(), !f.Window->QuickSearchEdit->isVisible());
}

void TMarkingTest::SpaceOnTheLastRowRepaintsAndStays() {
    TFixture f;
    f.Go(4);
    f.Grid()->viewport()->repaint();
    QTest::keyClick(f.Grid(), Qt::Key_Space);
    QCOMPARE(f.Row(), 4);
    QCOMPARE(f.Marked(), QStringList{QStringLiteral("ECHO")});
    // No refresh was asked for here: the key itself has to bring the count up to date.
    QCOMPARE(f.D.AreaCounters.SelectedCount, 1);
    // The current row stays current (blue); moving off it shows it marked.
    QTest::keyClick(f.Grid(), Qt::Key_Up);
    const QRect last = f.Grid()->visualRect(f.Grid()->Model()->index(4, 0));
    // More than half of the cell must be yellow, which leaves room for the text and the lines. A
    // cell of 100 by 20 has 2000 pixels, so more than 1000 are needed. The rectangle is in
    // viewport coordinates, hence the picture is taken of the viewport and not of the whole grid.
    QVERIFY(CountPixels(f.Grid()->viewport()->grab().toImage(), last, Yellow, 10) >
            last.width() * last.height() / 2);
}

void TMarkingTest::SelColumnChangesOnlyAtTheNextRefresh() {
    TFixture f;
    const TAreaGridModel* model = f.Grid()->Model();
    // Column 1 holds tcSelected, the second code of the fixture's view scheme.
    const QModelIndex sel = model->index(0, 1);
    QCOMPARE(model->data(sel).toString(), QString());
    QTest::keyClick(f.Grid(), Qt::Key_Space);
    // The row is painted marked at once, its Sel text is not refilled yet.
    QCOMPARE(model->data(sel).toString(), QString());
    const QRect first = f.Grid()->visualRect(model->index(0, 0));
    QVERIFY(CountPixels(f.Grid()->viewport()->grab().toImage(), first, Yellow, 10) >
            first.width() * first.height() / 2);
    f.Window->RefreshGrid();
    QCOMPARE(model->data(sel).toString(), QStringLiteral("%+"));
}

void TMarkingTest::SpaceOnAMarkedRowUnmarksIt() {
    TFixture f;
    f.Mark({"ALPHA", "BRAVO"});
    QCOMPARE(f.D.AreaCounters.SelectedCount, 2);
    QVERIFY(f.Window->StatisticsBox->toPlainText().contains(QStringLiteral("Selected \t: 2")));
    // The fixture starts on row 0, so Space hits ALPHA and leaves BRAVO marked. The count and the
    // statistics text both go from 2 to 1 through the key alone, without a refresh by the test.
    QTest::keyClick(f.Grid(), Qt::Key_Space);
    QCOMPARE(f.Marked(), QStringList{QStringLiteral("BRAVO")});
    QCOMPARE(f.D.AreaCounters.SelectedCount, 1);
    QVERIFY(f.Window->StatisticsBox->toPlainText().contains(QStringLiteral("Selected \t: 1")));
    // Marking is no change.
    QCOMPARE(f.Window->ChangedAreaCount(), 0);
}

void TMarkingTest::DoubleClickFlipsTheMarkAndRepaints() {
    TFixture f;
    const QRect cell = f.Grid()->visualRect(f.Grid()->Model()->index(2, 0));
    // As the window system delivers it: a press and release, then the double-click.
    const auto doubleClick = [&] {
        QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(f.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    // The first call marks CHARLIE on row 2 and the second removes the mark again, so a
    // double-click must come out as one flip, not two and not none.
    doubleClick();
    QCOMPARE(f.Row(), 2);
    QCOMPARE(f.Marked(), QStringList{QStringLiteral("CHARLIE")});
    QCOMPARE(f.D.AreaCounters.SelectedCount, 1);
    QVERIFY(f.Window->StatisticsBox->toPlainText().contains(QStringLiteral("Selected \t: 1")));
    doubleClick();
    QCOMPARE(f.Marked(), QStringList());
    QCOMPARE(f.D.AreaCounters.SelectedCount, 0);
}

void TMarkingTest::ContextMenuMarksOnlyTheRows() {
    TFixture f;
    f.Mark({"ALPHA", "ECHO"});
    // Narrows the rows to ALPHA and ECHO. Mark all then has to leave BRAVO, CHARLIE and DELTA
    // alone, which Marked would reveal since it looks at the hidden areas too.
    f.Window->ShowMarked();
    QCOMPARE(f.Rows(), QStringList({QStringLiteral("ALPHA"), QStringLiteral("ECHO")}));
    f.Window->ContextUnmarkAllAction->trigger();
    QCOMPARE(f.Marked(), QStringList());
    f.Window->ContextMarkAllAction->trigger();
    QCOMPARE(f.Marked(), QStringList({QStringLiteral("ALPHA"), QStringLiteral("ECHO")}));
    f.Window->ShowAll();
    // ALPHA and ECHO were marked; with ALPHA cleared by hand only ECHO is left. Inverting over all
    // five rows therefore marks the other four and clears ECHO.
    f.Area("ALPHA").Marked = 0;
    f.Window->ContextInvertAllAction->trigger();
    QCOMPARE(f.Marked(), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("BRAVO"),
                                      QStringLiteral("CHARLIE"), QStringLiteral("DELTA")}));
    QCOMPARE(f.D.AreaCounters.SelectedCount, 4);
    // The context menu's show items check the View menu's.
    f.Window->ContextShowMarkedAction->trigger();
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowMarkedAction"));
    QCOMPARE(f.Rows().size(), 4);
    f.Window->ContextShowAllAction->trigger();
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowAllAction"));
}

void TMarkingTest::ShowMarkedWithNothingMarked_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    QTest::newRow("Show marked from the View menu")
        << QStringLiteral("ShowMarkedAction") << QStringLiteral("No Areas selected.");
    QTest::newRow("Show changed from the View menu")
        << QStringLiteral("ShowChangedAction") << QStringLiteral("No Areas changed.");
    QTest::newRow("Show Marked from the context menu")
        << QStringLiteral("ContextShowMarkedAction") << QStringLiteral("No Areas selected.");
    QTest::newRow("Show changed from the context menu")
        << QStringLiteral("ContextShowChangedAction") << QStringLiteral("No Areas changed.");
}

// Checks that a show command with nothing to show leaves both the rows and the checked item alone.
// Qt checks a checkable action before it sends triggered, so for the View menu items the command
// has to put the check back itself.
void TMarkingTest::ShowMarkedWithNothingMarked() {
    QFETCH(QString, item);
    QFETCH(QString, message);
    TFixture f;
    // The rows before: the changed ones, under "Show changed".
    f.Area("BRAVO").Changed = 1;
    f.Area("DELTA").Changed = 1;
    f.Window->ShowChanged();
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowChangedAction"));
    // The "changed" items need a state in which no area is changed, so the flags are cleared and
    // all rows shown again. The "marked" items start from BRAVO and DELTA under Show changed,
    // which shows that the earlier view is kept and not replaced by all rows.
    if (item == QStringLiteral("ShowChangedAction") ||
        item == QStringLiteral("ContextShowChangedAction")) {
        f.Area("BRAVO").Changed = 0;
        f.Area("DELTA").Changed = 0;
        f.Window->ShowAll();
    }
    const QStringList rowsBefore = f.Rows();
    const QString checkedBefore = f.CheckedShow();

    // The items are found by object name, so renaming one in the window breaks the table above;
    // the check turns that into a plain failure.
    auto* action = f.Window->findChild<QAction*>(item);
    QVERIFY(action != nullptr);
    action->trigger();
    QCOMPARE(TMessageBox::ShownTexts(), QStringList{message});
    QCOMPARE(f.Rows(), rowsBefore);
    QCOMPARE(f.CheckedShow(), checkedBefore);
}

void TMarkingTest::ShowMarkedThenUnmarkingKeepsTheRows() {
    TFixture f;
    f.Mark({"BRAVO", "CHARLIE", "ECHO"});
    f.Window->ShowMarkedAction->trigger();
    QCOMPARE(f.Rows().join(QLatin1Char(',')), QStringLiteral("BRAVO,CHARLIE,ECHO"));
    f.Go(0);
    // The first Space unmarks BRAVO on row 0 and moves down, so the second one unmarks CHARLIE on
    // row 1. Both remain rows even after the refresh: the choice of rows is made by a show
    // command, not by RefreshGrid.
    QTest::keyClick(f.Grid(), Qt::Key_Space);
    QTest::keyClick(f.Grid(), Qt::Key_Space);
    f.Window->RefreshGrid();
    QCOMPARE(f.Rows().join(QLatin1Char(',')), QStringLiteral("BRAVO,CHARLIE,ECHO"));
    QCOMPARE(f.Marked(), QStringList{QStringLiteral("ECHO")});
    QCOMPARE(f.D.AreaCounters.SelectedCount, 1);
    // The next show command takes the marks as they are now.
    f.Window->ShowMarkedAction->trigger();
    QCOMPARE(f.Rows(), QStringList{QStringLiteral("ECHO")});
}

void TMarkingTest::ShowMarkedFromTheChangedRows() {
    TFixture f;
    f.Area("ALPHA").Changed = 1;
    f.Area("CHARLIE").Changed = 1;
    f.Window->ShowChangedAction->trigger();
    QCOMPARE(f.Rows().join(QLatin1Char(',')), QStringLiteral("ALPHA,CHARLIE"));
    // No row is marked, but areas that are not rows are.
    f.Area("BRAVO").Marked = 1;
    // Both flags are set without a refresh, so the command has to read the marks of all areas at
    // the moment it runs. Looking only at the current rows, ALPHA and CHARLIE, it would find
    // nothing and show a message.
    f.Area("ECHO").Marked = 1;
    f.Window->ShowMarkedAction->trigger();
    QCOMPARE(TMessageBox::ShownTexts(), QStringList());
    QCOMPARE(f.Rows().join(QLatin1Char(',')), QStringLiteral("BRAVO,ECHO"));
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowMarkedAction"));
}

void TMarkingTest::ShowItemsAreExclusiveRadioItems() {
    TFixture f;
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowAllAction"));
    QVERIFY(f.Window->ShowGroup->isExclusive());
    QCOMPARE(f.Window->ShowAllAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(f.Window->ShowMarkedAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QCOMPARE(f.Window->ShowChangedAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    // The flag alone is enough for Ctrl+C to find DELTA; the command looks at Changed when it
    // runs.
    f.Area("DELTA").Changed = 1;
    QTest::keyClick(f.Grid(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.Rows(), QStringList{QStringLiteral("DELTA")});
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowChangedAction"));
    // A failed Show marked leaves the mark on Show changed, with its rows.
    QTest::keyClick(f.Grid(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(TMessageBox::ShownTexts(), QStringList{QStringLiteral("No Areas selected.")});
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowChangedAction"));
    QCOMPARE(f.Rows(), QStringList{QStringLiteral("DELTA")});
    QTest::keyClick(f.Grid(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.Rows().join(QLatin1Char(',')), AllRows);
    QCOMPARE(f.CheckedShow(), QStringLiteral("ShowAllAction"));
    int checked = 0;
    // Counts over the whole group, because checkedAction names one item at most and would not show
    // a second one left checked.
    for (QAction* show : f.Window->ShowGroup->actions()) {
        checked += show->isChecked() ? 1 : 0;
    }
    QCOMPARE(checked, 1);
}

void TMarkingTest::KeypadPlusRunsTheMaskCommand() {
    TFixture f;
    // Only the key's way to the command is tested here: the command itself is the mask
    // dialog's.
    f.Window->MaskAction->disconnect();
    // A disabled action does not send triggered for its key, so the spy would stay at 0 for the
    // wrong reason.
    f.Window->MaskAction->setEnabled(true);
    // The spy must be made after the disconnect above, which would cut its connection as well.
    QSignalSpy mask(f.Window->MaskAction, &QAction::triggered);
    // The plus of the main keyboard comes without the keypad modifier and must not run the
    // command; the same key with the modifier raises the count to 1.
    QTest::keyClick(f.Grid(), Qt::Key_Plus);
    QCOMPARE(mask.count(), 0);
    QTest::keyClick(f.Grid(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(mask.count(), 1);
    QCOMPARE(f.Marked(), QStringList());
}

void TMarkingTest::ArrowKeyClosesTheSplashAndMoves() {
    TFixture f;
    TShadow shadow;
    TAboutBox about(shadow);
    f.Window->SetAboutBox(&about);
    about.ShowSplash();
    QVERIFY(about.isVisible());
    // Showing the splash can take the activation away, so the window is made active and the grid
    // focused again before the key is sent.
    f.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
    f.Grid()->setFocus();
    QTest::keyClick(f.Grid(), Qt::Key_Down);
    QVERIFY(!about.isVisible());
    QVERIFY(!shadow.isVisible());
    // The key that closes the splash is not swallowed by it: the same press also moves the grid
    // from row 0 to row 1.
    QCOMPARE(f.Row(), 1);
    // The about box is declared after the fixture and so destroyed before it; the window must let
    // go of the pointer first.
    f.Window->SetAboutBox(nullptr);
}

void TMarkingTest::NothingHappensWithoutRows_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << 0;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0;
    QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << int(Qt::ControlModifier);
    QTest::newRow("Keypad star") << int(Qt::Key_Asterisk) << int(Qt::KeypadModifier);
    QTest::newRow("Keypad minus") << int(Qt::Key_Minus) << int(Qt::KeypadModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier);
}

void TMarkingTest::NothingHappensWithoutRows() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The empty list replaces the five default names, and the constructor then skips its move to
    // row 0.
    TFixture f({});
    QCOMPARE(f.Grid()->Model()->rowCount(), 0);
    QTest::keyClick(f.Grid(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    for (QAction* command : {f.Window->ContextMarkAllAction, f.Window->ContextInvertAllAction,
                             f.Window->ContextUnmarkAllAction}) {
        command->trigger();
    }
    // These are called directly as well, so they meet an empty grid whichever key the table row
    // uses.
    f.Window->PrevMarked();
    f.Window->NextMarked();
    f.Window->ToggleMark(true);
    // The quick search opens over the header and finds nothing to move to.
    QTest::keyClick(f.Grid(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(f.Window->QuickSearchEdit->isVisible());
    // Typing, searching on and deleting must all cope with an empty list. The two Backspaces take
    // "AB" to "A" and then to an empty field, and Enter comes last because it closes the field.
    QTest::keyClicks(f.Window->QuickSearchEdit, QStringLiteral("AB"));
    QTest::keyClick(f.Window->QuickSearchEdit, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(f.Window->QuickSearchEdit, Qt::Key_Backspace);
    QTest::keyClick(f.Window->QuickSearchEdit, Qt::Key_Backspace);
    QTest::keyClick(f.Window->QuickSearchEdit, Qt::Key_Return);
    QCOMPARE(f.Grid()->Model()->rowCount(), 0);
    // None of the steps may have made up a current row.
    QVERIFY(!f.Grid()->currentIndex().isValid());
    QCOMPARE(f.D.AreaCounters.SelectedCount, 0);
    QCOMPARE(TMessageBox::ShownTexts(), QStringList());
}

// Creates the QApplication the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TMarkingTest)
#include "marking_test.moc"
