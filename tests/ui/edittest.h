// Helpers of the editing window tests: a dialog acted on once its modal loop runs, and the
// program started on the small node of tests/ui/data/edits.
#pragma once

#include "uitest.h"

#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/smallwindows.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Runs act on the dialog named name as soon as it is the active modal window (its exec() is
// running) on two ticks in a row: a dialog seen once may be only the one under a nested dialog
// that is still closing. A dialog still open after act is rejected, and the test fails unless
// it already has: every act closes its dialog. Pending() tells whether an act never ran; Cancel()
// drops every act that has not run (a test's cleanup calls it).
class TDialogActs {
public:
    static void When(const char* name, std::function<void(QDialog*)> act) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        Timers().append(timer);
        auto seen = std::make_shared<QPointer<QDialog>>();
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name, seen, act = std::move(act)] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (modal == nullptr || modal->objectName() != QLatin1String(name) ||
                !modal->isVisible()) {
                *seen = nullptr;
                return;
            }
            if (*seen != modal) {
                *seen = modal;
                return;
            }
            timer->stop();
            Timers().removeAll(timer);
            timer->deleteLater();
            const QPointer<QDialog> dialog(modal);
            act(modal);
            if (dialog && dialog->isVisible()) {
                dialog->reject();
                QVERIFY2(QTest::currentTestFailed(),
                         qPrintable(QStringLiteral("%1 was left open").arg(QLatin1String(name))));
            }
        });
        timer->start();
    }
    // Rejects whatever modal dialog opens and notes that one did.
    static void RefuseAny(bool* opened) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        Timers().append(timer);
        QObject::connect(timer, &QTimer::timeout, timer, [opened] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                *opened = true;
                modal->reject();
            }
        });
        timer->start();
    }
    static bool Pending() { return !Timers().isEmpty(); }
    static void Cancel() {
        for (QTimer* timer : Timers()) {
            timer->stop();
            timer->deleteLater();
        }
        Timers().clear();
    }

private:
    static QList<QPointer<QTimer>>& Timers() {
        static QList<QPointer<QTimer>> timers;
        return timers;
    }
};

// The program started in a fresh copy of tests/ui/data/edits: the splash dismissed, the main
// window active with the grid focused. Rows by name: ALPHA.ECHO, BRAVO.ECHO, CHARLIE.ECHO,
// DELTA.ECHO, EMPTY.ECHO, NETMAIL.
struct TEditNode : TStartedProgram {
    QByteArray Squish;
    QByteArray Areas;
    QByteArray SqaFix;

    TEditNode() : TStartedProgram(QStringLiteral("edits")) {
        Squish = Dir.Read(QStringLiteral("squish.cfg"));
        Areas = Dir.Read(QStringLiteral("areas.cfg"));
        SqaFix = Dir.Read(QStringLiteral("sqafix.cfg"));
        QCOMPARE(Program.Data().ViewList.size(), size_t(6));
    }
    Datas& D() { return Program.Data(); }
    TArea& Area(const char* name) {
        for (auto& area : D().AreaList) {
            if (area->Name == name) {
                return *area;
            }
        }
        qFatal("no area %s", name);
    }
    // Makes the row of the area named current.
    void Go(const char* name) {
        for (size_t row = 0; row < D().ViewList.size(); ++row) {
            if (D().ViewList[row]->Name == name) {
                TAreaGrid* grid = Window()->AreaGrid;
                grid->setCurrentIndex(grid->Model()->index(static_cast<int>(row), 0));
                return;
            }
        }
        qFatal("no row %s", name);
    }
    // Marks the areas named (and no other) as the operator would, then refreshes.
    void Mark(std::initializer_list<const char*> names) {
        for (auto& area : D().AreaList) {
            area->Marked = 0;
        }
        for (const char* name : names) {
            Area(name).Marked = 1;
        }
        Window()->RefreshGrid();
    }
    // The lines of a file of the node, with their line ends.
    QList<QByteArray> Lines(const QString& name) const { return SplitLines(Dir.Read(name)); }
    static QList<QByteArray> SplitLines(const QByteArray& bytes) {
        QList<QByteArray> lines;
        qsizetype start = 0;
        while (start < bytes.size()) {
            const qsizetype end = bytes.indexOf('\n', start);
            const qsizetype stop = end < 0 ? bytes.size() : end + 1;
            lines.append(bytes.mid(start, stop - start));
            start = stop;
        }
        return lines;
    }
    // The words of the line of a file that holds the statement of area (its tag as second
    // word); empty when there is none.
    QList<QByteArray> StatementWords(const QString& file, const char* area) const {
        for (const QByteArray& line : Lines(file)) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() > 1 && words[0].compare("EchoArea", Qt::CaseInsensitive) == 0 &&
                words[1] == area) {
                return words;
            }
        }
        return {};
    }
    // True when every line of file but the statements of the areas named is as it was.
    bool OtherLinesKept(const QString& file, const QByteArray& before,
                        std::initializer_list<const char*> changed) const {
        const QList<QByteArray> old = SplitLines(before);
        const QList<QByteArray> now = Lines(file);
        if (old.size() != now.size()) {
            return false;
        }
        for (qsizetype i = 0; i < old.size(); ++i) {
            bool isChanged = false;
            for (const char* name : changed) {
                const QList<QByteArray> words = old[i].simplified().split(' ');
                isChanged = isChanged || (words.size() > 1 && words[1] == name);
            }
            if (!isChanged && old[i] != now[i]) {
                return false;
            }
        }
        return true;
    }
};
