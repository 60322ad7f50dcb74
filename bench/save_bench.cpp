// Speed of saving a large generated node (20,000 echo areas with 40 links each, Squish and
// SqaFix sets with their include files): "Save All" with every area changed and with one area
// changed, beside a plain copy of the same files that is flushed to disk as well (`cp`, then
// `sync` on the copies), timed in the same run.
//
// Goal: one changed area within 3 times the copy, every area changed within 10 times. A save
// writes every file of both sets anew, flushed, keeps a backup of each and flushes the folder,
// so the copy with its flush is the floor it is measured against.
#include "areas/datas.h"
#include "areas/host.h"
#include "areas/views.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "gen/generator.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Saving needs a host: every question is answered Yes, errors go to standard error.
class TBenchHost : public THost {
public:
    explicit TBenchHost(Datas& d) : D(d) {}
    bool Ask(const std::string&) override { return true; }
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        ++Errors;
    }
    void ShowInfo(const std::string&) override {}
    void HideInfo() override {}
    void ShowAll() override { ::ShowAll(D); }
    void RefreshGrid() override {}

    Datas& D;
    int Errors = 0;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The generated set with the first content of each of its files, to start every save from.
struct TNode {
    TGenResult Set;
    std::map<std::string, std::string> Pristine;
    TSettings Settings;

    void Restore() const {
        for (const auto& [path, content] : Pristine) {
            WriteAll(path, content);
        }
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files = Set.SquishFiles;
        files.insert(files.end(), Set.SqaFixFiles.begin(), Set.SqaFixFiles.end());
        return files;
    }
};

// Save All: the Squish save, then the SqaFix save, of a node just read from its first
// content; changedAreas areas (0: every one) marked as changed. Reading is not timed.
void SaveAll(benchmark::State& state, const TNode& node, size_t changedAreas) {
    for (auto _ : state) {
        node.Restore();
        Datas d;
        TBenchHost host(d);
        ReadSquishConfig(d, node.Settings, host);
        ReadSqaFixConfig(d, node.Settings, host);
        ShowAll(d);
        const size_t n = changedAreas == 0 ? d.AreaList.size() : changedAreas;
        for (size_t i = 0; i < n && i < d.AreaList.size(); ++i) {
            // Echo areas of the include files, spread over the table.
            TArea& area = *d.AreaList[d.AreaList.size() - 1 - i * (d.AreaList.size() / n)];
            area.Changed = 1;
            area.Flags.KeepMsgs = 500;
        }
        auto start = std::chrono::steady_clock::now();
        const TSaveResult squish = SaveSquishConfig(d, node.Settings, host);
        const TSaveResult sqafix = SaveSqaFixConfig(d, node.Settings, host);
        auto end = std::chrono::steady_clock::now();
        if (squish != TSaveResult::Saved || sqafix != TSaveResult::Saved || host.Errors != 0) {
            state.SkipWithError("the save failed");
            break;
        }
        state.SetIterationTime(Seconds(start, end));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(node.Set.SquishBytes + node.Set.SqaFixBytes));
}

// Starts a program without a shell; its exit code, or -1.
int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `cp` of every file of both sets into a folder of copies, then `sync` on the copies.
void CopyAndSync(benchmark::State& state, const TNode& node, const std::string& copies) {
    std::vector<std::string> cp = {"cp"};
    std::vector<std::string> sync = {"sync"};
    for (const std::string& file : node.Files()) {
        cp.push_back(file);
        sync.push_back(copies + "/" + fs::path(file).filename().string());
    }
    cp.push_back(copies);
    for (auto _ : state) {
        node.Restore();
        std::error_code ec;
        fs::remove_all(copies, ec);
        fs::create_directories(copies);
        auto start = std::chrono::steady_clock::now();
        if (Run(cp) != 0 || Run(sync) != 0) {
            state.SkipWithError("cp or sync failed");
            break;
        }
        state.SetIterationTime(Seconds(start, std::chrono::steady_clock::now()));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(node.Set.SquishBytes + node.Set.SqaFixBytes));
}

// Keeps the mean time of every run, for the comparison at the end.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    TRecordingReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                Millis[r.benchmark_name()] = r.GetAdjustedRealTime(); // in the unit set: ms
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Millis;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The folder may be chosen with MORVANE_BENCH_DIR, to measure on the disk a node uses.
    const char* base = std::getenv("MORVANE_BENCH_DIR");
    std::string pattern =
        (fs::path(base ? base : fs::temp_directory_path().string()) / "morvane-bench-XXXXXX")
            .string();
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
        TNode node;
        node.Set = GenerateConfigSet(pattern, options);
        for (const std::string& file : node.Files()) {
            node.Pristine[file] = ReadAll(file);
        }
        node.Settings.Config.SquishConfig = node.Set.SquishConfig;
        node.Settings.Config.SqaFixConfig = node.Set.SqaFixConfig;
        node.Settings.SqaFixPresent = true;
        std::printf("Generated set in %s: %d areas; Squish %zu files, %llu bytes; SqaFix %zu "
                    "files, %llu bytes\n",
                    pattern.c_str(), node.Set.SquishAreas, node.Set.SquishFiles.size(),
                    static_cast<unsigned long long>(node.Set.SquishBytes),
                    node.Set.SqaFixFiles.size(),
                    static_cast<unsigned long long>(node.Set.SqaFixBytes));

        const std::string all = "Save All, every area changed/20000x40";
        const std::string one = "Save All, one area changed/20000x40";
        const std::string copy = "cp + sync of both sets/20000x40";
        benchmark::RegisterBenchmark(all.c_str(), SaveAll, node, size_t{0})
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(one.c_str(), SaveAll, node, size_t{1})
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(copy.c_str(), CopyAndSync, node, pattern + "/copies")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2);
        TRecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        auto ms = [&](const std::string& name) {
            for (const auto& [n, t] : reporter.Millis) {
                if (n.rfind(name, 0) == 0) {
                    return t;
                }
            }
            return 0.0;
        };
        const double copyMs = ms(copy);
        if (copyMs > 0) {
            std::printf("\ncp + sync %.1f ms; one area changed %.1f ms (%.2f times, goal 3); "
                        "every area changed %.1f ms (%.2f times, goal 10)\n",
                        copyMs, ms(one), ms(one) / copyMs, ms(all), ms(all) / copyMs);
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
