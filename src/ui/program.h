// The program entry: the windows in their order, start-up, the splash, the message loop.
#pragma once

#include "areas/datas.h"
#include "settings/settings.h"

#include <memory>
#include <optional>

class QDialog;
class QWidget;
class TMainWindow;

class TProgram {
public:
    TProgram();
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
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;
};
