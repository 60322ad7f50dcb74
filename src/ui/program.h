// The program entry: the windows in their order, start-up, the splash, the message loop.
#pragma once

#include "areas/datas.h"
#include "settings/location.h"
#include "settings/settings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;
class TMainWindow;

// The program's own options.
struct TProgramOptions {
    std::optional<std::string> SettingsFile; // --settings FILE
};

// What the command line asks for: a run with its options, or an exit at once with a text
// (the help or the version on standard output with code 0; a usage error on standard error
// with code 1).
struct TCommandLine {
    TProgramOptions Options;
    std::optional<int> ExitCode;
    std::string Output;
};

// Reads the arguments after the program name. Strict, every word must be the program's (Qt
// has taken its own options by then); otherwise words that are not the program's are passed
// over, so that --help and --version are answered before Qt starts, with no display needed.
TCommandLine ParseProgramArguments(const std::vector<std::string>& args, bool strict);

class TProgram {
public:
    explicit TProgram(TProgramOptions options = {});
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Everything before the message loop: the application title, the main window, the
    // setup dialog and the info popup, StartUp, the About box as a splash, the other
    // windows. The exit code when start-up ended the program (the main window is then never
    // shown), else nothing and the main window is shown.
    std::optional<int> Start();
    // Start, then the message loop; the program's exit code.
    int Run();

    TMainWindow* MainWindow() const { return Window.get(); }
    Datas& Data() { return D; }
    TSettings& Settings() { return S; }

private:
    TProgramOptions Options;
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;
};
