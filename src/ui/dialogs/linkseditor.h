// The links editor: the links of one area as a table of rows with their passive, read-only,
// update and seen-by marks, edited from the keyboard and stored into the area on OK.
#pragma once

#include "areas/nodes.h"
#include "edits/links.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>

class QKeyEvent;
class QLabel;
class QPushButton;
class TLinkAddressDialog;
class TScreenText;
struct TArea;

inline constexpr int LinksNodeColumnWidth = 150;
inline constexpr int LinksMarkColumnWidth = 50;

// The table's rows: the editor's link rows, then the status nodes of no link, greyed (neither
// current nor editable). Columns: Node, Psv, RO, Upd, SB.
class TLinksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TLinksModel(const TLinkRows& rows, const TScreenText& text, QObject* parent);

    // The rows changed: everything is read again, stray the nodes to show below them.
    void Reset(TLinkRows stray);
    int LinkCount() const;
    // A row of the table: a link row, or a status node of no link below them.
    const TLinks& Entry(int row) const;
    bool IsStray(int row) const { return row >= LinkCount(); }
    // The mark a column shows; column 0 shows none.
    static bool Mark(const TLinks& entry, int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const TLinkRows& Rows;
    const TScreenText& Text;
    TLinkRows Stray;
};

// Paints every cell: the current cell blue with white text, a set mark as a check mark, the
// status nodes of no link in grey.
class TLinksDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The table view: the cursor moves over the link rows only.
class TLinksGrid : public QTableView {
    Q_OBJECT
public:
    explicit TLinksGrid(QWidget* parent);
    TLinksModel* Model() const { return static_cast<TLinksModel*>(model()); }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;
};

class TLinksEditor : public QDialog {
    Q_OBJECT
public:
    // addressDialog and text outlive the editor.
    TLinksEditor(TLinkAddressDialog& addressDialog, const TScreenText& text,
                 QWidget* parent = nullptr);
    ~TLinksEditor() override;

    // Edits the links of area modally. An area without links first asks "No links assigned.
    // Add Link?": No closes at once. On OK the rows are stored into area (which is then
    // changed, even without an edit) and true is returned; after Cancel area is as it was.
    bool EditArea(TArea& area, const TNodeContext& ctx);

    // Add: a new row with the address the link address dialog gives.
    void AddLink();
    // Delete: asks "Delete link?"; Yes removes the current row.
    void DeleteLink();
    // The keys of the table on the current cell's column (columns 1 to 4; column 0 nothing).
    void ToggleLinkCell();
    void InvertLinkColumn();
    void SetLinkColumn(bool value);
    // The table from the rows: hidden while there is nothing to show.
    void ShowLinkRows();

    const TLinkRows& LinkRows() const { return Rows; }

    TLinksGrid* LinksGrid;
    QLabel* StrayNote; // says what the greyed rows are, shown with them
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* AddButton;
    QPushButton* DeleteButton;

signals:
    // F1: the help topic of the editor.
    void HelpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool GridKeyDown(QKeyEvent* key);
    int CurrentRow() const;
    int CurrentColumn() const;
    void SetCurrent(int row, int column);

    TLinkAddressDialog& AddressDialog;
    const TScreenText& Text;
    TLinkRows Rows;
    TLinksModel* Model;
    TArea* Area = nullptr;
    TNodeContext Context;
    bool AddAtOpening = false;
};
