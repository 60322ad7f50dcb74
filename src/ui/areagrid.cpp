/*
 * Shows the areas of a view as a read-only grid with rows of one height. TAreaGridModel::Fill
 * takes over the rows, column codes and headings, and the text of a row is made when that row is
 * first asked for. TAreaGridDelegate paints from those cached texts and picks colours by the state
 * of the area, while TAreaGrid sets column widths and scroll position. The model keeps pointers to
 * the objects given to Fill, so they must outlive its use, and Fill has to run again after
 * ViewList changes: rows that no longer match it are painted blank.
 */
#include "ui/areagrid.h"

#include "areas/datas.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/screentext.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

const QColor Silver(192, 192, 192);
const QColor GridLine(128, 128, 128);
const QColor MarkedBack(255, 255, 0);
const QColor CurrentBack(0, 0, 255);
const QColor OrphanText(255, 0, 0);
const QColor DeletedText(128, 128, 128);

} // namespace

// ---- model ---------------------------------------------------------------------------------

TAreaGridModel::TAreaGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Starts holds one entry more than there are cells, so cell i runs from Starts[i] to Starts[i
    // + 1] and the first cell needs no special case.
    Starts.push_back(0);
}

// Resets every cache along with the rows, because cell numbers and offsets from the previous fill
// would point into the wrong text. No cell text is made here, which keeps filling a long list
// cheap.
void TAreaGridModel::Fill(const Datas& d, const TSettings& settings, const TScreenText& text) {
    beginResetModel();
    Source = &d;
    Settings = &settings;
    Text = &text;
    // The pointers are copied so that Area can later compare them with the live list and notice a
    // change.
    Rows.assign(d.ViewList.begin(), d.ViewList.end());
    Codes = d.ViewScheme.Codes;
    Heads.clear();
    Widths.clear();
    for (uint8_t code : Codes) {
        const TGridHead* head = GridHead(code);
        // A code without a head still gets an empty heading and a width, so Heads and Widths stay
        // parallel to Codes.
        Heads.push_back(head ? QString::fromLatin1(head->Head) : QString());
        Widths.push_back(head ? head->Width : UnknownColumnWidth);
    }
    MarkedAtFill.clear();
    // The marks are copied only when their column is shown, as RowCells reads them for that code
    // alone. The copy lets a row whose text is made later still show the mark it had at the time
    // of the fill.
    if (std::find(Codes.begin(), Codes.end(), tcSelected) != Codes.end()) {
        MarkedAtFill.reserve(Rows.size());
        for (const TArea* area : Rows) {
            MarkedAtFill.push_back(area->Marked);
        }
    }
    // NotMade tells RowCells that a row has no cells in the caches yet.
    FirstCell.assign(Rows.size(), NotMade);
    Pool.resize(0);
    Starts.assign(1, 0);
    Kinds.clear();
    endResetModel();
}

// Drops the rows and their texts but keeps codes, headings and widths, so the columns stay in
// place over an empty grid.
void TAreaGridModel::Clear() {
    if (Rows.empty()) {
        return; // nothing to drop, and nothing for the views to redo
    }
    beginResetModel();
    Rows.clear();
    MarkedAtFill.clear();
    FirstCell.clear();
    Pool.clear();
    Starts.assign(1, 0);
    Kinds.clear();
    endResetModel();
}

// Returns the index of the row's first cell, making its cells on the first call. Cells are stored
// in the order rows are asked for, not in row order: with 3 columns, if row 7 comes first it gets
// cells 0 to 2, and row 2 after it gets cells 3 to 5. A row that no longer matches the list gives
// NotMade.
uint32_t TAreaGridModel::RowCells(int row) const {
    const TArea* area = Area(row);
    if (!area) {
        return NotMade;
    }
    uint32_t& first = FirstCell[static_cast<size_t>(row)];
    if (first != NotMade) {
        return first;
    }
    // Kinds has one entry per cell made so far, so its size is the index of the next cell. It must
    // be taken before the loop adds to it.
    first = static_cast<uint32_t>(Kinds.size());
    for (uint8_t code : Codes) {
        // The texts an area holds are shown as they stand (as GridCellText gives them),
        // without a copy; every other cell is a short text made for it.
        std::string_view cell;
        switch (code) {
        case tcName:
            cell = area->Name;
            break;
        case tcAka:
            cell = area->Flags.Aka;
            break;
        case tcGroup:
            cell = area->Group;
            break;
        case tcDesc:
            cell = area->Desc;
            break;
        case tcSelected:
            cell = MarkedAtFill[static_cast<size_t>(row)] ? "%+" : "";
            break;
        default:
            // The text goes into a member because cell is only a view: a string local to this case
            // would be gone by the time it is appended below.
            Made = GridCellText(*Source, *Settings, *area, code);
            cell = Made;
            break;
        }
        TCellKind kind = ckText;
        // Only a cell that consists of the marker and nothing else becomes a sign; "%+ news" stays
        // text. The marker itself is still added to the pool, so data returns it as text.
        if (cell == "%+") {
            kind = ckCheck;
        } else if (cell == "%-") {
            kind = ckCross;
        }
        // Descriptions are converted from the ANSI code page and the other columns from the OEM
        // one; mixing them up would garble letters outside ASCII.
        if (code == tcDesc) {
            Text->AppendAnsi(Pool, cell);
        } else {
            Text->AppendOem(Pool, cell);
        }
        // The end is taken after conversion, so offsets count QString characters and not the bytes
        // of cell.
        Starts.push_back(static_cast<uint32_t>(Pool.size()));
        Kinds.push_back(kind);
    }
    return first;
}

int TAreaGridModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent has to give 0.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TAreaGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Codes.size());
}

// Gives the area only while the live list still has the same pointer at this position. The stored
// pointer is compared, not followed, so a row whose area has been removed from the list yields
// null instead of being read.
const TArea* TAreaGridModel::Area(int row) const {
    const auto r = static_cast<size_t>(row);
    if (!Source || row < 0 || r >= Rows.size() || r >= Source->ViewList.size() ||
        Source->ViewList[r] != Rows[r]) {
        return nullptr;
    }
    return Rows[r];
}

// The view returned points into Pool, which may move when another row's cells are appended. Use it
// or copy it before asking for a row that has not been made yet.
QStringView TAreaGridModel::CellText(int row, int column) const {
    if (column < 0 || static_cast<size_t>(column) >= Codes.size()) {
        return {};
    }
    const uint32_t first = RowCells(row);
    if (first == NotMade) {
        return {};
    }
    // With Starts 0, 4, 9 the cell with index 1 is the 5 characters from offset 4.
    const size_t i = first + static_cast<size_t>(column);
    return QStringView(Pool).mid(Starts[i], Starts[i + 1] - Starts[i]);
}

TCellKind TAreaGridModel::CellKind(int row, int column) const {
    if (column < 0 || static_cast<size_t>(column) >= Codes.size()) {
        return ckText;
    }
    const uint32_t first = RowCells(row);
    return first == NotMade ? ckText
                            : static_cast<TCellKind>(Kinds[first + static_cast<size_t>(column)]);
}

QVariant TAreaGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount()) {
        return {};
    }
    // The text is copied, since the returned value may outlive the present contents of Pool.
    return CellText(index.row(), index.column()).toString();
}

QVariant TAreaGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return Head(section);
}

Qt::ItemFlags TAreaGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- painter -------------------------------------------------------------------------------

void TAreaGridDelegate::PaintCheck(QPainter* painter, QPoint origin, const QColor& colour) {
    // Saving the state keeps the pen and the antialiasing from reaching what the caller draws
    // next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    QPainterPath path;
    path.moveTo(origin.x() + 2.0, origin.y() + 10.0);
    path.lineTo(origin.x() + 6.0, origin.y() + 15.0);
    path.lineTo(origin.x() + 14.0, origin.y() + 4.0);
    painter->drawPath(path);
    painter->restore();
}

void TAreaGridDelegate::PaintCross(QPainter* painter, QPoint origin, const QColor& colour) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(QPointF(origin.x() + 3.0, origin.y() + 5.0),
                      QPointF(origin.x() + 12.0, origin.y() + 14.0));
    painter->drawLine(QPointF(origin.x() + 12.0, origin.y() + 5.0),
                      QPointF(origin.x() + 3.0, origin.y() + 14.0));
    painter->restore();
}

void TAreaGridDelegate::PaintHeaderCell(QPainter* painter, const QRect& rect, const QString& text,
                                        const QFont& font) {
    painter->save();
    painter->fillRect(rect, Silver);
    painter->setPen(GridLine);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (!text.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::black);
        // The heading is drawn on one line and not shortened, so without the clip a long one would
        // run into the next column.
        painter->setClipRect(rect);
        painter->drawText(rect.adjusted(2, 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    painter->restore();
}

void TAreaGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The cast is unchecked: this delegate must be used directly on a TAreaGridModel, not on a
    // proxy model placed over it.
    const auto* model = static_cast<const TAreaGridModel*>(index.model());
    const int row = index.row();
    const int column = index.column();
    const TArea* area = model->Area(row);
    if (!area) {
        painter->fillRect(option.rect, Qt::white);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // This is the live mark, so the row colour follows a change at once, while the tcSelected
    // column keeps its value from the last fill.
    const bool marked = area->Marked != 0;
    const QRect& r = option.rect;

    painter->save();
    // Selection wins over the mark for the background. The text colour is chosen in another order,
    // deleted, orphan, then selected: a marked current row is yellow on blue, but an orphan one
    // stays red on blue.
    painter->fillRect(r, selected ? CurrentBack : marked ? MarkedBack : QColor(Qt::white));
    QColor colour = Qt::black;
    if (area->Deleted) {
        colour = selected ? QColor(Silver) : DeletedText;
    } else if (area->Orphan) {
        colour = OrphanText;
    } else if (selected) {
        colour = marked ? MarkedBack : QColor(Qt::white);
    }
    // Cell text is not shortened either, so the clip is what keeps it inside its column.
    painter->setClipRect(r);
    if (area->Deleted) {
        // A deleted area shown among the changed ones: struck through, grey.
        painter->setPen(QPen(colour, 1));
        painter->drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }

    switch (model->CellKind(row, column)) {
    case ckCheck:
        PaintCheck(painter, QPoint(r.x() + 6, r.y() + 2), colour);
        break;
    case ckCross:
        PaintCross(painter, QPoint(r.x() + 6, r.y() + 2), colour);
        break;
    case ckText: {
        const QStringView text = model->CellText(row, column);
        if (!text.isEmpty()) {
            painter->setFont(option.font);
            painter->setPen(colour);
            painter->drawText(r.adjusted(2, 6, 0, 0),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text.toString());
        }
        break;
    }
    }

    if (marked && model->Code(column) == tcName) {
        // The mark at the right end of the name, over whatever text reaches there.
        const int left = r.x() + r.width() - 20;
        // This replaces the clip set above. The intersection matters for a column under 20 pixels:
        // at x 100 and width 12, left is 92, and without it the sign would spill into the column
        // before.
        painter->setClipRect(QRect(left, r.y(), r.x() + r.width() - left, r.height()) & r);
        PaintCheck(painter, QPoint(left, r.y() + 2), colour);
    }
    painter->restore();
}

QSize TAreaGridDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    Q_UNUSED(index);
    return QSize(option.rect.width(), GridRowHeight);
}

// ---- header --------------------------------------------------------------------------------

TAreaGridHeader::TAreaGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // With fixed sections the user cannot drag the widths, which LayoutColumns alone decides.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    // LayoutColumns may shrink the last column down to 1 pixel, which a larger minimum from the
    // style would prevent.
    setMinimumSectionSize(1);
    setFixedHeight(GridRowHeight);
}

void TAreaGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const QString text =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    TAreaGridDelegate::PaintHeaderCell(painter, rect, text, font());
}

void TAreaGridHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    // The band right of the last column (the whole row without columns) stays a header.
    int right = 0;
    // The search runs backwards to find the last visible column; right is then the first pixel
    // after it, or stays 0 when there is none.
    for (int i = count() - 1; i >= 0; --i) {
        if (!isSectionHidden(i)) {
            right = sectionViewportPosition(i) + sectionSize(i);
            break;
        }
    }
    if (right < viewport()->width()) {
        QPainter painter(viewport());
        const QRect band(right, 0, viewport()->width() - right, height());
        painter.fillRect(band, Silver);
        painter.setPen(GridLine);
        painter.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
    }
}

// ---- view ----------------------------------------------------------------------------------

TAreaGrid::TAreaGrid(QWidget* parent) : QTableView(parent), GridModel(new TAreaGridModel(this)) {
    setObjectName(QStringLiteral("AreaGrid"));
    setHorizontalHeader(new TAreaGridHeader(this));
    setModel(GridModel);
    setItemDelegate(new TAreaGridDelegate(this));

    QHeaderView* rows = verticalHeader();
    // Rows of exactly GridRowHeight are what LayoutColumns counts on when it works out whether
    // they overflow.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(GridRowHeight);
    rows->setDefaultSectionSize(GridRowHeight);
    rows->hide();

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by item makes the scroll bar value a row number, and KeepTopRowWhole uses it as
    // one.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    SetGridHeight(GridHeightFits);

    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    horizontalHeader()->setFont(bold);
}

void TAreaGrid::SetGridHeight(int height) {
    GridHeight = height;
    setMinimumHeight(height);
}

// Unlike the viewport's width, this includes the room a vertical scroll bar takes, so it does not
// change when the bar appears or goes.
int TAreaGrid::ClientWidth() const {
    return width() - 2 * frameWidth();
}

int TAreaGrid::ColumnsWidth() const {
    int total = 0;
    for (int i = 0; i < horizontalHeader()->count(); ++i) {
        total += horizontalHeader()->sectionSize(i);
    }
    return total;
}

// Starts from the default widths each time, so repeated calls do not add up, then chooses the grid
// height and fits the last column to the width left over.
void TAreaGrid::LayoutColumns() {
    const std::vector<int>& widths = GridModel->DefaultWidths();
    QHeaderView* header = horizontalHeader();
    for (size_t i = 0; i < widths.size(); ++i) {
        header->resizeSection(static_cast<int>(i), widths[i]);
    }
    const int columns = std::accumulate(widths.begin(), widths.end(), 0);
    const int client = ClientWidth();

    // Rows that overflow the grid bring a vertical scroll bar, which narrows the room.
    const int rowRoom = std::max(height(), GridHeight) - 2 * frameWidth() - GridRowHeight;
    // The product is formed in 64 bits so that a very long list cannot overflow int.
    const bool rowsOverflow =
        static_cast<long long>(GridModel->rowCount()) * GridRowHeight > rowRoom;
    const int room =
        client -
        (rowsOverflow ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
    // With client 600, a 16-pixel scroll bar and columns of 590 in all, the columns fit while the
    // rows do, but with overflowing rows the room is 584 and GridHeightScrolls is chosen.
    SetGridHeight(columns > room ? GridHeightScrolls : GridHeightFits);

    if (!widths.empty() && columns < client) {
        const int last = static_cast<int>(widths.size()) - 1;
        // The columns then add up to client - 17. With client 600, columns 500 and a last width of
        // 80 it becomes 163; with columns 590 it shrinks to 73. The lower bound keeps the width
        // positive.
        header->resizeSection(last, std::max(1, widths.back() + client - columns - 17));
    }
    // Lets resizeEvent skip the layout when only the height changed, as SetGridHeight itself can
    // cause.
    LaidOutWidth = width();
}

QModelIndex TAreaGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and the last row: the grid moves by rows.
    const QModelIndex current = currentIndex();
    // A valid current index means there is at least one row, so the last row number below cannot
    // be negative. An empty grid goes to the base class.
    if ((action == MoveHome || action == MoveEnd) && current.isValid()) {
        const int row = action == MoveHome ? 0 : GridModel->rowCount() - 1;
        return GridModel->index(row, current.column());
    }
    return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags TAreaGrid::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // In single selection Qt answers a Ctrl click on the selected row with Deselect, which would
    // leave the grid with no selected row.
    if (command & QItemSelectionModel::Deselect) {
        // A Ctrl click on the current row only moves there, as any click does.
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return command;
}

// Left empty on purpose of the override: the base class would move the current row to one whose
// text starts with the typed letters.
void TAreaGrid::keyboardSearch(const QString& search) {
    Q_UNUSED(search);
}

void TAreaGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (width() != LaidOutWidth) {
        LayoutColumns();
    }
    // Comes last, since both the base class and a new layout can change the scroll range and the
    // row offset.
    KeepTopRowWhole();
}

void TAreaGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) {
        KeepTopRowWhole();
    }
}

void TAreaGrid::KeepTopRowWhole() {
    // The view scrolls by whole rows, except at the end of its range, where it would align
    // the last row with the bottom and cut the top row in part. The range already ends where
    // the last rows fit: the top of the row at the scroll value shows them all.
    QHeaderView* rows = verticalHeader();
    // An empty grid has value 0 and count 0, so the test below returns before a row position is
    // asked for.
    const int top = verticalScrollBar()->value();
    if (top < 0 || top >= rows->count()) {
        return;
    }
    // If rows were 20 pixels high, 10 of them in a 110-pixel viewport would end at offset 90,
    // halfway through row 4. The scroll value there is 5, so the offset becomes 100. Comparing
    // first avoids a repaint on each call that has nothing to correct.
    if (rows->offset() != rows->sectionPosition(top)) {
        rows->setOffsetToSectionPosition(top);
        // Moving the header's offset does not redraw the cells, so the viewport has to be told.
        viewport()->update();
    }
}
