/*
 * Provides four small windows: a message popup, a grey shadow, a save question and an About box.
 * The popup and the question are filled in anew at each call and centred on the desktop. The
 * shadow works as an event filter: a dialog registered with Follow makes it appear and disappear
 * by its own show, activate and hide events, so the dialog never calls it for that. The question
 * returns its answer from a modal loop, while the About box can be shown modal or not and closes
 * on a key or a click.
 */
#include "ui/smallwindows.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <array>

namespace {

// The desktop the small windows centre on: the primary screen's work area.
QRect DesktopArea() {
    // Qt returns null when there is no screen; the fixed rectangle then keeps the centring
    // defined.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The window must have its final size by now. On a work area 1920 wide starting at x = 0, a window
// of 400 goes to (1920 - 400) / 2 = 760; adding the area's origin keeps it clear of a panel at the
// left or top edge.
void CentreOnDesktop(QWidget* window) {
    const QRect desktop = DesktopArea();
    window->move(desktop.x() + (desktop.width() - window->width()) / 2,
                 desktop.y() + (desktop.height() - window->height()) / 2);
}

// "MS Sans Serif" where it exists; the families after it stand in elsewhere.
QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    return font;
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a child widget would not paint its Window colour and its parent would show
    // through.
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QFrame* FlatPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    return panel;
}

} // namespace

// ---- TInfoPopup ----

TInfoPopup::TInfoPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("InfoPopup"));
    // The popup appears without taking activation from the window the operator is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(InfoWidth, InfoHeight);

    FramePanel = FlatPanel(this);
    FramePanel->setObjectName(QStringLiteral("FramePanel"));
    FramePanel->setGeometry(0, 0, InfoWidth, InfoHeight);

    MessageLabel = new QLabel(FramePanel);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    QFont font = DialogFont();
    font.setPointSize(8);
    font.setBold(true);
    MessageLabel->setFont(font);
    MessageLabel->setWordWrap(false);
    MessageLabel->move(10, 10);
}

void TInfoPopup::ShowInfo(const QString& message) {
    MessageLabel->setText(message);
    const QFontMetrics metrics(MessageLabel->font());
    // The label gets exactly the width of its text. A message 41 pixels wider than the popup
    // starts at -41 / 2 = -20, so it is cut by about the same amount at both ends.
    const int textWidth = metrics.horizontalAdvance(message);
    // Integer division rounds toward zero, negative halves included.
    MessageLabel->setGeometry((width() - textWidth) / 2, 10, textWidth, metrics.height());
    CentreOnDesktop(this);
    show();
    raise();
    // Paints at once, where update() would only queue the painting for the event loop.
    MessageLabel->repaint();
    // The writer that called this runs without returning to the event loop: let the window
    // system map and paint the popup now (the operator's input waits).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TInfoPopup::HideInfo() {
    hide();
}

// ---- TShadow ----

TShadow::TShadow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("Shadow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetBackground(this, QColor(128, 128, 128));
    // Disabled, the shadow handles no mouse or key input of its own.
    setEnabled(false);
}

// Serves one dialog at a time: while the shadow is visible, further calls do nothing. That also
// stops a loop, since activating the dialog below can send WindowActivate back through eventFilter
// to this method.
void TShadow::ShowBehind(QWidget* dialog) {
    if (isVisible() || dialog == nullptr) {
        return;
    }
    Owner = dialog;
    // Above other windows only as far as its dialog is: a shadow above a dialog that does not
    // stay on top would cover it.
    setWindowFlag(Qt::WindowStaysOnTopHint,
                  dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The frame geometry includes the title bar and borders, so the shadow matches the whole
    // window as seen, moved by ShadowOffset on both axes.
    const QRect frame = dialog->frameGeometry();
    setGeometry(frame.x() + ShadowOffset, frame.y() + ShadowOffset, frame.width(), frame.height());
    show();
    // The shadow has just been shown and may lie on top, so the dialog is brought back in front of
    // it.
    dialog->raise();
    dialog->activateWindow();
}

void TShadow::Close() {
    Owner = nullptr;
    hide();
}

// Only installs the filter and takes no ownership. Several dialogs can be followed; Qt drops the
// filter when either object is destroyed.
void TShadow::Follow(QWidget* dialog) {
    dialog->installEventFilter(this);
}

bool TShadow::eventFilter(QObject* watched, QEvent* event) {
    auto* dialog = qobject_cast<QWidget*>(watched);
    if (dialog != nullptr && dialog->isWindow()) {
        switch (event->type()) {
        // Activation counts as well as showing: a dialog B shown while the shadow belongs to A is
        // refused, but gets it at its next activation once A has been hidden.
        case QEvent::Show:
        case QEvent::WindowActivate:
            if (dialog->isVisible()) {
                ShowBehind(dialog);
            }
            break;
        case QEvent::Hide:
            // The hiding of another followed dialog leaves the shadow with its owner. With no
            // owner left, whichever dialog hides closes it.
            if (Owner == dialog || Owner.isNull()) {
                Close();
            }
            break;
        default:
            break;
        }
    }
    // The event is only watched, not consumed, so the dialog still handles it.
    return QWidget::eventFilter(watched, event);
}

// ---- TSaveChangesPrompt ----

TSaveChangesPrompt::TSaveChangesPrompt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("SaveChangesPrompt"));
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(SaveChangesWidth, SaveChangesHeight);

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    QFont font = DialogFont();
    font.setPixelSize(19);
    font.setBold(true);
    MessageLabel->setFont(font);
    SetTextColour(MessageLabel, Qt::blue);
    MessageLabel->move(14, 18);

    // Each row holds the address of a button member, so one loop can create the buttons and store
    // them. The left edges are 75 apart, the width of a button: 224, 299 and 374 put them side by
    // side, ending at 449.
    struct TButtonRow {
        QPushButton** Button;
        const char* Name;
        QString Caption;
        QStyle::StandardPixmap Icon;
        int Left;
        TAnswer Answer;
    };
    const std::array<TButtonRow, 3> rows{{
        {&YesButton, "YesButton", QStringLiteral("&Yes"), QStyle::SP_DialogYesButton, 224, Yes},
        {&NoButton, "NoButton", QStringLiteral("&No"), QStyle::SP_DialogNoButton, 299, No},
        {&CancelButton, "CancelButton", QStringLiteral("&Cancel"), QStyle::SP_DialogCancelButton,
         374, Cancel},
    }};
    for (const TButtonRow& row : rows) {
        auto* button = new QPushButton(style()->standardIcon(row.Icon), row.Caption, this);
        button->setObjectName(QString::fromLatin1(row.Name));
        button->setGeometry(row.Left, 61, 75, 40);
        // Buttons without focus and without auto-default leave the keys to the dialog's
        // keyPressEvent, which decides what Enter and Escape do.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        // Copied for the lambda, which outlives the local table. The answer is stored before
        // accept() ends the modal loop, and all three buttons use accept(), so the dialog's result
        // code does not tell them apart.
        const TAnswer answer = row.Answer;
        connect(button, &QPushButton::clicked, this, [this, answer] {
            Answer = answer;
            accept();
        });
        *row.Button = button;
    }

    ButtonRowFiller = new QFrame(this);
    ButtonRowFiller->setObjectName(QStringLiteral("ButtonRowFiller"));
    // Fills the button row to the left of Yes: columns 0 to 222, one short of the button at 224.
    ButtonRowFiller->setGeometry(0, 61, 223, 39);
}

// Cancel is set first because closing the window by its title bar presses no button and would
// otherwise return the answer of the previous call.
TSaveChangesPrompt::TAnswer TSaveChangesPrompt::Ask(int changedCount) {
    Answer = Cancel;
    MessageLabel->setText(QString::number(changedCount) +
                          QStringLiteral(" Areas was modified. Save changes?"));
    // The text length changes with the count, so the label is sized again each time.
    MessageLabel->adjustSize();
    CentreOnDesktop(this);
    exec();
    return Answer;
}

// Enter and Escape click the buttons, so keys and mouse set Answer along one path. F1 only emits
// the help signal and leaves the question open. Other keys get the usual dialog handling.
void TSaveChangesPrompt::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        YesButton->click();
        return;
    case Qt::Key_Escape:
        CancelButton->click();
        return;
    case Qt::Key_F1:
        emit HelpRequested(1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---- TAboutBox ----

TAboutBox::TAboutBox(TShadow& shadow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setFixedSize(AboutWidth, AboutHeight);

    FramePanel = FlatPanel(this);
    FramePanel->setObjectName(QStringLiteral("FramePanel"));
    FramePanel->setGeometry(0, 0, AboutWidth, AboutHeight);

    ProductName = new QLabel(QStringLiteral("Morvane"), FramePanel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont;
    nameFont.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("Arial"),
                          QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    nameFont.setPixelSize(32);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    ProductName->setFont(nameFont);
    SetTextColour(ProductName, Qt::blue);
    ProductName->move(12, 8);
    ProductName->adjustSize();

    QString version = QStringLiteral("Message areas of Squish and SqaFix");
    // Read once, here: the application version must be set before the box is created, or the line
    // is left without it.
    if (!QCoreApplication::applicationVersion().isEmpty()) {
        version += QStringLiteral(", version ") + QCoreApplication::applicationVersion();
    }
    VersionLabel = new QLabel(version, FramePanel);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setFont(DialogFont());
    // Placed by the measured height of the product name, which is why that label is sized first.
    VersionLabel->move(16, 8 + ProductName->height());
    VersionLabel->adjustSize();

    const int bandTop = AboutHeight - AboutBandHeight;
    PictureBand = new QFrame(FramePanel);
    PictureBand->setObjectName(QStringLiteral("PictureBand"));
    PictureBand->setGeometry(0, bandTop, AboutWidth, AboutBandHeight);
    SetBackground(PictureBand, Qt::black);

    // The picture is two rows taller than the band: it overhangs it by one row at each edge,
    // both of them band-black.
    PictureLabel = new QLabel(PictureBand);
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureLabel->setPixmap(Picture());
    // Set against the right edge of the band. With the picture two rows taller, the top comes to
    // -2 / 2 = -1, and the band clips one row above and one below.
    PictureLabel->setGeometry(AboutWidth - AboutPictureWidth,
                              (AboutBandHeight - AboutPictureHeight) / 2, AboutPictureWidth,
                              AboutPictureHeight);

    // Every part of the window closes it on a click; nothing in it takes the focus from it.
    for (QWidget* part : findChildren<QWidget*>()) {
        // findChildren goes through all levels but sees only what exists now, so this loop has to
        // follow the creation of every part.
        part->installEventFilter(this);
        part->setFocusPolicy(Qt::NoFocus);
    }
    // With its parts refusing the focus, the dialog itself holds it and keyPressEvent receives
    // every key.
    setFocusPolicy(Qt::StrongFocus);
    shadow.Follow(this);
}

// Returns at once and blocks no other window, so start-up can go on behind it; ShowModal instead
// waits in exec() until the box closes.
void TAboutBox::ShowSplash() {
    CentreOnDesktop();
    show();
    raise();
    activateWindow();
}

void TAboutBox::ShowModal() {
    CentreOnDesktop();
    exec();
}

// The leading colons pick the free function above; the bare name would find this method and call
// itself without end.
void TAboutBox::CentreOnDesktop() {
    ::CentreOnDesktop(this);
}

// Watches the child widgets, which cover the window and would get the click first. Returning true
// consumes the press, so it is not handled a second time in mousePressEvent.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The base class is not called, so any key closes the box, a lone Shift included, and the accepted
// event does not travel on to the parent.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
    event->accept();
    reject();
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    reject();
}

QPixmap TAboutBox::Picture() {
    // A stylised map of a small FidoNet region: a hub with its nodes, links between them, and
    // an envelope on its way along one of them.
    QPixmap picture(AboutPictureWidth, AboutPictureHeight);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // The glow fades to black 150 pixels from its centre, so the picture runs into the black band
    // without a visible edge. The fill below spares the first and last rows.
    QRadialGradient glow(QPointF(170, 105), 150);
    glow.setColorAt(0, QColor(0, 40, 90));
    glow.setColorAt(1, Qt::black);
    p.fillRect(QRect(0, 1, AboutPictureWidth, AboutPictureHeight - 2), glow);

    // A faint grid of meridians and parallels.
    p.setPen(QPen(QColor(20, 60, 110), 1));
    for (int x = 20; x < AboutPictureWidth; x += 40) {
        p.drawLine(x, 10, x, AboutPictureHeight - 10);
    }
    for (int y = 25; y < AboutPictureHeight - 5; y += 40) {
        p.drawLine(10, y, AboutPictureWidth - 10, y);
    }

    // All positions are fixed pixels in the picture; a change of its size constants does not scale
    // them.
    const QPointF hub(165, 100);
    const std::array<QPointF, 9> nodes{{{60, 45},
                                        {95, 150},
                                        {140, 30},
                                        {230, 40},
                                        {280, 95},
                                        {250, 170},
                                        {175, 180},
                                        {40, 110},
                                        {300, 30}}};
    // Links: the hub to each node, and a few node-to-node ones.
    p.setPen(QPen(QColor(0, 170, 220), 1.5));
    // The links are drawn before the circles, which then cover the line ends.
    for (const QPointF& node : nodes) {
        p.drawLine(hub, node);
    }
    p.setPen(QPen(QColor(0, 110, 160), 1, Qt::DashLine));
    // These links go by index, here from (60, 45) to (40, 110). Reordering the nodes would join
    // other pairs.
    p.drawLine(nodes[0], nodes[7]);
    p.drawLine(nodes[3], nodes[8]);
    p.drawLine(nodes[4], nodes[5]);
    p.drawLine(nodes[1], nodes[6]);

    for (const QPointF& node : nodes) {
        p.setPen(QPen(QColor(120, 220, 255), 1));
        p.setBrush(QColor(0, 90, 150));
        p.drawEllipse(node, 6, 6);
    }
    // The gradient reaches 14 pixels and the circle only 12, so the rim stops just short of the
    // darkest tone.
    QRadialGradient hubFill(hub, 14);
    hubFill.setColorAt(0, QColor(255, 240, 150));
    hubFill.setColorAt(1, QColor(220, 150, 0));
    p.setBrush(hubFill);
    p.setPen(QPen(QColor(255, 250, 200), 1.5));
    p.drawEllipse(hub, 12, 12);

    // The envelope, half way along the link to the node at the right.
    const QRectF envelope(205, 80, 44, 28);
    // The envelope's centre is (227, 94), near the middle (222.5, 97.5) of the link from the hub
    // to nodes[4]. It is drawn after the links and so covers the line.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(envelope);
    QPainterPath flap;
    flap.moveTo(envelope.topLeft());
    // The tip of the flap lies 3 pixels below the centre, at y = 97.
    flap.lineTo(envelope.center().x(), envelope.center().y() + 3);
    flap.lineTo(envelope.topRight());
    // Only the outline is wanted: with a brush, drawPath would also fill the open flap as a
    // triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);

    // The outer rows stay band-black: the picture overhangs the band by them.
    p.setPen(Qt::black);
    p.drawLine(0, 0, AboutPictureWidth - 1, 0);
    p.drawLine(0, AboutPictureHeight - 1, AboutPictureWidth - 1, AboutPictureHeight - 1);
    return picture;
}
