// The main window's save preview (File "Preview Changes...") and configuration check
// (Options "Check Configuration..."), with the way from a finding to its area in the grid.
#include "ui/mainwindow.h"

#include "areas/views.h"
#include "config/check.h"
#include "config/diff.h"
#include "config/sqafix.h"
#include "ui/areagrid.h"
#include "ui/dialogs/changeswindow.h"
#include "ui/dialogs/checkwindow.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The hourglass while the files are read.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Puts the rows and the orphan marks back as they were when it goes, however the check ends:
// the check makes every area a row and marks orphans whatever the settings say.
class TKeepRowsAndOrphans {
public:
    explicit TKeepRowsAndOrphans(Datas& d) : D(d), Rows(d.ViewList) {
        Orphans.reserve(d.AreaList.size());
        for (const auto& area : d.AreaList) {
            Orphans.push_back(area->Orphan);
        }
    }
    ~TKeepRowsAndOrphans() {
        D.ViewList = Rows;
        for (size_t i = 0; i < D.AreaList.size() && i < Orphans.size(); ++i) {
            D.AreaList[i]->Orphan = Orphans[i];
        }
    }
    TKeepRowsAndOrphans(const TKeepRowsAndOrphans&) = delete;
    TKeepRowsAndOrphans& operator=(const TKeepRowsAndOrphans&) = delete;

private:
    Datas& D;
    std::vector<TArea*> Rows;
    std::vector<uint8_t> Orphans;
};

} // namespace

void TMainWindow::CreatePreviewCommands() {
    const auto command = [this](QAction* action, void (TMainWindow::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(PreviewChangesAction, &TMainWindow::PreviewChanges);
    command(CheckConfigurationAction, &TMainWindow::CheckConfiguration);
}

void TMainWindow::PreviewChanges() {
    const int changed = ChangedAreaCount();
    std::vector<TSetPreview> sets;
    if (changed > 0) {
        // With nothing changed Save All writes nothing: no file needs reading to say so.
        TBusyCursor busy;
        sets = PreviewSaveAll(D, Config);
    }
    if (ChangesWindow == nullptr) {
        ChangesWindow = new TChangesWindow(ScreenText, this);
    }
    ChangesWindow->SetPreview(changed, sets);
    if (ChangesWindow->exec() == TChangesWindow::SaveAllChosen) {
        SaveAll();
    }
}

std::vector<TFinding> TMainWindow::CheckAreasAndFiles() {
    const TKeepRowsAndOrphans keep(D);
    ::ShowAll(D);
    return ::CheckConfiguration(D, Config);
}

void TMainWindow::CheckConfiguration() {
    std::vector<TFinding> findings;
    {
        TBusyCursor busy;
        findings = CheckAreasAndFiles();
    }
    if (CheckWindow == nullptr) {
        CheckWindow = new TCheckWindow(
            ScreenText, [this](const TFinding& finding) { return GoToFindingArea(finding); }, this);
        connect(CheckWindow, &TCheckWindow::CheckAgainRequested, this,
                [this] { RunCommand([this] { CheckConfiguration(); }); });
    }
    CheckWindow->SetFindings(std::move(findings), ChangedAreaCount());
    CheckWindow->show();
    CheckWindow->raise();
    CheckWindow->activateWindow();
    CheckWindow->FindingsList->setFocus();
}

QString TMainWindow::GoToFindingArea(const TFinding& finding) {
    if (finding.Area.empty()) {
        return QStringLiteral("This finding is about no area.");
    }
    // The area of the statement the finding stands at: of the areas of its tag, the one whose
    // statement begins at that line, else the last one before it in that file (a continuation
    // line), else the first (a finding in the SqaFix configuration).
    TArea* found = nullptr;
    TArea* before = nullptr;
    TArea* first = nullptr;
    for (const auto& area : D.AreaList) {
        if (!SameTag(area->Name, finding.Area)) {
            continue;
        }
        if (first == nullptr) {
            first = area.get();
        }
        if (area->SourceFile == finding.FileName) {
            if (area->SourceLine == finding.Line) {
                found = area.get();
                break;
            }
            if (area->SourceLine < finding.Line) {
                before = area.get();
            }
        }
    }
    if (found == nullptr) {
        found = before != nullptr ? before : first;
    }
    if (found == nullptr) {
        return QStringLiteral("No area %1 is in the table.").arg(ScreenText.Oem(finding.Area));
    }
    auto row = std::find(D.ViewList.begin(), D.ViewList.end(), found);
    if (row == D.ViewList.end()) {
        ShowAll();
        row = std::find(D.ViewList.begin(), D.ViewList.end(), found);
    }
    if (row == D.ViewList.end()) {
        return QStringLiteral("No area %1 is in the table.").arg(ScreenText.Oem(finding.Area));
    }
    MoveToRow(static_cast<int>(row - D.ViewList.begin()), false);
    return QString();
}
