// The one way the core reaches the operator: the window, the batch tool and the tests implement it.
#pragma once

#include <string>

class THost {
public:
    virtual ~THost() = default;

    // A Yes/No question; true for Yes.
    virtual bool Ask(const std::string& text) = 0;
    // An error box with an OK button.
    virtual void ShowError(const std::string& text) = 0;
    // The info popup shown while a save runs, and its closing.
    virtual void ShowInfo(const std::string& text) = 0;
    virtual void HideInfo() = 0;
    // Every area becomes a row again, sorted by the sort order in force, and the view shows it.
    virtual void ShowAll() = 0;
    // The rows, cells and counters are refreshed from the area table.
    virtual void RefreshGrid() = 0;
};
