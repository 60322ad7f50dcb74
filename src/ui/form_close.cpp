// Closing the main window with its offer to save, and the save commands of the File menu.
#include "ui/form.h"

#include "config/sqafixsave.h"
#include "config/squishsave.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "ui/smallwindows.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <memory>

int TForm1::ChangedAreaCount() const {
    return static_cast<int>(
        std::count_if(D.AreaList.begin(), D.AreaList.end(),
                      [](const std::unique_ptr<TArea>& area) { return area->Changed != 0; }));
}

bool TForm1::SaveConfigs() {
    // A writer that fails has shown its error; the next one is not asked, so that the two
    // configurations are never saved from different states of the areas.
    const TSaveResult squish = SaveSquishConfig(D, Config, *this);
    if (squish == TSaveResult::Failed) {
        return false;
    }
    TSaveResult sqafix = TSaveResult::NothingToSave;
    if (Config.SqaFixPresent) {
        sqafix = SaveSqaFixConfig(D, Config, *this);
        if (sqafix == TSaveResult::Failed) {
            return false;
        }
    }
    // A statement a writer could not write was reported and its area stays changed; unless
    // the operator declined a save, such an area must not be dropped by closing.
    const bool declined = squish == TSaveResult::Declined || sqafix == TSaveResult::Declined;
    return declined || ChangedAreaCount() == 0;
}

void TForm1::FormClose(QCloseEvent* event) {
    // The info popup of a save lets the window system's events through; a close request
    // among them must not free the areas under the running writer.
    if (InFormClose || Saving) {
        event->ignore();
        return;
    }
    InFormClose = true;
    bool closing = true;
    const int changed = ChangedAreaCount();
    if (changed > 0) {
        TFSaveChanges::TAnswer answer = TFSaveChanges::Cancel;
        if (FSaveChanges != nullptr) {
            answer = FSaveChanges->Ask(changed);
        } else {
            TFSaveChanges prompt(this);
            answer = prompt.Ask(changed);
        }
        if (answer == TFSaveChanges::Cancel) {
            closing = false;
        } else if (answer == TFSaveChanges::Yes) {
            try {
                closing = SaveConfigs();
            } catch (const std::exception& error) {
                // Whatever went wrong, the areas stay: nothing is released unsaved.
                ShowError(std::string("Unexpected error: ") + error.what());
                closing = false;
            }
        }
    }
    InFormClose = false;
    if (!closing) {
        event->ignore();
        return;
    }
    FreeAllAreas();
    event->accept();
}

void TForm1::SaveAll1Click() {
    const QScopedValueRollback<bool> saving(Saving, true);
    SaveConfigs();
}

void TForm1::SaveSquish1Click() {
    const QScopedValueRollback<bool> saving(Saving, true);
    SaveSquishConfig(D, Config, *this);
}

void TForm1::SaveSqaFix1Click() {
    const QScopedValueRollback<bool> saving(Saving, true);
    if (Config.SqaFixPresent) {
        SaveSqaFixConfig(D, Config, *this);
    }
}
