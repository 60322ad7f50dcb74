/*
 * Shows the findings of a check as a sortable list and leads from a finding to its area through a
 * callback given by the opener. SetFindings takes over the findings in Shown and builds a row for
 * each; a row keeps its index into Shown, so CurrentFinding finds the right record however the
 * list is sorted. The detail box and the jump to an area both start from CurrentFinding. Enter in
 * the list and the hiding of the parent window arrive through eventFilter. A new check is only
 * asked for by signal; its results come back through SetFindings.
 */
#include "ui/dialogs/checkwindow.h"

#include "ui/screentext.h"
#include "ui/windowstate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

constexpr int HelpTopic = 12;
const QString StateKey = QStringLiteral("CheckWindow");

// Texts that differ only in case compare equal here, which leaves their order to the next key.
int Compare(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// A row of the list. Each column sorts by its own value, then by where the finding stands
// (file, line) and last by the check's order, so that equal keys keep a stable order.
class TFindingItem : public QTreeWidgetItem {
public:
    // Handing the list to the base constructor appends the row to it, and the list then owns the
    // row.
    TFindingItem(QTreeWidget* list, size_t index, const TFinding& finding, const TScreenText& text)
        : QTreeWidgetItem(list), Index(index), Line(finding.Line) {
        setText(TCheckWindow::FileColumn, text.Message(finding.FileName));
        // A finding without a line number shows an empty cell, but Line keeps its value and still
        // takes part in the sorting.
        setText(TCheckWindow::LineColumn, Line > 0 ? QString::number(Line) : QString());
        setText(TCheckWindow::AreaColumn, text.Oem(finding.Area));
        // One line in the list; the whole text is shown below it.
        QString problem = text.Message(finding.Text);
        problem.replace(QLatin1Char('\n'), QLatin1Char(' '));
        setText(TCheckWindow::ProblemColumn, problem);
        setTextAlignment(TCheckWindow::LineColumn, Qt::AlignRight | Qt::AlignVCenter);
    }

    // The cast relies on the list holding no other kind of item. Index differs from row to row, so
    // two different rows are never equal.
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto& that = static_cast<const TFindingItem&>(other);
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        int first = 0;
        switch (column) {
        case TCheckWindow::LineColumn:
            first = Line < that.Line ? -1 : (Line > that.Line ? 1 : 0);
            break;
        case TCheckWindow::AreaColumn:
        case TCheckWindow::ProblemColumn:
            first = Compare(text(column), that.text(column));
            break;
        // The file column needs no key of its own, as the file is compared next in any case.
        default:
            break;
        }
        if (first != 0) {
            return first < 0;
        }
        const int file =
            Compare(text(TCheckWindow::FileColumn), that.text(TCheckWindow::FileColumn));
        if (file != 0) {
            return file < 0;
        }
        return std::tie(Line, Index) < std::tie(that.Line, that.Index);
    }

    size_t Index; // in the check's order
    // Kept as a number beside the cell's text, for sorting.
    int Line;
};

} // namespace

TCheckWindow::TCheckWindow(const TScreenText& text, TGoToArea goToArea, QWidget* parent)
    : QDialog(parent), Text(text), GoToArea(std::move(goToArea)) {
    setObjectName(QStringLiteral("CheckWindow"));
    setWindowTitle(QStringLiteral("Check"));
    setSizeGripEnabled(true);
    resize(760, 460);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);

    FindingsList = new QTreeWidget(this);
    FindingsList->setObjectName(QStringLiteral("FindingsList"));
    FindingsList->setRootIsDecorated(false);
    // Lets the view measure one row for all. It holds because the line breaks of a problem text
    // are replaced by blanks in its row.
    FindingsList->setUniformRowHeights(true);
    FindingsList->setAllColumnsShowFocus(true);
    FindingsList->setSelectionMode(QAbstractItemView::SingleSelection);
    FindingsList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"),
                                   QStringLiteral("Area"), QStringLiteral("Problem")});
    FindingsList->header()->setStretchLastSection(true);
    FindingsList->header()->setSectionsClickable(true);
    FindingsList->setColumnWidth(FileColumn, 160);
    FindingsList->setColumnWidth(LineColumn, 50);
    FindingsList->setColumnWidth(AreaColumn, 160);
    // The check's own order until a column's header is clicked.
    FindingsList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's indicator, so the indicator has to be set
    // to no column before this.
    FindingsList->setSortingEnabled(true);
    // The filter sees Enter before the list does, so the key can mean "go to the area".
    FindingsList->installEventFilter(this);
    // The window goes with the window it stands beside.
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }

    DetailBox = new QPlainTextEdit(this);
    DetailBox->setObjectName(QStringLiteral("DetailBox"));
    DetailBox->setReadOnly(true);
    DetailBox->setMaximumHeight(64);
    DetailBox->setTabChangesFocus(true);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setTextFormat(Qt::PlainText);

    GoToAreaButton = new QPushButton(QStringLiteral("Go to Area"), this);
    GoToAreaButton->setObjectName(QStringLiteral("GoToAreaButton"));
    CheckAgainButton = new QPushButton(QStringLiteral("Check Again"), this);
    CheckAgainButton->setObjectName(QStringLiteral("CheckAgainButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Enter belongs to the list (go to the area), never to a button the focus is not on.
    for (QPushButton* button : {GoToAreaButton, CheckAgainButton, CloseButton}) {
        button->setAutoDefault(false);
    }
    connect(GoToAreaButton, &QPushButton::clicked, this, &TCheckWindow::GoToCurrentArea);
    // Passed on as the window's own signal; the findings shown stay until SetFindings is called.
    connect(CheckAgainButton, &QPushButton::clicked, this, &TCheckWindow::CheckAgainRequested);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(FindingsList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { GoToCurrentArea(); });
    // The status text speaks of the finding last tried, so it goes as soon as another row becomes
    // current.
    connect(FindingsList, &QTreeWidget::currentItemChanged, this, [this] {
        StatusLabel->clear();
        ShowCurrentDetail();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel, 1);
    buttons->addWidget(GoToAreaButton);
    buttons->addWidget(CheckAgainButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel);
    layout->addWidget(FindingsList, 1);
    layout->addWidget(DetailBox);
    layout->addLayout(buttons);
    // Puts the finished widgets into the state of an empty check, so it has to follow their
    // creation.
    SetFindings({}, 0);
}

TCheckWindow::~TCheckWindow() = default;

void TCheckWindow::SetFindings(std::vector<TFinding> findings, int changedAreas) {
    // Replaced before the rows are made, as their indexes refer to the new vector. Pointers from
    // CurrentFinding and references from Findings to the old elements end here.
    Shown = std::move(findings);
    FindingsList->clear();
    // Rows are added in the check's order and sorted as the header shows.
    FindingsList->setSortingEnabled(false);
    for (size_t i = 0; i < Shown.size(); ++i) {
        new TFindingItem(FindingsList, i, Shown[i], Text);
    }
    // The column chosen in the header stays in force for the new findings, so a repeated check
    // keeps the operator's sorting.
    FindingsList->setSortingEnabled(true);
    // Runs after the sorting, so the row at the top of the list becomes current, which need not be
    // the first finding of the check.
    if (FindingsList->topLevelItemCount() > 0) {
        FindingsList->setCurrentItem(FindingsList->topLevelItem(0));
    }
    // Done here as well as in the handler of the current row, because without findings no row is
    // made current.
    StatusLabel->clear();
    ShowCurrentDetail();
    GoToAreaButton->setEnabled(!Shown.empty());

    QString summary;
    if (Shown.empty()) {
        summary = QStringLiteral("No findings: nothing in the configuration stands in the way "
                                 "of mail.");
    } else {
        summary = Shown.size() == 1 ? QStringLiteral("1 finding.")
                                    : QStringLiteral("%1 findings.").arg(Shown.size());
        summary += QStringLiteral(" Enter or a double-click shows a finding's area in the grid.");
    }
    // Added to either summary, hence the leading blank: 3 findings and 2 changed areas give "3
    // findings.", the hint about Enter and then "2 areas are changed and not saved".
    if (changedAreas > 0) {
        summary += changedAreas == 1
                       ? QStringLiteral(" 1 area is changed and not saved: its findings are of "
                                        "the area as edited.")
                       : QStringLiteral(" %1 areas are changed and not saved: their findings are "
                                        "of the areas as edited.")
                             .arg(changedAreas);
    }
    SummaryLabel->setText(summary);
}

// The pointer leads into Shown and holds until the next SetFindings. The index is checked against
// the size, so a row without a matching finding gives nullptr.
const TFinding* TCheckWindow::CurrentFinding() const {
    const auto* item = static_cast<const TFindingItem*>(FindingsList->currentItem());
    return item && item->Index < Shown.size() ? &Shown[item->Index] : nullptr;
}

void TCheckWindow::ShowCurrentDetail() {
    const TFinding* finding = CurrentFinding();
    // Made from the finding and not from the row, so line breaks folded in the list are not lost
    // here.
    DetailBox->setPlainText(finding ? Text.Message(FindingLine(*finding)) : QString());
}

void TCheckWindow::GoToCurrentArea() {
    const TFinding* finding = CurrentFinding();
    // Nothing happens without a current row or when the window was made with an empty callback.
    if (!finding || !GoToArea) {
        return;
    }
    // The callback's reason is shown as it comes; after a jump that worked it is empty, which
    // clears the label.
    StatusLabel->setText(GoToArea(*finding));
}

void TCheckWindow::showEvent(QShowEvent* event) {
    RestoreWindowState(this, StateKey, true);
    QDialog::showEvent(event);
}

// The state is stored on hiding and not on a button, so Close, Escape and a hide that follows the
// parent are all covered.
void TCheckWindow::hideEvent(QHideEvent* event) {
    SaveWindowState(this, StateKey);
    QDialog::hideEvent(event);
}

bool TCheckWindow::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous hide comes from the window system, for example on minimising, and leaves this
    // window alone. The event is not swallowed, so the parent still handles its own hiding.
    if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous()) {
        hide();
    }
    if (watched == FindingsList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            GoToCurrentArea();
            // The key ends here, so neither the list nor the dialog acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys the focused widget did not use; plain F1 asks for the help topic and the rest goes
// to QDialog.
void TCheckWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        emit HelpRequested(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
