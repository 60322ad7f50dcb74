// The area grid: a table model over the cell texts RefreshGrid fills, the painter of every
// cell (header silver, marked rows yellow, the current row blue, orphans red, deleted areas
// grey and struck through, the check mark
// and the cross drawn as lines), and the view with its fixed 24-pixel rows.
#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <string>
#include <vector>

struct Datas;
struct TArea;
struct TSettings;
class TScreenText;

// What a cell shows besides plain text.
enum TCellKind : uint8_t { ckText = 0, ckCheck = 1, ckCross = 2 };

inline constexpr int GridRowHeight = 24;
inline constexpr int GridHeightFits = 352;    // every column fully visible
inline constexpr int GridHeightScrolls = 343; // the columns are wider than the grid
inline constexpr int UnknownColumnWidth = 40; // a view-order entry that names no tag

class TAreaGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TAreaGridModel(QObject* parent = nullptr);

    // Takes the rows of d.ViewList and the columns of d.ViewScheme.Codes. The cell texts of a
    // row are made when the row is first asked for (the grid asks only for the rows it
    // shows) and kept until the next Fill or Clear; they show the areas as they were at the
    // Fill: the only change made without a refresh, a mark flipped, leaves the "Sel" text as
    // it was, so the marks are taken here when the columns show them. The model keeps the
    // row pointers, d, settings and text until then: a command that frees areas clears the
    // model first.
    void Fill(const Datas& d, const TSettings& settings, const TScreenText& text);
    // No rows; the columns and their heads stay.
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // For the painter: the texts of a row are converted once, on the first call for it. The
    // text stays valid until the next call for another row.
    QStringView CellText(int row, int column) const;
    TCellKind CellKind(int row, int column) const;
    // The area of a row; nullptr when the rows no longer are those of ViewList (areas freed
    // or the rows changed without a refresh), so that nothing reads a record that is gone.
    const TArea* Area(int row) const;
    uint8_t Code(int column) const { return Codes[static_cast<size_t>(column)]; }
    const QString& Head(int column) const { return Heads[static_cast<size_t>(column)]; }
    // The default width of each column (GridHeads), before the last one is fitted.
    const std::vector<int>& DefaultWidths() const { return Widths; }

private:
    static constexpr uint32_t NotMade = UINT32_MAX;
    // The index of the first cell of row in Starts and Kinds, the row's texts made when they
    // are not yet; NotMade for a row whose area is gone.
    uint32_t RowCells(int row) const;

    const Datas* Source = nullptr; // the record whose ViewList the rows were taken from
    const TSettings* Settings = nullptr;
    const TScreenText* Text = nullptr;
    std::vector<const TArea*> Rows;
    std::vector<uint8_t> MarkedAtFill; // per row, when a column shows the mark
    std::vector<uint8_t> Codes;
    std::vector<QString> Heads;
    std::vector<int> Widths;
    // The texts of the rows made so far, in the order they were made, in one buffer: cell i
    // is Pool[Starts[i], Starts[i + 1]), and a row's cells follow one another from
    // FirstCell[row].
    mutable std::vector<uint32_t> FirstCell;
    mutable QString Pool;
    mutable std::vector<uint32_t> Starts;
    mutable std::vector<uint8_t> Kinds;
    mutable std::string Made;
};

class TAreaGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static void PaintHeaderCell(QPainter* painter, const QRect& rect, const QString& text,
                                const QFont& font);
    // The check mark and the cross, with their top-left corner at origin, about 16 pixels.
    static void PaintCheck(QPainter* painter, QPoint origin, const QColor& colour);
    static void PaintCross(QPainter* painter, QPoint origin, const QColor& colour);
};

// The header row: painted like the grid's fixed cells, silver even without a column.
class TAreaGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TAreaGridHeader(QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
};

class TAreaGrid : public QTableView {
    Q_OBJECT
public:
    explicit TAreaGrid(QWidget* parent);

    TAreaGridModel* Model() const { return GridModel; }

    // Sets every column to its default width, the grid's height to 343 pixels when the columns
    // are wider than the grid and to 352 otherwise, and then widens the last column when the
    // columns leave room (FitLastColumn). Runs at every refresh and when the grid's width
    // changes.
    void LayoutColumns();
    // The grid's height at the window's designed size; a taller window gives the grid the
    // extra room (the panels below keep their height).
    void SetGridHeight(int height);
    int BaseHeight() const { return GridHeight; }
    // The width inside the grid's frame.
    int ClientWidth() const;
    // The pixel width the columns take.
    int ColumnsWidth() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // The current row is always the selected one: no click or key takes the selection away.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    // Typed letters move no row: finding an area by name is the quick search's job.
    void keyboardSearch(const QString& search) override;
    void resizeEvent(QResizeEvent* event) override;
    // Scrolled to the end, the rows still start at the top with a whole row: the last rows
    // are all in sight and the room left over stays empty below them.
    void scrollContentsBy(int dx, int dy) override;

private:
    void KeepTopRowWhole();

    TAreaGridModel* GridModel;
    int LaidOutWidth = -1;
    int GridHeight = GridHeightFits;
};
