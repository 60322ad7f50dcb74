// The save preview and the configuration check of the window on a generated node, offscreen:
// Ctrl+P with every area changed (the preview of both sets, the diff and the Changes window
// filled) and Ctrl+K (the check over every area and file, the Check window filled), each
// from the key to the window shown, with the peak memory. Usage: ui_preview_bench [areas]
// (20000 default).
#include "gen/generator.h"
#include "ui/areagrid.h"
#include "ui/dialogs/changeswindow.h"
#include "ui/dialogs/checkwindow.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

void WriteFile(const std::string& name, const std::string& text) {
    // Binary mode writes the bytes as given, so the \r\n line ends in the scheme texts below reach
    // the disk unchanged on any platform.
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// Works on its own copy, so the caller's runs keep their order. With 5 runs the result is v[2],
// the third smallest; an even count would give the upper of the two middle values. v must not be
// empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The menu's shortcuts need the main window itself active.
bool Activate(QWidget* window) {
    window->activateWindow();
    // Activation arrives through the event loop, so events are pumped until it shows; 1000 rounds
    // of up to 5 ms bound the wait to about 5 s.
    for (int i = 0; i < 1000 && QApplication::activeWindow() != window; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return QApplication::activeWindow() == window;
}

// The high-water mark of the whole process, which Linux reports in KiB. It never falls, so
// generating the node counts towards it too.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const int areas = argc > 1 ? std::atoi(argv[1]) : 20000;
    // Has to come before QApplication is built, which picks its platform from this variable. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QTemporaryDir dir;
    TGenOptions options;
    options.EchoAreas = areas;
    options.LinksPerArea = 10;
    const TGenResult set = GenerateConfigSet(dir.path().toStdString(), options);
    WriteFile(dir.filePath(QStringLiteral("SortOrd.ini")).toStdString(),
              "[Scheme] \"Name\" Default\r\nName\r\n\r\n");
    WriteFile(dir.filePath(QStringLiteral("DrawOrd.ini")).toStdString(),
              "[Scheme] \"Standard\" Default\r\nName\r\nType\r\nLinks\r\nGroup\r\nDesc\r\n\r\n");
    // The program is given no folder, so the node must be the current one before Start() runs.
    QDir::setCurrent(dir.path());
    std::printf("node: %d areas, %d echo areas with %d links each, %.1f MB of configuration\n",
                set.SquishAreas, areas, options.LinksPerArea, set.TotalBytes / 1e6);

    QApplication app(argc, argv);
    TMessageBox::SetScripted(true); // the generated node's reading notices need no answer
    TProgram program;
    if (const std::optional<int> ended = program.Start()) {
        std::fprintf(stderr, "start-up ended with %d\n", *ended);
        return 1;
    }
    TMainWindow* window = program.MainWindow();
    // Every area changed, as after a group operation over all of them.
    for (auto& area : program.Data().AreaList) {
        area->Flags.KeepMsgs = 321;
        area->Changed = 1;
    }
    window->RefreshGrid();

    std::vector<double> previews;
    qsizetype lines = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        double shown = 0;
        QTimer watch;
        // An interval of 0 fires on each pass of the event loop, including the modal dialog's own
        // loop, so the window is noticed soon after it is up.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Before the dialog is up the cast gives null and the tick does nothing, so clock is
            // read only after it was started below.
            if (auto* changes = qobject_cast<TChangesWindow*>(QApplication::activeModalWidget())) {
                watch.stop();
                shown = clock.nsecsElapsed() / 1e6;
                lines = changes->DiffView->document()->blockCount();
                // Ends the modal loop, which lets the keyClick below return; the line count is
                // read before that, while the dialog still stands.
                changes->reject();
            }
        });
        watch.start();
        if (!Activate(window)) {
            std::fprintf(stderr, "the main window does not become active\n");
            return 1;
        }
        // Started after activation, so that wait stays out of the figure.
        clock.start();
        QTest::keyClick(window->AreaGrid, Qt::Key_P, Qt::ControlModifier);
        // The handler has filled shown by now, as keyClick returns only once the modal dialog is
        // closed; closing it is not timed.
        previews.push_back(shown);
    }
    std::printf("Ctrl+P to the Changes window shown, every area changed: median %.1f ms, best "
                "%.1f ms (%lld lines of diff)\n",
                Median(previews), *std::min_element(previews.begin(), previews.end()),
                static_cast<long long>(lines));

    std::vector<double> checks;
    int findings = 0;
    for (int run = 0; run < 5; ++run) {
        if (!Activate(window)) {
            std::fprintf(stderr, "the main window does not become active\n");
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(window->AreaGrid, Qt::Key_K, Qt::ControlModifier);
        // No watcher is needed here: the time is taken when keyClick returns, before the window is
        // looked up and closed.
        checks.push_back(clock.nsecsElapsed() / 1e6);
        if (auto* check = window->findChild<TCheckWindow*>()) {
            findings = check->FindingsList->topLevelItemCount();
            check->close();
        }
        // Handles what the close left queued, outside the timed span of the next run.
        QCoreApplication::processEvents();
    }
    std::printf("Ctrl+K to the Check window filled: median %.1f ms, best %.1f ms (%d findings)\n",
                Median(checks), *std::min_element(checks.begin(), checks.end()), findings);
    std::printf("peak memory: %.1f MB\n", PeakKiB() / 1024.0);
    // Clears the marks set before the runs, so that close() finds no area changed.
    for (auto& area : program.Data().AreaList) {
        area->Changed = 0;
    }
    window->close();
    return 0;
}
