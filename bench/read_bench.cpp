// Speed and memory of the Squish and SqaFix readers on a large generated node (20,000 echo
// areas with 40 links each), beside `LC_ALL=C wc -w` over the same files in the same run.
//
// Speed: the readers should go through a byte at least as fast as wc does. Repeated
// iterations in one process reuse the heap the previous reading freed, so each reading is also
// measured once in a fresh process ("cold"), the way the program meets it at start-up.
// Memory: the growth of the peak resident size (VmHWM) of a fresh process over its reading
// of both configurations, against the bytes of the files read; it should stay under 4 times.
#include "areas/datas.h"
#include "areas/host.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "gen/generator.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Reading needs a host: errors go to standard error, questions are answered No.
class TBenchHost : public THost {
public:
    bool Ask(const std::string&) override { return false; }
    void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowInfo(const std::string&) override {}
    void HideInfo() override {}
    void ShowAll() override {}
    void RefreshGrid() override {}
};

// Keeps the bytes per second of every run, for the comparison at the end.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    TRecordingReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) {
                BytesPerSecond[r.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> BytesPerSecond;
};

TSettings SettingsFor(const TGenResult& set, bool toFull) {
    TSettings s;
    s.Config.SquishConfig = set.SquishConfig;
    s.Config.SqaFixConfig = set.SqaFixConfig;
    s.SqaFixPresent = true;
    s.Config.ConvertShortAddressesToFull = toFull;
    return s;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Every timed loop begins after one untimed reading, so that its iterations all meet a heap
// of the same kind (the fresh-process phase measures the first reading).
void WarmUp(const TSettings& settings, THost& host) {
    Datas d;
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
}

// The Squish reading alone; the table is released outside the timed part.
void ReadSquish(benchmark::State& state, const TGenResult& set, bool toFull) {
    const TSettings settings = SettingsFor(set, toFull);
    TBenchHost host;
    WarmUp(settings, host);
    size_t areas = 0;
    for (auto _ : state) {
        Datas d;
        auto start = std::chrono::steady_clock::now();
        ReadSquishConfig(d, settings, host);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(Seconds(start, end));
        areas = d.AreaList.size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.SquishBytes));
    state.counters["areas"] = static_cast<double>(areas);
}

// The SqaFix reading alone, completing a table the Squish reader has just built.
void ReadSqaFix(benchmark::State& state, const TGenResult& set) {
    const TSettings settings = SettingsFor(set, false);
    TBenchHost host;
    WarmUp(settings, host);
    for (auto _ : state) {
        Datas d;
        ReadSquishConfig(d, settings, host);
        auto start = std::chrono::steady_clock::now();
        ReadSqaFixConfig(d, settings, host);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(Seconds(start, end));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.SqaFixBytes));
}

// Both readings, as at start-up.
void ReadBoth(benchmark::State& state, const TGenResult& set, bool toFull) {
    const TSettings settings = SettingsFor(set, toFull);
    TBenchHost host;
    WarmUp(settings, host);
    for (auto _ : state) {
        Datas d;
        auto start = std::chrono::steady_clock::now();
        ReadSquishConfig(d, settings, host);
        ReadSqaFixConfig(d, settings, host);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(Seconds(start, end));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(set.SquishBytes + set.SqaFixBytes));
}

// Starts a program without a shell, its standard output discarded; its exit code, or -1.
int Run(std::vector<std::string> args, char** envp) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `LC_ALL=C wc -w` over files.
void WordCount(benchmark::State& state, const std::vector<std::string>& files, uint64_t bytes) {
    std::vector<std::string> args = {"wc", "-w"};
    args.insert(args.end(), files.begin(), files.end());
    std::string lcAll = "LC_ALL=C";
    std::string path =
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    char* envp[] = {lcAll.data(), path.data(), nullptr};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (Run(args, envp) != 0) {
            state.SkipWithError("wc failed");
            break;
        }
        state.SetIterationTime(Seconds(start, std::chrono::steady_clock::now()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// The peak resident size of this process so far (VmHWM), in KiB. ru_maxrss would not do: a
// process started by posix_spawn inherits the high-water mark of its parent across exec.
long PeakRssKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    long kib = -1;
    char line[256];
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            break;
        }
    }
    if (f) {
        std::fclose(f);
    }
    return kib;
}

// The fresh-process phase: reads both configurations once and prints one line of figures
// ("cold <squish seconds> <sqafix seconds> <peak growth KiB> <areas>") for the parent.
int MeasureOnce(const std::string& squish, const std::string& sqafix, bool toFull) {
    TSettings s;
    s.Config.SquishConfig = squish;
    s.Config.SqaFixConfig = sqafix;
    s.SqaFixPresent = true;
    s.Config.ConvertShortAddressesToFull = toFull;
    TBenchHost host;
    Datas d;
    const long before = PeakRssKiB();
    auto t0 = std::chrono::steady_clock::now();
    ReadSquishConfig(d, s, host);
    auto t1 = std::chrono::steady_clock::now();
    ReadSqaFixConfig(d, s, host);
    auto t2 = std::chrono::steady_clock::now();
    const long after = PeakRssKiB();
    std::printf("cold %.6f %.6f %ld %zu\n", Seconds(t0, t1), Seconds(t1, t2), after - before,
                d.AreaList.size());
    return 0;
}

struct TColdFigures {
    double SquishSeconds = 0;
    double SqaFixSeconds = 0;
    long PeakGrowthKiB = 0;
    size_t Areas = 0;
};

// Runs this program again in the measuring phase (no shell between) and reads its figures.
bool MeasureCold(const TGenResult& set, bool toFull, TColdFigures& out) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    int fds[2];
    if (n <= 0 || pipe(fds) != 0) {
        return false;
    }
    exe[n] = '\0';
    std::vector<std::string> args = {exe, "--measure-once", set.SquishConfig, set.SqaFixConfig,
                                     toFull ? "1" : "0"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid;
    int rc = posix_spawn(&pid, exe, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; rc == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (rc != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text.c_str(), "cold %lf %lf %ld %zu", &out.SquishSeconds, &out.SqaFixSeconds,
                       &out.PeakGrowthKiB, &out.Areas) == 4;
}

double WcSecondsOnce(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"wc", "-w"};
    args.insert(args.end(), files.begin(), files.end());
    std::string lcAll = "LC_ALL=C";
    std::string path =
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    char* envp[] = {lcAll.data(), path.data(), nullptr};
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (Run(args, envp) != 0) {
            return 0;
        }
        best = std::min(best, Seconds(start, std::chrono::steady_clock::now()));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--measure-once") == 0) {
        return MeasureOnce(argv[2], argv[3], std::strcmp(argv[4], "1") == 0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    int rc = 0;
    try {
        TGenOptions options;
        options.EchoAreas = 20000;
        options.LinksPerArea = 40;
        options.IncludeFiles = 8;
        const TGenResult set = GenerateConfigSet(pattern, options);
        std::vector<std::string> allFiles = set.SquishFiles;
        allFiles.insert(allFiles.end(), set.SqaFixFiles.begin(), set.SqaFixFiles.end());
        const uint64_t bytes = set.SquishBytes + set.SqaFixBytes;
        std::printf("Generated set: %d areas; Squish %zu files, %llu bytes; SqaFix %zu files, "
                    "%llu bytes\n",
                    set.SquishAreas, set.SquishFiles.size(),
                    static_cast<unsigned long long>(set.SquishBytes), set.SqaFixFiles.size(),
                    static_cast<unsigned long long>(set.SqaFixBytes));

        const std::string both = "ReadSquish+ReadSqaFix/20000x40";
        const std::string wcBoth = "wc -w (LC_ALL=C) both sets/20000x40";
        benchmark::RegisterBenchmark("ReadSquishConfig/20000x40", ReadSquish, set, false)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("ReadSquishConfig expanding/20000x40", ReadSquish, set, true)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("ReadSqaFixConfig/20000", ReadSqaFix, set)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(both.c_str(), ReadBoth, set, false)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("wc -w (LC_ALL=C) Squish set/20000x40", WordCount,
                                     set.SquishFiles, set.SquishBytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("wc -w (LC_ALL=C) SqaFix set/20000", WordCount,
                                     set.SqaFixFiles, set.SqaFixBytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(wcBoth.c_str(), WordCount, allFiles, bytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        TRecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        auto rate = [&](const std::string& name) {
            for (const auto& [n, r] : reporter.BytesPerSecond) {
                if (n.rfind(name, 0) == 0) {
                    return r;
                }
            }
            return 0.0;
        };
        const double readerRate = rate(both);
        const double wcRate = rate(wcBoth);
        if (readerRate > 0 && wcRate > 0) {
            std::printf("\nBoth readers, repeated: %.1f MiB/s   wc -w: %.1f MiB/s   ratio %.2f\n",
                        readerRate / 1048576, wcRate / 1048576, readerRate / wcRate);
        }

        // One reading in a fresh process: start-up speed and the peak memory it takes.
        const double wcSeconds = WcSecondsOnce(allFiles);
        for (bool toFull : {false, true}) {
            TColdFigures cold;
            if (!MeasureCold(set, toFull, cold)) {
                std::fprintf(stderr, "the fresh-process phase failed\n");
                rc = 1;
                continue;
            }
            const double seconds = cold.SquishSeconds + cold.SqaFixSeconds;
            std::printf("Fresh process%s: %zu areas in %.1f ms (Squish %.1f, SqaFix %.1f), "
                        "%.1f MiB/s; wc -w %.1f ms, %.1f MiB/s; ratio %.2f\n",
                        toFull ? ", expanding addresses" : "", cold.Areas, seconds * 1e3,
                        cold.SquishSeconds * 1e3, cold.SqaFixSeconds * 1e3,
                        static_cast<double>(bytes) / seconds / 1048576, wcSeconds * 1e3,
                        static_cast<double>(bytes) / wcSeconds / 1048576, wcSeconds / seconds);
            const double growth = static_cast<double>(cold.PeakGrowthKiB) * 1024;
            std::printf("  peak memory growth %.1f MiB for %.1f MiB of files: %.2f times\n",
                        growth / 1048576, static_cast<double>(bytes) / 1048576,
                        growth / static_cast<double>(bytes));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
    benchmark::Shutdown();
    return rc;
}
