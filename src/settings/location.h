// Where the settings file is looked for, and the folder its scheme files share with it.
#pragma once

#include <optional>
#include <string>

class THost;
struct TSettings;

// Why a settings file was chosen.
enum class TSettingsOrigin {
    Given,         // named on the command line (--settings FILE)
    WorkingFolder, // "./mvsetup.ini" of the folder the program was started in
    UserFolder,    // mvsetup.ini in the user's configuration folder
};

struct TSettingsLocation {
    // The settings file as it is opened and named in messages: as given, "./mvsetup.ini", or
    // an absolute path in the user's folder.
    std::string File;
    // Its folder; empty for the working folder.
    std::string Folder;
    TSettingsOrigin Origin = TSettingsOrigin::WorkingFolder;

    // The path of a file beside the settings file (the scheme files): the bare name when the
    // settings file lies in the working folder, so that messages stay short.
    std::string Beside(const std::string& name) const;
    // The settings file as an absolute path, for showing where it is.
    std::string AbsoluteFile() const;
    // AbsoluteFile with the home folder written "~" when the file lies inside it: short
    // enough for a title bar, and still a path the sysop can type.
    std::string ShownFile(const std::string& home) const;
};

// The parts of the process environment the look-up depends on.
struct TUserFolders {
    std::string XdgConfigHome; // $XDG_CONFIG_HOME; empty when not set
    std::string Home;          // $HOME, else the home folder of the user's account
};

// The folders of this process.
TUserFolders ProcessUserFolders();

// The user's settings folder: $XDG_CONFIG_HOME/morvane when that variable holds an absolute
// path (a relative one is ignored), else $HOME/.config/morvane; empty when no home is known.
std::string UserSettingsFolder(const TUserFolders& folders);

// The settings file in use: the one given (--settings FILE) when there is one; else
// "./mvsetup.ini" when the working folder holds an entry of that name (a node's own folder
// keeps working, and a broken file there is reported rather than passed over); else
// mvsetup.ini in the user's settings folder, whether it exists yet or not (the first run
// writes it there). With no home known, the working folder.
TSettingsLocation FindSettings(const std::optional<std::string>& given,
                               const TUserFolders& folders);

// The first run after the Setup dialog was confirmed: creates the user's settings folder when
// that is where the file goes (with its parents, new folders open to the user alone; a folder
// named on the command line is never created), writes the settings and then each scheme file
// that is missing beside them with its default text. False when the settings
// could not be written (reported through host as "Unable to write to %s"); a folder or scheme
// file that cannot be made throws TIoError naming it.
bool WriteFirstRunFiles(const TSettings& settings, THost& host, const TSettingsLocation& location);
