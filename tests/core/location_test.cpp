/*
 * Checks how the settings file is located and what a first run writes. FindSettings turns an
 * optional given path and the user's folders into a TSettingsLocation, whose File, Folder and
 * Origin the later steps use: Beside places the scheme files, ShownFile and AbsoluteFile render
 * the path, and WriteFirstRunFiles creates folders and files from it. The tests work on real files
 * under temporary folders and, where relative paths matter, change the working folder, which is
 * state of the whole process. A scripted host records what the code under test reports.
 */
#include "settings/location.h"

#include "platform/errors.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Works in folder while it lives.
class TWorkingFolder {
public:
    // Old is set in the initialiser list, before the body changes folder; reading it afterwards
    // would save the new folder and the destructor would restore nothing.
    explicit TWorkingFolder(const std::string& folder) : Old(fs::current_path()) {
        fs::current_path(folder);
    }
    ~TWorkingFolder() { fs::current_path(Old); }
    // A copy would restore Old a second time, perhaps while another object still relies on its own
    // folder.
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    fs::path Old;
};

// Keeps the permission, setuid, setgid and sticky bits and drops the file type, so results compare
// directly with octal values such as 0700. If stat fails, the test is marked failed but goes on,
// and the zeroed struct gives 0.
uint32_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(FindSettings, LooksInTheWorkingFolderThenTheUserFolder) {
    TTempDir root;
    const std::string home = root.File("home"), work = root.File("work");
    fs::create_directories(work);
    fs::create_directories(home);
    // Declared after root, so it is destroyed first and the process has left the folder before
    // root's destructor runs.
    const TWorkingFolder in(work);

    struct TCase {
        const char* Label;
        std::optional<std::string> Given;
        const char* WorkingFolderEntry; // "file", "folder" or nullptr
        // The XDG_CONFIG_HOME value comes first, then HOME; an empty string means not set.
        TUserFolders Folders;
        std::string File;
        // Empty when the file lies in the working folder, whether File reads "./mvsetup.ini"
        // (found) or "my.ini" (given).
        std::string Folder;
        TSettingsOrigin Origin;
    };
    const TCase cases[] = {
        {"nothing anywhere: the user folder under HOME, where the first run writes",
         std::nullopt,
         nullptr,
         {"", home},
         home + "/.config/morvane/mvsetup.ini",
         home + "/.config/morvane",
         TSettingsOrigin::UserFolder},
        {"XDG_CONFIG_HOME before HOME",
         std::nullopt,
         nullptr,
         {root.File("xdg"), home},
         root.File("xdg") + "/morvane/mvsetup.ini",
         root.File("xdg") + "/morvane",
         TSettingsOrigin::UserFolder},
        {"a relative XDG_CONFIG_HOME is ignored",
         std::nullopt,
         nullptr,
         {"xdg", home},
         home + "/.config/morvane/mvsetup.ini",
         home + "/.config/morvane",
         TSettingsOrigin::UserFolder},
        {"the working folder's file first",
         std::nullopt,
         "file",
         {root.File("xdg"), home},
         "./mvsetup.ini",
         "",
         TSettingsOrigin::WorkingFolder},
        {"an entry that is no file still counts, to be reported",
         std::nullopt,
         "folder",
         {"", home},
         "./mvsetup.ini",
         "",
         TSettingsOrigin::WorkingFolder},
        {"no home known: the working folder",
         std::nullopt,
         nullptr,
         {"", ""},
         "./mvsetup.ini",
         "",
         TSettingsOrigin::WorkingFolder},
        {"given with a folder",
         std::string("node/my.ini"),
         "file",
         {"", home},
         "node/my.ini",
         "node",
         TSettingsOrigin::Given},
        {"given as a bare name: the working folder",
         std::string("my.ini"),
         nullptr,
         {"", home},
         "my.ini",
         "",
         TSettingsOrigin::Given},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // The name is relative to work, so this is the same entry that root.Write creates below.
        // An earlier case may have left a file or a folder here; remove_all clears either and
        // accepts that nothing is there.
        fs::remove_all("mvsetup.ini");
        if (c.WorkingFolderEntry && std::string(c.WorkingFolderEntry) == "file") {
            root.Write("work/mvsetup.ini", "[Files]\r\n");
        } else if (c.WorkingFolderEntry) {
            fs::create_directory("mvsetup.ini");
        }
        const TSettingsLocation where = FindSettings(c.Given, c.Folders);
        EXPECT_EQ(where.File, c.File);
        EXPECT_EQ(where.Folder, c.Folder);
        EXPECT_EQ(where.Origin, c.Origin);
    }
}

TEST(FindSettings, SchemeFilesLieBesideTheSettingsFile) {
    TSettingsLocation where;
    where.File = "./mvsetup.ini";
    // With an empty Folder the bare name comes back, without the "./" that File carries.
    EXPECT_EQ(where.Beside(SortSchemeFileName), "SortOrd.ini");
    where.File = "/home/u/.config/morvane/mvsetup.ini";
    where.Folder = "/home/u/.config/morvane";
    EXPECT_EQ(where.Beside(ViewSchemeFileName), "/home/u/.config/morvane/DrawOrd.ini");
    EXPECT_EQ(where.AbsoluteFile(), "/home/u/.config/morvane/mvsetup.ini");
}

TEST(FindSettings, ShownFileWritesTheHomeFolderAsTilde) {
    struct TCase {
        const char* File;
        const char* Home;
        const char* Shown;
    };
    // The home folder must match whole path components: "/home/u" is a textual prefix of
    // "/home/user2" but not its parent. A trailing slash on the home makes no difference, and a
    // home of "/" or "" shortens nothing. Dots are resolved first, so "/home/u/a/../mvsetup.ini"
    // becomes "/home/u/mvsetup.ini" and then "~/mvsetup.ini".
    const TCase cases[] = {
        {"/home/u/.config/morvane/mvsetup.ini", "/home/u", "~/.config/morvane/mvsetup.ini"},
        {"/home/u/.config/morvane/mvsetup.ini", "/home/u/", "~/.config/morvane/mvsetup.ini"},
        {"/home/user2/mvsetup.ini", "/home/u", "/home/user2/mvsetup.ini"}, // a sibling folder
        {"/srv/fido/mvsetup.ini", "/home/u", "/srv/fido/mvsetup.ini"},
        {"/srv/fido/mvsetup.ini", "/", "/srv/fido/mvsetup.ini"},
        {"/srv/fido/mvsetup.ini", "", "/srv/fido/mvsetup.ini"},
        {"/home/u/a/../mvsetup.ini", "/home/u", "~/mvsetup.ini"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File + std::string(" under ") + c.Home);
        TSettingsLocation where;
        where.File = c.File;
        EXPECT_EQ(where.ShownFile(c.Home), c.Shown);
    }
}

TEST(FindSettings, AbsoluteFileNamesTheWorkingFolder) {
    TTempDir dir;
    const TWorkingFolder in(dir.Path());
    TSettingsLocation where;
    where.File = "./mvsetup.ini";
    // Expects the path as the system reports it, since dir.Path() may run through a symbolic link.
    // The "./" must be gone from the result.
    EXPECT_EQ(where.AbsoluteFile(), (fs::current_path() / "mvsetup.ini").string());
}

TEST(WriteFirstRunFiles, MakesTheUserFolderAndWritesSettingsAndSchemes) {
    TTempDir home;
    const TSettingsLocation where = FindSettings(std::nullopt, {"", home.Path()});
    // Stops here if an mvsetup.ini in the process's working folder was found instead, as the write
    // below would then go there.
    ASSERT_EQ(where.Origin, TSettingsOrigin::UserFolder);
    TSettings settings;
    settings.Config.SquishConfig = "/etc/fido/squish.cfg";
    TScriptedHost host;

    ASSERT_TRUE(WriteFirstRunFiles(settings, host, where));
    EXPECT_TRUE(host.Calls.empty());
    // Both new folders are the user's alone.
    EXPECT_EQ(Mode(home.File(".config")), 0700u);
    EXPECT_EQ(Mode(home.File(".config/morvane")), 0700u);
    TSettings loaded;
    // Reading the file back through LoadSettings shows that the written text parses and keeps the
    // changed value.
    ASSERT_TRUE(LoadSettings(loaded, host, home.File(".config/morvane/mvsetup.ini")));
    EXPECT_EQ(loaded.Config.SquishConfig, "/etc/fido/squish.cfg");
    EXPECT_EQ(ReadFileBytes(home.File(".config/morvane/SortOrd.ini")),
              DefaultSchemeFileText(TSchemeKind::Sort));
    EXPECT_EQ(ReadFileBytes(home.File(".config/morvane/DrawOrd.ini")),
              DefaultSchemeFileText(TSchemeKind::View));
}

TEST(WriteFirstRunFiles, KeepsAnExistingFolderAndSchemeFile) {
    TTempDir home;
    fs::create_directories(home.File(".config/morvane"));
    // Differs from the 0700 of a newly made folder, so a reset of the permissions would show.
    fs::permissions(home.File(".config/morvane"), fs::perms(0750));
    const std::string mine = home.Write(".config/morvane/DrawOrd.ini", "[Scheme] Mine\r\nName\r\n");
    const TSettingsLocation where = FindSettings(std::nullopt, {"", home.Path()});
    TScriptedHost host;
    ASSERT_TRUE(WriteFirstRunFiles(TSettings{}, host, where));
    EXPECT_EQ(Mode(home.File(".config/morvane")), 0750u) << "an existing folder is left alone";
    EXPECT_EQ(ReadFileBytes(mine), "[Scheme] Mine\r\nName\r\n");
    // Each scheme file is decided on its own: the existing DrawOrd.ini stays while the absent
    // SortOrd.ini is still written.
    EXPECT_EQ(ReadFileBytes(home.File(".config/morvane/SortOrd.ini")),
              DefaultSchemeFileText(TSchemeKind::Sort));
}

TEST(WriteFirstRunFiles, NeverCreatesTheFolderOfAGivenFile) {
    TTempDir root;
    const std::string given = root.File("typo/mvsetup.ini");
    // The folder "typo" does not exist. As the path was given, the outcome is a false result and
    // one reported error, not a new folder.
    const TSettingsLocation where = FindSettings(given, {"", root.Path()});
    TScriptedHost host;
    EXPECT_FALSE(WriteFirstRunFiles(TSettings{}, host, where));
    EXPECT_EQ(host.Errors, std::vector<std::string>{"Unable to write to " + given});
    EXPECT_FALSE(fs::exists(root.File("typo")));
}

TEST(WriteFirstRunFiles, AFileInTheWayOfTheFolderIsAnInputOutputError) {
    TTempDir home;
    home.Write(".config", "not a folder");
    // The location is only worked out here; the file blocking ".config" matters once
    // WriteFirstRunFiles tries to make the folders.
    const TSettingsLocation where = FindSettings(std::nullopt, {"", home.Path()});
    TScriptedHost host;
    try {
        WriteFirstRunFiles(TSettings{}, host, where);
        // Reached only when nothing was thrown; a plain false result would not satisfy this test
        // either.
        ADD_FAILURE() << "no error";
    } catch (const TIoError& e) {
        // The error names the entry in the way, not the deeper folder or the settings file.
        EXPECT_EQ(e.FileName, home.File(".config"));
    }
    EXPECT_EQ(ReadFileBytes(home.File(".config")), "not a folder");
}
