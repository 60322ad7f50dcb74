/*
 * Points the readers at a generated set, runs outside programs to compare with, and copies node
 * lists so that an edit can start again from the same state. A TCommand turns its strings into
 * pointer arrays once, in the constructor; both Run overloads start the program from those arrays
 * and end in Wait. TListsAsRead keeps its copies by position in AreaList, so Restore needs the
 * same areas in the same order as when the copies were taken.
 */
#include "gen/benchutil.h"

#include "areas/datas.h"
#include "areas/views.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <utility>

extern char** environ;

void TBenchHost::ShowError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    ++Errors;
}

void TBenchHost::ShowAll() {
    // The leading :: is needed to reach the free function: the plain name would find this method,
    // which takes no argument.
    if (Shown) {
        ::ShowAll(*Shown);
    }
}

TGenOptions LargeNodeOptions() {
    TGenOptions options;
    options.EchoAreas = 20000;
    options.LinksPerArea = 40;
    options.IncludeFiles = 8;
    return options;
}

TSettings SettingsFor(const std::string& squishConfig, const std::string& sqafixConfig,
                      bool toFull) {
    TSettings s;
    s.Config.SquishConfig = squishConfig;
    s.Config.SqaFixConfig = sqafixConfig;
    s.SqaFixPresent = true;
    s.Config.ConvertShortAddressesToFull = toFull;
    return s;
}

std::vector<std::string> BothSets(const TGenResult& set) {
    std::vector<std::string> files = set.SquishFiles;
    files.insert(files.end(), set.SqaFixFiles.begin(), set.SqaFixFiles.end());
    return files;
}

void PrintGeneratedSet(const TGenResult& set, const std::string& shownFolder) {
    const std::string where = shownFolder.empty() ? "" : " in " + shownFolder;
    // %llu needs exactly unsigned long long, while uint64_t may be another type of the same size,
    // hence the casts.
    std::printf("Generated set%s: %d areas; Squish %zu files, %llu bytes; SqaFix %zu files, "
                "%llu bytes\n",
                where.c_str(), set.SquishAreas, set.SquishFiles.size(),
                static_cast<unsigned long long>(set.SquishBytes), set.SqaFixFiles.size(),
                static_cast<unsigned long long>(set.SqaFixBytes));
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

TTempFolder::TTempFolder(const char* base) {
    namespace fs = std::filesystem;
    std::string pattern =
        (fs::path(base ? base : fs::temp_directory_path().string()) / "morvane-bench-XXXXXX")
            .string();
    // mkdtemp writes the real name over the six X of pattern, so it needs a writable string. On
    // failure Folder stays empty, which also tells the destructor that there is nothing to remove.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return;
    }
    Folder = pattern;
}

TTempFolder::~TTempFolder() {
    if (!Folder.empty()) {
        std::error_code ec;
        // With ec, file system errors are not thrown; an exception leaving a destructor would end
        // the program.
        std::filesystem::remove_all(Folder, ec);
    }
}

TCommand::TCommand(std::vector<std::string> args, std::vector<std::string> env, bool discardOutput)
    : Args(std::move(args)), Env(std::move(env)), DiscardOutput(discardOutput) {
    // Argv and Envp point into the strings of Args and Env, so those strings must not change or
    // move after this. That is also why the class cannot be copied.
    for (std::string& a : Args) {
        Argv.push_back(a.data());
    }
    Argv.push_back(nullptr);
    for (std::string& e : Env) {
        Envp.push_back(e.data());
    }
    // An empty Envp is the sign for Run to pass environ, so it must not get the closing null
    // pointer that a real list needs.
    if (!Envp.empty()) {
        Envp.push_back(nullptr);
    }
    posix_spawn_file_actions_init(&Actions);
    if (DiscardOutput) {
        posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    }
}

TCommand::~TCommand() {
    posix_spawn_file_actions_destroy(&Actions);
}

int TCommand::Wait(pid_t pid) const {
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3 and an end by a signal gives -1, which differs from NotStarted (-2).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TCommand::Run() const {
    pid_t pid;
    char* const* envp = Envp.empty() ? environ : Envp.data();
    if (posix_spawnp(&pid, Argv[0], &Actions, nullptr, Argv.data(), envp) != 0) {
        return NotStarted;
    }
    return Wait(pid);
}

int TCommand::Run(std::string& output) const {
    output.clear();
    int fds[2];
    if (pipe(fds) != 0) {
        return NotStarted;
    }
    // This overload needs standard output on the pipe, so it builds its own actions and
    // DiscardOutput has no effect here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid;
    char* const* envp = Envp.empty() ? environ : Envp.data();
    int rc = posix_spawnp(&pid, Argv[0], &actions, nullptr, Argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: read reports the end only when no
    // write end is open, and the loop would otherwise wait forever.
    close(fds[1]);
    char buffer[256];
    // Reading comes before Wait, as a program that fills the pipe would block while the parent
    // waited for it to exit.
    for (ssize_t got; rc == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (rc != 0) {
        return NotStarted;
    }
    return Wait(pid);
}

TCommand WordCountCommand(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"wc", "-w"};
    args.insert(args.end(), files.begin(), files.end());
    const char* path = std::getenv("PATH");
    // This list replaces the whole environment, so PATH has to be handed on explicitly.
    return TCommand(args, {"LC_ALL=C", std::string("PATH=") + (path ? path : "/usr/bin:/bin")},
                    true);
}

long PeakRssKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    long kib = -1;
    char line[256];
    while (f && std::fgets(line, sizeof line, f)) {
        // kib stays -1 unless a line matches with its number, so a file that does not open or
        // lacks the line gives -1.
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            break;
        }
    }
    if (f) {
        std::fclose(f);
    }
    return kib;
}

double FirstByPrefix(const std::map<std::string, double>& figures, const std::string& prefix) {
    for (const auto& [name, figure] : figures) {
        if (name.rfind(prefix, 0) == 0) {
            return figure;
        }
    }
    return 0.0;
}

void PrintRateBesideWc(const std::string& label, double rate, double wcRate) {
    if (rate > 0 && wcRate > 0) {
        // 1048576 bytes make one MiB: rates of 209715200 and 104857600 print as 200.0 and 100.0
        // with ratio 2.00.
        std::printf("\n%s: %.1f MiB/s   wc -w: %.1f MiB/s   ratio %.2f\n", label.c_str(),
                    rate / 1048576, wcRate / 1048576, rate / wcRate);
    }
}

TListsAsRead::TListsAsRead(const Datas& d) {
    Lists.reserve(d.AreaList.size());
    for (const auto& a : d.AreaList) {
        // The order of these five is the index order Restore uses; change both together.
        Lists.push_back({a->Links, a->Passive, a->ReadOnly, a->Update, a->SeenBy});
    }
}

void TListsAsRead::Restore(Datas& d) const {
    for (size_t i = 0; i < d.AreaList.size(); ++i) {
        TArea& a = *d.AreaList[i];
        a.Links = Lists[i][0];
        a.Passive = Lists[i][1];
        a.ReadOnly = Lists[i][2];
        a.Update = Lists[i][3];
        a.SeenBy = Lists[i][4];
        a.Changed = 0;
    }
}
