// The links editor and its link address dialog on real widgets: the rows with their painted
// marks, Space and the keypad keys, Add and Delete with their questions, an area without
// links, OK and Cancel, the status nodes of no link; and from the main window its commands and
// what a save then writes.
#include "edittest.h"

#include "areas/nodes.h"
#include "ui/dialogs/linkaddressdialog.h"
#include "ui/dialogs/linkseditor.h"
#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/screentext.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using TMarks = QList<QList<bool>>; // per row: Psv, RO, Upd, SB
// addColumn and QFETCH carry table values through QMetaType, so the type of the expected marks has
// to be known there.
Q_DECLARE_METATYPE(TMarks)

namespace {

// Fill colour expected of the current cell. The painting test counts its pixels there and in the
// cell below.
const QColor Blue(0, 0, 255);

// Keeps order and duplicates, so comparing the result with a QStringList checks the sequence of
// the nodes as well as which nodes are there.
QStringList List(const TNodeList& list) {
    QStringList out;
    for (const std::string& s : list) {
        out << QString::fromStdString(s);
    }
    return out;
}

// Picks the error boxes out of everything shown, in the order shown. Comparing the whole list
// checks the wording and also that no further error came up.
QStringList ErrorTexts() {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == TMessageBox::ErrorBox) {
            texts << shown.Text;
        }
    }
    return texts;
}

// The same filter for the yes/no questions. A comparison with a one-entry list also fails when a
// question is asked twice.
QStringList Questions() {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == TMessageBox::QuestionBox) {
            texts << shown.Text;
        }
    }
    return texts;
}

// Two links, the second read-only, and a passive link.
TArea ExampleArea() {
    TArea a;
    a.Name = "EXAMPLE";
    a.Flags.Aka = "2:460/1";
    // The editor lists Links first and Passive after them, so 2:460/10, 2:460/11 and 2:460/12 are
    // rows 0, 1 and 2 in the tests below.
    a.Links = {"2:460/10", "2:460/11"};
    // A status list names nodes by address. The node stands in Links too, and its row gets the RO
    // mark because the addresses match.
    a.ReadOnly = {"2:460/11"};
    a.Passive = {"2:460/12"};
    return a;
}

// Compares the node lists in their order, the Changed flag and the own address; Name is left out.
// With Changed included, an area that was merely flagged no longer counts as the same.
bool SameArea(const TArea& a, const TArea& b) {
    return a.Links == b.Links && a.Passive == b.Passive && a.ReadOnly == b.ReadOnly &&
           a.Update == b.Update && a.SeenBy == b.SeenBy && a.Changed == b.Changed &&
           a.Flags.Aka == b.Flags.Aka;
}

} // namespace

// Most tests work on the fixture's own Area. Edit opens the editor on it, the given act plays the
// user inside the modal dialog, and the test then looks at what EditArea left in Area. The last
// three tests build a TEditNode instead and start from its main window. QTest calls init and
// cleanup around each test function and each row of its data table, so no row sees the edits of
// another.
class TLinksEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void RowsShowTheLinksWithPaintedMarks();
    void SpaceFlipsTheMarkAndMovesDown_data();
    void SpaceFlipsTheMarkAndMovesDown();
    void KeypadKeysChangeAWholeColumn_data();
    void KeypadKeysChangeAWholeColumn();
    void AddTakesTheAddressOfTheDialog_data();
    void AddTakesTheAddressOfTheDialog();
    void AddressThatIsNoAddressKeepsTheDialogOpen_data();
    void AddressThatIsNoAddressKeepsTheDialogOpen();
    void AddressDialogKeepsItsTextAndShowsItsShadow();
    void DeleteAsksFirst_data();
    void DeleteAsksFirst();
    void AreaWithoutLinksAsksToAddOne_data();
    void AreaWithoutLinksAsksToAddOne();
    void OkStoresTheRowsAndMarksTheAreaChanged();
    void PassiveMarkMovesTheLinkWithItsMarks();
    void CancelLeavesTheAreaExactlyAsItWas();
    void StatusNodesOfNoLinkAreShownGreyedAndKept();
    void F1AsksForTheEditorsHelpTopic();

    // Through the main window on the sample node.
    void EditLinksCommandsChooseTheirWindow_data();
    void EditLinksCommandsChooseTheirWindow();
    void EmptyGridOpensNothing();
    void AddedDownlinkIsSavedIntoTheSquishFile();

private:
    // Runs the editor on Area with act on it; the result of EditArea.
    bool Edit(const std::function<void(TLinksEditor&)>& act);
    TLinksEditor& Editor() { return *EditorWindow; }

    // What the editor works on. A test may change it before calling Edit, and reads the stored
    // result from it afterwards.
    TArea Area;
    TNodeContext Context;
    TScreenText Text;
    // Parent handed to the shadow, the address dialog and the editor. The raw pointers below are
    // never deleted here; they go with it in cleanup and must not be used after that.
    std::unique_ptr<QWidget> Owner;
    TShadow* Shadow = nullptr;
    TLinkAddressDialog* AddressDialog = nullptr;
    TLinksEditor* EditorWindow = nullptr;
};

// The order follows the constructors: the address dialog needs the shadow, and the editor needs
// the address dialog. The context carries the same address as the Aka of ExampleArea, 2:460/1,
// which the tests of short address forms count on.
void TLinksEditorTest::init() {
    ResetBoxes();
    Area = ExampleArea();
    Context = TNodeContext{"2:460/1", false};
    Owner = std::make_unique<QWidget>();
    Owner->resize(400, 300);
    Owner->show();
    Shadow = new TShadow(Owner.get());
    AddressDialog = new TLinkAddressDialog(Shadow, Text, Owner.get());
    EditorWindow = new TLinksEditor(*AddressDialog, Text, Owner.get());
}

// Runs after a failed test as well, when acts may still be waiting for a dialog that never came.
// They are cancelled before the widgets go, so that they can't fire in the next test.
void TLinksEditorTest::cleanup() {
    TDialogActs::Cancel();
    Owner.reset();
    // Retries for a few seconds, because a modal window left over here would take the input of the
    // next test.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(TMessageBox::Unanswered(), 0);
}

// The act is registered first because EditArea returns only when the dialog is closed. The act
// therefore has to close the editor itself. The result is true after OK and false after Cancel,
// which is why tests that end with reject() expect !Edit(...).
bool TLinksEditorTest::Edit(const std::function<void(TLinksEditor&)>& act) {
    TDialogActs::When("LinksEditor", [act](QDialog* dialog) {
        auto* editor = static_cast<TLinksEditor*>(dialog);
        // Key clicks and focus checks need an active window. A failing QVERIFY returns from this
        // lambda only, so act is then not run while EditArea is still under way.
        QVERIFY(QTest::qWaitForWindowActive(editor));
        act(*editor);
    });
    const bool confirmed = EditorWindow->EditArea(Area, Context);
    return confirmed;
}

// Marks of every link row, as the editor holds them.
static TMarks Marks(const TLinksEditor& editor) {
    TMarks marks;
    for (const TLinks& row : editor.LinkRows()) {
        // The order matches the grid, whose column 0 is the node: entry k belongs to column k + 1.
        // {false, true, false, false} is thus a single check in column 2, RO.
        marks.append({row.IsPassive, row.IsReadOnly, row.IsUpdate, row.IsSeenBy});
    }
    return marks;
}

// Places the cursor through the view's current index, without keys or mouse. Columns count from 0:
// Node, Psv, RO, Upd, SB.
static void Go(TLinksEditor& editor, int row, int column) {
    editor.LinksGrid->setCurrentIndex(editor.LinksGrid->model()->index(row, column));
}

void TLinksEditorTest::RowsShowTheLinksWithPaintedMarks() {
    QVERIFY(!Edit([](TLinksEditor& e) {
        QCOMPARE(e.windowTitle(), QStringLiteral("Links"));
        QVERIFY(e.LinksGrid->isVisible());
        QVERIFY(e.LinksGrid->hasFocus());
        QAbstractItemModel* model = e.LinksGrid->model();
        // Two entries of Links and one of Passive. The read-only node is one of the links and adds
        // no row of its own.
        QCOMPARE(model->rowCount(), 3);
        QStringList heads;
        for (int c = 0; c < model->columnCount(); ++c) {
            heads << model->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(heads,
                 (QStringList{QStringLiteral("Node"), QStringLiteral("Psv"), QStringLiteral("RO"),
                              QStringLiteral("Upd"), QStringLiteral("SB")}));
        QCOMPARE(e.LinksGrid->columnWidth(0), LinksNodeColumnWidth);
        for (int c = 1; c < 5; ++c) {
            QCOMPARE(e.LinksGrid->columnWidth(c), LinksMarkColumnWidth);
        }
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("2:460/10"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("2:460/11"));
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("2:460/12"));
        // Each mark comes from membership in a list: 2:460/11 is in ReadOnly, which gives the
        // second row its RO mark, and 2:460/12 is in Passive, which gives the third its Psv mark.
        QCOMPARE(Marks(e), (TMarks{{false, false, false, false},
                                   {false, true, false, false},
                                   {true, false, false, false}}));

        // Painted: a check mark where a mark is set and none elsewhere; the current cell blue.
        Go(e, 0, 0);
        // Taken after the cursor was placed, so the picture has the current cell in it. The
        // viewport is grabbed, not the whole grid, because visualRect answers in viewport
        // coordinates.
        const QImage shot = e.LinksGrid->viewport()->grab().toImage();
        const auto cell = [&e](int row, int column) {
            return e.LinksGrid->visualRect(e.LinksGrid->model()->index(row, column));
        };
        // Counts dark pixels inside a cell. The rectangle is drawn in by one pixel on each side so
        // that lines along the cell's edge are not taken for a check mark.
        const auto ink = [&shot](const QRect& r) {
            return CountPixels(shot, r.adjusted(1, 1, -1, -1), Qt::black, 90);
        };
        // The two marks that are set, RO of 2:460/11 and Psv of 2:460/12. A lower bound leaves the
        // exact shape of the check mark open, while the unset cells after it must hold no ink at
        // all.
        QVERIFY(ink(cell(1, 2)) > 10);
        QVERIFY(ink(cell(2, 1)) > 10);
        QCOMPARE(ink(cell(0, 2)), 0);
        QCOMPARE(ink(cell(1, 1)), 0);
        QCOMPARE(ink(cell(2, 4)), 0);
        const QRect current = cell(0, 0);
        // More than half of the cell is enough, since the address is drawn over the fill and
        // covers part of it.
        QVERIFY(CountPixels(shot, current, Blue, 10) > current.width() * current.height() / 2);
        QCOMPARE(CountPixels(shot, cell(1, 0), Blue, 10), 0);
        e.reject();
    }));
}

// Each row gives the starting cell, the marks of the whole grid afterwards and the row the cursor
// ends in. Listing all marks also catches a key that changes a neighbouring row. In the RO case
// only the first row becomes {false, true, false, false} and the cursor goes from row 0 to row 1.
void TLinksEditorTest::SpaceFlipsTheMarkAndMovesDown_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<TMarks>("marks");
    QTest::addColumn<int>("rowAfter");
    QTest::newRow("Node column: nothing, one row down") << 0 << 0
                                                        << TMarks{{false, false, false, false},
                                                                  {false, true, false, false},
                                                                  {true, false, false, false}}
                                                        << 1;
    QTest::newRow("RO column: flips the first row's mark, one row down")
        << 0 << 2
        << TMarks{{false, true, false, false},
                  {false, true, false, false},
                  {true, false, false, false}}
        << 1;
    // Starts from a mark that is set, so the key has to toggle; a key that could only set marks
    // would pass the case above and fail here.
    QTest::newRow("RO column of a read-only link clears it") << 1 << 2
                                                             << TMarks{{false, false, false, false},
                                                                       {false, false, false, false},
                                                                       {true, false, false, false}}
                                                             << 2;
    // Row 2 is the last one. The mark still flips, but there is no row to move to, and the cursor
    // must not wrap to the top.
    QTest::newRow("SB column of the last row: flips, the cursor stays")
        << 2 << 4
        << TMarks{{false, false, false, false},
                  {false, true, false, false},
                  {true, false, false, true}}
        << 2;
}

void TLinksEditorTest::SpaceFlipsTheMarkAndMovesDown() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(TMarks, marks);
    QFETCH(int, rowAfter);
    QVERIFY(!Edit([&](TLinksEditor& e) {
        Go(e, row, column);
        QTest::keyClick(e.LinksGrid, Qt::Key_Space);
        QCOMPARE(Marks(e), marks);
        QCOMPARE(e.LinksGrid->currentIndex().row(), rowAfter);
        // Only the row may change, so that pressing Space repeatedly works down a single column.
        QCOMPARE(e.LinksGrid->currentIndex().column(), column);
        e.reject();
    }));
}

// The keypad's + sets, - clears and * inverts the mark of the current column in all rows. For RO
// the example area has false, true, false from top to bottom, and * turns that into true, false,
// true.
void TLinksEditorTest::KeypadKeysChangeAWholeColumn_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("column");
    QTest::addColumn<TMarks>("marks");
    // The marks of ExampleArea as they stand on opening, expected wherever a key has to be
    // ignored.
    const TMarks unchanged{
        {false, false, false, false}, {false, true, false, false}, {true, false, false, false}};
    QTest::newRow("* inverts the RO column") << int(Qt::Key_Asterisk) << true << 2
                                             << TMarks{{false, true, false, false},
                                                       {false, false, false, false},
                                                       {true, true, false, false}};
    QTest::newRow("+ sets the SB column")
        << int(Qt::Key_Plus) << true << 4
        << TMarks{
               {false, false, false, true}, {false, true, false, true}, {true, false, false, true}};
    // Only the third row has this mark to lose. The RO mark of the second row has to survive, as
    // it belongs to another column.
    QTest::newRow("- clears the Psv column") << int(Qt::Key_Minus) << true << 1
                                             << TMarks{{false, false, false, false},
                                                       {false, true, false, false},
                                                       {false, false, false, false}};
    QTest::newRow("+ sets the Upd column")
        << int(Qt::Key_Plus) << true << 3
        << TMarks{
               {false, false, true, false}, {false, true, true, false}, {true, false, true, false}};
    QTest::newRow("- in the Node column changes nothing")
        << int(Qt::Key_Minus) << true << 0 << unchanged;
    QTest::newRow("* in the Node column changes nothing")
        << int(Qt::Key_Asterisk) << true << 0 << unchanged;
    // The same key code as in the SB case above, sent without the keypad modifier; that modifier
    // alone decides whether the key counts.
    QTest::newRow("+ of the main keyboard changes nothing")
        << int(Qt::Key_Plus) << false << 4 << unchanged;
}

void TLinksEditorTest::KeypadKeysChangeAWholeColumn() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, column);
    QFETCH(TMarks, marks);
    QVERIFY(!Edit([&](TLinksEditor& e) {
        // The middle row is made current so that a change has to reach the rows both above and
        // below it. Unlike Space, these keys leave the cursor where it is.
        Go(e, 1, column);
        QTest::keyClick(e.LinksGrid, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(Marks(e), marks);
        QCOMPARE(e.LinksGrid->currentIndex().row(), 1);
        e.reject();
    }));
}

// Typed text and the address it has to become. The area's address is 2:460/1, so a missing zone,
// net or node is taken from there.
void TLinksEditorTest::AddTakesTheAddressOfTheDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("row");
    QTest::newRow("a full address") << "2:5020/2000"
                                    << "2:5020/2000";
    // A bare number is a node: zone 2 and net 460 come from the area's address, which makes
    // 2:460/77.
    QTest::newRow("a short form the area's address completes") << "77"
                                                               << "2:460/77";
    // With a leading dot only the point is given, and the whole of 2:460/1 is put in front of it.
    QTest::newRow("a point of the area's address") << ".5"
                                                   << "2:460/1.5";
    QTest::newRow("blanks around it") << " 2:5020/2000.1 "
                                      << "2:5020/2000.1";
    // Duplicates are not turned away: the address gets a new row although row 0 already has it.
    QTest::newRow("an address already a link: a second row") << "2:460/10"
                                                             << "2:460/10";
}

void TLinksEditorTest::AddTakesTheAddressOfTheDialog() {
    QFETCH(QString, typed);
    QFETCH(QString, row);
    QVERIFY(Edit([&](TLinksEditor& e) {
        TDialogActs::When("LinkAddressDialog", [&](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            // The field must have the focus when the dialog opens, so that the user can type at
            // once.
            QVERIFY(d->AddressEdit->hasFocus());
            QTest::keyClicks(d->AddressEdit, typed);
            QTest::keyClick(d->AddressEdit, Qt::Key_Return);
        });
        // Alt+A opens the address dialog, and the act above has finished by the time this call
        // returns. That is why the row can be checked straight away.
        QTest::keyClick(&e, Qt::Key_A, Qt::AltModifier);
        QVERIFY(!TDialogActs::Pending());
        QCOMPARE(e.LinkRows().size(), size_t(4));
        const TLinks& added = e.LinkRows().back();
        QCOMPARE(QString::fromStdString(added.Link), row);
        // A new link starts without marks, whatever the marks of the row that was current before.
        QVERIFY(!added.IsPassive && !added.IsReadOnly && !added.IsUpdate && !added.IsSeenBy);
        QCOMPARE(e.LinksGrid->model()->rowCount(), 4);
        // The cursor goes to the new row, the fourth, so a following Space or Delete applies to
        // it.
        QCOMPARE(e.LinksGrid->currentIndex().row(), 3);
        // Return in the grid confirms the editor just as OK does, hence the expected true from
        // Edit.
        QTest::keyClick(e.LinksGrid, Qt::Key_Return);
    }));
    // In the editor the new row stands after the passive 2:460/12. That row goes to Passive when
    // stored, so the new address comes third in Links.
    QCOMPARE(List(Area.Links),
             (QStringList{QStringLiteral("2:460/10"), QStringLiteral("2:460/11"), row}));
    QCOMPARE(ErrorTexts(), QStringList());
}

// Inputs that must be refused although short forms are completed. Empty text, for one, must not
// turn into the area's own address, and a mask must not become a link.
void TLinksEditorTest::AddressThatIsNoAddressKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("a word") << "ASKED";
    QTest::newRow("a mask") << "2:460/*";
    // Each part of an address has to fit into 16 bits; the zone 70000 does not, though it consists
    // of digits only.
    QTest::newRow("a part above 65535") << "70000:5020/2000";
    QTest::newRow("a letter in the node") << "2:5020/12x4";
    QTest::newRow("only separators") << ":/";
    // A dot announces a point, so the text is refused as a whole and not cut down to 2:5020/52.
    QTest::newRow("a dot without a point") << "2:5020/52.";
}

void TLinksEditorTest::AddressThatIsNoAddressKeepsTheDialogOpen() {
    QFETCH(QString, typed);
    QVERIFY(!Edit([&](TLinksEditor& e) {
        TDialogActs::When("LinkAddressDialog", [&](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            QTest::keyClicks(d->AddressEdit, typed);
            QTest::keyClick(d->AddressEdit, Qt::Key_Return);
            // Return must not close the dialog on bad input. The user gets the message, then finds
            // the field focused again and can correct the text.
            QVERIFY(d->isVisible());
            // The message quotes the text exactly as typed and names the area's address that would
            // complete a short form. The list has one entry, so one Return gives one message.
            QCOMPARE(ErrorTexts(),
                     QStringList{QStringLiteral("'%1' is not a FidoNet address: type zone:net/node "
                                                "or zone:net/node.point, or a short form "
                                                "(net/node, node, .point) that the area's "
                                                "address 2:460/1 completes.")
                                     .arg(typed)});
            QVERIFY(d->AddressEdit->hasFocus());
            // Ends the address dialog without a result; otherwise the click on Add below would not
            // return.
            QTest::keyClick(d->AddressEdit, Qt::Key_Escape);
        });
        QTest::mouseClick(e.AddButton, Qt::LeftButton);
        QVERIFY(!TDialogActs::Pending());
        QCOMPARE(e.LinkRows().size(), size_t(3));
        e.reject();
    }));
    QCOMPARE(List(Area.Links),
             (QStringList{QStringLiteral("2:460/10"), QStringLiteral("2:460/11")}));
}

// The fixture has one address dialog that serves both openings, so text typed before Escape is
// there again the next time. The shadow belongs to an open dialog and has to vanish with it,
// whether the dialog is cancelled or confirmed.
void TLinksEditorTest::AddressDialogKeepsItsTextAndShowsItsShadow() {
    QVERIFY(!Edit([this](TLinksEditor& e) {
        TDialogActs::When("LinkAddressDialog", [this](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            QVERIFY(d->windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(d->TitleBand->text(), QStringLiteral("Enter Link Address"));
            QVERIFY(Shadow->isVisible());
            // The shadow is as large as the dialog's frame and shifted by the same offset to the
            // right and downwards, so that a strip shows along two edges.
            QCOMPARE(Shadow->geometry(), d->frameGeometry().translated(ShadowOffset, ShadowOffset));
            QTest::keyClicks(d->AddressEdit, QStringLiteral("2:5020/2"));
            QTest::keyClick(d->AddressEdit, Qt::Key_Escape); // cancelled, the text stays
        });
        QTest::mouseClick(e.AddButton, Qt::LeftButton);
        QVERIFY(!Shadow->isVisible());
        TDialogActs::When("LinkAddressDialog", [](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            QCOMPARE(d->AddressEdit->text(), QStringLiteral("2:5020/2"));
            // With the old text selected, the next key would replace it. Unselected, the typed 1
            // is appended to 2:5020/2 and gives 2:5020/21, the address checked below.
            QVERIFY(!d->AddressEdit->hasSelectedText());
            QTest::keyClicks(d->AddressEdit, QStringLiteral("1"));
            QTest::mouseClick(d->OkButton, Qt::LeftButton);
        });
        QTest::mouseClick(e.AddButton, Qt::LeftButton);
        QVERIFY(!TDialogActs::Pending());
        QVERIFY(!Shadow->isVisible());
        QCOMPARE(e.LinkRows().back().Link, std::string("2:5020/21"));
        e.reject();
    }));
}

// Both answers start from the same three rows with the cursor on 2:460/11, and list the addresses
// left in the grid.
void TLinksEditorTest::DeleteAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Yes removes the current row")
        << true << QStringList{QStringLiteral("2:460/10"), QStringLiteral("2:460/12")};
    QTest::newRow("No keeps every row")
        << false
        << QStringList{QStringLiteral("2:460/10"), QStringLiteral("2:460/11"),
                       QStringLiteral("2:460/12")};
}

void TLinksEditorTest::DeleteAsksFirst() {
    QFETCH(bool, yes);
    QFETCH(QStringList, rows);
    QVERIFY(Edit([&](TLinksEditor& e) {
        // A mark column is chosen on purpose: Delete takes the row of the current cell, whichever
        // column the cursor is in.
        Go(e, 1, 3);
        // The answer has to be set before the key is sent, because the question comes up and is
        // answered while keyClick is running.
        TMessageBox::SetNextAnswer(yes ? TMessageBox::Yes : TMessageBox::No);
        QTest::keyClick(&e, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(Questions(), QStringList{QStringLiteral("Delete link?")});
        QStringList shown;
        for (int r = 0; r < e.LinksGrid->model()->rowCount(); ++r) {
            shown << e.LinksGrid->model()->index(r, 0).data().toString();
        }
        QCOMPARE(shown, rows);
        // Confirmed in both cases, so that the check after the editor sees what was stored and not
        // just the untouched area.
        e.OkButton->click();
    }));
    // 2:460/11 leaves with its read-only mark.
    QCOMPARE(List(Area.ReadOnly), yes ? QStringList() : QStringList{QStringLiteral("2:460/11")});
}

// The second column matters only after Yes, as the address dialog does not open after No.
void TLinksEditorTest::AreaWithoutLinksAsksToAddOne_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("addressGiven");
    QTest::newRow("No: closed at once, nothing changed") << false << false;
    QTest::newRow("Yes, then the address dialog cancelled: open with no table") << true << false;
    QTest::newRow("Yes and an address: one row") << true << true;
}

void TLinksEditorTest::AreaWithoutLinksAsksToAddOne() {
    QFETCH(bool, yes);
    QFETCH(bool, addressGiven);
    // An empty area replaces the fixture's example. It keeps an own address like the other tests,
    // so all that is missing is links.
    Area = TArea();
    Area.Flags.Aka = "2:460/1";
    const TArea before = Area;
    TMessageBox::SetNextAnswer(yes ? TMessageBox::Yes : TMessageBox::No);
    bool editorShown = false;
    // After No no address dialog opens, so an act registered for it would be left waiting.
    if (yes) {
        TDialogActs::When("LinkAddressDialog", [addressGiven](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            if (addressGiven) {
                QTest::keyClicks(d->AddressEdit, QStringLiteral("2:460/20"));
                QTest::keyClick(d->AddressEdit, Qt::Key_Return);
            } else {
                d->CancelButton->click();
            }
        });
    }
    // Registered by hand instead of through Edit, since after No the editor must not appear at
    // all. The flag editorShown records whether it did.
    TDialogActs::When("LinksEditor", [&](QDialog* dialog) {
        auto* e = static_cast<TLinksEditor*>(dialog);
        editorShown = true;
        // The address is asked for at once, over the editor.
        QTRY_VERIFY(!TDialogActs::Pending() || !e->isVisible());
        // With no row there is no table to show. The editor stays open all the same, and its OK
        // button still works.
        QCOMPARE(e->LinksGrid->isVisible(), addressGiven);
        e->OkButton->click();
    });
    const bool confirmed = EditorWindow->EditArea(Area, Context);
    QCOMPARE(Questions(), QStringList{QStringLiteral("No links assigned. Add Link?")});
    // Yes leads to OK in the editor even when the address was cancelled, so the result follows the
    // answer to the question and not whether a link was added.
    QCOMPARE(confirmed, yes);
    QCOMPARE(editorShown, yes);
    if (!yes) {
        // The act for the editor was never used and is taken back here. The area must then be
        // equal to the copy, its Changed flag included.
        TDialogActs::Cancel();
        QVERIFY(SameArea(Area, before));
        return;
    }
    QVERIFY(!TDialogActs::Pending());
    // OK stores the rows, empty or not, and the area counts as changed.
    QCOMPARE(Area.Changed, uint8_t(1));
    // Without an address OK has stored an empty list, which is a valid result.
    QCOMPARE(List(Area.Links),
             addressGiven ? QStringList{QStringLiteral("2:460/20")} : QStringList());
}

void TLinksEditorTest::OkStoresTheRowsAndMarksTheAreaChanged() {
    // The status list in an order of its own comes back in row order.
    Area.Links = {"2:460/10", "2:460/11", "2:460/13"};
    // Given against the order of the links. The rows are 2:460/10, 2:460/11, 2:460/13 and then the
    // passive 2:460/12, and collecting the marks from top to bottom turns this list into 2:460/10,
    // 2:460/13.
    Area.ReadOnly = {"2:460/13", "2:460/10"};
    Area.SeenBy = {"2:460/11"};
    // Key_Enter is the key of the keypad; it has to confirm just as Return does.
    QVERIFY(Edit([](TLinksEditor& e) { QTest::keyClick(e.LinksGrid, Qt::Key_Enter); }));
    // No mark or row was touched, yet OK counts the area as changed.
    QCOMPARE(Area.Changed, uint8_t(1));
    QCOMPARE(List(Area.Links), (QStringList{QStringLiteral("2:460/10"), QStringLiteral("2:460/11"),
                                            QStringLiteral("2:460/13")}));
    QCOMPARE(List(Area.ReadOnly),
             (QStringList{QStringLiteral("2:460/10"), QStringLiteral("2:460/13")}));
    QCOMPARE(List(Area.SeenBy), QStringList{QStringLiteral("2:460/11")});
    QCOMPARE(List(Area.Passive), QStringList{QStringLiteral("2:460/12")});
}

void TLinksEditorTest::PassiveMarkMovesTheLinkWithItsMarks() {
    QVERIFY(Edit([](TLinksEditor& e) {
        // Psv of 2:460/11, a link that is also read-only.
        Go(e, 1, 1);
        QTest::keyClick(e.LinksGrid, Qt::Key_Space);
        e.OkButton->click();
    }));
    QCOMPARE(List(Area.Links), QStringList{QStringLiteral("2:460/10")});
    // The lists are filled in row order: row 1 now counts as passive and precedes row 2, so
    // 2:460/11 comes before the 2:460/12 that was there already.
    QCOMPARE(List(Area.Passive),
             (QStringList{QStringLiteral("2:460/11"), QStringLiteral("2:460/12")}));
    // The read-only entry stays: a node keeps its other marks when it changes between Links and
    // Passive.
    QCOMPARE(List(Area.ReadOnly), QStringList{QStringLiteral("2:460/11")});
}

// Makes every kind of change, an added row, a deleted row and a keypad key for a column, and then
// leaves with Escape. The editor has to work on rows of its own, with Area written on OK only.
void TLinksEditorTest::CancelLeavesTheAreaExactlyAsItWas() {
    const TArea before = Area;
    QVERIFY(!Edit([](TLinksEditor& e) {
        TDialogActs::When("LinkAddressDialog", [](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            QTest::keyClicks(d->AddressEdit, QStringLiteral("2:5020/9"));
            QTest::keyClick(d->AddressEdit, Qt::Key_Return);
        });
        e.AddButton->click();
        Go(e, 0, 2);
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        e.DeleteButton->click();
        QTest::keyClick(e.LinksGrid, Qt::Key_Plus, Qt::KeypadModifier);
        // Three rows, one added and one deleted, gives three again.
        QCOMPARE(e.LinkRows().size(), size_t(3));
        QTest::keyClick(e.LinksGrid, Qt::Key_Escape);
    }));
    // Changed is part of the comparison, so a cancelled edit must not flag the area for saving
    // either.
    QVERIFY(SameArea(Area, before));
}

void TLinksEditorTest::StatusNodesOfNoLinkAreShownGreyedAndKept() {
    // 2:5030/1 is read-only and 2:50/0 seen-by without being links.
    Area.ReadOnly = {"2:460/11", "2:5030/1"};
    // With the three links this makes five grid rows: read-only strays come before seen-by ones,
    // so 2:5030/1 is row 3 and 2:50/0 row 4.
    Area.SeenBy = {"2:50/0"};
    QVERIFY(Edit([](TLinksEditor& e) {
        QAbstractItemModel* model = e.LinksGrid->model();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("2:5030/1"));
        QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("2:50/0"));
        QCOMPARE(model->index(3, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(4, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // No flags at all: the row is neither enabled nor selectable, and this keeps the cursor
        // away from it.
        QCOMPARE(model->flags(model->index(3, 0)), Qt::ItemFlags());
        QVERIFY(e.StrayNote->isVisible());
        // Painted grey, and out of the cursor's reach.
        const QImage shot = e.LinksGrid->viewport()->grab().toImage();
        const QRect stray = e.LinksGrid->visualRect(model->index(3, 0));
        QVERIFY(CountPixels(shot, stray, QColor(128, 128, 128), 30) > 0);
        // The address must not be drawn in the black of an ordinary row.
        QCOMPARE(CountPixels(shot, stray, Qt::black, 30), 0);
        // The last row the cursor may stand in. Down, Ctrl+End and a click on the greyed row each
        // try to get past it.
        Go(e, 2, 2);
        QTest::keyClick(e.LinksGrid, Qt::Key_Down);
        QCOMPARE(e.LinksGrid->currentIndex().row(), 2);
        QTest::keyClick(e.LinksGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(e.LinksGrid->currentIndex().row(), 2);
        // Ctrl+End may have changed the column, so the cursor is put back before the click, which
        // has to leave both row and column alone.
        Go(e, 2, 2);
        QTest::mouseClick(e.LinksGrid->viewport(), Qt::LeftButton, Qt::NoModifier, stray.center());
        QCOMPARE(e.LinksGrid->currentIndex().row(), 2);
        QCOMPARE(e.LinksGrid->currentIndex().column(), 2);
        // Space on the last link row flips its mark only.
        QTest::keyClick(e.LinksGrid, Qt::Key_Space);
        // LinkRows holds only real links, three here, while the model also counts the two greyed
        // rows.
        QCOMPARE(e.LinkRows().size(), size_t(3));
        // This puts 2:460/12 on the read-only list, where it turns up in the final comparison.
        QVERIFY(e.LinkRows()[2].IsReadOnly);

        // Once the node is a link, its row decides and the greyed row goes.
        TDialogActs::When("LinkAddressDialog", [](QDialog* dialog) {
            auto* d = static_cast<TLinkAddressDialog*>(dialog);
            QTest::keyClicks(d->AddressEdit, QStringLiteral("2:50/0"));
            QTest::keyClick(d->AddressEdit, Qt::Key_Return);
        });
        e.AddButton->click();
        // Still five, differently made up: four links and one greyed row. The new link takes row
        // 3, after the other links, and 2:5030/1 moves down to row 4.
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("2:50/0"));
        QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("2:5030/1"));
        // Back out of it: the greyed row returns.
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        // Add has left the cursor on the new link, so this deletes 2:50/0 and none of the older
        // links.
        e.DeleteButton->click();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("2:50/0"));
        e.OkButton->click();
    }));
    // Marked links come first in row order, the nodes that are no links after them. 2:460/12 is
    // here from the Space above, and 2:5030/1 is kept although no row could change it.
    QCOMPARE(List(Area.ReadOnly),
             (QStringList{QStringLiteral("2:460/11"), QStringLiteral("2:460/12"),
                          QStringLiteral("2:5030/1")}));
    QCOMPARE(List(Area.SeenBy), QStringList{QStringLiteral("2:50/0")});
}

void TLinksEditorTest::F1AsksForTheEditorsHelpTopic() {
    // Set up before the editor opens, because the signal is sent while EditArea is still running.
    QSignalSpy help(EditorWindow, &TLinksEditor::HelpRequested);
    QVERIFY(!Edit([](TLinksEditor& e) {
        QTest::keyClick(e.LinksGrid, Qt::Key_F1);
        // Asking for help must leave the editor open, with its edits still pending.
        QVERIFY(e.isVisible());
        e.reject();
    }));
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toInt(), 3);
}

// ---- through the main window -----------------------------------------------------------------

void TLinksEditorTest::EditLinksCommandsChooseTheirWindow_data() {
    // Marks decide for Ctrl+L and for the context menu: with marked areas they open the group
    // dialog, without them the links editor. Ctrl+Alt+L ignores marks and goes to the editor of
    // the current area.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QString>("window");
    QTest::newRow("Ctrl+L without marks: the links editor") << "Ctrl+L" << false << "LinksEditor";
    QTest::newRow("Ctrl+L with marks: the group links dialog")
        << "Ctrl+L" << true << "GroupLinksDialog";
    QTest::newRow("context menu with marks: the group links dialog")
        << "context" << true << "GroupLinksDialog";
    QTest::newRow("context menu without marks: the links editor")
        << "context" << false << "LinksEditor";
    QTest::newRow("Ctrl+Alt+L with marks: still the links editor")
        << "Ctrl+Alt+L" << true << "LinksEditor";
}

void TLinksEditorTest::EditLinksCommandsChooseTheirWindow() {
    QFETCH(QString, command);
    QFETCH(bool, marks);
    QFETCH(QString, window);
    TEditNode node;
    if (marks) {
        // The marked area differs from the current one, so the check of the first link shows that
        // the editor opened on the area under the cursor and not on the marked one.
        node.Mark({"DELTA.ECHO"});
    }
    node.Go("CHARLIE.ECHO");
    QString opened;
    QString shownArea;
    // Both windows are prepared for. Whichever opens leaves its name and is closed at once; the
    // act for the other is still waiting and is cancelled after the command.
    for (const char* name : {"LinksEditor", "GroupLinksDialog"}) {
        TDialogActs::When(name, [&opened, &shownArea](QDialog* dialog) {
            opened = dialog->objectName();
            // The cast gives null for the group dialog, and shownArea then stays empty. It is
            // compared only when the links editor is expected.
            if (auto* editor = qobject_cast<TLinksEditor*>(dialog)) {
                shownArea = editor->LinksGrid->model()->index(0, 0).data().toString();
            }
            dialog->reject();
        });
    }
    if (command == QLatin1String("Ctrl+L")) {
        QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier);
    } else if (command == QLatin1String("Ctrl+Alt+L")) {
        QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    } else {
        node.Window()->ContextEditLinksAction->trigger();
    }
    TDialogActs::Cancel();
    QCOMPARE(opened, window);
    if (window == QLatin1String("LinksEditor")) {
        QCOMPARE(shownArea, QStringLiteral("2:460/10")); // CHARLIE.ECHO's first link
    }
    // Both windows were rejected, so nothing may count as changed.
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

void TLinksEditorTest::EmptyGridOpensNothing() {
    TEditNode node;
    node.Window()->FreeAllAreas();
    // The grid has to be refreshed after the areas are freed, so that it shows none of them and
    // there is no current area to edit.
    node.Window()->RefreshGrid();
    bool opened = false;
    TDialogActs::RefuseAny(&opened);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    node.Window()->ContextEditLinksAction->trigger();
    // Gives a window that opens only from the event loop time to appear before the flag is read.
    QTest::qWait(20);
    TDialogActs::Cancel();
    QVERIFY(!opened);
    // The question whether to add a link belongs to an area without links; with no area at all it
    // must not come up either.
    QCOMPARE(Questions(), QStringList());
}

void TLinksEditorTest::AddedDownlinkIsSavedIntoTheSquishFile() {
    TEditNode node;
    node.Go("ALPHA.ECHO");
    TDialogActs::When("LinksEditor", [](QDialog* dialog) {
        // Registered inside the editor's act, before Alt+A opens the address dialog. The three
        // windows nest: the main window's key press lasts until the editor closes, and the
        // editor's until the address is confirmed.
        TDialogActs::When("LinkAddressDialog", [](QDialog* address) {
            // Typed into whatever has the focus, which works only if the dialog puts the cursor
            // into its address field by itself.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2:5020/2000"));
            QTest::keyClick(address, Qt::Key_Return);
        });
        QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
        // (The offscreen platform gives the focus back to no window: the grid is named.)
        QTest::keyClick(static_cast<TLinksEditor*>(dialog)->LinksGrid, Qt::Key_Return);
    });
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!TDialogActs::Pending());
    // A reference to the area the window works on, so it shows the links that OK has just stored.
    TArea& alpha = node.Area("ALPHA.ECHO");
    QCOMPARE(List(alpha.Links),
             (QStringList{QStringLiteral("2:5020/52"), QStringLiteral("2:5020/2000")}));
    QCOMPARE(alpha.Changed, uint8_t(1));
    // The panels show the current row's area with its new link.
    QCOMPARE(node.Window()->NodeBox->count(), 2);
    QCOMPARE(node.Window()->NodeBox->item(1)->text(), QStringLiteral("2:5020/2000"));

    node.Reactivate();
    // Both answers are queued before F2, because the boxes come up while the key press is being
    // handled.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F2);
    const QList<QByteArray> words = node.StatementWords(QStringLiteral("squish.cfg"), "ALPHA.ECHO");
    // On failure this prints the words found in the statement, which says more than a bare false.
    QVERIFY2(words.contains("2:5020/2000"), words.join(' ').constData());
    QVERIFY(words.contains("2:5020/52"));
    // The status nodes of no link are kept.
    QVERIFY(words.contains("-x2:5030/1"));
    // The node is no link of ALPHA.ECHO, but rewriting the statement for the new link must not
    // drop it.
    QVERIFY(words.contains("-+2:50/0"));
    // Only the statement of the changed area may differ; the remaining lines of squish.cfg are
    // compared with the text the node started from.
    QVERIFY(node.OtherLinesKept(QStringLiteral("squish.cfg"), node.Squish, {"ALPHA.ECHO"}));
    // Saving a change to a Squish area has to leave areas.cfg as it was.
    QCOMPARE(node.Dir.Read(QStringLiteral("areas.cfg")), node.Areas);
    // After a successful save the area no longer counts as changed.
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

// Supplies main() with a QApplication, which the widgets need. The test class is declared in a
// .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TLinksEditorTest)
#include "linkseditor_test.moc"
