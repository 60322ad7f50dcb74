// Speed of saving a large generated node (20,000 echo areas with 40 links each, Squish and
// SqaFix sets with their include files): "Save All" with every area changed and with one area
// changed, beside a plain copy of the same files that is flushed to disk as well (`cp`, then
// `sync` on the copies), timed in the same run.
//
// Goal: one changed area within 3 times the copy, every area changed within 10 times. A save
// writes every file of both sets anew, flushed, keeps a backup of each and flushes the folder,
// so the copy with its flush is the floor it is measured against.
//
// Beside them the previews a save starts with (nothing written), every area changed, on one
// thread and on the threads the program uses: the Squish set (in full, and only compared with
// the files as the batch tool's --dry-run does), the SqaFix set, and the check of
// "Save All" with both previews at once (what the batch tool's --dry-run runs).
#include "areas/datas.h"
#include "areas/views.h"
#include "config/diff.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "gen/benchutil.h"
#include "gen/generator.h"
#include "platform/parallel.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
    std::vector<std::string> Files() const { return BothSets(Set); }
};

// Save All: the Squish save, then the SqaFix save, of a node just read from its first
// content; changedAreas areas (0: every one) marked as changed. Reading is not timed.
void SaveAll(benchmark::State& state, const TNode& node, size_t changedAreas) {
    for (auto _ : state) {
        node.Restore();
        Datas d;
        // Every question of the save is answered Yes; the errors it shows are counted.
        TBenchHost host(TBenchAnswer::Yes, &d);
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

// The node read once, every area changed (one more link each, as "link add" makes it).
struct TChangedNode {
    Datas D;
    explicit TChangedNode(const TNode& node) {
        TBenchHost host(TBenchAnswer::Yes, &D);
        ReadSquishConfig(D, node.Settings, host);
        ReadSqaFixConfig(D, node.Settings, host);
        ShowAll(D);
        for (const auto& area : D.AreaList) {
            area->Changed = 1;
            area->Links.push_back(TNodeWord("2:9999/1"));
        }
        SquishLeft = PreviewSquishConfig(D, node.Settings).RefusedAreas;
    }
    std::vector<const TArea*> SquishLeft;
};

enum class TPreview { Squish, SquishCompareOnly, SqaFix, Losses, CheckAndBoth };

// One preview of the changed node on threads threads (0: the program's own number).
void Preview(benchmark::State& state, const TNode& node, const TChangedNode& changed,
             TPreview which, size_t threads) {
    const size_t before = WorkThreads();
    if (threads != 0) {
        SetWorkThreads(threads);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        switch (which) {
        case TPreview::Squish:
            bytes = PreviewSquishConfig(changed.D, node.Settings).Outputs.size();
            break;
        case TPreview::SquishCompareOnly:
            // As the batch tool's --dry-run without --diff makes it.
            bytes =
                PreviewSquishConfig(changed.D, node.Settings, nullptr, TPreviewKind::CompareOnly)
                    .Outputs.size();
            break;
        case TPreview::SqaFix:
            // As "Save All" makes it: what the Squish save leaves as it stands is known.
            bytes = PreviewSqaFixConfig(changed.D, node.Settings, nullptr, &changed.SquishLeft)
                        .Outputs.size();
            break;
        case TPreview::Losses:
            bytes = FindSaveLosses(changed.D, node.Settings).size();
            break;
        case TPreview::CheckAndBoth:
            bytes = CheckAndPreviewSaveAll(changed.D, node.Settings).Sets.size();
            break;
        }
        benchmark::DoNotOptimize(bytes);
    }
    SetWorkThreads(before);
}

// `cp` of every file of both sets into a folder of copies, then `sync` on the copies.
void CopyAndSync(benchmark::State& state, const TNode& node, const std::string& copies) {
    std::vector<std::string> cpArgs = {"cp"};
    std::vector<std::string> syncArgs = {"sync"};
    for (const std::string& file : node.Files()) {
        cpArgs.push_back(file);
        syncArgs.push_back(copies + "/" + fs::path(file).filename().string());
    }
    cpArgs.push_back(copies);
    const TCommand cp(cpArgs, {}, false);
    const TCommand sync(syncArgs, {}, false);
    for (auto _ : state) {
        node.Restore();
        std::error_code ec;
        fs::remove_all(copies, ec);
        fs::create_directories(copies);
        auto start = std::chrono::steady_clock::now();
        if (cp.Run() != 0 || sync.Run() != 0) {
            state.SkipWithError("cp or sync failed");
            break;
        }
        state.SetIterationTime(Seconds(start, std::chrono::steady_clock::now()));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(node.Set.SquishBytes + node.Set.SqaFixBytes));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The folder may be chosen with MORVANE_BENCH_DIR, to measure on the disk a node uses.
    const TTempFolder folder(std::getenv("MORVANE_BENCH_DIR"));
    if (folder.Path().empty()) {
        return 1;
    }
    const std::string& dir = folder.Path();
    int rc = 0;
    try {
        TNode node;
        node.Set = GenerateConfigSet(dir, LargeNodeOptions());
        for (const std::string& file : node.Files()) {
            node.Pristine[file] = ReadAll(file);
        }
        node.Settings = SettingsFor(node.Set);
        PrintGeneratedSet(node.Set, dir);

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
        benchmark::RegisterBenchmark(copy.c_str(), CopyAndSync, node, dir + "/copies")
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2);
        const TChangedNode changed(node);
        const std::string threads = std::to_string(WorkThreads());
        for (const auto& [name, which] :
             {std::pair{"Squish preview", TPreview::Squish},
              std::pair{"Squish preview that only compares", TPreview::SquishCompareOnly},
              std::pair{"SqaFix preview", TPreview::SqaFix},
              std::pair{"Check for losses", TPreview::Losses},
              std::pair{"Save All check and previews", TPreview::CheckAndBoth}}) {
            for (const size_t n : {size_t{1}, size_t{0}}) {
                const std::string label = std::string(name) + ", every area changed, threads " +
                                          (n == 1 ? "1" : threads) + "/20000x40";
                benchmark::RegisterBenchmark(label.c_str(), Preview, std::cref(node),
                                             std::cref(changed), which, n)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(1);
            }
        }
        TRecordingReporter<benchmark::ConsoleReporter> reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        // The times are in the unit the benchmarks show: milliseconds.
        auto ms = [&](const std::string& name) { return FirstByPrefix(reporter.Time, name); };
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
    benchmark::Shutdown();
    return rc;
}
