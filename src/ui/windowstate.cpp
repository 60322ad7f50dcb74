/*
 * Keeps the size and place of windows in one INI file, with a group for each key.
 * RestoreWindowState and SaveWindowState each open that file anew through StateFile, so nothing is
 * shared in memory between calls. A stored size that is missing or empty ends the restore before
 * the window is touched.
 */
#include "ui/windowstate.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace {

QSettings StateFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QSettings(folder + QStringLiteral("/morvane/windows.conf"), QSettings::IniFormat);
}

// True when some screen shows at least a corner of rect large enough to grab.
bool OnSomeScreen(const QRect& rect) {
    // The 40 by 40 pixels must lie on one screen; parts on two screens are not added up.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(rect);
        if (shown.width() >= 40 && shown.height() >= 40) {
            return true;
        }
    }
    return false;
}

} // namespace

void RestoreWindowState(QWidget* window, const QString& key, bool position) {
    QSettings file = StateFile();
    file.beginGroup(key);
    const QSize size = file.value(QStringLiteral("Size")).toSize();
    const QPoint place = file.value(QStringLiteral("Position")).toPoint();
    file.endGroup();
    if (!size.isValid() || size.isEmpty()) {
        return;
    }
    // The maximum is applied last, so it wins over the minimum.
    const QSize fitted = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    if (position && OnSomeScreen(QRect(place, fitted))) {
        window->move(place);
    }
    window->resize(fitted);
}

void SaveWindowState(const QWidget* window, const QString& key) {
    QSettings file = StateFile();
    file.beginGroup(key);
    file.setValue(QStringLiteral("Size"), window->size());
    file.setValue(QStringLiteral("Position"), window->pos());
    file.endGroup();
    file.sync();
}
