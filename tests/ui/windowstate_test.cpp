// The main window's size and place kept between runs of the program.
#include "uitest.h"

#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One run of the program's main window over one area; closing it is the operator's close.
struct TRun {
    // The data and settings are declared before the window that is built on them, so they are
    // destroyed after it.
    Datas D;
    TSettings S;
    std::unique_ptr<TMainWindow> Window;

    TRun() {
        D.ViewScheme.Codes = {tcName};
        AddArea(D, "A.ECHO");
        Window = std::make_unique<TMainWindow>(D, S);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->RefreshGrid();
    }
};

} // namespace

// Each case plays successive runs inside one process. An inner block destroys the first window
// before the second is built, so the state passes between them through the configuration folder
// that init sets up.
class TWindowStateTest : public QObject {
    Q_OBJECT
private slots:
    // Every case starts with no state kept, in a configuration folder of its own.
    void init() {
        ResetBoxes();
        ConfigHome = std::make_unique<QTemporaryDir>();
        QVERIFY(ConfigHome->isValid());
        OldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome->path()));
    }
    void cleanup() {
        qputenv("XDG_CONFIG_HOME", OldConfigHome);
        ConfigHome.reset();
        // Fails the case if a message box came up that the test had not scripted an answer for.
        QCOMPARE(TMessageBox::Unanswered(), 0);
    }

    void TheFirstRunOpensAt0_0With805By575() {
        TRun run;
        QCOMPARE(run.Window->pos(), QPoint(0, 0));
        QCOMPARE(run.Window->size(), QSize(805, 575));
    }

    void TheNextRunOpensWhereTheLastOneClosed() {
        {
            TRun first;
            first.Window->move(30, 40);
            first.Window->resize(790, 700);
            // The state is kept on closing, so the run must end through the exit action; the
            // hidden window proves that the close went through.
            first.Window->ExitAction->trigger();
            QVERIFY(!first.Window->isVisible());
        }
        TRun second;
        QCOMPARE(second.Window->pos(), QPoint(30, 40));
        // The height grows by 700 - 575 = 125, so the grid must be at least 352 + 125 = 477 high.
        QCOMPARE(second.Window->size(), QSize(790, 700));
        // The grid takes the extra height; the panels keep theirs.
        QVERIFY(second.Window->AreaGrid->height() >= 352 + 700 - 575);
    }

    void AClosingThatIsCancelledKeepsNothing() {
        {
            TRun first;
            // A changed area makes the close ask about saving, which gives the test something to
            // cancel.
            first.D.AreaList.front()->Changed = 1;
            first.Window->resize(790, 700);
            TSaveChangesPrompt prompt(first.Window.get());
            first.Window->SetSaveChangesPrompt(&prompt);
            // Armed before the exit action, since trigger does not return until the prompt is
            // answered.
            WhenModal([](QWidget* modal) {
                auto* asked = qobject_cast<TSaveChangesPrompt*>(modal);
                QVERIFY(asked);
                asked->CancelButton->click();
            });
            first.Window->ExitAction->trigger();
            QVERIFY(first.Window->isVisible());
            // The prompt is declared after the run and so dies first; the window must not keep a
            // pointer to it.
            first.Window->SetSaveChangesPrompt(nullptr);
        }
        TRun second;
        // The default size shows that the 790 by 700 of the cancelled close was not stored.
        QCOMPARE(second.Window->size(), QSize(805, 575));
    }

    void APlaceNoScreenShowsKeepsTheDefaultPlace() {
        {
            TRun first;
            first.Window->resize(790, 650);
            // At this place the 790 by 650 window ends near -4210, -4350, far outside a screen
            // that starts at 0, 0.
            first.Window->move(-5000, -5000);
            first.Window->ExitAction->trigger();
        }
        TRun second;
        QCOMPARE(second.Window->pos(), QPoint(0, 0));
        // Place and size are judged separately: the unusable place is dropped, yet the size is
        // still restored.
        QCOMPARE(second.Window->size(), QSize(790, 650));
    }

private:
    // Made anew by init and deleted by cleanup, so one case cannot see the state another has kept.
    std::unique_ptr<QTemporaryDir> ConfigHome;
    QByteArray OldConfigHome;
};

QTEST_MAIN(TWindowStateTest)
#include "windowstate_test.moc"
