// The batch tool's side of THost: questions on the terminal (or refused), errors on standard
// error, and the list operations the window would run on its grid.
#pragma once

#include "areas/host.h"

#include <string>

struct Datas;

class TTerminalHost : public THost {
public:
    // yes answers every question with Yes; interactive asks on the terminal (standard input
    // must be one), otherwise every question is refused (answered No and remembered).
    TTerminalHost(Datas& d, bool yes, bool interactive);

    bool Ask(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void HideInfo() override;
    void ShowAll() override;
    void RefreshGrid() override;

    // A question was refused for want of --yes (no terminal to ask on).
    bool Refused = false;
    // A question was answered No on the terminal.
    bool Declined = false;
    // Errors shown so far.
    int ErrorCount = 0;

private:
    Datas& D;
    bool Yes;
    bool Interactive;
};

// True when standard input is a terminal.
bool StdinIsTerminal();
