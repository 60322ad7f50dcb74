// The info popup, the shadow, the save-changes prompt and the About box, driven as the
// operator meets them.
#include "ui/smallwindows.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using TPromptAction = std::function<void(TSaveChangesPrompt&)>;
// Lets the rows of SaveChangesAnswers_data carry a callable: QTest::addColumn and QFETCH only take
// types known to the meta-type system. It has to stand outside any namespace and before the first
// use as a column type.
Q_DECLARE_METATYPE(TPromptAction)

namespace {

// Runs action on the modal dialog as soon as the event loop of its exec() runs and the dialog
// is active (its shortcuts work only then). A failed check closes the dialog, so that the test
// reports instead of hanging.
void WhenModal(std::function<void(QWidget*)> action) {
    // Must be called before the blocking Ask() or ShowModal(): the zero timer cannot fire until an
    // event loop runs, and the first one to run is that of exec(). The action may capture the
    // test's locals by reference, since the blocking call keeps them alive while it runs.
    QTimer::singleShot(0, [action] {
        // The cast gives null both when nothing is modal and when the modal widget is not a
        // QDialog, so both cases end in the failure below.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr) {
            QFAIL("no modal dialog is open");
        }
        if (!QTest::qWaitForWindowActive(modal)) {
            // The reject has to come before QFAIL, because QFAIL returns from the lambda at once
            // and exec() would then go on waiting.
            modal->reject();
            QFAIL("the modal dialog never became active");
        }
        // On its successful path the action itself has to close the dialog, since the check below
        // only steps in after a failure.
        action(modal);
        // A failed QCOMPARE or QVERIFY returns from the action only, possibly before the step that
        // closes the dialog. The failure is recorded, so it can be asked for here, and the
        // visibility check skips a dialog the action has already closed.
        if (QTest::currentTestFailed() && modal->isVisible()) {
            modal->reject();
        }
    });
}

// An exact match, alpha included, so a blended or slightly different grey fails. A point outside
// the image gives an invalid colour and therefore false.
bool IsGrey(const QImage& image, int x, int y) {
    return image.pixelColor(x, y) == QColor(128, 128, 128);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test itself: it fills the table for the slot of the same name,
// which then runs once per row. The name cleanup is special too and runs after each test function
// and each row.
class TSmallWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void InfoPopupCentresItsMessage_data();
    void InfoPopupCentresItsMessage();
    void InfoPopupIsNeverModalAndHides();

    void ShadowLiesBehindItsDialog();
    void ShadowIsShownOnlyWhenNotVisible();
    void ShadowFollowsItsDialogOpenAndClosed();
    void ShadowStaysOnTopOnlyWithItsDialog();

    void SaveChangesAsksWithTheCount_data();
    void SaveChangesAsksWithTheCount();
    void SaveChangesAnswers_data();
    void SaveChangesAnswers();
    void SaveChangesForgetsTheLastAnswer();
    void SaveChangesButtonsAreNotInTheTabOrder();

    void AboutClosesOnAClickOnAnyPart_data();
    void AboutClosesOnAClickOnAnyPart();
    void AboutClosesOnAnyKey_data();
    void AboutClosesOnAnyKey();
    void AboutShownModallyCarriesItsShadow();
    void AboutShowsNameBandAndPicture();
};

void TSmallWindowsTest::cleanup() {
    // A modal dialog left open would block input to the windows of later tests, so the leak is
    // reported against the row that caused it.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TSmallWindowsTest::InfoPopupCentresItsMessage_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("wider");
    // The expected sign of the room on both sides: true means both edges of the label lie outside
    // the popup. A text 100 pixels wider than the popup loses about 50 on each side.
    QTest::newRow("A short message lies inside the popup, centred")
        << QStringLiteral("Saving Squish Config...") << false;
    QTest::newRow("A message wider than the popup gets a negative left edge and is cut both sides")
        << QStringLiteral("Saving a very long configuration name that cannot possibly fit "
                          "/home/fido/squish/areas/include/echoes.cfg...")
        << true;
}

void TSmallWindowsTest::InfoPopupCentresItsMessage() {
    QFETCH(QString, message);
    QFETCH(bool, wider);
    TInfoPopup info;
    info.ShowInfo(message);

    QVERIFY(info.isVisible());
    QCOMPARE(info.MessageLabel->text(), message);
    QCOMPARE(info.size(), QSize(InfoWidth, InfoHeight));
    const QRect label = info.MessageLabel->geometry();
    QCOMPARE(label.top(), 10);
    // The label has to be exactly as wide as its text. With a wider label the centring check below
    // would measure the label's spare room instead of the position of the words.
    QCOMPARE(label.width(), info.MessageLabel->fontMetrics().horizontalAdvance(message));
    // Centred: the room left and right differs by at most the pixel rounding drops.
    const int leftRoom = label.left();
    // Left plus width is used because QRect::right() is one less than that, which would shift the
    // comparison by a pixel.
    const int rightRoom = InfoWidth - (label.left() + label.width());
    // With 101 pixels to share out, 50 and 51 pass, while 49 and 52 fail.
    QVERIFY2(qAbs(leftRoom - rightRoom) <= 1,
             qPrintable(QStringLiteral("left %1, right %2").arg(leftRoom).arg(rightRoom)));
    QCOMPARE(leftRoom < 0, wider);
    QCOMPARE(rightRoom < 0, wider);
}

void TSmallWindowsTest::InfoPopupIsNeverModalAndHides() {
    TInfoPopup info;
    info.ShowInfo(QStringLiteral("Saving SqaFix Config..."));
    QVERIFY(info.isVisible());
    QVERIFY(!info.isModal());
    // Asked of the application as well as the popup, since a modal popup would block the
    // operator's other windows.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(info.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(info.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A second message replaces the first in the same popup.
    info.ShowInfo(QStringLiteral("Saving Squish Config..."));
    QCOMPARE(info.MessageLabel->text(), QStringLiteral("Saving Squish Config..."));
    info.HideInfo();
    QVERIFY(!info.isVisible());
}

void TSmallWindowsTest::ShadowLiesBehindItsDialog() {
    TShadow shadow;
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setGeometry(200, 150, 300, 120);
    dialog.show();
    // The dialog is placed and shown first, because the shadow takes its position and size from
    // the dialog's frame.
    shadow.ShowBehind(&dialog);

    QVERIFY(shadow.isVisible());
    // A disabled widget takes no mouse or keyboard input, so the shadow cannot answer a click
    // meant for something else.
    QVERIFY(!shadow.isEnabled());
    const QRect frame = dialog.frameGeometry();
    // Moved 10 pixels right and down at the same size: a frame of 300 by 120 at (200, 150) puts
    // the shadow at (210, 160), leaving a strip of it showing along the right and bottom.
    QCOMPARE(shadow.geometry(),
             QRect(frame.x() + 10, frame.y() + 10, frame.width(), frame.height()));
    const QImage image = shadow.grab().toImage();
    QVERIFY(IsGrey(image, 0, 0));
    QVERIFY(IsGrey(image, image.width() / 2, image.height() / 2));
    // Activation arrives from the window system some time after show(), so the check is retried
    // until it holds or times out. It also proves that the shadow, though shown last, did not keep
    // the activation.
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    shadow.Close();
    QVERIFY(!shadow.isVisible());
}

void TSmallWindowsTest::ShadowIsShownOnlyWhenNotVisible() {
    TShadow shadow;
    QDialog first(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    first.setGeometry(100, 100, 200, 100);
    QDialog second(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    second.setGeometry(400, 300, 50, 40);
    first.show();
    shadow.ShowBehind(&first);
    const QRect placed = shadow.geometry();
    second.show();
    shadow.ShowBehind(&second);
    // The second dialog differs in both place and size, so either a move or a resize would show
    // here. Followed, it would have put the shadow at about (410, 310) with 50 by 40 pixels;
    // instead the call on a visible shadow leaves it as the first call placed it.
    QCOMPARE(shadow.geometry(), placed);
}

void TSmallWindowsTest::ShadowFollowsItsDialogOpenAndClosed() {
    TShadow shadow;
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setGeometry(300, 200, 240, 90);
    // Called once, before the dialog is first shown. From here the test calls neither ShowBehind
    // nor Close, so the shadow has to react to the dialog's own showing and hiding.
    shadow.Follow(&dialog);

    // Closed by accepting, by rejecting and by its close box: the shadow goes every time and
    // comes back at every opening.
    const std::function<void()> closings[] = {[&] { dialog.accept(); }, [&] { dialog.reject(); },
                                              [&] { dialog.close(); }};
    // All three rounds use the same dialog and the single Follow call, so following must survive
    // each way of closing.
    for (const auto& closeIt : closings) {
        dialog.show();
        QVERIFY(shadow.isVisible());
        QCOMPARE(shadow.pos(), dialog.frameGeometry().topLeft() + QPoint(10, 10));
        QCOMPARE(shadow.size(), dialog.frameGeometry().size());
        closeIt();
        QVERIFY(!dialog.isVisible());
        // Checked without running the event loop, so the shadow has to go within the closing call
        // itself.
        QVERIFY(!shadow.isVisible());
    }
}

void TSmallWindowsTest::ShadowStaysOnTopOnlyWithItsDialog() {
    TShadow shadow;
    QDialog onTop(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QDialog plain(nullptr, Qt::Dialog);
    onTop.show();
    shadow.ShowBehind(&onTop);
    QVERIFY(shadow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Needed before the second ShowBehind, which leaves a shadow that is still visible as it is
    // and would keep the old flags.
    shadow.Close();
    onTop.hide();
    // Above a dialog that does not stay on top, a shadow that did would cover it.
    plain.show();
    shadow.ShowBehind(&plain);
    // Changing the window flags of a widget hides it in Qt, so the shadow has to be shown after
    // its flags are set. The enabled state is checked again below because it must hold after the
    // change too.
    QVERIFY(shadow.isVisible());
    QVERIFY(!shadow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!shadow.isEnabled());
}

void TSmallWindowsTest::SaveChangesAsksWithTheCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("question");
    QTest::newRow("One changed area keeps the plural text")
        << 1 << QStringLiteral("1 Areas was modified. Save changes?");
    QTest::newRow("Three changed areas")
        << 3 << QStringLiteral("3 Areas was modified. Save changes?");
    // The digits must come without a thousands separator: 12345, not 12,345, whatever the locale.
    QTest::newRow("A count of several digits")
        << 12345 << QStringLiteral("12345 Areas was modified. Save changes?");
}

void TSmallWindowsTest::SaveChangesAsksWithTheCount() {
    QFETCH(int, count);
    QFETCH(QString, question);
    TSaveChangesPrompt prompt;
    // Filled while the prompt is open and compared after Ask() returns, where a failed comparison
    // ends the test function and not just the lambda.
    QString shown;
    WhenModal([&](QWidget* modal) {
        QCOMPARE(modal, &prompt);
        shown = prompt.MessageLabel->text();
        // Ends exec() so that Ask() can return; without a closing key the test would wait here.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QCOMPARE(prompt.Ask(count), TSaveChangesPrompt::Cancel);
    QCOMPARE(shown, question);
}

void TSmallWindowsTest::SaveChangesAnswers_data() {
    // Each row stores what to do, not a widget, because the table is filled before the test
    // creates its prompt. The prompt is handed in when the row runs.
    QTest::addColumn<TPromptAction>("act");
    // The answer travels as int, which spares the enum a meta-type declaration of its own; the
    // test casts the result of Ask() to match.
    QTest::addColumn<int>("answer");
    using TAct = TPromptAction;
    QTest::newRow("Enter answers Yes")
        << TAct([](TSaveChangesPrompt& p) { QTest::keyClick(&p, Qt::Key_Return); })
        << int(TSaveChangesPrompt::Yes);
    // Qt gives the keypad's Enter its own code, Key_Enter, apart from Key_Return of the main
    // keyboard, so each needs a row.
    QTest::newRow("The keypad's Enter answers Yes") << TAct([](TSaveChangesPrompt& p) {
        QTest::keyClick(&p, Qt::Key_Enter, Qt::KeypadModifier);
    }) << int(TSaveChangesPrompt::Yes);
    QTest::newRow("Esc answers Cancel")
        << TAct([](TSaveChangesPrompt& p) { QTest::keyClick(&p, Qt::Key_Escape); })
        << int(TSaveChangesPrompt::Cancel);
    QTest::newRow("Clicking Yes answers Yes")
        << TAct([](TSaveChangesPrompt& p) { QTest::mouseClick(p.YesButton, Qt::LeftButton); })
        << int(TSaveChangesPrompt::Yes);
    QTest::newRow("Clicking No answers No")
        << TAct([](TSaveChangesPrompt& p) { QTest::mouseClick(p.NoButton, Qt::LeftButton); })
        << int(TSaveChangesPrompt::No);
    QTest::newRow("Clicking Cancel answers Cancel")
        << TAct([](TSaveChangesPrompt& p) { QTest::mouseClick(p.CancelButton, Qt::LeftButton); })
        << int(TSaveChangesPrompt::Cancel);
    // The shortcut comes from the ampersand in the caption "&No". It works only in an active
    // window, which is why WhenModal waits for activation first.
    QTest::newRow("Alt+N presses No")
        << TAct([](TSaveChangesPrompt& p) { QTest::keyClick(&p, Qt::Key_N, Qt::AltModifier); })
        << int(TSaveChangesPrompt::No);
    QTest::newRow("Closing the prompt by its close box answers Cancel")
        << TAct([](TSaveChangesPrompt& p) { p.close(); }) << int(TSaveChangesPrompt::Cancel);
}

void TSmallWindowsTest::SaveChangesAnswers() {
    QFETCH(TPromptAction, act);
    QFETCH(int, answer);
    TSaveChangesPrompt prompt;
    // The prompt under test is used directly and the modal widget passed in is ignored; both are
    // the same dialog, as SaveChangesAsksWithTheCount checks.
    WhenModal([&](QWidget*) { act(prompt); });
    QCOMPARE(int(prompt.Ask(2)), answer);
    QVERIFY(!prompt.isVisible());
}

void TSmallWindowsTest::SaveChangesForgetsTheLastAnswer() {
    TSaveChangesPrompt prompt;
    WhenModal([&](QWidget*) { QTest::keyClick(&prompt, Qt::Key_Return); });
    QCOMPARE(prompt.Ask(1), TSaveChangesPrompt::Yes);
    // The order matters: Yes is given first and the prompt is then closed without a choice. An
    // answer kept from the first round would come back here as Yes, which would save when the
    // operator had only closed the prompt.
    WhenModal([&](QWidget*) { prompt.close(); });
    QCOMPARE(prompt.Ask(1), TSaveChangesPrompt::Cancel);
}

void TSmallWindowsTest::SaveChangesButtonsAreNotInTheTabOrder() {
    TSaveChangesPrompt prompt;
    QCOMPARE(prompt.windowTitle(), QStringLiteral(" "));
    QCOMPARE(prompt.size(), QSize(SaveChangesWidth, SaveChangesHeight));
    const QPushButton* buttons[] = {prompt.YesButton, prompt.NoButton, prompt.CancelButton};
    const QString captions[] = {QStringLiteral("&Yes"), QStringLiteral("&No"),
                                QStringLiteral("&Cancel")};
    // The buttons adjoin without a gap, each starting where the last ends: 224 + 75 = 299 and 299
    // + 75 = 374.
    const int lefts[] = {224, 299, 374};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        QCOMPARE(buttons[i]->geometry(), QRect(lefts[i], 61, 75, 40));
        // Neither Tab nor a click can move the keyboard focus to a button.
        QCOMPARE(buttons[i]->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(prompt.MessageLabel->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(prompt.MessageLabel->font().bold());
    // pixelSize() gives -1 for a font sized in points, so this also proves that the size was set
    // in pixels and does not change with the screen's resolution.
    QCOMPARE(prompt.MessageLabel->font().pixelSize(), 19);
}

void TSmallWindowsTest::AboutClosesOnAClickOnAnyPart_data() {
    // Holds the object name of the widget to click. These names are thus part of what the test
    // relies on, and renaming a widget makes the lookup below return null.
    QTest::addColumn<QString>("part");
    QTest::newRow("A click on the window closes it") << QStringLiteral("AboutBox");
    QTest::newRow("A click on the bordered panel closes it") << QStringLiteral("FramePanel");
    QTest::newRow("A click on the product name closes it") << QStringLiteral("ProductName");
    QTest::newRow("A click on the line below the name closes it") << QStringLiteral("VersionLabel");
    QTest::newRow("A click on the black band closes it") << QStringLiteral("PictureBand");
    QTest::newRow("A click on the picture closes it") << QStringLiteral("PictureLabel");
}

void TSmallWindowsTest::AboutClosesOnAClickOnAnyPart() {
    QFETCH(QString, part);
    // Declared before the box, which is given a reference to it, so that it is destroyed after the
    // box.
    TShadow shadow;
    TAboutBox about(shadow);
    about.ShowSplash();
    QVERIFY(about.isVisible());
    // ShowSplash returns with the box still open, so the test can go on directly and needs no
    // WhenModal.
    QVERIFY(!about.isModal());
    QVERIFY(shadow.isVisible());
    // findChild searches only the descendants and never the object it is called on, so the
    // window's own row has to be picked out by name.
    QWidget* target = part == about.objectName() ? static_cast<QWidget*>(&about)
                                                 : about.findChild<QWidget*>(part);
    QVERIFY(target != nullptr);
    // The window itself is covered by its panel: a click on it is sent straight to it.
    if (target == &about) {
        // Only a press is sent, without a release, so the box has to close on the press already.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&about, &press);
    } else {
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    }
    QVERIFY(!about.isVisible());
    QVERIFY(!shadow.isVisible());
}

void TSmallWindowsTest::AboutClosesOnAnyKey_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space closes it") << int(Qt::Key_Space);
    QTest::newRow("A letter closes it") << int(Qt::Key_A);
    QTest::newRow("Esc closes it") << int(Qt::Key_Escape);
    QTest::newRow("An arrow key closes it") << int(Qt::Key_Down);
    QTest::newRow("Enter closes it") << int(Qt::Key_Return);
}

void TSmallWindowsTest::AboutClosesOnAnyKey() {
    QFETCH(int, key);
    TShadow shadow;
    TAboutBox about(shadow);
    about.ShowSplash();
    QVERIFY(shadow.isVisible());
    QTest::keyClick(&about, Qt::Key(key));
    QVERIFY(!about.isVisible());
    QVERIFY(!shadow.isVisible());
    // Shown again, it comes back with its shadow.
    about.ShowSplash();
    QVERIFY(about.isVisible());
    QVERIFY(shadow.isVisible());
    QTest::keyClick(&about, Qt::Key(key));
    QVERIFY(!shadow.isVisible());
}

void TSmallWindowsTest::AboutShownModallyCarriesItsShadow() {
    TShadow shadow;
    TAboutBox about(shadow);
    bool shadowWhileOpen = false;
    QPoint shadowPos;
    WhenModal([&](QWidget* modal) {
        QCOMPARE(modal, &about);
        // Noted while the box is open, because the click below hides the shadow before ShowModal
        // returns.
        shadowWhileOpen = shadow.isVisible();
        shadowPos = shadow.pos();
        QTest::mouseClick(about.PictureLabel, Qt::LeftButton);
    });
    about.ShowModal();
    QVERIFY(shadowWhileOpen);
    // A hidden window keeps its last geometry, so the frame can still be compared after closing.
    QCOMPARE(shadowPos, about.frameGeometry().topLeft() + QPoint(10, 10));
    QVERIFY(!about.isVisible());
    QVERIFY(!shadow.isVisible());
}

void TSmallWindowsTest::AboutShowsNameBandAndPicture() {
    TShadow shadow;
    TAboutBox about(shadow);
    QCOMPARE(about.size(), QSize(AboutWidth, AboutHeight));
    QVERIFY(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(about.ProductName->text(), QStringLiteral("Morvane"));
    const QFont nameFont = about.ProductName->font();
    QVERIFY(nameFont.bold());
    QVERIFY(nameFont.italic());
    QCOMPARE(nameFont.pixelSize(), 32);
    QCOMPARE(about.ProductName->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // The band: the lower 209 pixels, black, with the picture at its right edge.
    const QRect band = about.PictureBand->geometry();
    QCOMPARE(band.height(), AboutBandHeight);
    // QRect::bottom() is top + height - 1, so a band reaching the window's lower edge ends at
    // AboutHeight - 1.
    QCOMPARE(band.bottom(), AboutHeight - 1);
    QCOMPARE(band.width(), AboutWidth);
    const QRect picture = about.PictureLabel->geometry();
    QCOMPARE(picture.size(), QSize(AboutPictureWidth, AboutPictureHeight));
    // The label's geometry is relative to the band, its parent, so the band's width is the measure
    // here and not its position in the window.
    QCOMPARE(picture.right(), band.width() - 1);
    // Pixmap and label have the same size, so the picture is drawn unscaled and its pixels can be
    // compared one to one below.
    QCOMPARE(about.PictureLabel->pixmap().size(), QSize(AboutPictureWidth, AboutPictureHeight));

    // grab() renders the widget with its children even though the box was never shown.
    const QImage shot = about.grab().toImage();
    QCOMPARE(shot.pixelColor(40, AboutHeight - 40), QColor(Qt::black));
    // The picture shows something: the hub at its middle is not band-black.
    const QImage drawn = TAboutBox::Picture().toImage();
    // Without this the next comparison could pass on an empty picture, with black matching black.
    QVERIFY(drawn.pixelColor(165, 100) != QColor(Qt::black));
    // The same point in window coordinates: the band's origin in the window, plus the picture's
    // origin in the band, plus (165, 100).
    QCOMPARE(shot.pixelColor(band.x() + picture.x() + 165, band.y() + picture.y() + 100),
             drawn.pixelColor(165, 100));
}

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because a class with Q_OBJECT defined in a .cpp file needs its meta-object code in the same
// translation unit.
QTEST_MAIN(TSmallWindowsTest)
#include "smallwindows_test.moc"
