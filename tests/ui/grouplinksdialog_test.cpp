// The group links dialog on real widgets: its opening state, the three-state items, the
// operations that disable them, what it refuses; and from the main window the three operations
// on the marked areas and what a save then writes.
#include "edittest.h"

#include "settings/settings.h"
#include "ui/dialogs/grouplinksdialog.h"
#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/screentext.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <map>
#include <memory>

using TAreaLists = std::map<QString, QStringList>; // area name -> its lists, "Links: ..." etc.
// QTest columns and QFETCH carry a value of one's own type once it is a declared metatype. The
// alias is needed because the comma inside std::map<QString, QStringList> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(TAreaLists)
Q_DECLARE_METATYPE(TGroupLinkOp)

namespace {

// Picks the boxes of kind ErrorBox out of those recorded, in the order they are listed, so a
// question asked during a save does not count as an error. An empty result is how a test states
// that nothing was refused.
QStringList ErrorTexts() {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == TMessageBox::ErrorBox) {
            texts << shown.Text;
        }
    }
    return texts;
}

// Keeps the order of the list, so a comparison also fails when the same addresses come in another
// order. An empty list gives an empty string.
QString Joined(const TNodeList& list) {
    QStringList out;
    for (const std::string& s : list) {
        out << QString::fromStdString(s);
    }
    return out.join(QLatin1Char(' '));
}

// An area's five lists as lines a test compares.
QStringList Lists(const TArea& a) {
    // The labels stay when a list is empty ("Passive: " with its trailing space), so a failed
    // comparison shows which of the lists differs. The lambda in OperationsOnTheMarkedAreas_data
    // builds the same format, and the two must change together.
    return {QStringLiteral("Links: ") + Joined(a.Links),
            QStringLiteral("Passive: ") + Joined(a.Passive),
            QStringLiteral("ReadOnly: ") + Joined(a.ReadOnly),
            QStringLiteral("Update: ") + Joined(a.Update),
            QStringLiteral("SeenBy: ") + Joined(a.SeenBy)};
}

// The row must exist: item() gives null for a row out of range, and the result is used unchecked.
Qt::CheckState State(const QListWidget* list, int row) {
    return list->item(row)->checkState();
}

// A click on the check box of an item of the property list.
void ClickItemBox(QListWidget* list, int row) {
    // The place of the check box is known to the style alone, so the option describes the item as
    // the view would draw it and the style is asked for the indicator's rectangle. Without
    // HasCheckIndicator no box would be laid out.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(list->item(row));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list->item(row)->text();
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Chooses by a real click on the middle of the row rather than setCurrentRow(), so the dialog
// reacts as it does to the operator.
void ChooseOperation(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row)).center());
}

// Sets the four items to the states given by clicking their boxes.
void SetItems(QListWidget* list, const std::array<Qt::CheckState, 4>& states) {
    for (int i = 0; i < 4; ++i) {
        // A box cycles through three states, so two clicks reach any of them: grayed to unchecked
        // goes by way of checked. The guard stops after three clicks, so a disabled list, whose
        // items ignore clicks, cannot hang the test; the wrong state is left for the caller's own
        // checks to find.
        int guard = 0;
        while (State(list, i) != states[static_cast<size_t>(i)] && guard++ < 3) {
            ClickItemBox(list, i);
        }
    }
}

} // namespace

// The first group of tests drives the Dialog member through Ask(), with no main window. The second
// starts the program on a fresh node and acts on the dialog that the main window opens itself; the
// Dialog member that init() makes is not used there.
class TGroupLinksDialogTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init() and cleanup() around each test function, and around each data row of
    // those that have a _data slot.
    void init();
    void cleanup();

    void OpensWithAddLinkAndGrayedItems();
    void TextIsKeptBetweenUses();
    void ItemsCycleThroughThreeStates_data();
    void ItemsCycleThroughThreeStates();
    void DeleteLinkDisablesTheItems();
    void OkHandsTheOperationOver();
    void RefusedTextsKeepTheDialogOpen_data();
    void RefusedTextsKeepTheDialogOpen();
    void EnterAnywhereConfirmsAndEscapeCancels();
    void F1AsksForTheDialogsHelpTopic();

    // Through the main window on the sample node.
    void OperationsOnTheMarkedAreas_data();
    void OperationsOnTheMarkedAreas();
    void CancelChangesNothing();
    void ChangedLinksOfEveryMarkedAreaAreSaved();

private:
    // Opens the dialog with act on it; the result of AskOperation.
    bool Ask(const std::function<void(TGroupLinksDialog&)>& act);

    // Declared before Dialog, which is built from Text and Settings: members are destroyed in
    // reverse order, so the dialog goes first.
    TSettings Settings;
    TScreenText Text;
    std::unique_ptr<TGroupLinksDialog> Dialog;
};

void TGroupLinksDialogTest::init() {
    ResetBoxes();
    Settings = TSettings();
    Settings.SqaFixPresent = true;
    // A new dialog for each test and row, so the text left by one test does not become the opening
    // text of the next.
    Dialog = std::make_unique<TGroupLinksDialog>(Text, Settings);
}

void TGroupLinksDialogTest::cleanup() {
    // Comes first because a failed check below returns from cleanup() at once, and a timer still
    // waiting would then act on a dialog of a later test.
    TDialogActs::Cancel();
    Dialog.reset();
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(TMessageBox::Unanswered(), 0);
}

// The act has to be queued before AskOperation(), which does not return until the dialog closes:
// the timer fires inside that modal loop. The result is true for a confirmed dialog and false for
// a rejected one, so callers state which they expect.
bool TGroupLinksDialogTest::Ask(const std::function<void(TGroupLinksDialog&)>& act) {
    TDialogActs::When("GroupLinksDialog", [act](QDialog* dialog) {
        // Focus checks and key presses need an active window. A failed check leaves this lambda
        // only, not the test; TDialogActs then rejects the dialog, so AskOperation() still
        // returns.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        act(*static_cast<TGroupLinksDialog*>(dialog));
    });
    const bool confirmed = Dialog->AskOperation();
    // Still pending means that the dialog never stayed open for two ticks, so none of the act's
    // checks were made. Without this a test expecting false would pass unnoticed.
    if (TDialogActs::Pending()) {
        QTest::qFail("the act did not run", __FILE__, __LINE__);
    }
    return confirmed;
}

void TGroupLinksDialogTest::OpensWithAddLinkAndGrayedItems() {
    QVERIFY(!Ask([](TGroupLinksDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Group Links Operation"));
        QCOMPARE(d.LinkEdit->text(), QStringLiteral("*"));
        QCOMPARE(d.OperationList->currentRow(), 0);
        QCOMPARE(d.OperationList->currentItem()->text(), QStringLiteral("Add link"));
        QVERIFY(d.OperationList->hasFocus());
        QVERIFY(d.PropertyList->isEnabled());
        QStringList items;
        for (int i = 0; i < 4; ++i) {
            items << d.PropertyList->item(i)->text();
            QCOMPARE(State(d.PropertyList, i), Qt::PartiallyChecked);
        }
        QCOMPARE(items, (QStringList{QStringLiteral("Passive"), QStringLiteral("Read Only"),
                                     QStringLiteral("Update"), QStringLiteral("Add Seenby")}));
        // Centred on the desktop.
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        // Two pixels are allowed for the rounding of centres when widths or heights are odd or
        // even.
        QVERIFY(qAbs(d.frameGeometry().center().x() - desktop.center().x()) <= 2);
        QVERIFY(qAbs(d.frameGeometry().center().y() - desktop.center().y()) <= 2);
        // Leave it changed: the next opening resets the choice and the items.
        ChooseOperation(d.OperationList, 2);
        ClickItemBox(d.PropertyList, 1);
        d.reject();
    }));
    QVERIFY(!Ask([](TGroupLinksDialog& d) {
        QCOMPARE(d.OperationList->currentRow(), 0);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(State(d.PropertyList, i), Qt::PartiallyChecked);
        }
        d.reject();
    }));
}

// All three openings use the same Dialog object. The second one is rejected after the field was
// cleared and the third shows "*", not 2:460/10: what is left in the field counts even when the
// dialog is cancelled.
void TGroupLinksDialogTest::TextIsKeptBetweenUses() {
    QVERIFY(Ask([](TGroupLinksDialog& d) {
        d.LinkEdit->setText(QStringLiteral("2:460/10"));
        d.OkButton->click();
    }));
    QVERIFY(!Ask([](TGroupLinksDialog& d) {
        QCOMPARE(d.LinkEdit->text(), QStringLiteral("2:460/10"));
        d.LinkEdit->clear();
        d.reject();
    }));
    // Emptied and left: "*" again.
    QVERIFY(!Ask([](TGroupLinksDialog& d) {
        QCOMPARE(d.LinkEdit->text(), QStringLiteral("*"));
        d.reject();
    }));
}

void TGroupLinksDialogTest::ItemsCycleThroughThreeStates_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("clicks on the box") << false;
    QTest::newRow("the Space key") << true;
}

void TGroupLinksDialogTest::ItemsCycleThroughThreeStates() {
    QFETCH(bool, byKey);
    QVERIFY(!Ask([byKey](TGroupLinksDialog& d) {
        for (int row = 0; row < 4; ++row) {
            QList<Qt::CheckState> seen;
            // Three steps make one full round, so the last state has to be the grayed one the item
            // started from.
            for (int step = 0; step < 3; ++step) {
                if (byKey) {
                    // Space acts on the current item of the focused list, so both are set before
                    // each press.
                    d.PropertyList->setFocus();
                    d.PropertyList->setCurrentRow(row);
                    QTest::keyClick(d.PropertyList, Qt::Key_Space);
                } else {
                    ClickItemBox(d.PropertyList, row);
                }
                seen << State(d.PropertyList, row);
            }
            // From grayed: checked, unchecked, grayed.
            QCOMPARE(seen,
                     (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked}));
        }
        d.reject();
    }));
}

void TGroupLinksDialogTest::DeleteLinkDisablesTheItems() {
    QVERIFY(!Ask([](TGroupLinksDialog& d) {
        // None of the items is left grayed here, so that the check after Change Status below can
        // tell a reset from items that were never touched.
        SetItems(d.PropertyList, {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked});
        ChooseOperation(d.OperationList, 1);
        QCOMPARE(d.OperationList->currentRow(), 1);
        QVERIFY(!d.PropertyList->isEnabled());
        ChooseOperation(d.OperationList, 2);
        QVERIFY(d.PropertyList->isEnabled());
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(State(d.PropertyList, i), Qt::PartiallyChecked);
        }
        // By the keyboard too.
        d.OperationList->setFocus();
        // Up from row 2 lands on row 1, Delete link, which must disable the items just as the
        // click did.
        QTest::keyClick(d.OperationList, Qt::Key_Up);
        QCOMPARE(d.OperationList->currentRow(), 1);
        QVERIFY(!d.PropertyList->isEnabled());
        d.reject();
    }));
}

void TGroupLinksDialogTest::OkHandsTheOperationOver() {
    QVERIFY(Ask([](TGroupLinksDialog& d) {
        // The operation comes before the items, since passing through Delete link grays them
        // again.
        ChooseOperation(d.OperationList, 2);
        // Uses all three states at once. From grayed, the first and last items take two clicks,
        // the second none and the third one.
        SetItems(d.PropertyList, {Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked});
        d.LinkEdit->setText(QStringLiteral("2:460/1?"));
        d.OkButton->click();
    }));
    // Read after the dialog has closed: the parameters outlive its modal loop.
    const TGroupLinkParams& p = Dialog->Params();
    QCOMPARE(p.Op, TGroupLinkOp::ChangeStatus);
    QCOMPARE(p.Text, std::string("2:460/1?"));
    QVERIFY(p.Items[ItemPassive] == TCheckState::Unchecked);
    QVERIFY(p.Items[ItemReadOnly] == TCheckState::Grayed);
    QVERIFY(p.Items[ItemUpdate] == TCheckState::Checked);
    QVERIFY(p.Items[ItemSeenBy] == TCheckState::Unchecked);

    // Add link takes the address in its full form.
    QVERIFY(Ask([](TGroupLinksDialog& d) {
        SetItems(d.PropertyList,
                 {Qt::Checked, Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked});
        d.LinkEdit->setText(QStringLiteral("2:460/10.0"));
        d.OkButton->click();
    }));
    QCOMPARE(Dialog->Params().Op, TGroupLinkOp::Add);
    // The point .0 is dropped: 2:460/10.0 is handed over as 2:460/10, while the mask 2:460/1?
    // above came through as typed.
    QCOMPARE(Dialog->Params().Text, std::string("2:460/10"));
    QVERIFY(Dialog->Params().Items[ItemPassive] == TCheckState::Checked);
    QCOMPARE(ErrorTexts(), QStringList());
}

void TGroupLinksDialogTest::RefusedTextsKeepTheDialogOpen_data() {
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The message quotes the refused text, so a row passes only when the dialog reports exactly
    // what was typed.
    const auto notAddress = [](const char* text) {
        return QStringLiteral("'%1' is not a FidoNet address: \"Add link\" takes one full "
                              "address, zone:net/node or zone:net/node.point (masks are for "
                              "\"Delete link\" and \"Change Status\").")
            .arg(QString::fromUtf8(text));
    };
    const QString empty = QStringLiteral("You must enter link or link mask");
    // Empty text is refused under each operation, and under Add link with this message, not the
    // one about a full address.
    QTest::newRow("empty, Add link") << 0 << "" << empty;
    QTest::newRow("empty, Delete link") << 1 << "" << empty;
    QTest::newRow("empty, Change Status") << 2 << "" << empty;
    QTest::newRow("Add link of the mask *") << 0 << "*" << notAddress("*");
    QTest::newRow("Add link of a net mask") << 0 << "2:460/*" << notAddress("2:460/*");
    // A bare node number is not completed with a zone and net; it is refused like any other text
    // that is not a full address.
    QTest::newRow("Add link of a short form") << 0 << "10" << notAddress("10");
    QTest::newRow("Add link of a part above 65535")
        << 0 << "2:99999/99999.99999" << notAddress("2:99999/99999.99999");
    QTest::newRow("Add link of a word") << 0 << "2:5020/12x4" << notAddress("2:5020/12x4");
    // Tried with Delete link, which accepts masks, so that it is the character and not the form of
    // the address that gets refused.
    QTest::newRow("a mask with a character the OEM page lacks")
        << 1 << "2:460/€"
        << "The link holds the character '€', which the code page CP866 of the configuration "
           "files lacks.";
}

void TGroupLinksDialogTest::RefusedTextsKeepTheDialogOpen() {
    QFETCH(int, operation);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Capturing by reference holds because Ask() returns only after the dialog has closed, while
    // the fetched values are still alive.
    QVERIFY(Ask([&](TGroupLinksDialog& d) {
        ChooseOperation(d.OperationList, operation);
        d.LinkEdit->setText(text);
        // The key is pressed in the operation list, so the focus found in the link field below was
        // moved there by the refusal.
        d.OperationList->setFocus();
        QTest::keyClick(d.OperationList, Qt::Key_Return);
        // Compares the whole list, so a second error box for the same text would fail too.
        QCOMPARE(ErrorTexts(), QStringList{message});
        QVERIFY(d.isVisible());
        QVERIFY(d.LinkEdit->hasFocus());
        // Corrected, it goes through.
        d.LinkEdit->setText(QStringLiteral("2:460/10"));
        // The full address is valid under all three operations, so one correction serves each row.
        QTest::keyClick(d.LinkEdit, Qt::Key_Return);
    }));
    QCOMPARE(Dialog->Params().Text, std::string("2:460/10"));
}

void TGroupLinksDialogTest::EnterAnywhereConfirmsAndEscapeCancels() {
    // The Cancel button is among them: Enter confirms the dialog even when the focus is on that
    // button.
    for (const char* focus : {"OperationList", "PropertyList", "LinkEdit", "CancelButton"}) {
        QVERIFY2(Ask([focus](TGroupLinksDialog& d) {
                     d.LinkEdit->setText(QStringLiteral("2:460/*"));
                     ChooseOperation(d.OperationList, 1);
                     auto* target = d.findChild<QWidget*>(QLatin1String(focus));
                     target->setFocus();
                     QTest::keyClick(target, Qt::Key_Enter);
                 }),
                 focus);
    }
    QVERIFY(!Ask([](TGroupLinksDialog& d) { QTest::keyClick(d.LinkEdit, Qt::Key_Escape); }));
}

void TGroupLinksDialogTest::F1AsksForTheDialogsHelpTopic() {
    // Attached before the dialog opens. No main window is listening here, so the test looks at the
    // signal itself, whose first argument is the topic number.
    QSignalSpy help(Dialog.get(), &TGroupLinksDialog::HelpRequested);
    QVERIFY(!Ask([](TGroupLinksDialog& d) {
        QTest::keyClick(d.LinkEdit, Qt::Key_F1);
        QVERIFY(d.isVisible());
        d.reject();
    }));
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.at(0).at(0).toInt(), 4);
}

// ---- through the main window -----------------------------------------------------------------

void TGroupLinksDialogTest::OperationsOnTheMarkedAreas_data() {
    // An area missing from "expected" must keep its lists. An area listed there must have exactly
    // these lists and be flagged changed, even when its lists are the same as before.
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<bool>("changedOnly"); // "Show changed" with BRAVO.ECHO changed
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("items");    // Qt::CheckState of the four items
    QTest::addColumn<TAreaLists>("expected"); // the areas changed, with their lists
    const QList<int> grayed{Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked,
                            Qt::PartiallyChecked};
    const QStringList three{QStringLiteral("ALPHA.ECHO"), QStringLiteral("CHARLIE.ECHO"),
                            QStringLiteral("DELTA.ECHO")};
    // Takes the lists in the order of Lists(), with the addresses of each separated by one space.
    const auto lists = [](const char* links, const char* passive, const char* ro, const char* upd,
                          const char* sb) {
        return QStringList{QStringLiteral("Links: ") + QString::fromUtf8(links),
                           QStringLiteral("Passive: ") + QString::fromUtf8(passive),
                           QStringLiteral("ReadOnly: ") + QString::fromUtf8(ro),
                           QStringLiteral("Update: ") + QString::fromUtf8(upd),
                           QStringLiteral("SeenBy: ") + QString::fromUtf8(sb)};
    };

    // DELTA.ECHO is marked but not expected: it already has 2:460/13 as a passive link. In the
    // other two the new link goes to the end of Links.
    QTest::newRow("Add link skips the areas that have it, active or passive")
        << three << false << 0 << "2:460/13" << grayed
        << TAreaLists{{QStringLiteral("ALPHA.ECHO"),
                       lists("2:5020/52 2:460/13", "2:5020/99", "2:5030/1", "", "2:50/0")},
                      {QStringLiteral("CHARLIE.ECHO"),
                       lists("2:460/10 2:460/11 2:460/13", "", "", "", "")}};
    // A link added as passive goes into Passive and not into Links. For a new link, unchecked and
    // grayed come to the same: neither Update nor SeenBy gains an entry.
    QTest::newRow("Add link passive and read-only")
        << QStringList{QStringLiteral("CHARLIE.ECHO")} << false << 0 << "2:5020/7"
        << QList<int>{Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked}
        << TAreaLists{{QStringLiteral("CHARLIE.ECHO"),
                       lists("2:460/10 2:460/11", "2:5020/7", "2:5020/7", "", "")}};
    // ALPHA.ECHO is marked as well but has no link in net 2:460, so it must stay unchanged and not
    // be flagged.
    QTest::newRow("Delete link of a net, active or passive, with their marks")
        << three << false << 1 << "2:460/*" << grayed
        << TAreaLists{{QStringLiteral("CHARLIE.ECHO"), lists("", "", "", "", "")},
                      {QStringLiteral("DELTA.ECHO"), lists("", "", "", "", "")}};
    QTest::newRow("Delete link with ? for one character")
        << three << false << 1 << "2:460/1?" << grayed
        << TAreaLists{{QStringLiteral("CHARLIE.ECHO"), lists("", "", "", "", "")},
                      {QStringLiteral("DELTA.ECHO"), lists("", "", "", "", "")}};
    // A text without wildcards has to match the whole address: 2:460/1 is not taken as the start
    // of 2:460/10 or 2:460/11.
    QTest::newRow("Delete link that no marked area has changes none")
        << three << false << 1 << "2:460/1" << grayed << TAreaLists{};
    // "*" covers active and passive links alike: in ALPHA.ECHO both 2:5020/52 and the passive
    // 2:5020/99 enter Update. The read-only entry 2:5030/1 is in neither Links nor Passive and
    // gains nothing.
    QTest::newRow("Change Status of every link: update set, the rest left")
        << QStringList{QStringLiteral("ALPHA.ECHO"), QStringLiteral("BRAVO.ECHO")} << false << 2
        << "*"
        << QList<int>{Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::Checked, Qt::PartiallyChecked}
        << TAreaLists{{QStringLiteral("ALPHA.ECHO"), lists("2:5020/52", "2:5020/99", "2:5030/1",
                                                           "2:5020/52 2:5020/99", "2:50/0")},
                      {QStringLiteral("BRAVO.ECHO"),
                       lists("2:5020/52 2:5020/53", "", "2:5020/53", "2:5020/52 2:5020/53", "")}};
    // The link leaves Passive and is appended to Links, after 2:460/10 and 2:460/12.
    QTest::newRow("Change Status with Passive cleared makes a passive link active")
        << QStringList{QStringLiteral("DELTA.ECHO")} << false << 2 << "2:460/13"
        << QList<int>{Qt::Unchecked, Qt::PartiallyChecked, Qt::PartiallyChecked,
                      Qt::PartiallyChecked}
        << TAreaLists{
               {QStringLiteral("DELTA.ECHO"), lists("2:460/10 2:460/12 2:460/13", "", "", "", "")}};
    QTest::newRow("Change Status all grayed still marks a matching area changed")
        << three << false << 2 << "2:460/11" << grayed
        << TAreaLists{{QStringLiteral("CHARLIE.ECHO"), lists("2:460/10 2:460/11", "", "", "", "")}};
    // Both areas are marked, but only BRAVO.ECHO is flagged changed and so shown. Delete link of
    // "*" would empty CHARLIE.ECHO too if hidden areas were included.
    QTest::newRow("marked areas hidden by Show changed are not touched")
        << QStringList{QStringLiteral("BRAVO.ECHO"), QStringLiteral("CHARLIE.ECHO")} << true << 1
        << "*" << grayed << TAreaLists{{QStringLiteral("BRAVO.ECHO"), lists("", "", "", "", "")}};
}

void TGroupLinksDialogTest::OperationsOnTheMarkedAreas() {
    QFETCH(QStringList, marked);
    QFETCH(bool, changedOnly);
    QFETCH(int, operation);
    QFETCH(QString, text);
    QFETCH(QList<int>, items);
    QFETCH(TAreaLists, expected);
    TEditNode node;
    std::map<std::string, QStringList> before;
    for (auto& area : node.D().AreaList) {
        area->Marked = marked.contains(QString::fromStdString(area->Name)) ? 1 : 0;
        // Taken for all areas before the operation, marked or not, so a change to an area outside
        // the selection is noticed as well.
        before[area->Name] = Lists(*area);
    }
    node.Window()->RefreshGrid();
    // Done after the marks are set, so that CHARLIE.ECHO is hidden while it is still marked.
    if (changedOnly) {
        node.Area("BRAVO.ECHO").Changed = 1;
        node.Window()->ShowChanged();
    }
    TDialogActs::When("GroupLinksDialog", [&](QDialog* dialog) {
        auto* d = static_cast<TGroupLinksDialog*>(dialog);
        ChooseOperation(d->OperationList, operation);
        // Delete link disables the property list, so clicks on its boxes would have no effect.
        if (operation != 1) {
            SetItems(d->PropertyList, {Qt::CheckState(items[0]), Qt::CheckState(items[1]),
                                       Qt::CheckState(items[2]), Qt::CheckState(items[3])});
        }
        d->LinkEdit->setText(text);
        QTest::keyClick(d->LinkEdit, Qt::Key_Return);
    });
    // The key press returns once the dialog has closed and the operation is done, so the results
    // can be checked right away.
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!TDialogActs::Pending());
    QCOMPARE(ErrorTexts(), QStringList());

    for (auto& area : node.D().AreaList) {
        const QString name = QString::fromStdString(area->Name);
        const auto found = expected.find(name);
        if (found == expected.end()) {
            // BRAVO.ECHO is excepted under Show changed because the test itself set its flag.
            QVERIFY2(area->Changed == 0 || (changedOnly && name == QLatin1String("BRAVO.ECHO")),
                     qPrintable(name));
            QCOMPARE(Lists(*area), before[area->Name]);
        } else {
            QVERIFY2(area->Changed == 1, qPrintable(name));
            QCOMPARE(Lists(*area), found->second);
        }
    }
    // Ties the main window's own count to the flags checked one by one above.
    QCOMPARE(node.Window()->ChangedAreaCount(), int(expected.size()));
}

void TGroupLinksDialogTest::CancelChangesNothing() {
    TEditNode node;
    node.Mark({"CHARLIE.ECHO", "DELTA.ECHO"});
    TDialogActs::When("GroupLinksDialog", [](QDialog* dialog) {
        auto* d = static_cast<TGroupLinksDialog*>(dialog);
        // Delete link of "*" would empty both marked areas, so a Cancel that was ignored could not
        // go unnoticed.
        ChooseOperation(d->OperationList, 1);
        d->LinkEdit->setText(QStringLiteral("*"));
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    node.Window()->EditLinksAction->trigger();
    QVERIFY(!TDialogActs::Pending());
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
    QCOMPARE(node.Area("CHARLIE.ECHO").Links.size(), size_t(2));
}

void TGroupLinksDialogTest::ChangedLinksOfEveryMarkedAreaAreSaved() {
    TEditNode node;
    node.Mark({"BRAVO.ECHO", "CHARLIE.ECHO"});
    // Makes one of the two marked areas the current one, because the panels checked after the
    // operation show the current area.
    node.Go("BRAVO.ECHO");
    TDialogActs::When("GroupLinksDialog", [](QDialog* dialog) {
        auto* d = static_cast<TGroupLinksDialog*>(dialog);
        // Add link, with the read-only item checked, by the keyboard.
        d->PropertyList->setFocus();
        // Row 1 is Read Only. One Space takes it from grayed to checked.
        d->PropertyList->setCurrentRow(1);
        QTest::keyClick(d->PropertyList, Qt::Key_Space);
        d->LinkEdit->setFocus();
        // The field opens with "*"; selecting it lets the typed address replace it instead of
        // being added to it.
        d->LinkEdit->selectAll();
        QTest::keyClicks(d->LinkEdit, QStringLiteral("2:5020/2000"));
        QTest::keyClick(d->LinkEdit, Qt::Key_Return);
    });
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!TDialogActs::Pending());
    // The panels show the current area with its new link.
    QCOMPARE(node.Window()->NodeBox->item(2)->text(), QStringLiteral("2:5020/2000"));
    // BRAVO.ECHO had one read-only entry, 2:5020/53, and the new link makes two.
    QCOMPARE(node.Window()->ROBox->count(), 2);

    node.Reactivate();
    // Both answers are queued before F2, since the save runs inside the key press and leaves no
    // chance to answer later.
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_F2);
    for (const char* name : {"BRAVO.ECHO", "CHARLIE.ECHO"}) {
        const QList<QByteArray> words = node.StatementWords(QStringLiteral("squish.cfg"), name);
        // Whole words are compared, so -x2:5020/2000 does not count as the link itself. The
        // statement must hold both: the link, and the -x word that goes with the checked Read Only
        // item.
        QVERIFY2(words.contains("2:5020/2000"), words.join(' ').constData());
        QVERIFY2(words.contains("-x2:5020/2000"), words.join(' ').constData());
    }
    // The new link is added to the links the statement already had and does not replace them.
    QVERIFY(node.StatementWords(QStringLiteral("squish.cfg"), "CHARLIE.ECHO").contains("2:460/11"));
    QVERIFY(node.OtherLinesKept(QStringLiteral("squish.cfg"), node.Squish,
                                {"BRAVO.ECHO", "CHARLIE.ECHO"}));
    // The whole file is compared byte by byte: a change of links must not touch areas.cfg at all.
    QCOMPARE(node.Dir.Read(QStringLiteral("areas.cfg")), node.Areas);
    QVERIFY(node.OtherLinesKept(QStringLiteral("sqafix.cfg"), node.SqaFix,
                                {"BRAVO.ECHO", "CHARLIE.ECHO"}));
    // A finished save clears the changed flags, so nothing is left to be saved.
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TGroupLinksDialogTest)
#include "grouplinksdialog_test.moc"
