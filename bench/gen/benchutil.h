// What the benchmark programs share: the host they read and save with, the large node they
// measure, a temporary folder, starting programs without a shell (`LC_ALL=C wc -w` and the
// like), the peak resident size, a reporter that keeps the figures of every run and the lines
// printed around the runs.
//
// The tests link this library too, without Google Benchmark: the parts that work on its types
// are templates over them, so that only the benchmark programs instantiate them.
#pragma once

#include "areas/host.h"
#include "areas/nodes.h"
#include "gen/generator.h"
#include "settings/settings.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

struct Datas;

// The answer a benchmark host gives to every question.
enum class TBenchAnswer { No, Yes };

// A host for reading and saving: errors go to standard error and are counted, every question
// gets the same answer, and ShowAll shows the rows of the given table again (nothing without).
class TBenchHost : public THost {
public:
    explicit TBenchHost(TBenchAnswer answer = TBenchAnswer::No, Datas* shown = nullptr)
        : Answer(answer), Shown(shown) {}
    bool Ask(const std::string&) override { return Answer == TBenchAnswer::Yes; }
    void ShowError(const std::string& text) override;
    void ShowInfo(const std::string&) override {}
    void HideInfo() override {}
    void ShowAll() override;
    void RefreshGrid() override {}

    TBenchAnswer Answer;
    Datas* Shown;
    int Errors = 0;
};

// The five node lists of every area, to give each round of an edit the areas as read.
struct TListsAsRead {
    explicit TListsAsRead(const Datas& d);
    // Every area's lists as read, and none changed.
    void Restore(Datas& d) const;
    std::vector<std::array<TNodeList, 5>> Lists;
};

// The node every benchmark measures: 20,000 echo areas with 40 links each, in 8 include files.
TGenOptions LargeNodeOptions();

// The settings that name both configurations of a set, SqaFix present.
TSettings SettingsFor(const std::string& squishConfig, const std::string& sqafixConfig,
                      bool toFull = false);
inline TSettings SettingsFor(const TGenResult& set, bool toFull = false) {
    return SettingsFor(set.SquishConfig, set.SqaFixConfig, toFull);
}

// Every file of both sets: the Squish files, then the SqaFix files.
std::vector<std::string> BothSets(const TGenResult& set);

// "Generated set[ in <folder>]: <areas> areas; Squish <n> files, <bytes> bytes; SqaFix ...".
void PrintGeneratedSet(const TGenResult& set, const std::string& shownFolder = "");

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b);

// A new folder "morvane-bench-XXXXXX" under base (the system's temporary folder without one),
// removed with all it holds when the object goes. When it cannot be made the reason is
// printed and Path() is empty.
class TTempFolder {
public:
    explicit TTempFolder(const char* base = nullptr);
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return Folder; }

private:
    std::string Folder;
};

// A program started without a shell, found on PATH. The arguments, environment and output
// handling are prepared once, so that Run() times nothing but the program.
class TCommand {
public:
    // What Run() returns when the program could not be started.
    static constexpr int NotStarted = -2;

    // env empty: this process's environment. discardOutput: standard output to /dev/null.
    TCommand(std::vector<std::string> args, std::vector<std::string> env, bool discardOutput);
    ~TCommand();
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    // Starts the program and waits for it: its exit code, -1 when it did not exit, NotStarted.
    int Run() const;
    // The same with the program's standard output kept in output.
    int Run(std::string& output) const;

private:
    int Wait(pid_t pid) const;

    std::vector<std::string> Args;
    std::vector<std::string> Env;
    std::vector<char*> Argv;
    std::vector<char*> Envp; // empty: this process's environment
    bool DiscardOutput;
    posix_spawn_file_actions_t Actions;
};

// `LC_ALL=C wc -w` over files, with its output discarded.
TCommand WordCountCommand(const std::vector<std::string>& files);

// The peak resident size of this process so far (VmHWM), in KiB; -1 when unknown. ru_maxrss
// would not do: a process started by posix_spawn inherits the high-water mark of its parent
// across exec.
long PeakRssKiB();

// The figure of the first name that starts with prefix (names sort with their suffixes, so the
// run itself comes before its aggregates); 0 when there is none.
double FirstByPrefix(const std::map<std::string, double>& figures, const std::string& prefix);

// "\n<label>: <r> MiB/s   wc -w: <w> MiB/s   ratio <r/w>", when both rates are known.
void PrintRateBesideWc(const std::string& label, double rate, double wcRate);

// A benchmark of `LC_ALL=C wc -w` over files, counting bytes; TState is benchmark::State.
template <class TState>
void TimeWordCount(TState& state, const std::vector<std::string>& files, uint64_t bytes) {
    const TCommand wc = WordCountCommand(files);
    for ([[maybe_unused]] auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int rc = wc.Run();
        auto end = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError(rc == TCommand::NotStarted ? "cannot start wc" : "wc failed");
            break;
        }
        state.SetIterationTime(Seconds(start, end));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// The console reporter that also keeps, for the comparisons printed at the end, the bytes per
// second of every run that counts them and the time of every iteration run (in the unit its
// benchmark shows). TConsoleReporter is benchmark::ConsoleReporter.
template <class TConsoleReporter> class TRecordingReporter : public TConsoleReporter {
public:
    using TRun = typename TConsoleReporter::Run;

    TRecordingReporter()
        : TConsoleReporter(isatty(1) ? TConsoleReporter::OO_ColorTabular
                                     : TConsoleReporter::OO_Tabular) {}
    void ReportRuns(const std::vector<TRun>& runs) override {
        for (const TRun& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) {
                BytesPerSecond[r.benchmark_name()] = it->second.value;
            }
            if (r.run_type == TRun::RT_Iteration && r.iterations > 0) {
                Time[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        TConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> BytesPerSecond;
    std::map<std::string, double> Time;
};
