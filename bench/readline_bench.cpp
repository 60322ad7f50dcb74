// Speed of the configuration line reader with the word splitter over a large generated node
// (20,000 echo areas with 40 links each), beside `LC_ALL=C wc -w` over the same files in the
// same run: the reader should go through a byte at least as fast as wc does.
#include "config/cfgfiles.h"
#include "config/ewords.h"
#include "gen/generator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// One pass as the Squish reader makes it: every line, split with upper-casing and quotes kept.
void ReadAndSplit(benchmark::State& state, const TGenResult& set) {
    int64_t words = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        TCfgFiles cfg(set.SquishConfig, 0, 1, ".bak");
        cfg.KeepQuotes = true;
        std::string line;
        Twords w;
        words = 0;
        lines = 0;
        while (cfg.ReadLine(line)) {
            words += SplitWords(line, " \t", w, true, true) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.SquishBytes));
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["words"] = static_cast<double>(words);
}

// A writer's pass that changes nothing, in preview: every line read, split and copied.
void RewritePreview(benchmark::State& state, const TGenResult& set) {
    for (auto _ : state) {
        TCfgFiles cfg(set.SquishConfig, 1, 1, ".mv");
        cfg.Preview = true;
        cfg.KeepQuotes = true;
        std::string line;
        Twords w;
        while (cfg.ReadLine(line)) {
            SplitWords(line, " \t", w, true, true);
            cfg.CopyLine();
        }
        benchmark::DoNotOptimize(cfg.Outputs().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.SquishBytes));
}

// `LC_ALL=C wc -w` over the same files, started without a shell, output discarded.
void WordCount(benchmark::State& state, const TGenResult& set) {
    std::vector<std::string> args = {"wc", "-w"};
    args.insert(args.end(), set.SquishFiles.begin(), set.SquishFiles.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::string lcAll = "LC_ALL=C";
    std::string path =
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    char* envp[] = {lcAll.data(), path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid;
        if (posix_spawnp(&pid, "wc", &actions, nullptr, argv.data(), envp) != 0) {
            state.SkipWithError("cannot start wc");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("wc failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.SquishBytes));
}

} // namespace

int main(int argc, char** argv) {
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
        TGenResult set = GenerateConfigSet(pattern, options);
        std::printf("Generated set: %d areas, %zu Squish files, %llu bytes\n", set.SquishAreas,
                    set.SquishFiles.size(), static_cast<unsigned long long>(set.SquishBytes));

        const std::string reader = "ReadLine+SplitWords/20000x40";
        const std::string wc = "wc -w (LC_ALL=C)/20000x40";
        benchmark::RegisterBenchmark(reader.c_str(), ReadAndSplit, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark("Rewrite preview+CopyLine/20000x40", RewritePreview, set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(wc.c_str(), WordCount, set)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        TRecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        double readerRate = 0;
        double wcRate = 0;
        for (const auto& [name, rate] : reporter.BytesPerSecond) {
            if (name.rfind(reader, 0) == 0) {
                readerRate = rate;
            } else if (name.rfind(wc, 0) == 0) {
                wcRate = rate;
            }
        }
        if (readerRate > 0 && wcRate > 0) {
            std::printf("\nReadLine+SplitWords: %.1f MiB/s   wc -w: %.1f MiB/s   ratio %.2f\n",
                        readerRate / 1048576, wcRate / 1048576, readerRate / wcRate);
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
