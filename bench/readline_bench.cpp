// Speed of the configuration line reader with the word splitter over a large generated node
// (20,000 echo areas with 40 links each), beside `LC_ALL=C wc -w` over the same files in the
// same run: the reader should go through a byte at least as fast as wc does.
#include "config/cfgfiles.h"
#include "config/ewords.h"
#include "gen/benchutil.h"
#include "gen/generator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const TTempFolder folder;
    if (folder.Path().empty()) {
        return 1;
    }
    int rc = 0;
    try {
        TGenResult set = GenerateConfigSet(folder.Path(), LargeNodeOptions());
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
        benchmark::RegisterBenchmark(wc.c_str(), TimeWordCount<benchmark::State>, set.SquishFiles,
                                     set.SquishBytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        TRecordingReporter<benchmark::ConsoleReporter> reporter;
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
        PrintRateBesideWc("ReadLine+SplitWords", readerRate, wcRate);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}
