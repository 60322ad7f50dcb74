// The statistics panel, the link lists and the status bar under the grid, and the menus.
#include "uitest.h"

#include "areas/views.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/form.h"
#include "ui/messagebox.h"
#include "ui/panels.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>

#include <memory>

namespace {

struct TFixture {
    Datas D;
    TSettings S;
    std::unique_ptr<TForm1> Form;

    TFixture() {
        D.ViewScheme.Codes = {tcName, tcLinks};
        D.SortScheme.Codes = {tcName};
    }
    void Show() {
        Form = std::make_unique<TForm1>(D, S);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->RefreshGrid();
        Form->AreaGrid->setFocus();
    }
    ~TFixture() { Form.reset(); }
};

QStringList Items(const QListWidget* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->item(i)->text();
    }
    return items;
}

} // namespace

class TPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    void cleanup() { QVERIFY(TMessageBox::Shown().isEmpty()); }

    void TheStatisticsCountTheRows() {
        TFixture f;
        for (int i = 0; i < 10; ++i) {
            TArea& a = AddArea(f.D, "AREA" + std::to_string(i), atEchoArea, {"2:5020/1"});
            a.Marked = i < 3;
            a.Orphan = i == 1 || i == 5;
            a.Flags.PassThru = i % 2;
            a.Changed = i == 0 || i == 9;
        }
        f.Show();
        QCOMPARE(f.Form->Memo1->toPlainText(),
                 QStringLiteral("\n Total \t\t: 10\n Selected \t: 3\n Orphaned \t: 2\n"
                                " PassThru \t: 5\n Changed \t: 2"));
        // Narrowed to the marked rows, the changed area outside them is not counted.
        QVERIFY(ShowMarked(f.D));
        f.Form->RefreshGrid();
        QCOMPARE(f.Form->Memo1->toPlainText(),
                 QStringLiteral("\n Total \t\t: 3\n Selected \t: 3\n Orphaned \t: 1\n"
                                " PassThru \t: 1\n Changed \t: 1"));
    }

    void TheColonsOfTheStatisticsLineUp() {
        TFixture f;
        f.Show();
        const QFontMetricsF fm(f.Form->Memo1->font());
        const qreal stop = f.Form->Memo1->tabStopDistance();
        const auto colon = [&](const QString& name, int tabs) {
            qreal x = fm.horizontalAdvance(name);
            for (int i = 0; i < tabs; ++i) {
                x = (std::floor(x / stop) + 1) * stop;
            }
            return x;
        };
        const qreal total = colon(QStringLiteral(" Total "), 2);
        for (const char* name : {" Selected ", " Orphaned ", " PassThru ", " Changed "}) {
            QCOMPARE(colon(QString::fromLatin1(name), 1), total);
        }
    }

    void ARowChangeFillsTheListsAndTheStatusBar() {
        TFixture f;
        TArea& a = AddArea(f.D, "A.ECHO", atEchoArea, {"2:5020/52", "2:5020/53"});
        a.Desc = "\xC0\xEB\xFC\xF4\xE0"; // CP1251
        TArea& b = AddArea(f.D, "B.ECHO", atEchoArea,
                           {"2:5020/9", "2:5020/1", "2:5020/5", "2:5020/3", "2:5020/7"});
        b.ReadOnly = {"2:5030/1"};
        b.Update = {"2:5020/60", "2:5020/61"};
        b.SeenBy = {"2:50/0"};
        b.Passive = {"2:5020/99"};
        f.Show();
        QCOMPARE(f.Form->NodeBox->count(), 0);
        QVERIFY(f.Form->StatusPanel0->text().isEmpty());

        QTest::keyClick(f.Form->AreaGrid, Qt::Key_Down);
        // In the order of the lists, unsorted.
        QCOMPARE(Items(f.Form->NodeBox),
                 QStringList({QStringLiteral("2:5020/9"), QStringLiteral("2:5020/1"),
                              QStringLiteral("2:5020/5"), QStringLiteral("2:5020/3"),
                              QStringLiteral("2:5020/7")}));
        QCOMPARE(Items(f.Form->ROBox), QStringList(QStringLiteral("2:5030/1")));
        QCOMPARE(Items(f.Form->UpdateBox),
                 QStringList({QStringLiteral("2:5020/60"), QStringLiteral("2:5020/61")}));
        QCOMPARE(Items(f.Form->SeenByBox), QStringList(QStringLiteral("2:50/0")));
        QCOMPARE(Items(f.Form->PassiveBox), QStringList(QStringLiteral("2:5020/99")));
        QCOMPARE(f.Form->StatusPanel0->text(), QStringLiteral("B.ECHO"));
        QVERIFY(f.Form->StatusPanel1->text().isEmpty());

        QTest::keyClick(f.Form->AreaGrid, Qt::Key_Up);
        QCOMPARE(Items(f.Form->NodeBox),
                 QStringList({QStringLiteral("2:5020/52"), QStringLiteral("2:5020/53")}));
        QCOMPARE(f.Form->ROBox->count(), 0);
        QCOMPARE(f.Form->PassiveBox->count(), 0);
        QCOMPARE(f.Form->StatusPanel1->text(), QString::fromUtf8("Альфа"));
    }

    void AClickOnTheCurrentRowShowsItsLinks() {
        TFixture f;
        AddArea(f.D, "A.ECHO", atEchoArea, {"2:5020/52"});
        f.Show();
        QCOMPARE(f.Form->AreaGrid->currentIndex().row(), 0);
        const QRect cell = f.Form->AreaGrid->visualRect(f.Form->AreaGrid->Model()->index(0, 0));
        QTest::mouseClick(f.Form->AreaGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Items(f.Form->NodeBox), QStringList(QStringLiteral("2:5020/52")));
    }

    void TheLinksBoxRunsOnIntoItsSecondColumn() {
        TFixture f;
        std::initializer_list<const char*> links = {
            "2:5020/1",  "2:5020/2",  "2:5020/3",  "2:5020/4",  "2:5020/5",
            "2:5020/6",  "2:5020/7",  "2:5020/8",  "2:5020/9",  "2:5020/10",
            "2:5020/11", "2:5020/12", "2:5020/13", "2:5020/14", "2:5020/15"};
        AddArea(f.D, "A.ECHO", atEchoArea, links);
        f.Show();
        f.Form->FillSideLists(0, 0);
        TListBox* box = f.Form->NodeBox;
        QCOMPARE(box->count(), 15);
        const QRect first = box->visualItemRect(box->item(0));
        const QRect last = box->visualItemRect(box->item(14));
        QCOMPARE(first.height(), 13);
        QVERIFY(last.left() > first.left());
        QCOMPARE(first.width(), box->viewport()->width() / 2);
        // Down the first column before the second.
        QCOMPARE(box->visualItemRect(box->item(1)).left(), first.left());
    }

    void DraggingADividerResizesTheBoxOnItsLeft() {
        TFixture f;
        f.Show();
        QSplitter* panel = f.Form->LowerPanel;
        const QList<int> before = panel->sizes();
        QCOMPARE(before.mid(0, 5), QList<int>({185, 201, 100, 100, 100}));
        // The divider between "Statistic" and "Links", dragged 48 pixels to the right.
        QSplitterHandle* handle = panel->handle(1);
        const QPoint start(0, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(48, 0)),
                         handle->mapToGlobal(QPointF(start + QPoint(48, 0))), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start + QPoint(48, 0));
        const QList<int> after = panel->sizes();
        const int grown = after[0] - before[0];
        QVERIFY2(grown > 30, qPrintable(QString::number(grown)));
        // The boxes to its right keep their widths; the last one gives the room.
        QCOMPARE(after.mid(1, 4), QList<int>({201, 100, 100, 100}));
        QCOMPARE(after.last(), before.last() - grown);
    }

    void TheLowerPanelHoldsSixTitledBoxesWithSplitters() {
        TFixture f;
        f.Show();
        QSplitter* panel = f.Form->LowerPanel;
        QCOMPARE(panel->count(), 6);
        QVERIFY(!panel->opaqueResize());
        QCOMPARE(panel->height(), 157);
        QStringList titles;
        QStringList contents;
        for (int i = 0; i < panel->count(); ++i) {
            auto* box = qobject_cast<TTitledBox*>(panel->widget(i));
            QVERIFY(box);
            titles << box->Title->text();
            contents << box->Content->objectName();
            QCOMPARE(box->Content->geometry().top(), 19);
        }
        QCOMPARE(titles, QStringList({QStringLiteral("Statistic"), QStringLiteral("Links"),
                                      QStringLiteral("Read Only"), QStringLiteral("Update"),
                                      QStringLiteral("Add SeenBy"), QStringLiteral("Passive")}));
        QCOMPARE(contents,
                 QStringList({QStringLiteral("Memo1"), QStringLiteral("NodeBox"),
                              QStringLiteral("ROBox"), QStringLiteral("UpdateBox"),
                              QStringLiteral("SeenByBox"), QStringLiteral("PassiveBox")}));
        QCOMPARE(panel->sizes().mid(0, 5), QList<int>({185, 201, 100, 100, 100}));
        QCOMPARE(f.Form->StatusPanel0->width(), 250);
        QCOMPARE(f.Form->StatusPanel1->width(), 450);
        QVERIFY(f.Form->Memo1->isReadOnly());
        QCOMPARE(f.Form->Memo1->focusPolicy(), Qt::NoFocus);
        // The grid takes whatever height the panels leave, and the panels sit right under it.
        QCOMPARE(panel->mapTo(f.Form.get(), QPoint(0, 0)).y(),
                 f.Form->AreaGrid->mapTo(f.Form.get(), QPoint(0, 0)).y() +
                     f.Form->AreaGrid->height());
        QVERIFY(f.Form->AreaGrid->height() >= 352);
        const int before = f.Form->AreaGrid->height();
        f.Form->resize(f.Form->width(), f.Form->height() + 100);
        QTRY_COMPARE(f.Form->AreaGrid->height(), before + 100);
        QCOMPARE(panel->height(), 157);
    }

    void TheMenuBarHoldsEveryItem_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortcut");
        const auto row = [](const char* path, const char* shortcut) {
            QTest::newRow(path) << QString::fromUtf8(path) << QString::fromLatin1(shortcut);
        };
        row("&File/ReRead", "F3");
        row("&File/Save All", "F2");
        row("&File/Save Squish", "");
        row("&File/Save SqaFix", "");
        row("&File/Report", "");
        row("&File/Exit", "Alt+X");
        row("&Quick search", "");
        row("&Edit/Set &Flags..", "Ctrl+F");
        row("&Edit/Edit &Links...", "Ctrl+L");
        row("&Edit/Current Area/Set Flags...", "Ctrl+Alt+F");
        row("&Edit/Current Area/Edit Links...", "Ctrl+Alt+L");
        row("&Edit/S&quish config...", "");
        row("&Edit/SqaFi&x config...", "");
        row("&Mask", "");
        row("&Sort", "");
        row("&View/View Schemes...", "Ctrl+V");
        row("&View/Show all", "Ctrl+A");
        row("&View/Show marked", "Ctrl+M");
        row("&View/Show changed", "Ctrl+C");
        row("&Options/Setup...", "Ctrl+S");
        row("&Options/Components...", "");
        row("&Help/Contents", "");
        row("&Help/About...", "");
    }
    void TheMenuBarHoldsEveryItem() {
        QFETCH(QString, path);
        QFETCH(QString, shortcut);
        TFixture f;
        f.Show();
        QList<QAction*> actions = f.Form->MainMenu1->actions();
        QAction* found = nullptr;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            found = nullptr;
            for (QAction* a : actions) {
                if (a->text() == part) {
                    found = a;
                }
            }
            QVERIFY2(found, qPrintable(part));
            actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
        }
        QCOMPARE(found->shortcut().toString(), shortcut);
    }

    void ReportAndComponentsCanNeverBeChosenAndShowAllIsChecked() {
        TFixture f;
        f.Show();
        QVERIFY(!f.Form->Report1->isEnabled());
        QVERIFY(!f.Form->Components1->isEnabled());
        QVERIFY(f.Form->ShowGroup->isExclusive());
        QCOMPARE(f.Form->ShowGroup->checkedAction(), f.Form->ShowAll1);
        // ReRead, Save All, Save Squish, Save SqaFix, Report, Exit and three separators.
        QCOMPARE(f.Form->File1->actions().size(), 9);
    }

    void ShowAllBringsEveryAreaBackAndTakesTheCheckMark() {
        TFixture f;
        AddArea(f.D, "A").Marked = 1;
        AddArea(f.D, "B");
        f.Show();
        QVERIFY(ShowMarked(f.D));
        f.Form->ShowMarked1->setChecked(true);
        f.Form->RefreshGrid();
        QCOMPARE(f.Form->AreaGrid->Model()->rowCount(), 1);
        f.Form->PShowAll->trigger();
        QCOMPARE(f.Form->AreaGrid->Model()->rowCount(), 2);
        QCOMPARE(f.Form->ShowGroup->checkedAction(), f.Form->ShowAll1);

        // Ctrl+A in the grid is "Show all", not the grid's select-all.
        QVERIFY(ShowMarked(f.D));
        f.Form->ShowMarked1->setChecked(true);
        f.Form->RefreshGrid();
        f.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
        QTest::keyClick(f.Form->AreaGrid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.Form->AreaGrid->Model()->rowCount(), 2);
        QCOMPARE(f.Form->ShowGroup->checkedAction(), f.Form->ShowAll1);
    }
};

QTEST_MAIN(TPanelsTest)
#include "panels_test.moc"
