#include "ui/program.h"

#include "platform/errors.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/form.h"
#include "ui/smallwindows.h"

#include <QApplication>

TProgram::TProgram() = default;

TProgram::~TProgram() {
    // The windows go before the areas they show.
    Form1.reset();
}

std::optional<int> TProgram::Start() {
    // The application title (no display name: that would be appended to every caption).
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));

    // The main window first, then the windows StartUp may use.
    Form1 = std::make_unique<TForm1>(D, S);
    TForm1* form = Form1.get();
    form->SetSetupDialog(new TFSetup(S, *form, form));
    form->SetInfoPopup(new TFInfo(form));

    try {
        form->StartUp();
    } catch (const TProgramEnd& end) {
        return end.ExitCode;
    } catch (const TIoError& error) {
        form->ShowError(std::string(error.what()) + "\nMorvane cannot start.");
        return 1;
    } catch (const std::exception& error) {
        form->ShowError(std::string("Unexpected error: ") + error.what() +
                        "\nMorvane cannot start.");
        return 1;
    }

    auto* shadow = new TShadow(form);
    form->SetShadow(shadow);
    auto* about = new TFAbout(*shadow, form);
    form->SetAboutBox(about);
    form->show();
    // The splash: not modal, above the main window until a key or a click closes it.
    about->ShowSplash();
    // The other windows, once each.
    form->SetSaveChangesPrompt(new TFSaveChanges(form));
    return std::nullopt;
}

int TProgram::Run() {
    if (const std::optional<int> ended = Start()) {
        return *ended;
    }
    const int code = QApplication::exec();
    if (const std::optional<int> ended = Form1->EndCode()) {
        return *ended;
    }
    return code;
}
