// The main window's commands that add and delete areas: New Area, Delete Areas and Import
// Echolist. What they change counts as changed until both configurations are saved.
#include "ui/mainwindow.h"

#include "areas/views.h"
#include "edits/echolist.h"
#include "edits/newarea.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/dialogs/importecholistdialog.h"
#include "ui/dialogs/newareadialog.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>

#include <algorithm>

namespace {

// Names listed in the question before "and N more".
constexpr size_t MaxNamesAsked = 10;
// Notes of an import listed in its summary.
constexpr size_t MaxNotesShown = 10;

} // namespace

// The header's three area actions must exist before this runs, as it enables and connects them.
// Both dialogs are children of the window, so Qt destroys them with it, and each command refills
// its dialog through Prepare before showing it.
void TMainWindow::CreateAreaCommands() {
    NewAreaDialog = new TNewAreaDialog(D, Config, *this, ScreenText, this);
    ImportEchoListDialog = new TImportEchoListDialog(Config, *this, ScreenText, this);
    const auto command = [this](QAction* action, void (TMainWindow::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(NewAreaAction, &TMainWindow::AddArea);
    command(DeleteAreasAction, &TMainWindow::DeleteAreas);
    command(ImportEchoListAction, &TMainWindow::ImportEchoList);
}

// Brings the view, the grid, the current row and the panels up to date, in that order, because
// each step reads what the one before it set. A null current selects no particular row.
void TMainWindow::ShowAreasChanged(const TArea* current) {
    // Show changed goes on showing what is changed, deleted areas among it; the other views
    // keep their rows.
    if (ShownView == ShowChangedAction && !::ShowChanged(D)) {
        ::ShowAll(D);
        // setChecked emits toggled but not triggered, so ShownView has to be set by hand to match
        // the rows now in ViewList.
        ShowAllAction->setChecked(true);
        ShownView = ShowAllAction;
    }
    RefreshGrid();
    if (current) {
        // The position in ViewList is the grid row. An area the view leaves out, such as an
        // unmarked one among marked rows, is not found, and no move is made.
        const auto row = std::find(D.ViewList.begin(), D.ViewList.end(), current);
        if (row != D.ViewList.end()) {
            MoveToRow(static_cast<int>(row - D.ViewList.begin()), false);
        }
    }
    FillSideLists(-1, -1);
}

void TMainWindow::AddArea() {
    // The dialog and AddNewArea get the same list, so what was chosen in the dialog is applied to
    // the files it offered.
    const std::vector<std::string> files = SquishSetFiles(Config);
    NewAreaDialog->Prepare(files);
    if (NewAreaDialog->exec() != QDialog::Accepted) {
        return;
    }
    const TAddAreaResult r = AddNewArea(D, Config, NewAreaDialog->Params(), files);
    if (!r.Error.empty()) {
        ShowError(r.Error);
        return;
    }
    ShowAreasChanged(r.Area);
}

void TMainWindow::DeleteAreas() {
    std::vector<TArea*> areas;
    // Only rows of the present view are searched: a marked area that the view hides is not
    // deleted. Areas already deleted can still be rows and are skipped.
    for (TArea* area : D.ViewList) {
        if (area->Marked && !area->Deleted) {
            areas.push_back(area);
        }
    }
    if (areas.empty()) {
        const QModelIndex current = AreaGrid->currentIndex();
        const TArea* shown = current.isValid() ? AreaGrid->Model()->Area(current.row()) : nullptr;
        if (shown && !shown->Deleted) {
            areas.push_back(const_cast<TArea*>(shown));
        }
    }
    if (areas.empty()) {
        ShowError("No area to delete.");
        return;
    }
    std::string names;
    // With 12 areas the question names ten and ends in "and 2 more"; with exactly ten nothing is
    // appended.
    for (size_t i = 0; i < areas.size() && i < MaxNamesAsked; ++i) {
        names += (i == 0 ? "" : ", ") + areas[i]->Name;
    }
    if (areas.size() > MaxNamesAsked) {
        names += " and " + std::to_string(areas.size() - MaxNamesAsked) + " more";
    }
    const std::string question =
        areas.size() == 1
            ? "Delete the area " + names +
                  "?\nIts statements are left out of the configurations when they are saved; "
                  "its message base on disk is not touched."
            : "Delete " + std::to_string(areas.size()) + " areas: " + names +
                  "?\nTheir statements are left out of the configurations when they are saved; "
                  "the message bases on disk are not touched.";
    if (!Ask(question)) {
        return;
    }
    // Checked while the grid is still filled, so a refusal leaves the rows and the current cell as
    // they were.
    const std::string problem =
        CheckDeleteAreas(D, Config, std::vector<const TArea*>(areas.begin(), areas.end()));
    if (!problem.empty()) {
        ShowError(problem);
        return;
    }
    // The grid lets go of the rows first: a new area no save has written is freed.
    if (!KeptPosition && AreaGrid->Model()->rowCount() > 0) {
        // Must be taken before Clear, which drops the rows it is read from. A position already
        // kept is not overwritten.
        KeptPosition = GridPosition();
    }
    AreaGrid->Model()->Clear();
    // The leading :: picks the free function over this method. The pointers in areas may dangle
    // afterwards and are not used again.
    const TEditResult r = ::DeleteAreas(D, Config, areas);
    if (!r.Ok()) {
        ShowError(r.Error);
    }
    // Runs after an error too, since the grid was emptied above and has to be filled again.
    ShowAreasChanged(nullptr);
}

void TMainWindow::ImportEchoList() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("EchoListFileDialog"));
    dialog.setWindowTitle(QStringLiteral("Import Echolist"));
    // ReadOnly keeps the file dialog from renaming or deleting files and from creating folders.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Echolists (*.na *.NA *.lst)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const std::string fileName =
        QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    // Read before the import dialog opens, because Prepare needs the list; the import then works
    // on this same copy.
    const TEchoList list = ReadEchoList(fileName);
    const std::vector<std::string> files = SquishSetFiles(Config);
    ImportEchoListDialog->Prepare(list, files);
    if (ImportEchoListDialog->exec() != QDialog::Accepted) {
        return;
    }
    const TImportResult r =
        ::ImportEchoList(D, Config, list, ImportEchoListDialog->Params(), files);
    if (!r.Error.empty()) {
        ShowError(r.Error);
        return;
    }
    std::string summary = r.Summary() + ".";
    // A blank line sets the notes off from the summary. With 13 notes, ten are listed and the last
    // line reads "... and 3 more."
    for (size_t i = 0; i < r.Notes.size() && i < MaxNotesShown; ++i) {
        summary += (i == 0 ? "\n\n" : "\n") + r.Notes[i];
    }
    if (r.Notes.size() > MaxNotesShown) {
        summary += "\n... and " + std::to_string(r.Notes.size() - MaxNotesShown) + " more.";
    }
    // Stays null when the import added nothing, and then no row is singled out.
    const TArea* first = nullptr;
    if (!r.AddedTags.empty()) {
        for (const auto& area : D.AreaList) {
            if (area->Name == r.AddedTags.front()) {
                first = area.get();
            }
        }
    }
    // The grid is refreshed before the notice opens, so the summary appears over the updated rows.
    ShowAreasChanged(first);
    TMessageBox::Notice(this, ScreenText.Message(summary));
}
