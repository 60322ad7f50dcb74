// Start-up and grid refresh of the program on generated nodes of 2,000, 20,000 and 200,000
// echo areas (40 links each, 8 include files, the SqaFix set; the node of scale_bench and
// cli_table.sh), offscreen, beside `LC_ALL=C wc -w` over the same files in the same run:
// - start-up: from starting the program's process to the first painted grid (the program is
//   this benchmark run again with --node, so that each start reads from nothing and its
//   memory is its own), best of 3 starts;
// - RefreshGrid with a three-key sort order from the rows in file order (as after
//   "Show all"), and on rows already in that order, best of 5 in each start;
// - Home / End with the repaint of the rows, and the peak memory of the program.
// Every figure is printed in ms, per area and against wc; then the time per area by size.
// Goals at 200,000 areas: start-up under 1 s, RefreshGrid under 0.1 s.
//
// Usage: ui_startup_bench [sizes...] (default 2000 20000 200000). MORVANE_BENCH_DIR chooses
// the folder the nodes are written to.
#include "gen/benchutil.h"
#include "gen/generator.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"

#include "areas/views.h"
#include "platform/memory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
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

using TClock = std::chrono::steady_clock;

// Notes the first paint of a widget.
class TPaintWatch : public QObject {
public:
    bool Painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            Painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

double Best(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The program on the node in the current folder: prints "key value" lines for the parent.
// painted: the steady clock at the first painted grid, in ns (the parent's clock, too).
int RunProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    TMessageBox::SetScripted(true); // the generated node's reading notices need no answer
    TProgram program;
    if (const std::optional<int> ended = program.Start()) {
        std::fprintf(stderr, "start-up ended with %d: %s\n", *ended,
                     qPrintable(TMessageBox::ShownTexts().join(QLatin1Char('\n'))));
        return 1;
    }
    TMainWindow* window = program.MainWindow();
    TPaintWatch watch;
    window->AreaGrid->viewport()->installEventFilter(&watch);
    while (!watch.Painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const auto painted = TClock::now().time_since_epoch();
    std::printf("painted %lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(painted).count()));
    std::printf("rows %d\n", window->AreaGrid->Model()->rowCount());

    Datas& d = program.Data();
    std::vector<double> fileOrder;
    std::vector<double> sorted;
    QElapsedTimer clock;
    for (int run = 0; run < 5; ++run) {
        ShowAll(d); // rows back in file order, as after "Show all"
        clock.start();
        window->RefreshGrid();
        fileOrder.push_back(clock.nsecsElapsed() / 1e9);
        clock.start();
        window->RefreshGrid();
        sorted.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::printf("refresh %.9f\n", Best(fileOrder));
    std::printf("refresh-sorted %.9f\n", Best(sorted));

    std::vector<double> jumps;
    for (int run = 0; run < 6; ++run) {
        clock.start();
        QTest::keyClick(window->AreaGrid, run % 2 ? Qt::Key_Home : Qt::Key_End);
        window->AreaGrid->viewport()->repaint();
        jumps.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::printf("jump %.9f\n", Best(jumps));
    std::printf("peak-kib %ld\n", PeakRssKiB());
    std::fflush(stdout);
    window->close();
    return 0;
}

std::map<std::string, double> ParseFigures(const std::string& output) {
    std::map<std::string, double> figures;
    std::istringstream in(output);
    std::string key;
    double value = 0;
    while (in >> key >> value) {
        figures[key] = value;
    }
    return figures;
}

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

struct TRow {
    std::string Operation;
    double Seconds = 0;
};

// Every figure at one size; the first row is wc. False when the program failed.
bool Measure(const std::string& dir, const TGenResult& set, std::vector<TRow>& rows,
             long& peakKiB) {
    const TCommand wc = WordCountCommand(BothSets(set));
    double wcBest = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = TClock::now();
        wc.Run();
        wcBest = std::min(wcBest, Seconds(start, TClock::now()));
    }
    rows.push_back({"wc -w", wcBest});

    const TCommand program({SelfPath(), "--node", dir}, {}, false);
    double startUp = 1e300, refresh = 1e300, refreshSorted = 1e300, jump = 1e300;
    peakKiB = 0;
    for (int i = 0; i < 3; ++i) {
        std::string output;
        const auto start = TClock::now();
        const int rc = program.Run(output);
        if (rc != 0) {
            std::fprintf(stderr, "the program ended with %d\n", rc);
            return false;
        }
        std::map<std::string, double> f = ParseFigures(output);
        const double startNs = static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
        startUp = std::min(startUp, (f["painted"] - startNs) / 1e9);
        refresh = std::min(refresh, f["refresh"]);
        refreshSorted = std::min(refreshSorted, f["refresh-sorted"]);
        jump = std::min(jump, f["jump"]);
        peakKiB = std::max(peakKiB, static_cast<long>(f["peak-kib"]));
    }
    rows.push_back({"start to painted grid", startUp});
    rows.push_back({"RefreshGrid, sorting", refresh});
    rows.push_back({"RefreshGrid, in order", refreshSorted});
    rows.push_back({"Home/End + repaint", jump});
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--node") {
        UseLargePagesForTheHeap(); // as the program does
        std::error_code ec;
        fs::current_path(argv[2], ec);
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", argv[2], ec.message().c_str());
            return 1;
        }
        return RunProgram(argc, argv);
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {2000, 20000, 200000};
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
            TGenOptions options = LargeNodeOptions();
            options.EchoAreas = size;
            const TGenResult set = GenerateConfigSet(dir, options);
            WriteFile(dir + "/SortOrd.ini", "[Scheme] \"Group, links, name\" Default\r\nGroup\r\n"
                                            "Links\r\nName\r\n\r\n");
            WriteFile(dir + "/DrawOrd.ini", "[Scheme] \"Standard\" Default\r\nName\r\nType\r\n"
                                            "AKA\r\nLinks\r\nGroup\r\nDesc\r\n\r\n");
            PrintGeneratedSet(set);
            std::vector<TRow> rows;
            long peakKiB = 0;
            if (!Measure(dir, set, rows, peakKiB)) {
                return 1;
            }
            const double areas = static_cast<double>(set.SquishAreas);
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
            std::printf("peak memory of the program: %.1f MB (%.2f x the bytes of the files)\n\n",
                        peakKiB / 1024.0,
                        peakKiB * 1024.0 / static_cast<double>(set.SquishBytes + set.SqaFixBytes));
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
