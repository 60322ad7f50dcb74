/*
 * Edits the links of one area as a table with a node address and four marks in each row. EditArea
 * builds Rows from the area, runs the dialog modally and stores Rows back only on OK; until then
 * edits touch Rows alone and end in ShowLinkRows, which resets the model and restores the current
 * cell. TLinksModel reads Rows by reference and appends the stray nodes, which the delegate greys
 * and the grid keeps its cursor out of. Keys of the grid reach GridKeyDown through eventFilter.
 */
#include "ui/dialogs/linkseditor.h"

#include "areas/datas.h"
#include "ui/areagrid.h"
#include "ui/dialogs/linkaddressdialog.h"
#include "ui/dialogs/mnemonicbuttons.h"
#include "ui/messagebox.h"
#include "ui/screentext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int HelpTopic = 3;
constexpr int LinksRowHeight = 20;
constexpr int VisibleRows = 10;
const QColor CurrentBack(0, 0, 255);
const QColor StrayText(128, 128, 128);

// The column order is shared with TLinksModel::Mark and the marks arrays of the editor: 1 passive,
// 2 read-only, 3 update, 4 seen-by. A change has to be made in all of them.
const char* const Heads[] = {"Node", "Psv", "RO", "Upd", "SB"};

// The keypad's *, + and - work on a whole column; this tells them from the same characters on the
// main keyboard.
bool IsKeypad(const QKeyEvent* key) {
    return (key->modifiers() & Qt::KeypadModifier) != 0;
}

} // namespace

// ---- model -----------------------------------------------------------------------------------

TLinksModel::TLinksModel(const TLinkRows& rows, const TScreenText& text, QObject* parent)
    : QAbstractTableModel(parent), Rows(rows), Text(text) {}

// The model owns the stray rows but only refers to the editor's Rows, which have already changed
// by the time this runs. The reset makes the view read both again and drops its current cell, so
// the caller has to set that anew.
void TLinksModel::Reset(TLinkRows stray) {
    beginResetModel();
    Stray = std::move(stray);
    endResetModel();
}

int TLinksModel::LinkCount() const {
    return static_cast<int>(Rows.size());
}

// Links come first and stray nodes follow. With 3 links and 2 stray nodes, row 2 is Rows[2] and
// row 4 is Stray[1]. There is no range check: row must be below rowCount().
const TLinks& TLinksModel::Entry(int row) const {
    return row < LinkCount() ? Rows[static_cast<size_t>(row)]
                             : Stray[static_cast<size_t>(row - LinkCount())];
}

// Static, so that the delegate can use it too. The node column has no mark and gives false.
bool TLinksModel::Mark(const TLinks& entry, int column) {
    switch (column) {
    case 1:
        return entry.IsPassive;
    case 2:
        return entry.IsReadOnly;
    case 3:
        return entry.IsUpdate;
    case 4:
        return entry.IsSeenBy;
    default:
        return false;
    }
}

int TLinksModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent has none; the same holds for the columns.
    return parent.isValid() ? 0 : LinkCount() + static_cast<int>(Stray.size());
}

int TLinksModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant TLinksModel::data(const QModelIndex& index, int role) const {
    // An index taken before a link was deleted may lie past the end, and Entry would read outside
    // the vectors.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TLinks& entry = Entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) {
            return Text.Oem(entry.Link);
        }
        return Mark(entry, index.column()) ? QStringLiteral("\u2713") : QString();
    case Qt::CheckStateRole:
        if (index.column() > 0) {
            // The state is for reading only: flags() gives no user-checkable flag, so the view
            // cannot toggle a mark itself and changes go through the editor.
            return Mark(entry, index.column()) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::ToolTipRole:
        if (IsStray(index.row())) {
            return QStringLiteral("Not a link of the area: a read-only, update or seen-by node "
                                  "that is kept as it is");
        }
        return {};
    default:
        return {};
    }
}

QVariant TLinksModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5) {
        return QString::fromLatin1(Heads[section]);
    }
    return {};
}

Qt::ItemFlags TLinksModel::flags(const QModelIndex& index) const {
    // A stray row can be neither selected nor made current by a click, which keeps the edits of
    // the current row within Rows.
    if (!index.isValid() || IsStray(index.row())) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- painting --------------------------------------------------------------------------------

void TLinksDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // The cast is unchecked: the delegate works only on a view that has TLinksModel set directly,
    // with no proxy model between.
    const auto* model = static_cast<const TLinksModel*>(index.model());
    const bool stray = model->IsStray(index.row());
    // The blue follows the selection and not the focus, so the current cell stays marked while a
    // button has the focus.
    const bool current = !stray && (option.state & QStyle::State_Selected);
    const QColor back = current ? CurrentBack : option.palette.color(QPalette::Base);
    const QColor fore = current ? QColor(Qt::white)
                        : stray ? StrayText
                                : option.palette.color(QPalette::Text);
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, back);
    // A long address is cut at the cell's edge instead of running into the first mark column.
    painter->setClipRect(r);
    const TLinks& entry = model->Entry(index.row());
    if (index.column() == 0) {
        painter->setFont(option.font);
        painter->setPen(fore);
        painter->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
    } else if (TLinksModel::Mark(entry, index.column())) {
        // The mark is painted by the area grid's routine in the colour chosen above; the check
        // character from the model's display role is not drawn.
        TAreaGridDelegate::PaintCheck(painter, QPoint(r.x() + 6, r.y() + 2), fore);
    }
    painter->restore();
}

// ---- view ------------------------------------------------------------------------------------

TLinksGrid::TLinksGrid(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("LinksGrid"));
    setHorizontalHeader(new TAreaGridHeader(this));
    setItemDelegate(new TLinksDelegate(this));
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(LinksRowHeight);
    rows->setDefaultSectionSize(LinksRowHeight);
    rows->hide();
    // One cell is selected, not a row, because its column decides which mark the keys change.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of stepping through the cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The editor counts the bar's width into the grid's fixed size; shown at all times, it leaves
    // the columns the same room for any number of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    horizontalHeader()->setFont(bold);
}

// Keeps keyboard moves on the links. With 3 links and 2 stray nodes a target in row 4 becomes row
// 2, the last link. Without links there is no cell to go to, even if stray nodes are shown.
QModelIndex TLinksGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    const TLinksModel* links = Model();
    if (links == nullptr || links->LinkCount() == 0) {
        return QModelIndex();
    }
    const int column = moved.isValid() ? moved.column() : std::max(0, currentIndex().column());
    // If the base finds no target, the current row is kept; a current row of -1 is lifted to 0.
    const int row = moved.isValid() ? std::min(moved.row(), links->LinkCount() - 1)
                                    : std::clamp(currentIndex().row(), 0, links->LinkCount() - 1);
    return links->index(row, column);
}

// Does nothing, so that typed characters do not make the current cell jump to a matching address.
void TLinksGrid::keyboardSearch(const QString&) {}

// ---- editor ----------------------------------------------------------------------------------

TLinksEditor::TLinksEditor(TLinkAddressDialog& addressDialog, const TScreenText& text,
                           QWidget* parent)
    : QDialog(parent), AddressDialog(addressDialog), Text(text) {
    setObjectName(QStringLiteral("LinksEditor"));
    setWindowTitle(QStringLiteral("Links"));
    setModal(true);

    LinksGrid = new TLinksGrid(this);
    Model = new TLinksModel(Rows, Text, this);
    LinksGrid->setModel(Model);
    LinksGrid->setColumnWidth(0, LinksNodeColumnWidth);
    for (int column = 1; column < 5; ++column) {
        LinksGrid->setColumnWidth(column, LinksMarkColumnWidth);
    }
    LinksGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int frame = 2 * LinksGrid->frameWidth();
    // The width is the node column, four mark columns, both frame edges and the scroll bar. The
    // height is the header and ten rows of 20 pixels, 200 in all, plus the frame.
    LinksGrid->setFixedSize(LinksNodeColumnWidth + 4 * LinksMarkColumnWidth + frame +
                                LinksGrid->verticalScrollBar()->sizeHint().width(),
                            GridRowHeight + VisibleRows * LinksRowHeight + frame);
    // The grid's keys are looked at before the table view gets them, since it would handle some of
    // them in its own way.
    LinksGrid->installEventFilter(this);
    LinksGrid->hide();

    StrayNote = new QLabel(QStringLiteral("Greyed: read-only, update or seen-by nodes that are "
                                          "no link of the area; they are kept as they are."),
                           this);
    StrayNote->setObjectName(QStringLiteral("StrayNote"));
    StrayNote->setWordWrap(true);
    // The grid has its final size by now, so the note wraps at the width of the table.
    StrayNote->setFixedWidth(LinksGrid->width());
    StrayNote->hide();

    OkButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    AddButton = new TMnemonicButton(QStringLiteral("&Add"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    DeleteButton = new TMnemonicButton(QStringLiteral("&Delete"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    // OK only ends the modal loop; the rows are stored by EditArea after exec() has returned.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(AddButton, &QPushButton::clicked, this, &TLinksEditor::AddLink);
    connect(DeleteButton, &QPushButton::clicked, this, &TLinksEditor::DeleteLink);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addSpacing(12);
    buttons->addWidget(AddButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch(1);
    auto* table = new QVBoxLayout;
    table->addWidget(LinksGrid);
    table->addWidget(StrayNote);
    table->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(table);
    layout->addLayout(buttons);
    // The table's room is kept while it is hidden: the window keeps its size.
    QSizePolicy keep = LinksGrid->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    LinksGrid->setSizePolicy(keep);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TLinksEditor::~TLinksEditor() = default;

bool TLinksEditor::EditArea(TArea& area, const TNodeContext& ctx) {
    // Both are needed before ShowLinkRows runs below, as it works out the stray nodes from them.
    Area = &area;
    Context = ctx;
    LinksGrid->hide();
    BuildLinkRows(area, Rows, ctx);
    AddAtOpening = false;
    if (Rows.empty()) {
        // The editor is not open yet, so the question is put over the parent window if there is
        // one.
        QWidget* over = parentWidget() ? parentWidget() : this;
        if (!TMessageBox::Ask(over, QStringLiteral("No links assigned. Add Link?"))) {
            // A refusal counts as a cancel: the state is cleared, the area stays as it was and the
            // editor does not open.
            Area = nullptr;
            Rows.clear();
            return false;
        }
        // The address cannot be asked for yet; showEvent picks this flag up once the editor is on
        // its way to the screen.
        AddAtOpening = true;
    }
    ShowLinkRows();
    // The first link's node cell becomes current; with no links the call does nothing.
    SetCurrent(0, 0);
    const bool confirmed = exec() == QDialog::Accepted;
    if (confirmed) {
        // The only place where the caller's area is written. After a cancel the edited rows are
        // simply not stored.
        StoreLinkRows(area, Rows, ctx);
    }
    Area = nullptr;
    return confirmed;
}

void TLinksEditor::AddLink() {
    if (Area == nullptr) {
        return;
    }
    const std::optional<std::string> address =
        AddressDialog.AskAddress(PrimaryAddress(*Area, Context));
    if (address) {
        // A new link starts with all four marks off.
        Rows.push_back(TLinks{*address, false, false, false, false});
    }
    // The model has to know the new row before SetCurrent can make it current, so the order
    // matters.
    ShowLinkRows();
    if (address) {
        SetCurrent(static_cast<int>(Rows.size()) - 1, 0);
    }
    if (LinksGrid->isVisible()) {
        LinksGrid->setFocus(Qt::OtherFocusReason);
    }
}

void TLinksEditor::DeleteLink() {
    if (Rows.empty()) {
        return;
    }
    if (TMessageBox::Ask(this, QStringLiteral("Delete link?"))) {
        // -1 when no cell is current; then nothing is erased, even after a yes.
        const int row = CurrentRow();
        if (row >= 0 && row < static_cast<int>(Rows.size())) {
            Rows.erase(Rows.begin() + row);
        }
    }
    // The current index still has the old row number. After row 1 of 3 is deleted the cursor stays
    // on row 1, now the next link; after row 2 is deleted it is clamped to row 1.
    ShowLinkRows();
}

void TLinksEditor::ToggleLinkCell() {
    const int row = CurrentRow();
    const int column = CurrentColumn();
    if (row < 0 || row >= static_cast<int>(Rows.size()) || column < 1 || column > 4) {
        return;
    }
    TLinks& entry = Rows[static_cast<size_t>(row)];
    // Maps the columns to the fields: column 3 is marks[2], IsUpdate. The check above rules out
    // column 0, which would index before the array.
    bool* marks[] = {&entry.IsPassive, &entry.IsReadOnly, &entry.IsUpdate, &entry.IsSeenBy};
    *marks[column - 1] = !*marks[column - 1];
    ShowLinkRows();
}

void TLinksEditor::InvertLinkColumn() {
    const int column = CurrentColumn();
    // The node column has no mark to invert, so nothing happens there.
    if (column < 1 || column > 4) {
        return;
    }
    // Each link is flipped on its own: on, off, on becomes off, on, off. Stray nodes are not in
    // Rows and keep their state.
    for (TLinks& entry : Rows) {
        bool* marks[] = {&entry.IsPassive, &entry.IsReadOnly, &entry.IsUpdate, &entry.IsSeenBy};
        *marks[column - 1] = !*marks[column - 1];
    }
    ShowLinkRows();
}

// Gives every link the same mark in the current column. Only the column counts here, whichever row
// the cursor is on.
void TLinksEditor::SetLinkColumn(bool value) {
    const int column = CurrentColumn();
    if (column < 1 || column > 4) {
        return;
    }
    for (TLinks& entry : Rows) {
        bool* marks[] = {&entry.IsPassive, &entry.IsReadOnly, &entry.IsUpdate, &entry.IsSeenBy};
        *marks[column - 1] = value;
    }
    ShowLinkRows();
}

void TLinksEditor::ShowLinkRows() {
    // Read before the model is reset, because the reset clears the current index.
    const int row = CurrentRow();
    const int column = CurrentColumn();
    // What a store of the rows would keep of the status nodes that are no link.
    TLinkRows stray;
    if (Area != nullptr) {
        // StoreLinkRows writes into the area it is given, so it works on a copy and the real area
        // waits for OK. Using the rows as edited so far makes the grey rows match what OK would
        // leave.
        TArea preview = *Area;
        StoreLinkRows(preview, Rows, Context);
        stray = StrayStatusNodes(preview, Context);
    }
    // Taken before the vector is moved into the model, after which its contents cannot be relied
    // on.
    const bool anyStray = !stray.empty();
    Model->Reset(std::move(stray));
    StrayNote->setVisible(anyStray);
    // Stray nodes alone keep the table on screen, though no cell can be current then.
    if (Rows.empty() && !anyStray) {
        LinksGrid->hide();
        return;
    }
    LinksGrid->show();
    if (!Rows.empty()) {
        // With no current cell before, -1 and -1 become row 0, column 0.
        SetCurrent(std::clamp(row, 0, static_cast<int>(Rows.size()) - 1), std::max(column, 0));
    }
}

int TLinksEditor::CurrentRow() const {
    const QModelIndex current = LinksGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TLinksEditor::CurrentColumn() const {
    const QModelIndex current = LinksGrid->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void TLinksEditor::SetCurrent(int row, int column) {
    // Only link rows can be current, so a row number among the stray nodes is ignored; the column
    // is clamped instead.
    if (row < 0 || row >= static_cast<int>(Rows.size())) {
        return;
    }
    const QModelIndex index = Model->index(row, std::clamp(column, 0, 4));
    // The cell must be selected as well as current, since the delegate paints the selection; the
    // clear removes the old blue cell.
    LinksGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    LinksGrid->scrollTo(index);
}

void TLinksEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A hidden grid cannot take the focus, so the editor takes it and still gets the keys.
    if (LinksGrid->isVisible()) {
        LinksGrid->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
    if (AddAtOpening) {
        // Cleared at once, so that another show, as after minimising, does not ask for an address
        // again.
        AddAtOpening = false;
        // The address is asked for over the open editor.
        QTimer::singleShot(0, this, &TLinksEditor::AddLink);
    }
}

void TLinksEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        emit HelpRequested(HelpTopic);
        return;
    }
    // Esc is handled by QDialog, which rejects the dialog.
    QDialog::keyPressEvent(event);
}

bool TLinksEditor::eventFilter(QObject* watched, QEvent* event) {
    // The filter is on the grid alone, so keys pressed on the buttons keep their usual effect.
    if (watched == LinksGrid && event->type() == QEvent::KeyPress &&
        GridKeyDown(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A true result means the key is used up and the table view does not see it.
bool TLinksEditor::GridKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OkButton->click();
        return true;
    case Qt::Key_Space: {
        // In the node column this changes nothing, but the cursor still moves down.
        ToggleLinkCell();
        // Then the key acts as the Down arrow.
        const int row = CurrentRow();
        // From row 0 of 3 the cursor goes to row 1. On the last link it stays, so a second Space
        // there flips the same mark back.
        if (row >= 0 && row + 1 < static_cast<int>(Rows.size())) {
            SetCurrent(row + 1, CurrentColumn());
        }
        return true;
    }
    case Qt::Key_Asterisk:
        // Without the keypad the key goes on to the view, where keyboardSearch ignores the
        // character; + and - below work alike.
        if (IsKeypad(key)) {
            InvertLinkColumn();
            return true;
        }
        return false;
    case Qt::Key_Plus:
        if (IsKeypad(key)) {
            SetLinkColumn(true);
            return true;
        }
        return false;
    case Qt::Key_Minus:
        if (IsKeypad(key)) {
            SetLinkColumn(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}
