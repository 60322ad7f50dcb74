// The area grid: cell texts by tag code, column widths and the grid's height, the painting of
// marks, the current row and orphans, and the grid without rows or columns.
#include "uitest.h"

#include "areas/views.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/panels.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// These are compared exactly with sampled background pixels, so a change of a colour in the grid
// must be repeated here.
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
const QColor Silver(192, 192, 192);

// A main window over areas made by hand, shown offscreen.
struct TFixture {
    // D and S stand before Window because the window keeps working on them: a test changes D after
    // Show and the window sees it. They must outlive the window.
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;

    // The codes become the grid's columns in the order given. Sorting by name makes the row
    // numbers predictable: areas named AAA, BBB and CCC are rows 0, 1 and 2, whatever order they
    // were added in.
    explicit TFixture(std::vector<uint8_t> codes) {
        D.ViewScheme.Codes = std::move(codes);
        D.SortScheme.Codes = {tcName};
    }
    // Areas, flags and settings are set up before this call, since the closing refresh is what
    // makes the rows from them. The window must be exposed first, so that sizes and pictures are
    // those of a laid-out grid. A failed QVERIFY leaves only this function, not the test that
    // called it.
    void Show() {
        Window = std::make_unique<TMainWindow>(D, S);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->RefreshGrid();
    }
    // Valid only after Show: before it Window is null, and the helpers below go through it.
    TAreaGrid* Grid() const { return Window->AreaGrid; }
    const TAreaGridModel* Model() const { return Window->AreaGrid->Model(); }
    QString Text(int row, int column) const {
        return Model()->data(Model()->index(row, column)).toString();
    }
    // The rectangle is in the viewport's coordinates, the same ones Picture uses, so a cell's
    // rectangle can be laid straight on the image.
    QRect Cell(int row, int column) const {
        return Grid()->visualRect(Model()->index(row, column));
    }
    // A snapshot: a later change of row or mark needs a new picture.
    QImage Picture() const { return Grid()->viewport()->grab().toImage(); }
    // The window goes first, while the data and settings it refers to still exist.
    ~TFixture() { Window.reset(); }
};

// Tag codes run from 1 to TagCount, so code c lands in column c - 1.
std::vector<uint8_t> AllCodes() {
    std::vector<uint8_t> codes;
    for (int c = 1; c <= TagCount; ++c) {
        codes.push_back(static_cast<uint8_t>(c));
    }
    return codes;
}

} // namespace

class TGridTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    // A message box that a test brought up fails that test, even when its own checks passed. This
    // is why init has to forget the boxes of the test before.
    void cleanup() { QVERIFY(TMessageBox::Shown().isEmpty()); }

    // The expected texts belong to the one area that CellTextsByTagCode builds; a change to that
    // area must be matched here.
    void CellTextsByTagCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("text");
        // Heads are plain Latin-1, but texts come as QString because the name and the description
        // hold Cyrillic letters.
        const auto row = [](const char* name, int code, const char* head, const QString& text) {
            QTest::newRow(name) << code << QString::fromLatin1(head) << text;
        };
        row("Name shows the tag decoded from the OEM page", tcName, "Name",
            QString::fromUtf8("RU.ТЕСТ"));
        row("Type of an echo area is Echo", tcType, "Type", QStringLiteral("Echo"));
        row("AKA is the area's address", tcAka, "AKA", QStringLiteral("2:5020/1000"));
        row("Links is the number of links", tcLinks, "Links", QStringLiteral("3"));
        row("RO counts the read-only nodes", tcReadOnly, "RO", QStringLiteral("1"));
        row("SB counts the seen-by nodes", tcSeenBy, "SB", QStringLiteral("2"));
        row("Upd of no update node is 0", tcUpdate, "Upd", QStringLiteral("0"));
        // "%+" and "%-" are the model's texts for a check mark and a cross. The grid draws a sign
        // in their place, as the painting test below shows.
        row("A pass-through area has a check mark", tcPassThru, "PT", QStringLiteral("%+"));
        row("Strip Pvt off is empty", tcStripPvt, "SP", QString());
        row("Hide Msgs on has a check mark", tcHideMsgs, "H", QStringLiteral("%+"));
        // Not given and zero are different values: Keep Msgs is left unset and shows dashes, while
        // Keep Days is set to 0 and shows that 0.
        row("Keep Msgs not given shows three dashes", tcKeepMsgs, "Msgs", QStringLiteral("---"));
        row("Keep Days of 0 shows 0", tcKeepDays, "Days", QStringLiteral("0"));
        row("Skip Msgs shows its number", tcSkipMsgs, "Skip", QStringLiteral("7"));
        row("Group is the SqaFix group", tcGroup, "Grp", QStringLiteral("A"));
        row("Access shows the area's own level", tcAccess, "Acs", QStringLiteral("0"));
        // Visible has three states: 1 shows a check mark, -1 a cross, and an area that gives no
        // value an empty cell.
        row("Visible off shows a cross", tcVisible, "Vis", QStringLiteral("%-"));
        row("Rescan not given is empty", tcRescan, "Rsc", QString());
        row("Orphan off is empty", tcOrphan, "Orp", QString());
        row("Selected shows the mark", tcSelected, "Sel", QStringLiteral("%+"));
        row("Psv counts the passive links", tcPassive, "Psv", QStringLiteral("2"));
        row("Desc is decoded from the ANSI page", tcDesc, "Desc", QString::fromUtf8("\"Тест\""));
        row("A view entry that names no tag has no head and no text", tcNone, "", QString());
    }
    void CellTextsByTagCode() {
        QFETCH(int, code);
        QFETCH(QString, head);
        QFETCH(QString, text);
        // The name always takes column 0, so the tag under test is in column 1 in every case. For
        // tcName the view simply holds the same column twice.
        TFixture f({tcName, static_cast<uint8_t>(code)});
        TArea& a = AddArea(f.D, "RU.\x92\x85\x91\x92", atEchoArea, {"1", "2", "3"});
        a.ReadOnly = {"2:5030/1"};
        a.SeenBy = {"2:50/0", "2:50/1"};
        a.Flags.PassThru = 1;
        a.Flags.HideMsgs = 1;
        a.Flags.KeepDays = 0;
        a.Flags.SkipMsgs = 7;
        a.Group = "A";
        a.Visible = -1;
        a.Marked = 1;
        a.Passive = {"2:5020/9", "2:5020/8"};
        a.Desc = "\"\xD2\xE5\xF1\xF2\"";
        f.Show();
        QCOMPARE(f.Model()->rowCount(), 1);
        QCOMPARE(f.Model()->headerData(1, Qt::Horizontal).toString(), head);
        QCOMPARE(f.Text(0, 1), text);
        // The kind must agree with the text: only the two sign texts give a drawn kind, and
        // anything else, an empty text included, is plain text.
        QCOMPARE(f.Model()->CellKind(0, 1), text == QStringLiteral("%+")   ? ckCheck
                                            : text == QStringLiteral("%-") ? ckCross
                                                                           : ckText);
    }

    void AreaTypesByName_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("A NetArea shows Mail") << int(atNetArea) << QStringLiteral("Mail");
        QTest::newRow("A BadArea shows Bad") << int(atBadArea) << QStringLiteral("Bad");
        QTest::newRow("A DupeArea shows Dupe") << int(atDupeArea) << QStringLiteral("Dupe");
    }
    void AreaTypesByName() {
        QFETCH(int, type);
        QFETCH(QString, text);
        TFixture f({tcType});
        AddArea(f.D, "X", static_cast<uint8_t>(type));
        f.Show();
        QCOMPARE(f.Text(0, 0), text);
    }

    // Both cases expect the same for A.OWN, which has its own values, so only what B.NONE shows is
    // listed here.
    void DefaultAreaFlagsShowWhereTheAreaGivesNone_data() {
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("access");
        QTest::newRow("With the setting, the defaults fill the gaps")
            << true << QStringLiteral("%+") << QStringLiteral("5");
        QTest::newRow("Without the setting, only the area's own values show")
            << false << QString() << QStringLiteral("0");
    }
    void DefaultAreaFlagsShowWhereTheAreaGivesNone() {
        QFETCH(bool, convert);
        QFETCH(QString, visible);
        QFETCH(QString, access);
        TFixture f({tcName, tcVisible, tcAccess});
        f.S.Config.ConvertDefaultAreaFlags = convert;
        f.D.DefaultFlags.Visible = 1;
        f.D.DefaultFlags.AccessLevel = 5;
        // An explicit off. The default of 1 must not replace it, or an area hidden on purpose
        // would show as visible.
        AddArea(f.D, "A.OWN").Visible = -1;
        f.D.AreaList.back()->AccessLevel = 3;
        AddArea(f.D, "B.NONE");
        f.Show();
        QCOMPARE(f.Text(0, 1), QStringLiteral("%-"));
        QCOMPARE(f.Text(0, 2), QStringLiteral("3"));
        // B.NONE gives neither value. With the setting it takes the defaults, a check mark and 5;
        // without it the cell stays empty and the level is 0.
        QCOMPARE(f.Text(1, 1), visible);
        QCOMPARE(f.Text(1, 2), access);
    }

    void ColumnsThatFitAreWidenedToTheGrid() {
        TFixture f({tcName, tcType, tcAka});
        AddArea(f.D, "A");
        f.Show();
        QHeaderView* header = f.Grid()->horizontalHeader();
        QCOMPARE(header->sectionSize(0), 230);
        QCOMPARE(header->sectionSize(1), 50);
        const int client = f.Grid()->ClientWidth();
        // The last column takes what the others leave, less 17 pixels. With a client width of 785
        // it gets 105 + 785 - 385 - 17 = 488, and the three columns together end at 768, which is
        // 17 short of the edge.
        QCOMPARE(header->sectionSize(2), 105 + client - (230 + 50 + 105) - 17);
        QCOMPARE(f.Grid()->BaseHeight(), 352);
        QCOMPARE(f.Grid()->minimumHeight(), 352);
        QVERIFY(!f.Grid()->horizontalScrollBar()->isVisible());

        // A wider window widens the last column again.
        f.Window->resize(1000, f.Window->height());
        // The new size reaches the grid through the event loop, so the test waits for it before
        // reading ClientWidth for the next sum.
        QTRY_COMPARE(f.Grid()->width(), 1000);
        QCOMPARE(header->sectionSize(2), 105 + f.Grid()->ClientWidth() - (230 + 50 + 105) - 17);
    }

    void ColumnsWiderThanTheGridKeepTheirWidths() {
        TFixture f(AllCodes());
        AddArea(f.D, "A");
        f.Show();
        QHeaderView* header = f.Grid()->horizontalHeader();
        for (int c = 1; c <= TagCount; ++c) {
            // Code c is in column c - 1 and its head is entry c - 1 of GridHeads, since codes
            // start at 1 and the table at 0.
            QCOMPARE(header->sectionSize(c - 1), GridHeads[static_cast<size_t>(c - 1)].Width);
        }
        // The base height is 343 when the columns are too wide for the grid, against 352 when they
        // fit.
        QCOMPARE(f.Grid()->BaseHeight(), 343);
        QCOMPARE(f.Grid()->minimumHeight(), 343);
    }

    void RowsAre24PixelsAndCannotBeResizedOrEdited() {
        TFixture f({tcName, tcType});
        AddArea(f.D, "A");
        AddArea(f.D, "B");
        f.Show();
        // Measured from top to top, so the 24 pixels include the grid line between the rows.
        QCOMPARE(f.Cell(1, 0).top() - f.Cell(0, 0).top(), 24);
        QCOMPARE(f.Grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(f.Grid()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(f.Grid()->horizontalHeader()->height(), 24);
        QCOMPARE(f.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(f.Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // Sorted by name, the rows are 0 marked, 1 current, 2 orphan and 3 not visible. The columns
    // are 0 name, 1 Orp, 2 Sel and 3 Vis.
    void PaintsMarksTheCurrentRowAndOrphans() {
        TFixture f({tcName, tcOrphan, tcSelected, tcVisible});
        AddArea(f.D, "AAA").Marked = 1;
        AddArea(f.D, "BBB");
        AddArea(f.D, "CCC").Orphan = 1;
        AddArea(f.D, "DDD").Visible = -1;
        f.Show();
        f.Grid()->selectRow(1);
        QImage image = f.Picture();

        // Backgrounds, sampled in the empty Vis cells: marked yellow, current blue, else white.
        QCOMPARE(image.pixelColor(f.Cell(0, 3).center()), Yellow);
        QCOMPARE(image.pixelColor(f.Cell(1, 3).center()), Blue);
        QCOMPARE(image.pixelColor(f.Cell(2, 3).center()), White);

        // The orphan's text is red; another area's black.
        QVERIFY(CountPixels(image, f.Cell(2, 0), Red, 60) > 10);
        QCOMPARE(CountPixels(image, f.Cell(3, 0), Red, 60), 0);
        QVERIFY(CountPixels(image, f.Cell(3, 0), Black, 60) > 10);
        // The current row's text is white on blue.
        QVERIFY(CountPixels(image, f.Cell(1, 0), White, 60) > 10);

        // "%+" is a drawn check mark in the text's colour, "%-" a cross; an empty cell is bare.
        QVERIFY(CountPixels(image, f.Cell(2, 1), Red, 60) > 10);
        QVERIFY(CountPixels(image, f.Cell(0, 2), Black, 60) > 10);
        QVERIFY(CountPixels(image, f.Cell(3, 3), Black, 60) > 10);
        // The count equals the area of the cell, so every pixel has to be exactly blue. A focus
        // frame or a stray sign would break it.
        QCOMPARE(CountPixels(image, f.Cell(1, 2), Blue, 0),
                 f.Cell(1, 2).width() * f.Cell(1, 2).height());
        // Check and cross differ.
        const QImage check = image.copy(f.Cell(0, 2)).convertToFormat(QImage::Format_Mono);
        const QImage cross = image.copy(f.Cell(3, 3)).convertToFormat(QImage::Format_Mono);
        QVERIFY(check != cross);

        // A marked area has a check mark at the right end of its name; others none there.
        const auto nameEnd = [&f](int row) {
            const QRect r = f.Cell(row, 0);
            return QRect(r.right() - 19, r.top(), 20, r.height());
        };
        QVERIFY(CountPixels(image, nameEnd(0), Black, 60) > 10);
        // DDD is too short to reach the strip, so black pixels here could come only from a check
        // mark.
        QCOMPARE(CountPixels(image, nameEnd(3), Black, 60), 0);

        // The current row, marked: blue with yellow text.
        f.Grid()->selectRow(0);
        image = f.Picture();
        QCOMPARE(image.pixelColor(f.Cell(0, 3).center()), Blue);
        QVERIFY(CountPixels(image, f.Cell(0, 0), Yellow, 60) > 10);
    }

    // The rows spell out an order of precedence. For the background, current beats marked, which
    // beats plain. For the text, orphan red beats everything; after it the current row is yellow
    // when marked and white when not, and other rows are black.
    void TextColourByMarkOrphanAndCurrentRow_data() {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("orphan");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("text");
        QTest::newRow("Plain row: black on white") << false << false << false << White << Black;
        QTest::newRow("Marked row: black on yellow") << true << false << false << Yellow << Black;
        QTest::newRow("Orphan: red on white") << false << true << false << White << Red;
        QTest::newRow("Marked orphan: red on yellow") << true << true << false << Yellow << Red;
        QTest::newRow("Current row: white on blue") << false << false << true << Blue << White;
        QTest::newRow("Current marked row: yellow on blue")
            << true << false << true << Blue << Yellow;
        QTest::newRow("Current orphan: still red") << false << true << true << Blue << Red;
        QTest::newRow("Current marked orphan: still red") << true << true << true << Blue << Red;
    }
    void TextColourByMarkOrphanAndCurrentRow() {
        QFETCH(bool, marked);
        QFETCH(bool, orphan);
        QFETCH(bool, current);
        QFETCH(QColor, back);
        QFETCH(QColor, text);
        TFixture f({tcName, tcVisible, tcOrphan});
        // AAA is there to take the current row in the cases where BBB must not be current.
        AddArea(f.D, "AAA");
        TArea& area = AddArea(f.D, "BBB");
        area.Marked = marked;
        area.Orphan = orphan;
        f.Show();
        f.Grid()->selectRow(current ? 1 : 0);
        const QImage image = f.Picture();
        // The Vis cell is empty, as no area here gives a value, so its centre is pure background.
        QCOMPARE(image.pixelColor(f.Cell(1, 1).center()), back);
        // Inside the grid lines: the name's text (with the name's check mark when marked).
        const QRect name = f.Cell(1, 0).adjusted(0, 0, -1, -1);
        QVERIFY(CountPixels(image, name, text, 40) > 10);
        // No other colour of the scheme may appear in the cell. For a marked orphan, red on
        // yellow, this checks that neither black nor white is there.
        for (const QColor& other : {Black, Red, White, Yellow}) {
            if (other != text && other != back) {
                QCOMPARE(CountPixels(image, name, other, 40), 0);
            }
        }
        // The check marks take the text's colour: the Orp cell's, and the name's end.
        const QRect orp = f.Cell(1, 2).adjusted(0, 0, -1, -1);
        // Comparing with the flag tests both ways at once: the sign must be there when the flag is
        // set and missing when it is not.
        QCOMPARE(CountPixels(image, orp, text, 40) > 10, orphan);
        const QRect nameEnd(name.right() - 19, name.top(), 20, name.height());
        QCOMPARE(CountPixels(image, nameEnd, text, 40) > 10, marked);
    }

    void TheCurrentRowStaysSelectedWhateverTheClick_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("A plain click on the current row") << int(Qt::NoModifier);
        QTest::newRow("A Ctrl click on the current row") << int(Qt::ControlModifier);
        QTest::newRow("A Shift click on the current row") << int(Qt::ShiftModifier);
    }
    void TheCurrentRowStaysSelectedWhateverTheClick() {
        QFETCH(int, modifiers);
        TFixture f({tcName, tcVisible});
        AddArea(f.D, "AAA");
        AddArea(f.D, "BBB");
        f.Show();
        f.Grid()->selectRow(1);
        // In Qt's extended selection a Ctrl click on a selected row deselects it, which would
        // leave a current row that is not painted as current.
        QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                          f.Cell(1, 0).center());
        QCOMPARE(f.Grid()->currentIndex().row(), 1);
        // Qt keeps the current index and the selection apart, so a right current row does not
        // prove a selected one. Both are checked, and then the paint.
        QVERIFY(f.Grid()->selectionModel()->isRowSelected(1, QModelIndex()));
        QCOMPARE(f.Picture().pixelColor(f.Cell(1, 1).center()), Blue);
    }

    // Qt's item views search for typed letters, so "b" would normally jump to BBB. The two areas
    // have one and two links, so the node list would also give away a move.
    void ALetterTypedInTheGridMovesNoRow() {
        TFixture f({tcName});
        AddArea(f.D, "AAA", atEchoArea, {"2:5020/1"});
        AddArea(f.D, "BBB", atEchoArea, {"2:5020/2", "2:5020/3"});
        f.Show();
        f.Grid()->setFocus();
        QTest::keyClicks(f.Grid(), QStringLiteral("b"));
        QTest::keyClick(f.Grid(), Qt::Key_B, Qt::ShiftModifier);
        QCOMPARE(f.Grid()->currentIndex().row(), 0);
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("AAA"));
        QCOMPARE(f.Window->NodeBox->count(), 1);
    }

    void TheHeaderRowIsSilverWithBlackText() {
        TFixture f({tcName, tcType});
        AddArea(f.D, "A");
        f.Show();
        QHeaderView* header = f.Grid()->horizontalHeader();
        const QImage image = header->viewport()->grab().toImage();
        // The first section in the coordinates of the header's own viewport, from which the image
        // is taken.
        const QRect first(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                          header->height());
        // Sampled near the right end of the section, beyond the short word "Name", to hit
        // background only.
        QCOMPARE(image.pixelColor(first.right() - 10, first.center().y()), Silver);
        QVERIFY(CountPixels(image, first, Black, 40) > 10);
    }

    // Two sources meet in one row: the background is painted from the area's mark as it is now,
    // while the Sel text was made earlier and waits for the next refresh.
    void AMarkSetWithoutRefreshPaintsAtOnceButSelKeepsItsText() {
        TFixture f({tcName, tcSelected, tcVisible});
        AddArea(f.D, "AAA");
        AddArea(f.D, "BBB");
        f.Show();
        f.Grid()->selectRow(0);
        f.D.AreaList[1]->Marked = 1;
        f.Grid()->viewport()->repaint();
        QCOMPARE(f.Picture().pixelColor(f.Cell(1, 2).center()), Yellow);
        QCOMPARE(f.Text(1, 1), QString());
        f.Window->RefreshGrid();
        QCOMPARE(f.Text(1, 1), QStringLiteral("%+"));
    }

    // The grid makes a row's texts only when it shows the row: a row first shown after a
    // mark was flipped without a refresh still shows the texts of the last refresh.
    void ARowFirstShownAfterAMarkWithoutRefreshShowsTheRefreshsTexts() {
        TFixture f({tcName, tcSelected});
        for (int i = 0; i < 200; ++i) {
            // Numbers from 1000 to 1199 have the same length, so the order by name equals the
            // order of adding, and row i is AreaList[i].
            AddArea(f.D, "AREA" + std::to_string(1000 + i));
        }
        f.D.AreaList[190]->Marked = 1;
        f.Show();
        f.Grid()->viewport()->repaint();
        // The last row in sight must be well above 190. Otherwise the rows under test would
        // already have been shown before the marks are flipped, and the test would prove nothing.
        QVERIFY(f.Grid()->rowAt(f.Grid()->viewport()->height() - 1) < 150);
        f.D.AreaList[190]->Marked = 0;
        f.D.AreaList[195]->Marked = 1;
        f.Grid()->scrollToBottom();
        f.Grid()->viewport()->repaint();
        // Row 190 keeps the mark it had at the refresh, and row 195 still has none in its text,
        // though its background already follows the new mark and is yellow.
        QCOMPARE(f.Text(190, 1), QStringLiteral("%+"));
        QCOMPARE(f.Model()->CellKind(190, 1), ckCheck);
        QCOMPARE(f.Text(195, 1), QString());
        QCOMPARE(f.Picture().pixelColor(f.Cell(195, 0).center()), Yellow);
        f.Window->RefreshGrid();
        QCOMPARE(f.Text(190, 1), QString());
        QCOMPARE(f.Text(195, 1), QStringLiteral("%+"));
    }

    void TheRefreshKeepsTheCurrentRowWithinTheRows() {
        TFixture f({tcName});
        for (const char* name : {"A", "B", "C", "D"}) {
            AddArea(f.D, name, atEchoArea, {"2:5020/1"});
        }
        f.D.AreaList[3]->Links = {"2:5020/4", "2:5020/44"};
        f.Show();
        f.Grid()->setFocus();
        // End goes to the last row here, where a plain QTableView would only go to the last column
        // of the same row.
        QTest::keyClick(f.Grid(), Qt::Key_End);
        QCOMPARE(f.Grid()->currentIndex().row(), 3);
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("D"));
        QCOMPARE(f.Window->NodeBox->count(), 2);

        // Re-sorted so that another area is on row 4: the row stays, the lists follow it to A.
        f.D.SortScheme.Codes = {tcLinks, tcName};
        f.D.AreaList[0]->Links = {"2:5020/1", "2:5020/2", "2:5020/3"};
        f.Window->RefreshGrid();
        QCOMPARE(f.Grid()->currentIndex().row(), 3);
        QCOMPARE(f.Text(3, 0), QStringLiteral("A"));
        QCOMPARE(f.Window->StatusAreaName->text(), QStringLiteral("A"));
        QCOMPARE(f.Window->NodeBox->count(), 3);

        // Rows disappear: the current row comes back within them, and the lists with it.
        f.D.ViewList.resize(2);
        f.Window->RefreshGrid();
        QCOMPARE(f.Grid()->currentIndex().row(), 1);
        QCOMPARE(f.Window->StatusAreaName->text(), QString::fromStdString(f.D.ViewList[1]->Name));
    }

    void RowsWhoseAreasAreGonePaintBlankInsteadOfReadingThem() {
        TFixture f({tcName, tcVisible});
        // The mark would give a yellow row if the area were still read, so the white background
        // below shows that it is not.
        AddArea(f.D, "AAA", atEchoArea, {"2:5020/1"}).Marked = 1;
        AddArea(f.D, "BBB");
        f.Show();
        // Freed behind the grid's back (without FreeAllAreas): the rows must not be read.
        FreeAreas(f.D);
        f.Grid()->viewport()->repaint();
        QCOMPARE(f.Picture().pixelColor(f.Cell(0, 1).center()), White);
        // The side lists are asked for a row the model still has but whose area is gone. They must
        // come out empty.
        f.Window->FillSideLists(0, 0);
        QCOMPARE(f.Window->NodeBox->count(), 0);
        f.Window->RefreshGrid();
        QCOMPARE(f.Model()->rowCount(), 0);
    }

    void WithoutAreasTheHeaderStaysAndNothingBreaks() {
        TFixture f({tcName, tcType});
        f.Show();
        QCOMPARE(f.Model()->rowCount(), 0);
        QCOMPARE(f.Model()->columnCount(), 2);
        QVERIFY(f.Grid()->horizontalHeader()->isVisible());
        QCOMPARE(f.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        f.Grid()->setFocus();
        // These keys would look for a row to go to, and there is none. The click below likewise
        // hits no row.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Up}) {
            QTest::keyClick(f.Grid(), key);
        }
        QTest::mouseClick(f.Grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        f.Window->FillSideLists(-1, -1);
        f.Window->ShowAllAction->trigger();
        QCOMPARE(f.Window->NodeBox->count(), 0);
        QVERIFY(f.Window->StatusAreaName->text().isEmpty());
        QVERIFY(f.Window->StatisticsBox->toPlainText().contains(QStringLiteral(" Total \t\t: 0")));
        const QImage header = f.Grid()->horizontalHeader()->viewport()->grab().toImage();
        // Near the right end, past the two columns, the header must still have its own colour.
        QCOMPARE(header.pixelColor(header.width() - 5, 10), Silver);
    }

    // The area makes a row, but without columns no cell in it can have a valid index. So there is
    // no current area, and the node list stays empty although the area has a link.
    void WithoutColumnsTheHeaderRowStaysSilver() {
        TFixture f({});
        AddArea(f.D, "A", atEchoArea, {"2:5020/1"});
        f.Show();
        QCOMPARE(f.Model()->columnCount(), 0);
        QCOMPARE(f.Model()->rowCount(), 1);
        QCOMPARE(f.Grid()->horizontalHeader()->height(), 24);
        const QImage header = f.Grid()->horizontalHeader()->viewport()->grab().toImage();
        QCOMPARE(header.pixelColor(header.width() / 2, 10), Silver);
        f.Window->FillSideLists(-1, -1);
        QCOMPARE(f.Window->NodeBox->count(), 0);
        f.Window->ShowAllAction->trigger();
        QCOMPARE(f.Model()->rowCount(), 1);
    }
};

QTEST_MAIN(TGridTest)
#include "areagrid_test.moc"
