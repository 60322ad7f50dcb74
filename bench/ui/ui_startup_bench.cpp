// Start-up and grid refresh of the program on a generated node, offscreen: the time from the
// program's start to the first painted grid, RefreshGrid with a three-key sort order, the
// jump to the last row, and the peak memory. Usage: ui_startup_bench [areas] (20000 default).
#include "gen/generator.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"

#include "areas/views.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const int areas = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QTemporaryDir dir;
    TGenOptions options;
    options.EchoAreas = areas;
    options.LinksPerArea = 10;
    const TGenResult set = GenerateConfigSet(dir.path().toStdString(), options);
    WriteFile(dir.filePath(QStringLiteral("SortOrd.ini")).toStdString(),
              "[Scheme] \"Group, links, name\" Default\r\nGroup\r\nLinks\r\nName\r\n\r\n");
    WriteFile(dir.filePath(QStringLiteral("DrawOrd.ini")).toStdString(),
              "[Scheme] \"Standard\" Default\r\nName\r\nType\r\nAKA\r\nLinks\r\nGroup\r\n"
              "Desc\r\n\r\n");
    QDir::setCurrent(dir.path());
    std::printf("node: %d areas, %d echo areas with %d links each, %.1f MB of configuration\n",
                set.SquishAreas, areas, options.LinksPerArea, set.TotalBytes / 1e6);
    const long peakBefore = PeakKiB();

    QElapsedTimer clock;
    clock.start();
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
    const double firstPaint = clock.nsecsElapsed() / 1e6;
    std::printf("program start to the first painted grid: %.1f ms (%d rows)\n", firstPaint,
                window->AreaGrid->Model()->rowCount());

    Datas& d = program.Data();
    std::vector<double> fileOrder;
    std::vector<double> sorted;
    for (int run = 0; run < 9; ++run) {
        ShowAll(d); // rows back in file order, as after "Show all"
        clock.restart();
        window->RefreshGrid();
        fileOrder.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        window->RefreshGrid();
        sorted.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("RefreshGrid, sort by Group, Links, Name from file order: median %.1f ms, "
                "best %.1f ms\n",
                Median(fileOrder), *std::min_element(fileOrder.begin(), fileOrder.end()));
    std::printf("RefreshGrid on rows already in order: median %.1f ms, best %.1f ms\n",
                Median(sorted), *std::min_element(sorted.begin(), sorted.end()));

    std::vector<double> jumps;
    for (int run = 0; run < 9; ++run) {
        const Qt::Key key = run % 2 ? Qt::Key_Home : Qt::Key_End;
        clock.restart();
        QTest::keyClick(window->AreaGrid, key);
        window->AreaGrid->viewport()->repaint();
        jumps.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("Home / End with the repaint of the rows: median %.2f ms\n", Median(jumps));
    std::printf("peak memory: %.1f MB (%.1f MB before the program started)\n", PeakKiB() / 1024.0,
                peakBefore / 1024.0);
    program.MainWindow()->close();
    return 0;
}
