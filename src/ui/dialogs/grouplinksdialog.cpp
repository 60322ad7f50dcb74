/*
 * Collects one operation on links: what to do, an address or mask, and a three-state value for
 * each of four link properties. AskOperation resets the choices and runs the dialog modally.
 * Confirm checks the text and fills Confirmed just before it accepts, so Params() should be read
 * after AskOperation has returned true. Rows of both lists are tied by position to data: the
 * operation row is cast to TGroupLinkOp, and property row i becomes Items[i]. No area is changed
 * here.
 */
#include "ui/dialogs/grouplinksdialog.h"

#include "areas/addrutil.h"
#include "settings/settings.h"
#include "ui/messagebox.h"
#include "ui/screentext.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int GroupLinksHelpTopic = 4;

// Turns the check state of a property item into the value kept in Items; Qt::PartiallyChecked
// takes the default branch.
TCheckState StateOf(Qt::CheckState state) {
    switch (state) {
    case Qt::Checked:
        return TCheckState::Checked;
    case Qt::Unchecked:
        return TCheckState::Unchecked;
    default:
        return TCheckState::Grayed;
    }
}

} // namespace

TGroupLinksDialog::TGroupLinksDialog(const TScreenText& text, const TSettings& settings,
                                     QWidget* parent)
    : TKeyPreviewDialog(GroupLinksHelpTopic, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Text(text), Settings(settings) {
    setObjectName(QStringLiteral("GroupLinksDialog"));
    setWindowTitle(QStringLiteral("Group Links Operation"));
    setModal(true);

    QFont bold = font();
    bold.setBold(true);

    OperationList = new QListWidget(this);
    OperationList->setObjectName(QStringLiteral("OperationList"));
    OperationList->setFrameShape(QFrame::NoFrame);
    OperationList->setFont(bold);
    // Confirm casts the row number to TGroupLinkOp, so these captions must stay in the order of
    // the enum's values.
    OperationList->addItems({QStringLiteral("Add link"), QStringLiteral("Delete link"),
                             QStringLiteral("Change Status")});
    OperationList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for three rows plus 8 pixels: a row hint of 17 gives 59. The font and the rows have to
    // be set first, because sizeHintForRow(0) returns -1 for an empty list.
    OperationList->setFixedSize(130, 3 * OperationList->sizeHintForRow(0) + 8);

    PropertyList = new QListWidget(this);
    PropertyList->setObjectName(QStringLiteral("PropertyList"));
    // The position of a caption is its index in TGroupLinkParams::Items, so reordering the
    // captions would swap properties without an error.
    for (const QString& caption : {QStringLiteral("Passive"), QStringLiteral("Read Only"),
                                   QStringLiteral("Update"), QStringLiteral("Add Seenby")}) {
        auto* item = new QListWidgetItem(caption, PropertyList);
        // A click on the box or Space moves on: unchecked, grayed, checked, unchecked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsUserTristate);
        item->setCheckState(Qt::PartiallyChecked);
    }
    PropertyList->setFixedSize(130, 4 * PropertyList->sizeHintForRow(0) + 8);

    LinkEdit = new QLineEdit(this);
    LinkEdit->setObjectName(QStringLiteral("LinkEdit"));
    LinkEdit->setFont(bold);

    OkButton = NewDialogButton(TDialogButton::Ok, this);
    SetEnterButton(OkButton);
    CancelButton = NewDialogButton(TDialogButton::Cancel, this);
    connect(OkButton, &QPushButton::clicked, this, &TGroupLinksDialog::Confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OperationList, &QListWidget::currentRowChanged, this,
            &TGroupLinksDialog::OperationChosen);

    auto* top = new QHBoxLayout;
    top->addWidget(OperationList);
    top->addStretch(1);
    top->addWidget(PropertyList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LinkEdit);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TGroupLinksDialog::~TGroupLinksDialog() = default;

bool TGroupLinksDialog::AskOperation() {
    if (LinkEdit->text().isEmpty()) {
        LinkEdit->setText(QStringLiteral("*"));
    }
    {
        // The choice is set without its signal: OperationChosen runs once, below.
        const QSignalBlocker quiet(OperationList);
        OperationList->setCurrentRow(0);
    }
    // If row 0 is still current from the last use, the signal would not fire at all; the direct
    // call grays the items in that case too.
    OperationChosen();
    // The size has to be settled before the centring below reads it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        // On a work area of 1920x1040 a frame of 400x200 goes 760 to the right of and 420 below
        // the area's origin.
        move(desktop.x() + (desktop.width() - frameGeometry().width()) / 2,
             desktop.y() + (desktop.height() - frameGeometry().height()) / 2);
    }
    return exec() == QDialog::Accepted;
}

void TGroupLinksDialog::OperationChosen() {
    // Under Delete the disabled items stay grayed by the loop below, so Confirm then passes on
    // four Grayed values.
    PropertyList->setEnabled(OperationList->currentRow() != static_cast<int>(TGroupLinkOp::Delete));
    for (int i = 0; i < PropertyList->count(); ++i) {
        PropertyList->item(i)->setCheckState(Qt::PartiallyChecked);
    }
}

void TGroupLinksDialog::Confirm() {
    // Shared by the refusals. It only reports and moves the focus; the caller must return by
    // itself, or the dialog would go on to accept.
    const auto refuse = [this](const QString& message) {
        TMessageBox::Error(this, message);
        LinkEdit->setFocus(Qt::OtherFocusReason);
    };
    const QString typed = LinkEdit->text();
    if (typed.isEmpty()) {
        refuse(QStringLiteral("You must enter link or link mask"));
        return;
    }
    // This comes before ToOem, so that the conversion meets only characters the code page holds.
    if (const auto missing = Text.FirstLacking(typed, false)) {
        refuse(QStringLiteral("The link holds the character '%1', which the code page %2 of the "
                              "configuration files lacks.")
                   .arg(missing->Character, QString::fromStdString(Settings.OemCodePage)));
        return;
    }
    TGroupLinkParams params;
    // currentRow() is -1 when no row is current; that counts as row 0.
    const int op = std::max(0, OperationList->currentRow());
    params.Op = static_cast<TGroupLinkOp>(op);
    params.Text = Text.ToOem(typed);
    if (params.Op == TGroupLinkOp::Add) {
        // The address is added to areas of different addresses: only a full one means the
        // same node in each of them.
        const std::optional<std::string> full = CompleteAddress(params.Text, {});
        if (!full) {
            refuse(QStringLiteral("'%1' is not a FidoNet address: \"Add link\" takes one full "
                                  "address, zone:net/node or zone:net/node.point (masks are for "
                                  "\"Delete link\" and \"Change Status\").")
                       .arg(typed));
            return;
        }
        // The completed form replaces the typed one. For the other operations the text stays as
        // typed, since it may be a mask.
        params.Text = *full;
    }
    // The loop runs over Items, not over the list: item() returns null past the last row, so Items
    // must not be longer than the captions.
    for (size_t i = 0; i < params.Items.size(); ++i) {
        params.Items[i] = StateOf(PropertyList->item(static_cast<int>(i))->checkState());
    }
    // Reached only after the checks have passed; a cancelled run leaves the parameters of the
    // previous confirmation in place.
    Confirmed = params;
    accept();
}

void TGroupLinksDialog::showEvent(QShowEvent* event) {
    TKeyPreviewDialog::showEvent(event);
    OperationList->setFocus(Qt::OtherFocusReason);
}
