#include "ui/program.h"

#include "platform/errors.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/mainwindow.h"
#include "ui/smallwindows.h"

#include <QApplication>

TProgram::TProgram() = default;

TProgram::~TProgram() {
    // The windows go before the areas they show.
    Window.reset();
}

std::optional<int> TProgram::Start() {
    // The application title (no display name: that would be appended to every caption).
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));

    // The main window first, then the windows StartUp may use.
    Window = std::make_unique<TMainWindow>(D, S);
    TMainWindow* window = Window.get();
    window->SetSetupDialog(new TSetupDialog(S, *window, window));
    window->SetInfoPopup(new TInfoPopup(window));

    try {
        window->StartUp();
    } catch (const TProgramEnd& end) {
        return end.ExitCode;
    } catch (const TIoError& error) {
        window->ShowError(std::string(error.what()) + "\nMorvane cannot start.");
        return 1;
    } catch (const std::exception& error) {
        window->ShowError(std::string("Unexpected error: ") + error.what() +
                          "\nMorvane cannot start.");
        return 1;
    }

    auto* shadow = new TShadow(window);
    window->SetShadow(shadow);
    auto* about = new TAboutBox(*shadow, window);
    window->SetAboutBox(about);
    window->show();
    // The splash: not modal, above the main window until a key or a click closes it.
    about->ShowSplash();
    // The other windows, once each.
    window->SetSaveChangesPrompt(new TSaveChangesPrompt(window));
    return std::nullopt;
}

int TProgram::Run() {
    if (const std::optional<int> ended = Start()) {
        return *ended;
    }
    const int code = QApplication::exec();
    if (const std::optional<int> ended = Window->EndCode()) {
        return *ended;
    }
    return code;
}
