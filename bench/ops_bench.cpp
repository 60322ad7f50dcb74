// Area operations on a large node: sorting the rows, the selection mask and the group links
// operation, on 20,000 areas with 40 links each.
#include "areas/datas.h"
#include "areas/views.h"
#include "dialogs/links.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr int AreaCount = 20000;
constexpr int LinksPerArea = 40;

// A node's areas built in memory: echo names from a few hierarchies, links spread over a few
// nets, some of them read-only or passive, groups, keep numbers and pass-through flags.
void BuildAreas(Datas& d) {
    std::mt19937 random(20000);
    const char* const hierarchies[] = {"RU.", "SU.", "FIDO.", "N5020.", "R50.", "LOCAL."};
    const char* const groups[] = {"A", "B", "C", "R", "S", "X"};
    const int nets[] = {460, 463, 5020, 5030, 4500};
    d.MainAddress = "2:5020/1";
    for (int i = 0; i < AreaCount; ++i) {
        d.AreaList.push_back(std::make_unique<TArea>());
        TArea& a = *d.AreaList.back();
        a.AreaType = i % 1000 == 0 ? atNetArea : atEchoArea;
        a.Name =
            std::string(hierarchies[random() % 6]) + "AREA" + std::to_string(random() % 100000);
        a.Path = "/var/spool/fido/msgbase/" + std::to_string(i);
        a.Flags.Aka = d.MainAddress;
        a.Flags.SquishBase = 1;
        a.Flags.PassThru = random() % 4 == 0;
        a.Flags.KeepMsgs = random() % 3 == 0 ? -1 : static_cast<int32_t>(random() % 1000);
        a.Group = groups[random() % 6];
        a.Desc = "Area number " + std::to_string(i);
        for (int l = 0; l < LinksPerArea; ++l) {
            std::string link = "2:" + std::to_string(nets[random() % 5]) + "/" +
                               std::to_string(l * 7 + static_cast<int>(random() % 7));
            if (l % 10 == 9) {
                a.Passive.push_back(link);
            } else {
                a.Links.push_back(link);
            }
            if (l % 8 == 0) {
                a.ReadOnly.push_back(link);
            }
            if (l % 13 == 0) {
                a.SeenBy.push_back(link);
            }
        }
    }
    ShowAll(d);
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
    state.SetItemsProcessed(state.iterations() * AreaCount);
}

void BM_ApplyMaskFiveCriteria(benchmark::State& state, Datas& d) {
    // Criteria most areas meet, so every one of them is evaluated for most areas.
    TMask m;
    m.NameMask = TextCriterion("*.*");
    m.LinksCount = CountCriterion(OpGreater, 10);
    m.LinksFind = TextCriterion("2:5030/*");
    m.PassiveCount = CountCriterion(OpNotEqual, 0);
    m.DescMask = TextCriterion("area*");
    for (auto _ : state) {
        ApplyMask(d, m, TMaskAction::Invert);
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * AreaCount);
}

void BM_ApplyGroupLinksAddOne(benchmark::State& state, Datas& d) {
    TSettings settings;
    MarkAll(d);
    TGroupLinkParams p;
    p.Op = TGroupLinkOp::Add;
    p.Text = "2:9999/1";
    for (auto _ : state) {
        TEditResult r = ApplyGroupLinks(d, settings, p);
        benchmark::DoNotOptimize(r.Touched);
        state.PauseTiming();
        for (TArea* a : d.ViewList) {
            a->Links.pop_back();
            a->Changed = 0;
        }
        state.ResumeTiming();
    }
    UnmarkAll(d);
    state.SetItemsProcessed(state.iterations() * AreaCount);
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
    state.SetItemsProcessed(state.iterations() * AreaCount);
}

} // namespace

// The areas are built once in main and shared by reference; each benchmark restores what it
// changes (marks, added links, sort order).
int main(int argc, char** argv) {
    Datas d;
    BuildAreas(d);
    using TBench = void (*)(benchmark::State&, Datas&);
    const std::pair<const char*, TBench> benches[] = {
        {"SortViewListThreeKeys", BM_SortViewListThreeKeys},
        {"ApplyMaskFiveCriteria", BM_ApplyMaskFiveCriteria},
        {"ApplyGroupLinksAddOne", BM_ApplyGroupLinksAddOne},
        {"ApplyGroupLinksChangeStatusAll", BM_ApplyGroupLinksChangeStatusAll},
    };
    for (const auto& [name, fn] : benches) {
        benchmark::RegisterBenchmark(name, [fn = fn, &d](benchmark::State& s) {
            fn(s, d);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
