// The quick search by area name on the real main window: the field over the Name header, its
// modes and colours, the search as typed and by Ctrl+PgUp / Ctrl+PgDn, and its closing.
#include "uitest.h"

#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/quicksearch.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The background of the field tells the mode: Yellow for mode 1, where a name must start with the
// text, and Lime for mode 0, where the name may hold it anywhere.
const QColor Yellow(255, 255, 0);
const QColor Lime(0, 255, 0);

// CP866 bytes of "ТЕСТ.ECHO".
const char* const CyrillicName = "\x92\x85\x91\x92.ECHO";

// A main window over enough areas to scroll, sorted by name, shown and active.
struct TFixture {
    // The window works on this object and not on a copy: a mark set by a key in the grid shows up
    // in D.ViewList. It therefore has to outlive the window.
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;

    explicit TFixture(std::vector<uint8_t> codes = {tcName, tcType, tcLinks}) {
        // Columns and sorting are set before the window is built on D. The tests rely on the
        // sorting by name to know which match comes first.
        D.ViewScheme.Codes = std::move(codes);
        D.SortScheme.Codes = {tcName};
        // AB stands at the start of one name, inside BAB.ECHO and CAB.ECHO and at the end of
        // ZZ.AB, which tells the two modes apart. The Cyrillic name sorts last.
        for (const char* name : {"AA.ECHO", "AB.ECHO", "AC.ECHO", "BAB.ECHO", "CAB.ECHO", "ZZ.AB",
                                 "lower.echo", CyrillicName}) {
            AddArea(D, name);
        }
        for (int i = 0; i < 40; ++i) {
            // Gives N.00 to N.39. The leading zero keeps the order of the text the same as that of
            // the numbers, so typing "N.3" finds N.30 first. With the eight names above there are
            // 48 rows.
            AddArea(D, QStringLiteral("N.%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
        }
        Window = std::make_unique<TMainWindow>(D, S);
        Window->show();
        Window->activateWindow();
        // Keyboard focus is only real in an active window, so the activation is waited for before
        // the grid is given the focus below.
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        Window->RefreshGrid();
        Grid()->setFocus();
    }
    // The window goes before the data it was built on. If a test has already destroyed it, the
    // pointer is empty and this does nothing.
    ~TFixture() { Window.reset(); }

    TAreaGrid* Grid() const { return Window->AreaGrid; }
    TQuickSearchEdit* Field() const { return Window->QuickSearchEdit; }
    int Row() const { return Grid()->currentIndex().row(); }
    // The row at the upper edge of the viewport, even if only its lower part shows; -1 if there is
    // none.
    int Top() const { return Grid()->rowAt(0); }
    int Last() const { return Grid()->Model()->rowCount() - 1; }
    // An index in D.ViewList is also a row of the grid, so the position in the list can be
    // compared with Row(). A name that is not there gives -1.
    int RowOf(const std::string& name) const {
        for (size_t i = 0; i < D.ViewList.size(); ++i) {
            if (D.ViewList[i]->Name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void Go(int row) {
        Grid()->setCurrentIndex(Grid()->Model()->index(row, 0));
        // Centring keeps the row away from the top where the list is long enough, so a later
        // search that puts its match on top is seen as a real move.
        Grid()->scrollTo(Grid()->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
    // Moved to row as the search moves: current, and the top row unless the grid cannot
    // scroll that far.
    bool FoundAt(int row) const {
        // A row such as N.38 has too few rows below it to reach the top. Then the scroll bar must
        // stand at its maximum with an earlier row on top; anything short of that counts as not
        // found.
        const QScrollBar* bar = Grid()->verticalScrollBar();
        return Row() == row && (Top() == row || (Top() < row && bar->value() == bar->maximum()));
    }
    // Both checks are made at once, with no waiting: the field has to be visible and focused by
    // the time the key press has been handled.
    void Open() {
        QTest::keyClick(Grid(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(Field()->isVisible());
        QVERIFY(Field()->hasFocus());
    }
    // Base is the palette role that a line edit paints its background with.
    QColor Colour() const { return Field()->palette().color(QPalette::Base); }
};

// Types text key by key, letters beyond ASCII included (as a keyboard layout delivers them).
void TypeText(QWidget* widget, const QString& text) {
    // keyClicks() goes through Latin-1, which has no Cyrillic letters. Here the key code is
    // unknown and the letter travels only as the text of the event.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// Each test builds a TFixture of its own, so mode, text, marks and current row start afresh. A
// slot whose name ends in _data fills the table for the slot without that ending, which then runs
// once for each row.
class TQuickSearchTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    void cleanup() {
        // No test here expects a message box, so even one that was answered is an error.
        QVERIFY(TMessageBox::Shown().isEmpty());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void OpensOverTheNameHeader_data();
    void OpensOverTheNameHeader();
    void WithoutANameColumnNothingOpens();
    void TypingAThenBSearchesFromRowOne();
    void SearchByTyping_data();
    void SearchByTyping();
    void DeletingTheTextGoesToRowOne();
    void CtrlPgDnAndCtrlPgUpSearchOn();
    void CtrlPgDnOnTheLastRowDoesNothing();
    void AltQFlipsTheModeAndItsColour();
    void ClosingGivesTheGridTheFocus_data();
    void ClosingGivesTheGridTheFocus();
    void ReopeningMovesNothing();
    void FieldKeysDoNotMoveTheGrid();
    void ItsOwnEditMenuKeepsTheFieldOpen();
    void DestroyingTheWindowWithTheFieldOpenRunsNothingOfIt();
    void AMatchNearTheEndLeavesNoRowHalfHidden_data();
    void AMatchNearTheEndLeavesNoRowHalfHidden();
};

// column is the place of tcName in codes, counted from 0: in {tcType, tcLinks, tcName, tcDesc} it
// is 2. The field has to follow the column and not stay at the left edge.
void TQuickSearchTest::OpensOverTheNameHeader_data() {
    QTest::addColumn<std::vector<uint8_t>>("codes");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Name as the first column, by Ctrl+Q")
        << std::vector<uint8_t>{tcName, tcType} << 0 << false;
    QTest::newRow("Name as the third column, by Ctrl+Q")
        << std::vector<uint8_t>{tcType, tcLinks, tcName, tcDesc} << 2 << false;
    QTest::newRow("Name as the second column, from the menu bar's Quick search")
        << std::vector<uint8_t>{tcLinks, tcName} << 1 << true;
}

void TQuickSearchTest::OpensOverTheNameHeader() {
    QFETCH(std::vector<uint8_t>, codes);
    QFETCH(int, column);
    QFETCH(bool, fromMenu);
    TFixture f(codes);
    // Starts away from the first row, so that a search run by the mere opening of the field would
    // show as a move to row 0.
    f.Go(10);
    const int rowBefore = f.Row();
    if (fromMenu) {
        QVERIFY(f.Window->QuickSearchAction->isEnabled());
        f.Window->QuickSearchAction->trigger();
    } else {
        QTest::keyClick(f.Grid(), Qt::Key_Q, Qt::ControlModifier);
    }
    TQuickSearchEdit* field = f.Field();
    QVERIFY(field->isVisible());
    QVERIFY(field->isEnabled());
    QVERIFY(field->hasFocus());
    // The menu item is off while the field is open and comes back when it closes.
    QVERIFY(!f.Window->QuickSearchAction->isEnabled());
    QCOMPARE(field->text(), QString());
    QVERIFY(!field->isModified());
    QCOMPARE(f.Row(), rowBefore);

    const QHeaderView* header = f.Grid()->horizontalHeader();
    // sectionViewportPosition() gives the left edge of the column within the header, with
    // scrolling taken into account. Both points are mapped to the grid, as the header and the
    // field have coordinates of their own.
    const QPoint cell = header->mapTo(f.Grid(), QPoint(header->sectionViewportPosition(column), 0));
    QCOMPARE(field->mapTo(f.Grid(), QPoint(0, 0)), cell + QPoint(2, 2));
    // The size is the same in every row of the table, whatever column the field lies over.
    QCOMPARE(field->size(), QSize(228, 22));
    QCOMPARE(f.Colour(), Yellow);
    QVERIFY(field->font().bold());
    QVERIFY(!field->hasFrame());
    // The Tab key must not be able to bring the focus into the field.
    QCOMPARE(field->focusPolicy() & Qt::TabFocus, 0);
    // On screen: the field is painted yellow over the header.
    const QImage shot = field->grab().toImage();
    // More than half is enough, because the text cursor and the edges may differ. At one image
    // pixel per screen pixel, 228 by 22 makes 5016, so at least 2509 must be yellow.
    QVERIFY(CountPixels(shot, QRect(QPoint(0, 0), shot.size()), Yellow, 10) >
            shot.width() * shot.height() / 2);
}

void TQuickSearchTest::WithoutANameColumnNothingOpens() {
    TFixture f({tcType, tcLinks});
    f.Go(5);
    QTest::keyClick(f.Grid(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!f.Field()->isVisible());
    // Triggering a disabled action does nothing, so the action has to be enabled here for the next
    // step to prove anything.
    QVERIFY(f.Window->QuickSearchAction->isEnabled());
    f.Window->QuickSearchAction->trigger();
    QVERIFY(!f.Field()->isVisible());
    QVERIFY(f.Window->QuickSearchAction->isEnabled());
    QVERIFY(f.Grid()->hasFocus());
    QCOMPARE(f.Row(), 5);
}

void TQuickSearchTest::TypingAThenBSearchesFromRowOne() {
    TFixture f;
    // Row 30 lies below every name that starts with A, so a search going down from the current row
    // would find none of them.
    f.Go(30);
    f.Open();
    // Without Shift the key delivers a small "a"; the field turns it into the capital that is
    // checked next.
    QTest::keyClick(f.Field(), Qt::Key_A);
    QCOMPARE(f.Field()->text(), QStringLiteral("A"));
    QVERIFY(f.FoundAt(f.RowOf("AA.ECHO")));
    QTest::keyClick(f.Field(), Qt::Key_B);
    QCOMPARE(f.Field()->text(), QStringLiteral("AB"));
    QVERIFY(f.FoundAt(f.RowOf("AB.ECHO")));
    // Each change searches again from row 1: "A" after "AB" goes back up.
    QTest::keyClick(f.Field(), Qt::Key_Backspace);
    QVERIFY(f.FoundAt(f.RowOf("AA.ECHO")));
    QVERIFY(f.Field()->isVisible());
}

// typed is sent key by key, shown is what the field must then hold, and found is the stored name
// in OEM bytes.
void TQuickSearchTest::SearchByTyping_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("found"); // empty: nothing moves
    QTest::newRow("Mode 1: the name must start with the text")
        << 1 << QStringLiteral("CA") << QStringLiteral("CA") << QByteArray("CAB.ECHO");
    QTest::newRow("Mode 1: a text only inside names finds nothing")
        << 1 << QStringLiteral("HO") << QStringLiteral("HO") << QByteArray();
    // HO is inside every name that ends in ECHO, and AA.ECHO is the first of them in the sorted
    // grid.
    QTest::newRow("Mode 0: the first name that contains the text")
        << 0 << QStringLiteral("HO") << QStringLiteral("HO") << QByteArray("AA.ECHO");
    QTest::newRow("Mode 0: contained at the end of a name")
        << 0 << QStringLiteral(".AB") << QStringLiteral(".AB") << QByteArray("ZZ.AB");
    QTest::newRow("Lower-case letters are typed as capitals")
        << 1 << QStringLiteral("ab") << QStringLiteral("AB") << QByteArray("AB.ECHO");
    // The field holds LOWER and the stored name lower.echo, and the comparison tells small letters
    // from capitals.
    QTest::newRow("A name stored in lower case never matches")
        << 1 << QStringLiteral("lower") << QStringLiteral("LOWER") << QByteArray();
    // The two letters become the capitals ТЕ, in CP866 the bytes 92 85, with which CyrillicName
    // begins.
    QTest::newRow("Cyrillic text is compared in the OEM code page")
        << 1 << QString::fromUtf8("те") << QString::fromUtf8("ТЕ") << QByteArray(CyrillicName);
    QTest::newRow("Text that no name holds moves nothing")
        << 0 << QStringLiteral("QQ") << QStringLiteral("QQ") << QByteArray();
}

void TQuickSearchTest::SearchByTyping() {
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, found);
    TFixture f;
    // The mode is set before the field opens, because opening is what gives the field the colour
    // of the mode.
    f.Window->QuickSearchMode = static_cast<uint8_t>(mode);
    f.Go(20);
    const int start = f.Row();
    f.Open();
    QCOMPARE(f.Colour(), mode == 1 ? Yellow : Lime);
    TypeText(f.Field(), typed);
    QCOMPARE(f.Field()->text(), shown);
    // Every letter is a search of its own, so the row stays only if the first letter finds nothing
    // either. That holds for these rows: no name starts with H or L, and none contains a Q.
    if (found.isEmpty()) {
        QCOMPARE(f.Row(), start);
    } else {
        QVERIFY(f.FoundAt(f.RowOf(found.toStdString())));
    }
    // The link lists follow the current row.
    QCOMPARE(f.Window->StatusAreaName->text(),
             f.Window->Text().Oem(f.D.ViewList[static_cast<size_t>(f.Row())]->Name));
}

void TQuickSearchTest::DeletingTheTextGoesToRowOne() {
    TFixture f;
    f.Go(3);
    f.Open();
    QTest::keyClicks(f.Field(), QStringLiteral("N.3"));
    QVERIFY(f.FoundAt(f.RowOf("N.30")));
    // The grid must really have scrolled, or the check for the top row at the end would prove
    // nothing.
    QVERIFY(f.Top() > 0);
    // After two deletions the text is "N", which still finds N.00. The third leaves it empty, and
    // that leads to the first row, not back to row 3 where the test began.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(f.Field(), Qt::Key_Backspace);
    }
    QCOMPARE(f.Field()->text(), QString());
    QCOMPARE(f.Row(), 0);
    QCOMPARE(f.Top(), 0);
}

void TQuickSearchTest::CtrlPgDnAndCtrlPgUpSearchOn() {
    TFixture f;
    // In mode 1 only AB.ECHO would match. Mode 0 gives the chain AB.ECHO, BAB.ECHO, CAB.ECHO to
    // step through in both directions.
    f.Window->QuickSearchMode = 0;
    f.Open();
    QTest::keyClicks(f.Field(), QStringLiteral("AB"));
    QVERIFY(f.FoundAt(f.RowOf("AB.ECHO")));
    // The key goes to the field, which has the focus, and the field has to pass the search on to
    // the grid.
    const auto next = [&] { QTest::keyClick(f.Field(), Qt::Key_PageDown, Qt::ControlModifier); };
    next();
    QVERIFY(f.FoundAt(f.RowOf("BAB.ECHO")));
    next();
    QVERIFY(f.FoundAt(f.RowOf("CAB.ECHO")));
    QTest::keyClick(f.Field(), Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY(f.FoundAt(f.RowOf("BAB.ECHO")));
    QTest::keyClick(f.Field(), Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY(f.FoundAt(f.RowOf("AB.ECHO")));
    // Nothing above the first match: the row stays.
    QTest::keyClick(f.Field(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(f.Row(), f.RowOf("AB.ECHO"));
    // With Shift as well it is no search key: the field keeps it, the grid stays.
    QTest::keyClick(f.Field(), Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.Row(), f.RowOf("AB.ECHO"));
    QCOMPARE(f.Field()->text(), QStringLiteral("AB"));
    QVERIFY(f.Field()->isVisible());
}

void TQuickSearchTest::CtrlPgDnOnTheLastRowDoesNothing() {
    TFixture f;
    f.Open();
    // The one name that starts with it sorts last.
    TypeText(f.Field(), QString::fromUtf8("ТЕСТ"));
    QCOMPARE(f.Row(), f.Last());
    // The top row is kept as well, since a search without a match must not scroll the grid even if
    // the current row stays.
    const int top = f.Top();
    QTest::keyClick(f.Field(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(f.Row(), f.Last());
    QCOMPARE(f.Top(), top);
    QVERIFY(f.Field()->isVisible());
}

void TQuickSearchTest::AltQFlipsTheModeAndItsColour() {
    TFixture f;
    QCOMPARE(f.Window->QuickSearchMode, uint8_t(1));
    f.Open();
    QTest::keyClick(f.Field(), Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(f.Window->QuickSearchMode, uint8_t(0));
    QCOMPARE(f.Colour(), Lime);
    QVERIFY(f.Field()->isVisible());
    // Alt+Q must not leave a Q in the field.
    QCOMPARE(f.Field()->text(), QString());
    // No name starts with CH, so only mode 0 can end on AA.ECHO. In mode 1 the C alone would have
    // led to CAB.ECHO.
    QTest::keyClicks(f.Field(), QStringLiteral("CH"));
    QVERIFY(f.FoundAt(f.RowOf("AA.ECHO")));
    // Mode and colour survive closing and reopening.
    QTest::keyClick(f.Field(), Qt::Key_Escape);
    f.Open();
    QCOMPARE(f.Window->QuickSearchMode, uint8_t(0));
    QCOMPARE(f.Colour(), Lime);
    QTest::keyClick(f.Field(), Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(f.Window->QuickSearchMode, uint8_t(1));
    QCOMPARE(f.Colour(), Yellow);
}

// how picks the case of the switch in the test: 0 Enter, 1 Esc, 2 a click, 3 another window.
void TQuickSearchTest::ClosingGivesTheGridTheFocus_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Enter closes the field") << 0;
    QTest::newRow("Esc closes the field") << 1;
    QTest::newRow("A click in the grid closes the field") << 2;
    QTest::newRow("Another window taking the focus closes the field") << 3;
}

void TQuickSearchTest::ClosingGivesTheGridTheFocus() {
    QFETCH(int, how);
    TFixture f;
    f.Open();
    QTest::keyClicks(f.Field(), QStringLiteral("CA"));
    const int found = f.RowOf("CAB.ECHO");
    QVERIFY(f.FoundAt(found));
    // Declared outside the switch because it has to stay alive, and active, while the field is
    // checked after its case has ended.
    QWidget other;
    switch (how) {
    case 0:
        QTest::keyClick(f.Field(), Qt::Key_Return);
        break;
    case 1:
        QTest::keyClick(f.Field(), Qt::Key_Escape);
        break;
    case 2: {
        // The click lands on the row that is already current, so the check that the row is still
        // the found one holds for this way of closing too.
        const QRect cell = f.Grid()->visualRect(f.Grid()->Model()->index(found, 0));
        QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        break;
    }
    default:
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        break;
    }
    // The field may close only once events have been handled, so this is polled and not checked
    // once.
    QTRY_VERIFY(!f.Field()->isVisible());
    QVERIFY(!f.Field()->isEnabled());
    QVERIFY(f.Window->QuickSearchAction->isEnabled());
    QCOMPARE(f.Row(), found);
    // The main window has to be active again before the grid can hold the application's focus.
    if (how == 3) {
        other.hide();
        f.Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
    }
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Grid()));
    // The grid has its keys back: Space marks again.
    QTest::keyClick(f.Grid(), Qt::Key_Space);
    QVERIFY(f.D.ViewList[static_cast<size_t>(found)]->Marked);
}

void TQuickSearchTest::ReopeningMovesNothing() {
    TFixture f;
    f.Open();
    QTest::keyClicks(f.Field(), QStringLiteral("BA"));
    QVERIFY(f.FoundAt(f.RowOf("BAB.ECHO")));
    QTest::keyClick(f.Field(), Qt::Key_Return);
    // Moves the grid while the field is closed, so that reopening has a row of its own to
    // preserve.
    f.Go(25);
    f.Open();
    // Reopening starts with an empty text, but emptying it this way must not count as deleting it,
    // which would send the grid to the first row.
    QCOMPARE(f.Field()->text(), QString());
    QCOMPARE(f.Row(), 25);
}

void TQuickSearchTest::FieldKeysDoNotMoveTheGrid() {
    TFixture f;
    f.Go(10);
    f.Open();
    // Without Ctrl, PgUp and PgDn are no search keys. The loop checks the row after each key, as
    // Down followed by Up would otherwise cancel out.
    for (Qt::Key key :
         {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
        QTest::keyClick(f.Field(), key);
        QCOMPARE(f.Row(), 10);
    }
    QVERIFY(f.Field()->isVisible());
}

void TQuickSearchTest::ItsOwnEditMenuKeepsTheFieldOpen() {
    TFixture f;
    f.Open();
    QTest::keyClicks(f.Field(), QStringLiteral("B"));
    QVERIFY(f.FoundAt(f.RowOf("BAB.ECHO")));
    // A right-click in the field opens its Undo / Cut / Copy / Paste menu.
    const QPoint at(5, 5);
    // The event is sent directly to the field, as the platform would do on a right-click. The menu
    // takes the focus as a popup, and that loss must not be treated like a click elsewhere.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.Field()->mapToGlobal(at));
    QApplication::sendEvent(f.Field(), &menu);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QVERIFY(f.Field()->isVisible());
    QVERIFY(f.Field()->isEnabled());
    QVERIFY(!f.Window->QuickSearchAction->isEnabled());
    // Esc goes to the menu and not to the field, where it would close the field itself.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    // The focus is back in the open field, and typing goes on searching.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Field()));
    QVERIFY(f.Field()->isVisible());
    // The text has to go on from "B" to "BA", which shows that the menu neither cleared nor
    // replaced it.
    QTest::keyClicks(f.Field(), QStringLiteral("A"));
    QCOMPARE(f.Field()->text(), QStringLiteral("BA"));
    QVERIFY(f.FoundAt(f.RowOf("BAB.ECHO")));
    QTest::keyClick(f.Field(), Qt::Key_Escape);
    QVERIFY(!f.Field()->isVisible());
    QVERIFY(f.Window->QuickSearchAction->isEnabled());
}

void TQuickSearchTest::DestroyingTheWindowWithTheFieldOpenRunsNothingOfIt() {
    TFixture f;
    f.Open();
    // The field loses its focus while the window goes; closing it then would act on a
    // window already half gone (here: enable its menu item again).
    QSignalSpy enabled(f.Window->QuickSearchAction, &QAction::enabledChanged);
    f.Window.reset();
    // The spy keeps its count after the action is destroyed, so it can still be read here. The
    // fixture's destructor then finds an empty pointer.
    QCOMPARE(enabled.count(), 0);
}

// The class above declares every slot, so the last test can be defined below this line and the moc
// include.
QTEST_MAIN(TQuickSearchTest)
#include "quicksearch_test.moc"

void TQuickSearchTest::AMatchNearTheEndLeavesNoRowHalfHidden_data() {
    // The rows cover both ways FoundAt() accepts: a match that becomes the top row, and one too
    // near the end for that.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("A match among the last rows: the grid scrolls as far as it can")
        << QStringLiteral("N.38") << QByteArray("N.38");
    QTest::newRow("The last row") << QString::fromUtf8("ТЕСТ") << QByteArray(CyrillicName);
    QTest::newRow("A match in the middle becomes the top row")
        << QStringLiteral("N.10") << QByteArray("N.10");
}

// The height must leave a remainder for this to test anything. If rows were 20 pixels high and the
// viewport 210, ten rows would fit with 10 pixels over, and lining the last row up with the lower
// edge would cut the top row in half.
void TQuickSearchTest::AMatchNearTheEndLeavesNoRowHalfHidden() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, found);
    TFixture f;
    // A grid whose height is no whole number of rows.
    QVERIFY(f.Grid()->viewport()->height() % GridRowHeight != 0);
    f.Open();
    TypeText(f.Field(), typed);
    const int row = f.RowOf(found.toStdString());
    QVERIFY(f.FoundAt(row));
    // The top row is shown whole, under the header, and so is the match.
    QCOMPARE(f.Grid()->rowViewportPosition(f.Top()), 0);
    // The match must start at or below the upper edge and end at or above the lower one. The value
    // is printed on failure, as it tells which edge cuts the row.
    const int at = f.Grid()->rowViewportPosition(row);
    QVERIFY2(at >= 0 && at + GridRowHeight <= f.Grid()->viewport()->height(),
             qPrintable(QString::number(at)));
    // Closing the field and going on with the keys keeps the rows whole.
    QTest::keyClick(f.Field(), Qt::Key_Return);
    // The End key moves the grid by its own scrolling and not by the search, so whole rows are
    // checked for that way too: first the top row, then the last.
    QTest::keyClick(f.Grid(), Qt::Key_End);
    QCOMPARE(f.Row(), f.Last());
    QCOMPARE(f.Grid()->rowViewportPosition(f.Top()), 0);
    QVERIFY(f.Grid()->rowViewportPosition(f.Last()) + GridRowHeight <=
            f.Grid()->viewport()->height());
}
