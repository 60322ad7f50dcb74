// Help: every topic has a page, every link of a page leads to one, the index follows the page
// shown, and F1 in each window opens that window's topic (the first start topic 9).
#include "uitest.h"

#include "ui/areagrid.h"
#include "ui/dialogs/checkwindow.h"
#include "ui/dialogs/linkseditor.h"
#include "ui/dialogs/schemeeditor.h"
#include "ui/dialogs/schemenamedialog.h"
#include "ui/dialogs/selectionmaskdialog.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/help.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/quicksearch.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <set>

namespace {

QString PageText(const QString& page) {
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The program on the sample node of the tests, the splash closed, the grid focused.
struct TStarted : TStartedProgram {
    TStarted() : TStartedProgram(QStringLiteral("node")) {}
    int Topic() const {
        THelpWindow* help = Window()->HelpWindow();
        return help != nullptr && help->isVisible() ? help->Topic() : -1;
    }
};

// F1 in the modal window the next command opens: the topic the help window then shows, and
// whether the help window belongs to that modal window (so that it can be used while the
// modal one is open). The modal window is then closed.
struct THelpSeen {
    int Topic = -1;
    bool OwnedByModal = false;
};
void F1InNextModal(TStarted& s, const std::function<void()>& command, THelpSeen& seen,
                   const std::function<QWidget*(QWidget*)>& inside = {}) {
    WhenModal([&s, &seen, inside](QWidget* modal) {
        QWidget* target = inside ? inside(modal) : modal;
        if (target == nullptr) {
            return;
        }
        QTRY_VERIFY(QApplication::activeWindow() == target);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : target, Qt::Key_F1);
        THelpWindow* help = s.Window()->HelpWindow();
        if (help != nullptr && help->isVisible()) {
            seen.Topic = help->Topic();
            seen.OwnedByModal = help->parentWidget() == target &&
                                help->windowHandle()->transientParent() == target->windowHandle();
        }
        QTest::keyClick(target, Qt::Key_Escape);
    });
    command();
}

// Acts on the first modal window that is a className, leaving those before it alone.
void WhenModalWindow(const char* className, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, className, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->inherits(className)) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

} // namespace

class THelpTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void EveryTopicHasAPageAndEveryLinkLeadsToOne() {
        THelpWindow help; // the pages are there once a help window was made
        std::set<int> numbers;
        QStringList linkedFromContents;
        for (const THelpTopic& topic : HelpTopics) {
            const QString page = QString::fromLatin1(topic.Page);
            QVERIFY2(numbers.insert(topic.Number).second, topic.Title);
            const QString text = PageText(page);
            QVERIFY2(text.contains(QStringLiteral("<h1>")), topic.Page);
            QCOMPARE(THelpWindow::TopicUrl(topic.Number).fileName(), page);
            const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(#([^\"]*))?\""));
            for (auto m = link.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString target = match.captured(1);
                const QString anchor = match.captured(3);
                const QString targetText = PageText(target);
                QVERIFY2(!targetText.isEmpty(), qPrintable(page + QStringLiteral(" -> ") + target));
                if (!anchor.isEmpty()) {
                    QVERIFY2(
                        targetText.contains(QStringLiteral("name=\"") + anchor + QLatin1Char('"')),
                        qPrintable(page + QStringLiteral(" -> ") + target + QLatin1Char('#') +
                                   anchor));
                }
                if (topic.Number == HelpContentsTopic) {
                    linkedFromContents << target;
                }
            }
        }
        // Topics 1 to 10 for the windows, 11 and 12 for the preview of a save and the check,
        // 13 and 14 for new areas and the import of an echolist.
        for (int n = 0; n <= 14; ++n) {
            QVERIFY2(numbers.count(n) == 1, qPrintable(QString::number(n)));
            if (n != HelpContentsTopic) {
                QVERIFY2(linkedFromContents.contains(THelpWindow::TopicUrl(n).fileName()),
                         qPrintable(QString::number(n)));
            }
        }
    }

    // The first start writes mvsetup.ini to the user's settings folder unless the folder the
    // program is started in holds one; the page says both, as the Setup dialog does.
    void TheFirstStartPageSaysWhereTheSettingsGo() {
        THelpWindow help;
        const QString text = PageText(THelpWindow::TopicUrl(FirstStartHelpTopic).fileName());
        QVERIFY(text.contains(QStringLiteral("~/.config/morvane/mvsetup.ini")));
        QVERIFY(text.contains(QStringLiteral("folder it is started in")));
    }

    void TheIndexFollowsThePageShown() {
        THelpWindow help;
        help.ShowTopic(6);
        QCOMPARE(help.Topic(), 6);
        QCOMPARE(help.IndexList->currentItem()->text(), QStringLiteral("Selection mask"));
        QCOMPARE(help.windowTitle(), QStringLiteral("Morvane Help - Selection mask"));
        QVERIFY(help.PageView->toPlainText().contains(QStringLiteral("Select Mask")));
        // Following a link, as a click on it does.
        help.PageView->setSource(QUrl(QStringLiteral("setup.html")));
        QCOMPARE(help.Topic(), 10);
        QCOMPARE(help.IndexList->currentItem()->text(), QStringLiteral("Setup"));
        // Choosing an entry of the index.
        help.IndexList->setCurrentRow(2);
        QCOMPARE(help.Topic(), 2);
        QVERIFY(help.PageView->toPlainText().contains(QStringLiteral("Keep Msgs")));
        // A topic without a page shows the contents.
        help.ShowTopic(99);
        QCOMPARE(help.Topic(), HelpContentsTopic);
        // F1 in help goes to the contents, Esc closes help.
        help.ShowTopic(3);
        QTest::keyClick(help.PageView, Qt::Key_F1);
        QCOMPARE(help.Topic(), HelpContentsTopic);
        QTest::keyClick(help.IndexList, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    void F1InTheMainWindowAndTheQuickSearchField() {
        TStarted s;
        QTest::keyClick(s.Window()->AreaGrid, Qt::Key_F1);
        QCOMPARE(s.Topic(), 1);
        s.Window()->HelpWindow()->close();
        s.Window()->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == s.Window());
        s.Window()->AreaGrid->setFocus();
        QTest::keyClick(s.Window()->AreaGrid, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(s.Window()->QuickSearchEdit->hasFocus());
        QTest::keyClick(s.Window()->QuickSearchEdit, Qt::Key_F1);
        QCOMPARE(s.Topic(), 5);
    }

    void F1InEachDialogOpensItsTopic_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("topic");
        QTest::newRow("setup dialog") << "SetupAction" << 10;
        QTest::newRow("selection mask") << "MaskAction" << 6;
        QTest::newRow("sort scheme editor") << "SortAction" << 7;
        QTest::newRow("view scheme editor") << "ViewSchemesAction" << 8;
    }
    void F1InEachDialogOpensItsTopic() {
        QFETCH(QString, command);
        QFETCH(int, topic);
        TStarted s;
        THelpSeen seen;
        F1InNextModal(
            s, [&] { s.Window()->findChild<QAction*>(command)->trigger(); }, seen);
        QCOMPARE(seen.Topic, topic);
        QVERIFY(seen.OwnedByModal);
    }

    // Every editing window, modal or not, nested or not: F1 shows its own page.
    void F1InEveryWindowOpensItsTopic() {
        struct TCase {
            const char* Label;
            const char* Window; // class of the window that gets F1
            int Topic;
            std::function<void(TStarted&)> Open;
            // Run when the window's modal predecessor opens (a file dialog, the links editor).
            const char* Before = nullptr;
            std::function<void(TStarted&, QWidget*)> InBefore = {};
        };
        const auto trigger = [](const char* action) {
            return [action](TStarted& s) {
                s.Window()->findChild<QAction*>(QString::fromLatin1(action))->trigger();
            };
        };
        const TCase cases[] = {
            {"Set Flags", "TSetFlagsDialog", 2, trigger("CurrentSetFlagsAction"), nullptr, {}},
            {"links editor", "TLinksEditor", 3, trigger("CurrentEditLinksAction"), nullptr, {}},
            {"link address dialog over the links editor", "TLinkAddressDialog", 3,
             trigger("CurrentEditLinksAction"), "TLinksEditor",
             [](TStarted&, QWidget* editor) {
                 QMetaObject::invokeMethod(qobject_cast<TLinksEditor*>(editor)->AddButton, "click",
                                           Qt::QueuedConnection);
             }},
            {"group links",
             "TGroupLinksDialog",
             4,
             [](TStarted& s) {
                 QTest::keyClick(s.Window()->AreaGrid, Qt::Key_Space); // one area marked
                 QCOMPARE(s.Window()->Data().AreaCounters.SelectedCount, 1);
                 s.Window()->EditLinksAction->trigger();
             },
             nullptr,
             {}},
            {"Changes", "TChangesWindow", 11, trigger("PreviewChangesAction"), nullptr, {}},
            {"New Area", "TNewAreaDialog", 13, trigger("NewAreaAction"), nullptr, {}},
            {"Import Echolist", "TImportEchoListDialog", 14, trigger("ImportEchoListAction"),
             "QFileDialog",
             [](TStarted& s, QWidget* files) {
                 s.Dir.Write(QStringLiteral("uplink.na"), "NEW.ONE First new\r\n");
                 qobject_cast<QFileDialog*>(files)->selectFile(
                     s.Dir.Path(QStringLiteral("uplink.na")));
                 QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
             }},
        };
        for (const TCase& c : cases) {
            TStarted s;
            int topic = -1;
            bool owned = false;
            bool pressed = false;
            if (c.Before != nullptr) {
                WhenModalWindow(c.Before, [&s, &c](QWidget* before) { c.InBefore(s, before); });
            }
            WhenModalWindow(c.Window, [&](QWidget* target) {
                QTRY_VERIFY(QApplication::activeWindow() == target);
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr ? focus : target, Qt::Key_F1);
                pressed = true;
                topic = s.Topic();
                THelpWindow* help = s.Window()->HelpWindow();
                owned = help != nullptr && help->parentWidget() == target;
                QTest::keyClick(target, Qt::Key_Escape);
                if (c.Before != nullptr && QByteArray(c.Before) == "TLinksEditor") {
                    WhenModalWindow(c.Before, [](QWidget* editor) {
                        qobject_cast<QDialog*>(editor)->reject();
                    });
                }
            });
            c.Open(s);
            QVERIFY2(pressed, c.Label);
            QVERIFY2(topic == c.Topic,
                     qPrintable(QString::fromLatin1(c.Label) + QStringLiteral(": topic ") +
                                QString::number(topic)));
            // The help window can be used while the modal window is open.
            QVERIFY2(owned, c.Label);
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        }
    }

    void F1InTheCheckWindowOpensItsTopic() {
        TStarted s;
        s.Window()->CheckConfigurationAction->trigger();
        auto* check = s.Window()->findChild<TCheckWindow*>();
        QVERIFY(check);
        QTRY_VERIFY(QApplication::activeWindow() == check);
        QTest::keyClick(check->FindingsList, Qt::Key_F1);
        QCOMPARE(s.Topic(), 12);
        check->close();
    }

    void F1InTheSchemeNameDialogOpensItsEditorsTopic() {
        TStarted s;
        THelpSeen seen;
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<TSchemeEditor*>(modal);
            QVERIFY(editor);
            F1InNextModal(
                s, [editor] { editor->AddSchemeButton->click(); }, seen);
            editor->reject();
        });
        s.Window()->ViewSchemesAction->trigger();
        QCOMPARE(seen.Topic, 8);
        QVERIFY(seen.OwnedByModal);
    }

    void F1InTheSaveChangesPromptOpensTheMainWindowsTopic() {
        TStarted s;
        s.Window()->Data().AreaList[0]->Changed = 1;
        THelpSeen seen;
        F1InNextModal(
            s, [&] { s.Window()->close(); }, seen);
        QCOMPARE(seen.Topic, 1);
        // Esc in the prompt is Cancel: the window stays.
        QVERIFY(s.Window()->isVisible());
        s.Window()->Data().AreaList[0]->Changed = 0;
    }

    void TheFirstStartShowsItsPageBesideTheSetupDialog() {
        TWorkDir dir;
        TProgram program;
        int topic = -1;
        bool owned = false;
        bool keysStay = false;
        WhenModal([&](QWidget* modal) {
            QVERIFY(qobject_cast<TSetupDialog*>(modal));
            QTRY_VERIFY(program.MainWindow()->HelpWindow() != nullptr &&
                        program.MainWindow()->HelpWindow()->isVisible());
            THelpWindow* help = program.MainWindow()->HelpWindow();
            topic = help->Topic();
            owned = help->parentWidget() == modal;
            // The setup dialog keeps the keys: what is typed goes into the Squish path.
            QTest::qWait(50); // the window system settles which window has the keys
            keysStay =
                QApplication::activeWindow() == modal &&
                QApplication::focusWidget() == qobject_cast<TSetupDialog*>(modal)->SquishConfigEdit;
            static_cast<QDialog*>(modal)->reject();
        });
        QCOMPARE(program.Start(), std::optional<int>(255));
        QCOMPARE(topic, FirstStartHelpTopic);
        QVERIFY(owned);
        QVERIFY(keysStay);
    }
};

QTEST_MAIN(THelpTest)
#include "help_test.moc"
