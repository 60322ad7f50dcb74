/*
 * Asks for one FidoNet address and returns it in full form. AskAddress stores the reference
 * address and runs the window modally; Confirm completes the typed text against that reference and
 * accepts only if this works, leaving the result in Address for AskAddress to return. From show to
 * hide an application-wide event filter lets KeyPreview take Enter and Esc ahead of the text
 * field. One dialog object can serve many calls.
 */
#include "ui/dialogs/linkaddressdialog.h"

#include "areas/addrutil.h"
#include "ui/messagebox.h"
#include "ui/screentext.h"
#include "ui/smallwindows.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TLinkAddressDialog::TLinkAddressDialog(TShadow* shadow, const TScreenText& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Text(text) {
    setObjectName(QStringLiteral("LinkAddressDialog"));
    setWindowTitle(QStringLiteral("Enter Link Address"));
    setModal(true);

    // The window has no system frame, so this panel draws the outline and holds all the controls.
    FramePanel = new QFrame(this);
    FramePanel->setObjectName(QStringLiteral("FramePanel"));
    FramePanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    FramePanel->setLineWidth(1);

    TitleBand = new QLabel(QStringLiteral("Enter Link Address"), FramePanel);
    TitleBand->setObjectName(QStringLiteral("TitleBand"));
    QFont bold = TitleBand->font();
    bold.setBold(true);
    TitleBand->setFont(bold);
    QPalette band = TitleBand->palette();
    band.setColor(QPalette::Window, QColor(0, 0, 255));
    band.setColor(QPalette::WindowText, Qt::white);
    TitleBand->setPalette(band);
    // A label does not fill its background by default; without this the blue would not appear.
    TitleBand->setAutoFillBackground(true);
    TitleBand->setContentsMargins(6, 3, 6, 3);

    AddressEdit = new QLineEdit(FramePanel);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    AddressEdit->setFrame(false);
    AddressEdit->setFont(bold);
    AddressEdit->setMinimumWidth(220);

    OkButton = new QPushButton(QStringLiteral("OK"), FramePanel);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), FramePanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // With auto-default off neither button becomes the dialog's default, and Enter is left to
    // KeyPreview.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &TLinkAddressDialog::Confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* inner = new QVBoxLayout(FramePanel);
    inner->setContentsMargins(1, 1, 1, 8);
    inner->addWidget(TitleBand);
    auto* field = new QHBoxLayout;
    field->setContentsMargins(8, 6, 8, 6);
    field->addWidget(AddressEdit);
    inner->addLayout(field);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(8, 0, 8, 0);
    buttonRow->addLayout(buttons);
    inner->addLayout(buttonRow);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(FramePanel);
    // The window sizes itself to its contents.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    if (shadow) {
        shadow->Follow(this);
    }
}

TLinkAddressDialog::~TLinkAddressDialog() {
    // A dialog destroyed while still shown has not reached its own hideEvent, so the filter is
    // removed here.
    if (Previewing) {
        qApp->removeEventFilter(this);
    }
}

std::optional<std::string> TLinkAddressDialog::AskAddress(const std::string& reference) {
    // Set before exec(), because Confirm reads it while the modal loop is running.
    Reference = reference;
    Address.clear();
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The whole screen is used, task bar included. On 1920x1080 a window of 300x120 goes to
        // 810, 480 from the screen's origin.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return Address;
}

void TLinkAddressDialog::Confirm() {
    const QString typed = AddressEdit->text().trimmed();
    // With the reference 2:5020/100 the text "52" stands for 2:5020/52, and ".7" for 2:5020/100.7.
    // A full address needs no reference.
    const std::optional<std::string> full = CompleteAddress(Text.ToOem(typed), Reference);
    if (!full) {
        QString message = QStringLiteral("'%1' is not a FidoNet address: type zone:net/node or "
                                         "zone:net/node.point")
                              .arg(typed);
        // Completing the reference against nothing tests whether it is a full address itself. Only
        // then can it complete a short form, so only then are short forms suggested.
        if (CompleteAddress(Reference, {})) {
            message += QStringLiteral(", or a short form (net/node, node, .point) that the "
                                      "area's address %1 completes")
                           .arg(Text.Oem(Reference));
        }
        TMessageBox::Error(this, message + QLatin1Char('.'));
        AddressEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    Address = *full;
    accept();
}

void TLinkAddressDialog::showEvent(QShowEvent* event) {
    if (!Previewing) {
        qApp->installEventFilter(this);
        Previewing = true;
    }
    QDialog::showEvent(event);
}

void TLinkAddressDialog::setVisible(bool visible) {
    // The base call comes first: QDialog gives the focus to its first field in there, and the
    // lines below undo the selection this makes.
    QDialog::setVisible(visible);
    if (visible) {
        // The text of the last use stays, not selected (showing a dialog focuses its first
        // field as if by Tab, which selects it), with the cursor at its end.
        AddressEdit->setFocus(Qt::OtherFocusReason);
        AddressEdit->deselect();
        // The false argument moves the cursor without selecting the text it passes.
        AddressEdit->end(false);
    }
}

void TLinkAddressDialog::hideEvent(QHideEvent* event) {
    // A spontaneous hide comes from the window system, as on minimising. The filter then stays,
    // and the next showEvent finds Previewing set and adds none.
    if (Previewing && !event->spontaneous()) {
        qApp->removeEventFilter(this);
        Previewing = false;
    }
    QDialog::hideEvent(event);
}

bool TLinkAddressDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The message box of Confirm is a window of its own, so the Enter that closes it does not
        // press OK here again.
        if (widget != nullptr && widget->window() == this &&
            KeyPreview(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TLinkAddressDialog::KeyPreview(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed: it presses OK and goes no further.
        OkButton->click();
        return true;
    case Qt::Key_Escape:
        // exec() then returns Rejected and AskAddress gives no address, whatever has been typed.
        reject();
        return true;
    default:
        return false;
    }
}
