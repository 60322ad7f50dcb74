/*
 * Decides which settings file the program uses and, on a first run, puts it and its scheme files
 * on disk. ProcessUserFolders collects the environment, FindSettings turns that and an optional
 * given path into a TSettingsLocation, and WriteFirstRunFiles acts on that location. FindSettings
 * only looks at the file system; folders are made by WriteFirstRunFiles, and just for a location
 * in the user's folder.
 */
#include "settings/location.h"

#include "platform/errors.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* BareSettingsName = "mvsetup.ini";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The home folder of the account this process runs as, from the password database.
std::string AccountHome() {
    // The strings of entry point into this buffer, so pw_dir has to be copied into the result
    // before the buffer goes. Should the entry not fit, the call fails and the result is empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without an entry is no error: the call returns 0 and leaves found null.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

// Creates folder and every missing parent, each new one open to the user alone.
void MakeFolders(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        return;
    }
    const fs::path parent = folder.parent_path();
    // The recursion ends at an existing folder, at the empty parent of a relative name such as
    // "conf", or at "/", which is its own parent.
    if (!parent.empty() && parent != folder) {
        MakeFolders(parent);
    }
    // Another process may make the folder after the check above, so EEXIST is accepted here and
    // the next check tells a folder from a file of that name.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw TIoError(folder.string(), std::strerror(errno));
    }
    if (!fs::is_directory(folder, ec)) {
        throw TIoError(folder.string(), "exists but is no folder");
    }
}

} // namespace

std::string TSettingsLocation::Beside(const std::string& name) const {
    if (Folder.empty()) {
        return name;
    }
    return (fs::path(Folder) / name).string();
}

std::string TSettingsLocation::AbsoluteFile() const {
    std::error_code ec;
    // For "./mvsetup.ini" started in /srv/node this gives /srv/node/./mvsetup.ini, which
    // lexically_normal shortens to /srv/node/mvsetup.ini without resolving links.
    const fs::path absolute = fs::absolute(File, ec);
    return ec ? File : absolute.lexically_normal().string();
}

std::string TSettingsLocation::ShownFile(const std::string& home) const {
    const std::string file = AbsoluteFile();
    std::string folder = fs::path(home).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // The "/" after the prefix is required so that home /home/al does not match
    // /home/alf/mvsetup.ini. A home of "/" is left out by the length test.
    if (folder.size() > 1 && folder.front() == '/' && file.size() > folder.size() &&
        file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/') {
        return "~" + file.substr(folder.size());
    }
    return file;
}

TUserFolders ProcessUserFolders() {
    TUserFolders folders;
    folders.XdgConfigHome = Environment("XDG_CONFIG_HOME");
    folders.Home = Environment("HOME");
    if (folders.Home.empty()) {
        folders.Home = AccountHome();
    }
    return folders;
}

std::string UserSettingsFolder(const TUserFolders& folders) {
    if (!folders.XdgConfigHome.empty() && folders.XdgConfigHome.front() == '/') {
        return (fs::path(folders.XdgConfigHome) / "morvane").string();
    }
    if (folders.Home.empty()) {
        return {};
    }
    return (fs::path(folders.Home) / ".config" / "morvane").string();
}

TSettingsLocation FindSettings(const std::optional<std::string>& given,
                               const TUserFolders& folders) {
    TSettingsLocation location;
    if (given) {
        location.File = *given;
        // "conf/my.ini" gives "conf"; a bare "my.ini" gives an empty folder, for which Beside
        // returns bare names.
        location.Folder = fs::path(*given).parent_path().string();
        location.Origin = TSettingsOrigin::Given;
        return location;
    }
    std::error_code ec;
    const std::string userFolder = UserSettingsFolder(folders);
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // entry.
    if (fs::exists(fs::symlink_status(BareSettingsName, ec)) || userFolder.empty()) {
        location.File = SettingsFileName;
        location.Origin = TSettingsOrigin::WorkingFolder;
        return location;
    }
    location.Folder = userFolder;
    location.File = (fs::path(userFolder) / BareSettingsName).string();
    location.Origin = TSettingsOrigin::UserFolder;
    return location;
}

bool WriteFirstRunFiles(const TSettings& settings, THost& host, const TSettingsLocation& location) {
    if (location.Origin == TSettingsOrigin::UserFolder) {
        // This comes before saving, which needs the folder to exist.
        MakeFolders(location.Folder);
    }
    if (!SaveSettings(settings, host, location.File)) {
        return false;
    }
    CreateSchemeFileIfMissing(location.Beside(SortSchemeFileName), TSchemeKind::Sort);
    CreateSchemeFileIfMissing(location.Beside(ViewSchemeFileName), TSchemeKind::View);
    return true;
}
