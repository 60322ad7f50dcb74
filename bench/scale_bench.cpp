// How the cost of each operation on all areas grows with their number: generated nodes of
// 2,000, 20,000 and 200,000 echo areas (40 links each, 8 include files, the SqaFix set), and at
// each size the time per area of reading both configurations, sorting on three keys, the
// five-criteria mask, adding a link to every area, re-marking the links of every area (as the
// window does, and as the batch tool does, comparing each area's lists), and
// saving both sets with one and with every area changed (through the writers, into the
// temporary folder), beside `LC_ALL=C wc -w` over the same files in the same run.
//
// Every figure is the best of a few runs. Goal: the time per area of each operation stays the
// same from size to size (linear cost), and its ratio to wc stays put.
//
// Arguments: the sizes to run (default 2000 20000 200000), for example `scale_bench 20000`.
// MORVANE_BENCH_DIR chooses the folder the nodes are written to. `scale_bench --generate DIR N`
// only writes the node of N areas into the existing folder DIR (for bench/cli_table.sh).
#include "areas/datas.h"
#include "areas/views.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "edits/links.h"
#include "gen/benchutil.h"
#include "gen/generator.h"
#include "platform/memory.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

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

// One generated node with the first content of its files, to start every save from.
struct TNode {
    TGenResult Set;
    TSettings Settings;
    std::map<std::string, std::string> Pristine;

    void Restore() const {
        for (const auto& [path, content] : Pristine) {
            WriteAll(path, content);
        }
    }
};

// Both configurations read as at start-up.
void Read(const TNode& node, Datas& d) {
    TBenchHost host;
    ReadSquishConfig(d, node.Settings, host);
    ReadSqaFixConfig(d, node.Settings, host);
    ShowAll(d);
    UpdateOrphans(d, node.Settings);
}

// The best of runs timings of the timed part of step; prepare (untimed) runs before each.
double Best(int runs, const std::function<void()>& prepare, const std::function<void()>& step) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = TClock::now();
        step();
        best = std::min(best, Seconds(start, TClock::now()));
    }
    return best;
}

TMask FiveCriteria() {
    TMask m;
    m.NameMask = TextCriterion("*.*");
    m.TypeMask = TypeCriterion(atEchoArea);
    m.LinksCount = CountCriterion(OpGreater, 10);
    m.LinksFind = TextCriterion("2:*/1*");
    m.GroupMask = TextCriterion("?*");
    return m;
}

// A save of both sets with changedAreas areas changed (0: every one), from the files' first
// content; false when it failed.
bool SaveOnce(const TNode& node, size_t changedAreas, double& seconds) {
    node.Restore();
    Datas d;
    TBenchHost host(TBenchAnswer::Yes, &d);
    Read(node, d);
    const size_t n = changedAreas == 0 ? d.AreaList.size() : changedAreas;
    for (size_t i = 0; i < n && i < d.AreaList.size(); ++i) {
        TArea& area = *d.AreaList[d.AreaList.size() - 1 - i * (d.AreaList.size() / n)];
        area.Changed = 1;
        area.Flags.KeepMsgs = 500;
    }
    const auto start = TClock::now();
    const TSaveResult squish = SaveSquishConfig(d, node.Settings, host);
    const TSaveResult sqafix = SaveSqaFixConfig(d, node.Settings, host);
    seconds = Seconds(start, TClock::now());
    return squish == TSaveResult::Saved && sqafix == TSaveResult::Saved && host.Errors == 0;
}

struct TRow {
    std::string Operation;
    double Seconds = 0;
};

// Every operation at one size; the first row is wc.
std::vector<TRow> Measure(const TNode& node, int runs) {
    std::vector<TRow> rows;
    const TCommand wc = WordCountCommand(BothSets(node.Set));
    rows.push_back({"wc -w", Best(
                                 runs, [] {}, [&] { wc.Run(); })});

    {
        std::unique_ptr<Datas> d;
        rows.push_back({"read", Best(
                                    runs, [&] { d.reset(); },
                                    [&] {
                                        d = std::make_unique<Datas>();
                                        Read(node, *d);
                                    })});
    }
    Datas d;
    Read(node, d);
    d.SortScheme.Codes = {tcGroup, tcKeepMsgs, tcName};
    rows.push_back({"sort", Best(
                                runs, [&] { ShowAll(d); }, [&] { SortViewList(d); })});
    d.SortScheme.Codes.clear();
    ShowAll(d);

    const TMask mask = FiveCriteria();
    rows.push_back(
        {"mask", Best(
                     runs, [&] { UnmarkAll(d); }, [&] { ApplyMask(d, mask, TMaskAction::Mark); })});

    // Every round of an edit starts from the lists as read: short words that the first
    // round stored in full would make later rounds cheaper than the edit a sysop makes.
    TSettings settings;
    const TListsAsRead asRead(d);
    TGroupLinkParams add;
    add.Op = TGroupLinkOp::Add;
    add.Text = "2:9999/1";
    rows.push_back({"group add", Best(
                                     runs,
                                     [&] {
                                         asRead.Restore(d);
                                         MarkAll(d);
                                     },
                                     [&] { ApplyGroupLinks(d, settings, add); })});

    TGroupLinkParams status;
    status.Op = TGroupLinkOp::ChangeStatus;
    status.Text = "2:5020/*";
    status.Items[ItemReadOnly] = TCheckState::Checked;
    rows.push_back({"change status", Best(
                                         runs,
                                         [&] {
                                             asRead.Restore(d);
                                             MarkAll(d);
                                         },
                                         [&] { ApplyGroupLinks(d, settings, status); })});
    // The same as the batch tool runs it: an area whose lists come out as they were is left
    // unchanged.
    TGroupLinkParams statusCompared = status;
    statusCompared.SameListsStayUnchanged = true;
    rows.push_back(
        {"change status, compared", Best(
                                        runs,
                                        [&] {
                                            asRead.Restore(d);
                                            MarkAll(d);
                                        },
                                        [&] { ApplyGroupLinks(d, settings, statusCompared); })});
    asRead.Restore(d);

    for (const auto& [name, changed] :
         {std::pair<const char*, size_t>{"save, one changed", 1}, {"save, all changed", 0}}) {
        double best = 1e300;
        for (int i = 0; i < runs; ++i) {
            double s = 0;
            if (!SaveOnce(node, changed, s)) {
                std::fprintf(stderr, "the save failed\n");
                break;
            }
            best = std::min(best, s);
        }
        rows.push_back({name, best});
    }
    node.Restore();
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    UseLargePagesForTheHeap(); // as the window and the batch tool do
    if (argc == 4 && std::string(argv[1]) == "--generate") {
        try {
            TGenOptions options = LargeNodeOptions();
            options.EchoAreas = std::atoi(argv[3]);
            PrintGeneratedSet(GenerateConfigSet(argv[2], options), argv[2]);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {2000, 20000, 200000};
    }
    const TTempFolder folder(std::getenv("MORVANE_BENCH_DIR"));
    if (folder.Path().empty()) {
        return 1;
    }
    try {
        std::map<std::string, std::map<int, double>> perArea; // operation -> size -> ns
        std::vector<std::string> order;
        for (int size : sizes) {
            const std::string dir = folder.Path() + "/" + std::to_string(size);
            fs::create_directories(dir);
            TNode node;
            TGenOptions options = LargeNodeOptions();
            options.EchoAreas = size;
            node.Set = GenerateConfigSet(dir, options);
            node.Settings = SettingsFor(node.Set);
            for (const std::string& file : BothSets(node.Set)) {
                node.Pristine[file] = ReadAll(file);
            }
            PrintGeneratedSet(node.Set);
            const int runs = size >= 200000 ? 3 : 5;
            const std::vector<TRow> rows = Measure(node, runs);
            const double areas = static_cast<double>(node.Set.SquishAreas);
            const double wc = rows.front().Seconds;
            std::printf("%-24s %12s %12s %10s\n", "operation", "ms", "ns/area", "x wc -w");
            for (const TRow& r : rows) {
                std::printf("%-24s %12.2f %12.1f %10.2f\n", r.Operation.c_str(), r.Seconds * 1e3,
                            r.Seconds * 1e9 / areas, r.Seconds / wc);
                if (perArea.count(r.Operation) == 0) {
                    order.push_back(r.Operation);
                }
                perArea[r.Operation][size] = r.Seconds * 1e9 / areas;
            }
            std::printf("\n");
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
        // The growth of the time per area from the smallest size to each other.
        std::printf("ns per area by size (growth against the smallest size)\n%-24s", "operation");
        for (int size : sizes) {
            std::printf(" %18d", size);
        }
        std::printf("\n");
        for (const std::string& op : order) {
            std::printf("%-24s", op.c_str());
            const double first = perArea[op][sizes.front()];
            for (int size : sizes) {
                const double ns = perArea[op][size];
                std::printf(" %10.1f (%4.2fx)", ns, first > 0 ? ns / first : 0.0);
            }
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
