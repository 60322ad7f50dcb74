// Area operations on a large node: sorting the rows, the selection mask, the group links
// operation, and the batch tool's link commands (with the values kept before the edit), on the
// generated set of 20,000 echo areas with 40 links each, read by the Squish and SqaFix readers.
#include "areas/datas.h"
#include "areas/views.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "edits/links.h"
#include "gen/benchutil.h"
#include "gen/generator.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The mask of the mask benchmark: five criteria. The first four hold for nearly every area, so
// every criterion is evaluated for nearly every area; the find criterion, tested last, scans
// the links and holds for a part of them (the count is printed at the start).
TMask FiveCriteria() {
    TMask m;
    m.NameMask = TextCriterion("*.*");
    m.TypeMask = TypeCriterion(atEchoArea);
    m.LinksCount = CountCriterion(OpGreater, 10);
    m.LinksFind = TextCriterion("2:*/1*");
    m.GroupMask = TextCriterion("?*");
    return m;
}

void BM_SortViewListThreeKeys(benchmark::State& state, Datas& d) {
    d.SortScheme.Codes = {tcGroup, tcKeepMsgs, tcName};
    for (auto _ : state) {
        state.PauseTiming();
        ShowAll(d);
        state.ResumeTiming();
        SortViewList(d);
        benchmark::DoNotOptimize(d.ViewList.data());
    }
    d.SortScheme.Codes.clear();
    ShowAll(d);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.ViewList.size()));
}

void BM_ApplyMaskFiveCriteria(benchmark::State& state, Datas& d) {
    const TMask m = FiveCriteria();
    for (auto _ : state) {
        ApplyMask(d, m, TMaskAction::Invert);
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.ViewList.size()));
}

// The add of a full address to every area as read: the short words of each area are stored in
// full and the list grows by one (every round from the lists as read).
void BM_ApplyGroupLinksAddOne(benchmark::State& state, Datas& d) {
    TSettings settings;
    MarkAll(d);
    const TListsAsRead asRead(d);
    TGroupLinkParams p;
    p.Op = TGroupLinkOp::Add;
    p.Text = "2:9999/1";
    for (auto _ : state) {
        TEditResult r = ApplyGroupLinks(d, settings, p);
        benchmark::DoNotOptimize(r.Touched);
        state.PauseTiming();
        asRead.Restore(d);
        state.ResumeTiming();
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.ViewList.size()));
}

// The read-only mark set on the links of one net in every area as read.
void BM_ApplyGroupLinksReadOnlyOneNet(benchmark::State& state, Datas& d) {
    TSettings settings;
    MarkAll(d);
    const TListsAsRead asRead(d);
    TGroupLinkParams p;
    p.Op = TGroupLinkOp::ChangeStatus;
    p.Text = "2:5020/*";
    p.Items[ItemReadOnly] = TCheckState::Checked;
    for (auto _ : state) {
        TEditResult r = ApplyGroupLinks(d, settings, p);
        benchmark::DoNotOptimize(r.Touched);
        state.PauseTiming();
        asRead.Restore(d);
        state.ResumeTiming();
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.ViewList.size()));
}

// Rebuilding all five lists of every area through the link rows (no mark changes).
void BM_ApplyGroupLinksChangeStatusAll(benchmark::State& state, Datas& d) {
    TSettings settings;
    MarkAll(d);
    TGroupLinkParams p;
    p.Op = TGroupLinkOp::ChangeStatus;
    p.Text = "*";
    for (auto _ : state) {
        TEditResult r = ApplyGroupLinks(d, settings, p);
        benchmark::DoNotOptimize(r.Touched);
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.ViewList.size()));
}

// What the batch tool does for a link command on every area as read: the values before the
// edit kept, the edit, the Changed marks of the areas it left as they were cleared (every
// round from the lists as read, whose short words the edit stores in full).
void BatchLinkEdit(benchmark::State& state, Datas& d, const TGroupLinkParams& p) {
    TSettings settings;
    MarkAll(d);
    const TListsAsRead asRead(d);
    for (auto _ : state) {
        TValuesBefore before(LinkEditValues, d.ViewList);
        TEditResult r = ApplyGroupLinks(d, settings, p);
        benchmark::DoNotOptimize(r.Touched);
        benchmark::DoNotOptimize(before.RestoreUnchanged());
        before.Clear();
        state.PauseTiming();
        asRead.Restore(d);
        state.ResumeTiming();
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.ViewList.size()));
}

void BM_BatchLinkAdd(benchmark::State& state, Datas& d) {
    TGroupLinkParams p;
    p.Op = TGroupLinkOp::Add;
    p.Text = "2:9999/1";
    BatchLinkEdit(state, d, p);
}

void BM_BatchLinkStatusReadOnly(benchmark::State& state, Datas& d) {
    TGroupLinkParams p;
    p.Op = TGroupLinkOp::ChangeStatus;
    p.Text = "2:5020/*";
    p.Items[ItemReadOnly] = TCheckState::Checked;
    p.OnlyWhereMarksChange = true;
    BatchLinkEdit(state, d, p);
}

} // namespace

// The areas are read once and shared by reference; each benchmark restores what it changes
// (marks, added links, sort order).
void RunAll(Datas& d);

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

        TBenchHost host;
        TSettings settings;
        LoadSettings(settings, host, set.SettingsFile);
        Datas d;
        ReadSquishConfig(d, settings, host);
        ReadSqaFixConfig(d, settings, host);
        ShowAll(d);
        UpdateOrphans(d, settings);
        size_t links = 0;
        size_t matching = 0;
        for (const auto& area : d.AreaList) {
            links += area->Links.size() + area->Passive.size();
            matching += MaskMatches(FiveCriteria(), *area) ? 1 : 0;
        }
        std::printf("Areas: %zu, links: %zu, areas meeting the five criteria: %zu\n",
                    d.AreaList.size(), links, matching);
        RunAll(d);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}

void RunAll(Datas& d) {
    using TBench = void (*)(benchmark::State&, Datas&);
    const std::pair<const char*, TBench> benches[] = {
        {"SortViewListThreeKeys", BM_SortViewListThreeKeys},
        {"ApplyMaskFiveCriteria", BM_ApplyMaskFiveCriteria},
        {"ApplyGroupLinksAddOne", BM_ApplyGroupLinksAddOne},
        {"ApplyGroupLinksReadOnlyOneNet", BM_ApplyGroupLinksReadOnlyOneNet},
        {"ApplyGroupLinksChangeStatusAll", BM_ApplyGroupLinksChangeStatusAll},
        {"BatchLinkAdd", BM_BatchLinkAdd},
        {"BatchLinkStatusReadOnly", BM_BatchLinkStatusReadOnly},
    };
    for (const auto& [name, fn] : benches) {
        benchmark::RegisterBenchmark(name, [fn = fn, &d](benchmark::State& s) {
            fn(s, d);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
}
