// Where a window stood and how large it was, kept between runs of the program.
//
// The state lives apart from the node's settings file (that file belongs to the sysop and is
// shared with the batch tool): in the user's configuration folder, morvane/windows.conf
// ($XDG_CONFIG_HOME, default ~/.config). Tests point XDG_CONFIG_HOME at a temporary folder.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Gives window the size (and, with position set, the place) it had when SaveWindowState last
// ran for key; without a stored state, or one that no screen shows, the default size stays.
void RestoreWindowState(QWidget* window, const QString& key, bool position);
// Stores window's size and place under key.
void SaveWindowState(const QWidget* window, const QString& key);
