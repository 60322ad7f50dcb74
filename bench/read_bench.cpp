// Speed and memory of the Squish and SqaFix readers on a large generated node (20,000 echo
// areas with 40 links each), beside `LC_ALL=C wc -w` over the same files in the same run.
//
// Speed: the readers should go through a byte at least as fast as wc does. Repeated
// iterations in one process reuse the heap the previous reading freed, so each reading is also
// measured once in a fresh process ("cold"), the way the program meets it at start-up.
// Memory: the growth of the peak resident size (VmHWM) of a fresh process over its reading
// of both configurations, against the bytes of the files read; it should stay under 4 times.
#include "areas/datas.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "gen/benchutil.h"
#include "gen/generator.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

// The fresh-process phase: reads both configurations once and prints one line of figures
// ("cold <squish seconds> <sqafix seconds> <peak growth KiB> <areas>") for the parent.
int MeasureOnce(const std::string& squish, const std::string& sqafix, bool toFull) {
    const TSettings s = SettingsFor(squish, sqafix, toFull);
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
    if (n <= 0) {
        return false;
    }
    exe[n] = '\0';
    const TCommand self(
        {exe, "--measure-once", set.SquishConfig, set.SqaFixConfig, toFull ? "1" : "0"}, {}, false);
    std::string text;
    return self.Run(text) == 0 &&
           std::sscanf(text.c_str(), "cold %lf %lf %ld %zu", &out.SquishSeconds, &out.SqaFixSeconds,
                       &out.PeakGrowthKiB, &out.Areas) == 4;
}

// The best of five runs of `LC_ALL=C wc -w` over files, in seconds; 0 when one fails.
double WcSecondsOnce(const std::vector<std::string>& files) {
    const TCommand wc = WordCountCommand(files);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (wc.Run() != 0) {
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
    const TTempFolder folder;
    if (folder.Path().empty()) {
        return 1;
    }
    int rc = 0;
    try {
        const TGenResult set = GenerateConfigSet(folder.Path(), LargeNodeOptions());
        const std::vector<std::string> allFiles = BothSets(set);
        const uint64_t bytes = set.SquishBytes + set.SqaFixBytes;
        PrintGeneratedSet(set);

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
        benchmark::RegisterBenchmark("wc -w (LC_ALL=C) Squish set/20000x40",
                                     TimeWordCount<benchmark::State>, set.SquishFiles,
                                     set.SquishBytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("wc -w (LC_ALL=C) SqaFix set/20000",
                                     TimeWordCount<benchmark::State>, set.SqaFixFiles,
                                     set.SqaFixBytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(wcBoth.c_str(), TimeWordCount<benchmark::State>, allFiles,
                                     bytes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        TRecordingReporter<benchmark::ConsoleReporter> reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        PrintRateBesideWc("Both readers, repeated", FirstByPrefix(reporter.BytesPerSecond, both),
                          FirstByPrefix(reporter.BytesPerSecond, wcBoth));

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
    benchmark::Shutdown();
    return rc;
}
