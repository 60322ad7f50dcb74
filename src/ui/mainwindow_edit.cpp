// The main window's editing commands: Set Flags, the links editor and the group links
// operation, on the current area or on every marked area of the rows.
#include "ui/mainwindow.h"

#include "areas/nodes.h"
#include "edits/flags.h"
#include "edits/links.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/dialogs/grouplinksdialog.h"
#include "ui/dialogs/linkaddressdialog.h"
#include "ui/dialogs/linkseditor.h"
#include "ui/dialogs/setflagsdialog.h"

#include <QAction>

// Only connects the actions; CreateEditDialogs enables them once the dialogs exist. Each handler
// runs inside RunCommand.
void TMainWindow::CreateEditCommands() {
    const auto command = [this](QAction* action, void (TMainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(SetFlagsAction, &TMainWindow::SetFlags);
    command(ContextSetFlagsAction, &TMainWindow::SetFlags);
    command(CurrentSetFlagsAction, &TMainWindow::CurrentSetFlags);
    command(EditLinksAction, &TMainWindow::EditLinks);
    command(ContextEditLinksAction, &TMainWindow::EditLinks);
    command(CurrentEditLinksAction, &TMainWindow::CurrentEditLinks);
}

void TMainWindow::CreateEditDialogs() {
    // This one pointer stands for all four dialogs, so a second call neither builds them again nor
    // touches the actions.
    if (SetFlagsDialog != nullptr) {
        return;
    }
    SetFlagsDialog = new TSetFlagsDialog(D, Config, ScreenText, this);
    LinkAddressDialog = new TLinkAddressDialog(Shadow, ScreenText, this);
    // The editor is handed the address dialog by dereference, so LinkAddressDialog has to be
    // created first.
    LinksEditor = new TLinksEditor(*LinkAddressDialog, ScreenText, this);
    GroupLinksDialog = new TGroupLinksDialog(ScreenText, Config, this);
    for (QAction* action : {SetFlagsAction, ContextSetFlagsAction, CurrentSetFlagsAction,
                            EditLinksAction, ContextEditLinksAction, CurrentEditLinksAction}) {
        action->setEnabled(true);
    }
}

// A grid row number is also an index into D.ViewList. With 5 entries, rows 0 to 4 can pass and row
// 5 gives nullopt, so callers may index D.ViewList with the result unchecked.
std::optional<size_t> TMainWindow::CurrentAreaIndex() const {
    const QModelIndex current = AreaGrid->currentIndex();
    if (!current.isValid() || static_cast<size_t>(current.row()) >= D.ViewList.size() ||
        AreaGrid->Model()->Area(current.row()) == nullptr) {
        return std::nullopt;
    }
    return static_cast<size_t>(current.row());
}

void TMainWindow::SetFlags() {
    // Marks take precedence: with 3 areas marked the dialog edits those 3, with none it edits the
    // current row's area.
    OpenSetFlags(D.AreaCounters.SelectedCount > 0);
}

void TMainWindow::CurrentSetFlags() {
    OpenSetFlags(false);
}

void TMainWindow::OpenSetFlags(bool forMarked) {
    if (SetFlagsDialog == nullptr) {
        return;
    }
    const std::optional<size_t> current = CurrentAreaIndex();
    if (!forMarked && !current) {
        return; // no row, no area to edit
    }
    // A null area goes with a run over the marked areas. In the other case the check above has
    // made sure that current holds a value.
    if (!SetFlagsDialog->Edit(forMarked ? nullptr : D.ViewList[*current])) {
        return;
    }
    // The current area is the one of the current row now that the dialog has closed.
    const std::optional<size_t> now = CurrentAreaIndex();
    if (!forMarked && !now) {
        return;
    }
    // The fallback 0 is reached only for marked areas with no current row; a run on the current
    // area has returned above.
    const TEditResult result =
        ApplySetFlags(D, Config, SetFlagsDialog->Values(), forMarked, now.value_or(0));
    if (!result.Ok()) {
        ShowError(result.Error);
        return;
    }
    RefreshGrid();
    FillSideLists(-1, -1);
}

void TMainWindow::EditLinks() {
    if (D.AreaCounters.SelectedCount > 0) {
        OpenGroupLinks();
    } else {
        OpenLinksEditor();
    }
}

void TMainWindow::CurrentEditLinks() {
    OpenLinksEditor();
}

void TMainWindow::OpenLinksEditor() {
    const std::optional<size_t> current = CurrentAreaIndex();
    if (LinksEditor == nullptr || !current) {
        return;
    }
    // The dialog works on the area itself through this reference, not on a copy, and a false
    // result skips all the follow-up below.
    TArea& area = *D.ViewList[*current];
    if (!LinksEditor->EditArea(area, NodeContext(D, Config))) {
        return;
    }
    // No Apply function runs on this path, so the window notes the edit and updates the orphan
    // marks itself, before the grid is refreshed.
    NoteAreasEdited(D);
    UpdateOrphans(D, Config);
    RefreshGrid();
    FillSideLists(-1, -1);
}

void TMainWindow::OpenGroupLinks() {
    // The null test comes first, so the operation is asked for only when the dialog exists.
    if (GroupLinksDialog == nullptr || !GroupLinksDialog->AskOperation()) {
        return;
    }
    const TEditResult result = ApplyGroupLinks(D, Config, GroupLinksDialog->Params());
    if (!result.Ok()) {
        ShowError(result.Error);
        return;
    }
    RefreshGrid();
    FillSideLists(-1, -1);
}
