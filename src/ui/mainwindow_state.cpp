// The main window's panels kept in step with the grid's current row, and the window's size and
// place kept between runs.
#include "ui/mainwindow.h"

#include "ui/areagrid.h"
#include "ui/windowstate.h"

#include <QItemSelectionModel>

namespace {

const QString WindowStateKey = QStringLiteral("MainWindow");

} // namespace

void TMainWindow::ConnectWindowState() {
    // Whatever changes the rows (a refresh, areas freed) or moves the current row (keys, the
    // mouse, a search), the link lists and the status bar show the current row's area. During
    // a refresh the grid passes through rows that are not yet its own: the refresh shows the
    // area once it is done.
    connect(AreaGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!Refreshing) {
            ShowCurrentArea();
        }
    });
    connect(AreaGrid->Model(), &QAbstractItemModel::modelReset, this, [this] {
        if (!Refreshing) {
            ShowCurrentArea();
        }
    });

    RestoreWindowState(this, WindowStateKey, true);
}

void TMainWindow::ShowCurrentArea() {
    FillSideLists(-1, -1);
}

void TMainWindow::RememberWindowState() const {
    SaveWindowState(this, WindowStateKey);
}
