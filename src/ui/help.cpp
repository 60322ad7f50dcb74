#include "ui/help.h"

#include "ui/windowstate.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

// The pages are a resource of this library; a static library must register it itself.
static void LoadHelpPages() {
    Q_INIT_RESOURCE(help);
}

namespace {

const QString StateKey = QStringLiteral("Help");

const char* const PageStyle = "body { font-size: 11pt; } h1 { color: #000080; } "
                              "h2 { color: #000080; } td { padding: 2px 6px; }";

} // namespace

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    LoadHelpPages();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Morvane Help"));

    IndexList = new QListWidget;
    IndexList->setObjectName(QStringLiteral("IndexList"));
    for (const THelpTopic& topic : HelpTopics) {
        auto* item = new QListWidgetItem(QString::fromLatin1(topic.Title), IndexList);
        item->setData(Qt::UserRole, topic.Number);
    }
    PageView = new QTextBrowser;
    PageView->setObjectName(QStringLiteral("PageView"));
    PageView->setOpenExternalLinks(false);
    PageView->document()->setDefaultStyleSheet(QString::fromLatin1(PageStyle));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(IndexList);
    splitter->addWidget(PageView);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 530});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(720, 540);
    const QRect unplaced = geometry();
    RestoreWindowState(this, StateKey, true);
    Placed = geometry() != unplaced;

    connect(IndexList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!Following && row >= 0) {
            PageView->setSource(TopicUrl(IndexList->item(row)->data(Qt::UserRole).toInt()));
        }
    });
    connect(PageView, &QTextBrowser::sourceChanged, this, &THelpWindow::PageShown);
}

THelpWindow::~THelpWindow() = default;

QUrl THelpWindow::TopicUrl(int topic) {
    for (const THelpTopic& t : HelpTopics) {
        if (t.Number == topic) {
            return QUrl(QStringLiteral("qrc:/help/") + QString::fromLatin1(t.Page));
        }
    }
    return {};
}

void THelpWindow::ShowTopic(int topic, bool activate) {
    QUrl url = TopicUrl(topic);
    if (url.isEmpty()) {
        url = TopicUrl(HelpContentsTopic);
    }
    PageView->setSource(url);
    PageShown(url);
    // The first time, beside the window that asked (later where the operator left it).
    if (!Placed && !isVisible() && parentWidget() != nullptr) {
        PlaceBeside(parentWidget()->window());
        Placed = true;
    }
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    show();
    raise();
    if (activate) {
        activateWindow();
    } else if (QWidget* owner = parentWidget()) {
        // Where the platform activates every window shown, the keys go back at once.
        owner->window()->activateWindow();
    }
}

void THelpWindow::PlaceBeside(const QWidget* owner) {
    const QScreen* screen = owner->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect beside = owner->frameGeometry();
    const int h = height();
    const int rightRoom = area.right() - beside.right();
    const int leftRoom = beside.left() - area.left();
    // Narrower rather than over the window, down to a width that still reads well.
    constexpr int NarrowestBeside = 420;
    const int room = std::max(rightRoom, leftRoom) - 8;
    if (room < width() && room >= NarrowestBeside) {
        resize(room, h);
    }
    const int w = width();
    int x = 0;
    if (rightRoom >= w + 8) {
        x = beside.right() + 8;
    } else if (leftRoom >= w + 8) {
        x = beside.left() - 8 - w;
    } else {
        // No room either side: against the screen's edge on the roomier side, covering as
        // little of the window as it can.
        x = rightRoom >= leftRoom ? area.right() + 1 - w : area.left();
    }
    const int y = std::clamp(beside.top(), area.top(), std::max(area.top(), area.bottom() - h));
    move(std::max(x, area.left()), y);
}

int THelpWindow::Topic() const {
    return TopicOf(PageView->source());
}

int THelpWindow::TopicOf(const QUrl& url) {
    // A followed link may be relative: the page's file name tells the topic.
    const QString page = url.adjusted(QUrl::RemoveFragment).fileName();
    for (const THelpTopic& t : HelpTopics) {
        if (page == QString::fromLatin1(t.Page)) {
            return t.Number;
        }
    }
    return -1;
}

void THelpWindow::PageShown(const QUrl& url) {
    const int topic = TopicOf(url);
    Following = true;
    for (int row = 0; row < IndexList->count(); ++row) {
        if (IndexList->item(row)->data(Qt::UserRole).toInt() == topic) {
            IndexList->setCurrentRow(row);
            setWindowTitle(QStringLiteral("Morvane Help - ") + IndexList->item(row)->text());
        }
    }
    Following = false;
}

void THelpWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1:
        ShowContents();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void THelpWindow::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        SaveWindowState(this, StateKey);
        // The keys go back to the window help was asked from.
        if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible()) {
            owner->activateWindow();
        }
    }
    QWidget::hideEvent(event);
}
