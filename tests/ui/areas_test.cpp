// New Area, Delete Areas and Import Echolist in the main window: the dialogs driven offscreen,
// the rows, the changed count, Show changed and the saved files.
#include "uitest.h"

#include "areas/views.h"
#include "ui/areagrid.h"
#include "ui/dialogs/importecholistdialog.h"
#include "ui/dialogs/newareadialog.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/smallwindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The program started in a fresh copy of the sample node, the splash dismissed.
struct TNode : TStartedProgram {
    // The counts of areas in the tests below start from these five, so a change to the sample node
    // shows up here first.
    TNode() : TStartedProgram(QStringLiteral("node")) {
        QCOMPARE(Program.Data().AreaList.size(), size_t(5));
    }
    // The grid lets go of its rows before the areas behind them are dropped. The view is rebuilt
    // last, because after Show changed it can still hold deleted areas.
    ~TNode() {
        // Deleted areas left unsaved go without asking too.
        Window()->AreaGrid->Model()->Clear();
        Program.Data().DeletedAreas.clear();
        ::ShowAll(Program.Data());
    }
    Datas& D() { return Program.Data(); }
    // The rows in view order, after filter and sort: after Show changed this is the list of
    // changed areas, not every area of the node.
    QStringList Rows() {
        QStringList rows;
        for (const TArea* area : D().ViewList) {
            rows << QString::fromStdString(area->Name);
        }
        return rows;
    }
    // Returns -1 when the area is not in the present view, even if the node has it.
    int RowOf(const char* name) { return static_cast<int>(Rows().indexOf(QLatin1String(name))); }
    // An empty string when there is no current row or the row has no area, so a comparison fails
    // instead of crashing.
    QString CurrentName() {
        const QModelIndex current = Window()->AreaGrid->currentIndex();
        const TArea* area =
            current.isValid() ? Window()->AreaGrid->Model()->Area(current.row()) : nullptr;
        return area ? QString::fromStdString(area->Name) : QString();
    }
    // The area must be in the view. If it is not, QVERIFY marks the test as failed but returns
    // only from this helper.
    void MoveTo(const char* name) {
        const int row = RowOf(name);
        QVERIFY(row >= 0);
        Window()->AreaGrid->setCurrentIndex(Window()->AreaGrid->Model()->index(row, 0));
    }
    // "Save All" answered Yes twice.
    void SaveAll() {
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        TMessageBox::SetNextAnswer(TMessageBox::Yes);
        Window()->SaveAllAction->trigger();
    }
};

// The texts of one kind in the order they were shown since the last ResetBoxes.
QStringList Texts(TMessageBox::TKind kind) {
    QStringList texts;
    for (const TMessageBox::TShown& shown : TMessageBox::Shown()) {
        if (shown.Kind == kind) {
            texts << shown.Text;
        }
    }
    return texts;
}

// Searches the whole tree below the parent by object name and type. On a miss it warns with the
// name and returns null, which the caller must check.
template <typename T> T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (!child) {
        qWarning("no child %s", name);
    }
    return child;
}

// Replaces the content of a field with real key events, which QLineEdit reports as the operator's
// edits; setText would not be. An empty text sends no key and so leaves the old content in place.
void Type(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = Child<QLineEdit>(dialog, field);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            // The test keyboard knows no letters beyond ASCII: typed as the input method would.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
}

} // namespace

// The actions open modal dialogs and return only when these are closed. So answers and WhenModal
// handlers are set up before the action is triggered, and their results are read after it.
class TAreasTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetBoxes(); }
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // A dialog left open would take the input meant for the next test. Its closing may need a
        // turn of the event loop, hence the waiting check.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void NewAreaFromTheDialogIsSavedAtTheEndOfItsFile();
    void NewAreaRefusedKeepsTheDialogOpen();
    void PathFollowsTheTemplateUntilTyped();
    void GroupAndDescriptionOnlyWhereTheyAreWritten();
    void DeleteAreasAsksAndShowsThemAmongTheChanged();
    void DeleteTakesTheCurrentAreaWhenNoneIsMarked();
    void ADeletedAreaIsNotEdited();
    void ClosingAsksToSaveADeletion();
    void ImportEchoListAddsTheNewTagsAndSaysSo();
};

void TAreasTest::NewAreaFromTheDialogIsSavedAtTheEndOfItsFile() {
    TNode node;
    // Both files are read beforehand, so that the end of the test can demand the old bytes
    // unchanged with one line added after them.
    const QByteArray squish = node.Dir.Read(QStringLiteral("squish.cfg"));
    const QByteArray sqafix = node.Dir.Read(QStringLiteral("sqafix.cfg"));
    // A failed check inside the handler leaves only the handler, and a dialog that never opens
    // would run none of them. The flag makes that case fail.
    bool seen = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TNewAreaDialog*>(modal);
        QVERIFY(dialog);
        seen = true;
        QCOMPARE(dialog->TypeBox->currentText(), QStringLiteral("EchoArea"));
        QCOMPARE(dialog->AkaBox->currentText(), QStringLiteral("2:5020/1000"));
        QCOMPARE(dialog->FileBox->count(), 1);
        // Keys and focus need an active window, so the typing waits for it.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Typed in lower case, the tag ends up as NEW.ECHO in the area and in both files.
        Type(dialog, "TagEdit", QStringLiteral("new.echo"));
        Type(dialog, "PathEdit", QStringLiteral("msg/new_echo"));
        Type(dialog, "OptionWordsEdit", QStringLiteral("-$m500"));
        // The comma is accepted in the dialog only; in squish.cfg the links are parted by spaces.
        Type(dialog, "LinksEdit", QStringLiteral("2:5020/52, 2:5030/1"));
        Type(dialog, "GroupEdit", QStringLiteral("N"));
        Type(dialog, "DescEdit", QStringLiteral("Новая"));
        QTest::keyClick(dialog->DescEdit, Qt::Key_Return); // Enter anywhere is OK
    });
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(seen);
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    QCOMPARE(node.D().AreaList.size(), size_t(6));
    QCOMPARE(node.CurrentName(), QStringLiteral("NEW.ECHO"));
    QCOMPARE(node.Window()->ChangedAreaCount(), 1);
    // Nothing is written before a save.
    QCOMPARE(node.Dir.Read(QStringLiteral("squish.cfg")), squish);

    node.Window()->ShowChangedAction->trigger();
    QCOMPARE(node.Rows(), QStringList{QStringLiteral("NEW.ECHO")});

    node.SaveAll();
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
    // The old file is followed by the new statement, with its tag and path padded to columns and a
    // CR LF at its end.
    QCOMPARE(node.Dir.Read(QStringLiteral("squish.cfg")),
             squish + "EchoArea NEW.ECHO                      msg/new_echo        -$m500 "
                      "2:5020/52 2:5030/1 \r\n");
    // The description in the ANSI page of the screen's text, OEM in the file.
    QCOMPARE(node.Dir.Read(QStringLiteral("sqafix.cfg")),
             sqafix + "EchoArea NEW.ECHO                      N \"\x8D\xAE\xA2\xA0\xEF\" \r\n");
}

void TAreasTest::NewAreaRefusedKeepsTheDialogOpen() {
    TNode node;
    bool stayed = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TNewAreaDialog*>(modal);
        QVERIFY(dialog);
        // The sample node has ALPHA.ECHO, so this also shows that the comparison of tags ignores
        // case.
        Type(dialog, "TagEdit", QStringLiteral("alpha.echo"));
        Type(dialog, "PathEdit", QStringLiteral("msg/x"));
        Type(dialog, "GroupEdit", QStringLiteral("A"));
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        stayed = dialog->isVisible();
        // The operator mends the tag and gives a link that is no full address.
        Type(dialog, "TagEdit", QStringLiteral("beta.echo"));
        // A bare node number has neither zone nor net. The tag is valid by now, so the second
        // refusal can come only from the link.
        Type(dialog, "LinksEdit", QStringLiteral("52"));
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        // Stays true only if the dialog survived both refusals.
        stayed = stayed && dialog->isVisible();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    node.Window()->NewAreaAction->trigger();
    QVERIFY(stayed);
    // Exactly one message for each refusal, in this order; a repeated one would fail too.
    QCOMPARE(Texts(TMessageBox::ErrorBox),
             (QStringList{QStringLiteral("An area ALPHA.ECHO already exists."),
                          QStringLiteral("The link \"52\" is no full address (zone:net/node or "
                                         "zone:net/node.point).")}));
    QCOMPARE(node.D().AreaList.size(), size_t(5));
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
}

void TAreasTest::PathFollowsTheTemplateUntilTyped() {
    TNode node;
    QString followed, kept, again;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TNewAreaDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->PathTemplateEdit->text(), QString()); // none in the settings yet
        Type(dialog, "PathTemplateEdit", QStringLiteral("/fido/msg/%t"));
        // In the path %t becomes the tag in lower case with the colon replaced, so Ru.Some:Echo
        // gives /fido/msg/ru.some_echo.
        Type(dialog, "TagEdit", QStringLiteral("Ru.Some:Echo"));
        followed = dialog->PathEdit->text();
        // From here on the path is the operator's own, and the change of tag that follows must not
        // overwrite it.
        Type(dialog, "PathEdit", QStringLiteral("/fido/own"));
        Type(dialog, "TagEdit", QStringLiteral("RU.OTHER"));
        kept = dialog->PathEdit->text();
        // An emptied path follows the template again.
        dialog->PathEdit->setFocus();
        dialog->PathEdit->selectAll();
        // Emptied with a key press because Type with an empty text would change nothing. The path
        // is filled again at once from the tag as it stands, RU.OTHER.
        QTest::keyClick(dialog->PathEdit, Qt::Key_Backspace);
        again = dialog->PathEdit->text();
        Type(dialog, "GroupEdit", QStringLiteral("R"));
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    });
    node.Window()->NewAreaAction->trigger();
    // The texts were copied out while the dialog was open, so they can be compared after it has
    // closed.
    QCOMPARE(followed, QStringLiteral("/fido/msg/ru.some_echo"));
    QCOMPARE(kept, QStringLiteral("/fido/own"));
    QCOMPARE(again, QStringLiteral("/fido/msg/ru.other"));
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    QCOMPARE(node.Window()->Settings().Config.AreaPathTemplate, std::string("/fido/msg/%t"));
    // The template is kept in the settings file.
    QVERIFY(node.Dir.Read(QStringLiteral("mvsetup.ini")).contains("AreaPathTemplate=/fido/msg/%t"));
    QCOMPARE(node.D().AreaList.back()->Path, std::string("/fido/msg/ru.other"));
}

void TAreasTest::GroupAndDescriptionOnlyWhereTheyAreWritten() {
    TNode node;
    bool echoOpen = false, netClosed = false;
    QString note;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TNewAreaDialog*>(modal);
        QVERIFY(dialog);
        echoOpen = dialog->GroupEdit->isEnabled() && dialog->DescEdit->isEnabled();
        // The type code serves as index, so the entries of the box must stay in the order of the
        // area types.
        dialog->TypeBox->setCurrentIndex(atNetArea);
        netClosed = !dialog->GroupEdit->isEnabled() && !dialog->DescEdit->isEnabled();
        note = dialog->SqaFixNote->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    node.Window()->NewAreaAction->trigger();
    QVERIFY(echoOpen);
    QVERIFY(netClosed);
    QCOMPARE(note, QStringLiteral("Only an echo area gets a SqaFix statement."));
    QCOMPARE(node.D().AreaList.size(), size_t(5));
}

void TAreasTest::DeleteAreasAsksAndShowsThemAmongTheChanged() {
    TNode node;
    const QByteArray squish = node.Dir.Read(QStringLiteral("squish.cfg"));
    for (const char* name : {"ZED.ECHO", "PASS.ECHO"}) {
        // ToggleMark works on the current row, so each area is made current before it is marked.
        node.MoveTo(name);
        node.Window()->ToggleMark(true);
    }
    // Answered No: nothing changes.
    TMessageBox::SetNextAnswer(TMessageBox::No);
    QTest::keyClick(node.Window()->AreaGrid, Qt::Key_Delete, Qt::ControlModifier);
    const QStringList asked = Texts(TMessageBox::QuestionBox);
    QCOMPARE(asked.size(), 1);
    // The order of the names in the question is left open; both are accepted.
    QVERIFY2(asked[0].startsWith(QStringLiteral("Delete 2 areas: ZED.ECHO, PASS.ECHO?")) ||
                 asked[0].startsWith(QStringLiteral("Delete 2 areas: PASS.ECHO, ZED.ECHO?")),
             qPrintable(asked[0]));
    QVERIFY(asked[0].contains(QStringLiteral("the message bases on disk are not touched")));
    QCOMPARE(node.D().AreaList.size(), size_t(5));

    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->DeleteAreasAction->trigger();
    QVERIFY(!node.Rows().contains(QStringLiteral("ZED.ECHO")));
    QVERIFY(!node.Rows().contains(QStringLiteral("PASS.ECHO")));
    QCOMPARE(node.D().AreaList.size(), size_t(3));
    // The deleted areas have left AreaList but still count as changed until they are saved.
    QCOMPARE(node.Window()->ChangedAreaCount(), 2);

    // Show changed lists them, grey and struck through.
    node.Window()->ShowChangedAction->trigger();
    QCOMPARE(node.Rows().size(), 2);
    TAreaGrid* grid = node.Window()->AreaGrid;
    const int row = node.RowOf("ZED.ECHO");
    QVERIFY(row >= 0);
    // The current row is painted in colours of its own, which would hide the grey. With two rows
    // in view the other one is always free: 1 when the area is on row 0, else 0.
    if (grid->currentIndex().row() == row) {
        grid->setCurrentIndex(grid->Model()->index(row == 0 ? 1 : 0, 0));
    }
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->Model()->index(row, 0));
    QVERIFY(CountPixels(image, cell, QColor(128, 128, 128), 30) > 20);
    // No black at all: the name must be wholly in grey, not grey with a line over black text.
    QCOMPARE(CountPixels(image, cell, Qt::black, 30), 0);

    node.SaveAll();
    QCOMPARE(node.Window()->ChangedAreaCount(), 0);
    QVERIFY(node.D().DeletedAreas.empty());
    // Their lines go, every other line stays byte for byte.
    QByteArray expected = squish;
    expected.replace("EchoArea ZED.ECHO zed -$ -$m100 2:5020/52 2:5020/53\r\n", "");
    expected.replace("EchoArea PASS.ECHO pass -0 2:5020/52 2:5020/53\r\n", "");
    // QByteArray::replace does nothing when it finds no match. This catches a sample file whose
    // lines no longer read like those above.
    QVERIFY(expected.size() < squish.size());
    QCOMPARE(node.Dir.Read(QStringLiteral("squish.cfg")), expected);
    QVERIFY(!node.Dir.Read(QStringLiteral("sqafix.cfg")).contains("ZED.ECHO"));
    QVERIFY(node.Dir.Read(QStringLiteral("sqafix.cfg")).contains("ALPHA.ECHO"));
}

void TAreasTest::DeleteTakesTheCurrentAreaWhenNoneIsMarked() {
    TNode node;
    node.MoveTo("ORPHAN.ECHO");
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->DeleteAreasAction->trigger();
    // Only the first line of the question is compared. value(0) gives an empty string when no
    // question came, so the test fails without reading past the list.
    QCOMPARE(Texts(TMessageBox::QuestionBox).value(0).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Delete the area ORPHAN.ECHO?"));
    QCOMPARE(node.D().AreaList.size(), size_t(4));
    QVERIFY(!node.Rows().contains(QStringLiteral("ORPHAN.ECHO")));
}

void TAreasTest::ADeletedAreaIsNotEdited() {
    TNode node;
    node.MoveTo("ORPHAN.ECHO");
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->DeleteAreasAction->trigger();
    node.Window()->ShowChangedAction->trigger();
    QCOMPARE(node.Rows(), QStringList{QStringLiteral("ORPHAN.ECHO")});
    node.MoveTo("ORPHAN.ECHO");
    // A dialog that opened anyway is recorded and closed, so that the test goes on.
    QObject guard;
    bool opened = false;
    auto* watch = new QTimer(&guard);
    // Timers also run in the event loop of a modal dialog, which is how the watch can close one
    // while trigger() is still waiting.
    watch->setInterval(5);
    connect(watch, &QTimer::timeout, &guard, [&opened] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            modal->reject();
        }
    });
    watch->start();
    for (QAction* command :
         {node.Window()->CurrentSetFlagsAction, node.Window()->CurrentEditLinksAction,
          node.Window()->SetFlagsAction, node.Window()->EditLinksAction}) {
        // The boxes are forgotten before each command, so exactly one message must come from this
        // one.
        ResetBoxes();
        command->trigger();
        QVERIFY2(!opened, qPrintable(command->objectName()));
        QCOMPARE(Texts(TMessageBox::ErrorBox),
                 QStringList{QStringLiteral("The area ORPHAN.ECHO is deleted.")});
    }
    // The refused commands must leave the deletion pending, not undo it.
    QCOMPARE(node.D().DeletedAreas.size(), size_t(1));
}

void TAreasTest::ClosingAsksToSaveADeletion() {
    TNode node;
    node.MoveTo("ORPHAN.ECHO");
    TMessageBox::SetNextAnswer(TMessageBox::Yes);
    node.Window()->DeleteAreasAction->trigger();
    QString question;
    WhenModal([&question](QWidget* modal) {
        auto* prompt = qobject_cast<TSaveChangesPrompt*>(modal);
        QVERIFY(prompt);
        question = prompt->MessageLabel->text();
        // Cancel must keep both the window and the unsaved deletion, which is checked after
        // close() returns.
        QTest::mouseClick(prompt->findChild<QWidget*>(QStringLiteral("CancelButton")),
                          Qt::LeftButton);
    });
    node.Window()->close();
    // No area was edited, so the 1 is the deletion alone.
    QCOMPARE(question, QStringLiteral("1 Areas was modified. Save changes?"));
    QVERIFY(node.Window()->isVisible());
    QCOMPARE(node.D().DeletedAreas.size(), size_t(1));
}

void TAreasTest::ImportEchoListAddsTheNewTagsAndSaysSo() {
    TNode node;
    // One tag the node already has and two it has not, which gives the 3 echoes, 2 new and 1
    // present expected below. The line with the semicolon is not counted.
    node.Dir.Write(QStringLiteral("uplink.na"),
                   "; uplink\r\nALPHA.ECHO Alpha\r\nNEW.ONE First new\r\nNEW.TWO Second\r\n");
    bool chose = false, filled = false;
    QString shown;
    WhenModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files);
        chose = true;
        // The import dialog comes next.
        WhenModal([&](QWidget* next) {
            auto* dialog = qobject_cast<TImportEchoListDialog*>(next);
            QVERIFY(dialog);
            shown = dialog->ListLabel->text();
            Type(dialog, "PathTemplateEdit", QStringLiteral("msg/%t"));
            Type(dialog, "LinksEdit", QStringLiteral("2:5020/52"));
            Type(dialog, "GroupEdit", QStringLiteral("U"));
            Type(dialog, "OptionWordsEdit", QStringLiteral("-$"));
            filled = true;
            QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        });
        files->selectFile(node.Dir.Path(QStringLiteral("uplink.na")));
        // Queued so that this handler has returned before the file dialog closes and the next
        // dialog comes up.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    });
    node.Window()->ImportEchoListAction->trigger();
    QVERIFY(chose);
    QVERIFY(filled);
    // The label begins with a path that depends on the test's folder, so only its end is compared.
    QVERIFY2(shown.endsWith(QStringLiteral("uplink.na: 3 echoes")), qPrintable(shown));
    QCOMPARE(Texts(TMessageBox::ErrorBox), QStringList());
    QCOMPARE(Texts(TMessageBox::NoticeBox),
             QStringList{QStringLiteral("2 new areas, 1 already present.")});
    QCOMPARE(node.D().AreaList.size(), size_t(7));
    QCOMPARE(node.Window()->ChangedAreaCount(), 2);
    QVERIFY(node.Rows().contains(QStringLiteral("NEW.ONE")));

    node.SaveAll();
    const QByteArray squish = node.Dir.Read(QStringLiteral("squish.cfg"));
    // The new statements stand in the order of the list. The template msg/%t gives msg/new.one and
    // msg/new.two, and both areas share the link and the options typed once.
    QVERIFY(squish.endsWith("EchoArea NEW.ONE                       msg/new.one         -$ "
                            "2:5020/52 \r\n"
                            "EchoArea NEW.TWO                       msg/new.two         -$ "
                            "2:5020/52 \r\n"));
    // The text after the tag in the list becomes the quoted description, next to the group U from
    // the dialog.
    QVERIFY(node.Dir.Read(QStringLiteral("sqafix.cfg"))
                .endsWith("EchoArea NEW.TWO                       U \"Second\" \r\n"));
}

QTEST_MAIN(TAreasTest)
#include "areas_test.moc"
