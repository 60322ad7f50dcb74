/*
 * Builds a list whose rows all have one fixed height, and a framed box that stacks a title over a
 * widget handed to it. A list with more than one column wraps its items in a grid, and each resize
 * works out the cell width again, so the columns go on sharing the viewport equally. The box takes
 * its colours from palettes and becomes the parent of its content.
 */
#include "ui/panels.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Every item exactly ListItemHeight pixels high.
class TFixedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), ListItemHeight);
    }
};

} // namespace

TListBox::TListBox(const QString& objectName, int columns, QWidget* parent)
    : QListWidget(parent), Columns(columns) {
    setObjectName(objectName);
    setItemDelegate(new TFixedItemDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (Columns > 1) {
        setFlow(QListView::TopToBottom);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        UpdateGrid();
    }
}

void TListBox::SetItems(const QStringList& texts) {
    // Painting is off between clearing and refilling, so the list is not seen empty in between.
    setUpdatesEnabled(false);
    clear();
    addItems(texts);
    setUpdatesEnabled(true);
}

void TListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    if (Columns > 1) {
        UpdateGrid();
    }
}

void TListBox::UpdateGrid() {
    // Integer division rounds down so that the columns fit: 301 pixels for 2 columns give cells of
    // 150. A width of 0 would make the grid size empty, which turns the grid off, hence at least
    // 1.
    setGridSize(QSize(std::max(1, viewport()->width() / Columns), ListItemHeight));
}

TTitledBox::TTitledBox(const QString& title, QWidget* content, int width, QWidget* parent)
    : QFrame(parent), Title(new QLabel(title, this)), Content(content) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    setPalette(pal);
    resize(width, LowerPanelHeight);
    setMinimumWidth(20);

    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    QPalette titlePal = Title->palette();
    titlePal.setColor(QPalette::WindowText, Qt::white);
    Title->setPalette(titlePal);
    Title->setFixedHeight(18);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0); // inside the one-pixel border
    layout->setSpacing(0);
    layout->addWidget(Title);
    content->setParent(this);
    // The stretch gives the content all the height the title leaves: at first 157 - 2 (border) -
    // 18 (title) = 137 pixels.
    layout->addWidget(content, 1);
}
