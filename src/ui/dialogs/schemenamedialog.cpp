/*
 * Prompts for a scheme name in a modal, frameless dialog and returns the answer as an optional
 * text. The constructor builds the controls and wires the buttons to accept and reject; Ask then
 * fills the field, centres the dialog and blocks in exec until one of those two ends it. Enter,
 * Esc and F1 are handled in keyPressEvent, so they work without a default button.
 */
#include "ui/dialogs/schemenamedialog.h"

#include "ui/smallwindows.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TSchemeNameDialog::TSchemeNameDialog(TShadow* shadow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SchemeNameDialog"));
    setWindowTitle(QStringLiteral("Enter Scheme Name"));
    setModal(true);

    // A blue frame around everything, the title in white bold on it.
    QPalette frame = palette();
    // Set without a colour group, so the frame keeps the active highlight colour even while the
    // window is inactive.
    frame.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    setPalette(frame);
    setAutoFillBackground(true);

    TitleLabel = new QLabel(QStringLiteral("Enter Scheme Name:"), this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    QPalette white = TitleLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    TitleLabel->setPalette(white);

    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setFrame(false);
    NameEdit->setMinimumWidth(240);
    QPalette field = NameEdit->palette();
    field.setColor(QPalette::Base, Qt::white);
    field.setColor(QPalette::Text, Qt::black);
    NameEdit->setPalette(field);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton* button : {OkButton, CancelButton}) {
        // Neither button turns into the default by taking the focus; Enter is dealt with in
        // keyPressEvent.
        button->setAutoDefault(false);
        // Child widgets inherit the dialog's palette, so the buttons are given the application's
        // own back.
        button->setPalette(QGuiApplication::palette());
    }
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    // The margins are what remains visible of the blue background, as the frame.
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(TitleLabel);
    layout->addWidget(NameEdit);
    layout->addLayout(buttons);

    if (shadow != nullptr) {
        shadow->Follow(this);
    }
}

std::optional<QString> TSchemeNameDialog::Ask(const QString& text) {
    NameEdit->setText(text);
    // The size must be final before the position is computed from width() and height().
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an area starting at 0 and 1920 wide, a dialog 260 wide lands at x = (1920 - 260) / 2
        // = 830.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    const bool confirmed = exec() == QDialog::Accepted;
    // The keys go back to the editor, also where no window manager hands the focus back.
    if (QWidget* owner = parentWidget()) {
        owner->activateWindow();
    }
    if (!confirmed) {
        return std::nullopt;
    }
    // May be empty: an empty name confirmed with OK differs from the nullopt of Cancel.
    return NameEdit->text();
}

void TSchemeNameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // On a repeated opening the focus could otherwise still be on the button used last.
    NameEdit->setFocus(Qt::OtherFocusReason);
}

void TSchemeNameDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key itself goes nowhere else.
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F1:
        // The topic is read when the key is pressed, and the dialog stays open.
        emit HelpRequested(HelpTopic);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
