/*
 * Reads the command line and brings the program up. ParseProgramArguments turns the words into
 * options, or into an exit code with its text, and prints nothing itself. TProgram holds the data
 * and the settings that the windows share by reference; Start builds the windows around them, and
 * StartUp must succeed before the main window is shown and the remaining windows are made. Run
 * enters the message loop only when Start gave no exit code. Start creates widgets, so a
 * QApplication must exist by then.
 */
#include "ui/program.h"

#include "platform/errors.h"
#include "ui/dialogs/schemeeditor.h"
#include "ui/dialogs/selectionmaskdialog.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/mainwindow.h"
#include "ui/smallwindows.h"

#include <QApplication>
#include <QIcon>

#ifndef MORVANE_VERSION
// Used when the build defines no version; --version then prints "morvane 0.0".
#define MORVANE_VERSION "0.0"
#endif

namespace {

constexpr const char* HelpText =
    "Usage: morvane [--settings FILE]\n"
    "The message areas of a FidoNet node that runs Squish (and SqaFix), in one window.\n"
    "\n"
    "Options:\n"
    "  --settings FILE  the settings file to use; the first start writes it when it is\n"
    "                   missing, and the scheme files SortOrd.ini and DrawOrd.ini beside it\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "Qt's own options (-platform, -style ...) are taken as well.\n"
    "\n"
    "Without --settings, the settings file is ./mvsetup.ini when the working folder holds\n"
    "one, else mvsetup.ini in $XDG_CONFIG_HOME/morvane (by default ~/.config/morvane).\n"
    "\n"
    "Exit codes: 0 the window was closed; 1 start-up failed or a wrong option; 255 the\n"
    "Setup dialog of the first start was cancelled.\n";

TCommandLine UsageError(const std::string& text) {
    TCommandLine line;
    line.ExitCode = 1;
    line.Output = "morvane: " + text + "\nTry 'morvane --help'.\n";
    return line;
}

// The program's icon in every size drawn for it, from the resources.
QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/morvane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

} // namespace

// Words are taken from left to right, and the first help or version word ends the reading,
// dropping options already read. In strict mode an error further left wins over it. An ExitCode
// left empty means that the program is to run.
TCommandLine ParseProgramArguments(const std::vector<std::string>& args, bool strict) {
    TCommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            line.ExitCode = 0;
            line.Output = HelpText;
            return line;
        }
        if (arg == "--version") {
            line.ExitCode = 0;
            line.Output = std::string("morvane ") + MORVANE_VERSION + "\n";
            return line;
        }
        std::optional<std::string> file;
        if (arg == "--settings") {
            if (i + 1 == args.size()) {
                // Not strict, a --settings without its value is passed over here; the strict
                // reading is the one that reports it.
                if (!strict) {
                    continue;
                }
                return UsageError("--settings needs a file name");
            }
            // The next word is taken as the file name whatever it looks like: in "--settings
            // --help" the file is "--help" and no help is printed.
            file = args[++i];
        } else if (arg.rfind("--settings=", 0) == 0) {
            // Only the prefix is cut off, so a name may hold further equals signs:
            // "--settings=a=b" gives "a=b".
            file = arg.substr(std::string("--settings=").size());
        } else if (strict) {
            return UsageError(
                (!arg.empty() && arg[0] == '-' ? "unknown option '" : "unexpected argument '") +
                arg + "'");
        } else {
            continue;
        }
        if (strict && file->empty()) {
            return UsageError("--settings: the file name is empty");
        }
        if (strict && line.Options.SettingsFile) {
            return UsageError("--settings is given more than once");
        }
        // Not strict, an empty name is stored as it is and a repeated option replaces the earlier
        // one.
        line.Options.SettingsFile = *file;
    }
    return line;
}

TProgram::TProgram(TProgramOptions options) : Options(std::move(options)) {}

// Defined here because the header only declares TMainWindow, and unique_ptr needs the complete
// type to delete it.
TProgram::~TProgram() {
    // The windows go before the areas they show.
    Window.reset();
}

std::optional<int> TProgram::Start() {
    // The application title (no display name: that would be appended to every caption).
    QCoreApplication::setApplicationName(QStringLiteral("Morvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
    // The desktop entry the windows belong to, and the icon of every window.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.morvane.Morvane"));
    QApplication::setWindowIcon(ProgramIcon());

    // The main window first, then the windows StartUp may use.
    Window = std::make_unique<TMainWindow>(D, S);
    TMainWindow* window = Window.get();
    const TUserFolders folders = ProcessUserFolders();
    // StartUp runs further down, so the settings location, the setup dialog and the info popup are
    // all handed over before it.
    window->SetSettingsLocation(FindSettings(Options.SettingsFile, folders), folders.Home);
    auto* setup = new TSetupDialog(S, *window, window);
    QObject::connect(setup, &TSetupDialog::HelpRequested, window, &TMainWindow::ShowHelp);
    window->SetSetupDialog(setup);
    window->SetInfoPopup(new TInfoPopup(window));

    // Handlers are tried from top to bottom, so the general std::exception stands last.
    // TProgramEnd is an ordered end: it brings its own exit code and shows no message here. After
    // an early return Window still holds the main window, which goes with this object.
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

    // The shadow comes before the About box, whose constructor already asks it to follow the box.
    auto* shadow = new TShadow(window);
    window->SetShadow(shadow);
    auto* about = new TAboutBox(*shadow, window);
    window->SetAboutBox(about);
    window->show();
    // The splash: not modal, above the main window until a key or a click closes it.
    about->ShowSplash();
    // The other windows, once each.
    auto* prompt = new TSaveChangesPrompt(window);
    QObject::connect(prompt, &TSaveChangesPrompt::HelpRequested, window, &TMainWindow::ShowHelp);
    window->SetSaveChangesPrompt(prompt);
    // The mask dialog after the settings: without SqaFix then, its SqaFix criteria stay off.
    window->SetSelectionMaskDialog(
        new TSelectionMaskDialog(S.SqaFixPresent, window->Text(), window));
    window->SetSchemeEditor(new TSchemeEditor(D, window->Text(), shadow, window));
    window->CreateEditDialogs();
    return std::nullopt;
}

int TProgram::Run() {
    if (const std::optional<int> ended = Start()) {
        return *ended;
    }
    const int code = QApplication::exec();
    // An end code set by the main window takes precedence over the value the message loop
    // returned.
    if (const std::optional<int> ended = Window->EndCode()) {
        return *ended;
    }
    return code;
}
