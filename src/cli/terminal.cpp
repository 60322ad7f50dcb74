/*
 * Settles yes/no questions by a preset Yes, a refusal or a typed answer, and records refusals,
 * Noes and errors in public fields that nothing here resets, so they add up over the host's life.
 */
#include "cli/terminal.h"

#include "areas/datas.h"
#include "areas/views.h"
#include "schemes/schemes.h"

#include <unistd.h>

#include <iostream>

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

TTerminalHost::TTerminalHost(Datas& d, bool yes, bool interactive)
    : D(d), Yes(yes), Interactive(interactive) {}

bool TTerminalHost::Ask(const std::string& text) {
    // Tested before Interactive, so with both set nothing is asked.
    if (Yes) {
        return true;
    }
    if (!Interactive) {
        Refused = true;
        return false;
    }
    // The question goes to standard error, so that standard output holds results alone.
    while (true) {
        std::cerr << text << " [y/n] " << std::flush;
        std::string answer;
        // End of input counts as No; asking again would loop forever.
        if (!std::getline(std::cin, answer)) {
            std::cerr << '\n';
            Declined = true;
            return false;
        }
        // Only A to Z are folded: "YES" becomes "yes", while " y" with its space matches nothing
        // and is asked again.
        for (char& c : answer) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (answer == "y" || answer == "yes") {
            return true;
        }
        if (answer == "n" || answer == "no") {
            Declined = true;
            return false;
        }
    }
}

void TTerminalHost::ShowError(const std::string& text) {
    ++ErrorCount;
    std::cerr << "morvane-cli: " << text << '\n';
}

void TTerminalHost::ShowInfo(const std::string&) {}

void TTerminalHost::HideInfo() {}

// The :: is needed: a plain ShowAll would find this member, which takes no argument.
void TTerminalHost::ShowAll() {
    ::ShowAll(D);
    SortViewList(D);
}

void TTerminalHost::RefreshGrid() {
    SortViewList(D);
    CountAreas(D);
}
