// Closing the main window with its offer to save, and the save commands of the File menu.
#include "ui/mainwindow.h"

#include "config/sqafixsave.h"
#include "config/squishsave.h"
#include "platform/errors.h"
#include "settings/settings.h"
#include "ui/smallwindows.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <memory>

int TMainWindow::ChangedAreaCount() const {
    // New areas are changed ones; deleted areas count until their deletion is saved.
    return static_cast<int>(::ChangedAreaCount(D));
}

bool TMainWindow::SaveConfigs() {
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

void TMainWindow::OfferSaveAndClose(QCloseEvent* event) {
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
        TSaveChangesPrompt::TAnswer answer = TSaveChangesPrompt::Cancel;
        if (SaveChangesPrompt != nullptr) {
            answer = SaveChangesPrompt->Ask(changed);
        } else {
            TSaveChangesPrompt prompt(this);
            answer = prompt.Ask(changed);
        }
        if (answer == TSaveChangesPrompt::Cancel) {
            closing = false;
        } else if (answer == TSaveChangesPrompt::Yes) {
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

void TMainWindow::SaveAll() {
    const QScopedValueRollback<bool> saving(Saving, true);
    SaveConfigs();
}

void TMainWindow::SaveSquish() {
    const QScopedValueRollback<bool> saving(Saving, true);
    SaveSquishConfig(D, Config, *this);
}

void TMainWindow::SaveSqaFix() {
    const QScopedValueRollback<bool> saving(Saving, true);
    if (Config.SqaFixPresent) {
        SaveSqaFixConfig(D, Config, *this);
    }
}
