// The small windows the rest of the program uses: the info popup shown while a file is saved,
// the grey shadow behind three dialogs, the save-changes prompt of closing, and the About box.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// InfoPopup: a borderless one-line popup, centred on the desktop, never modal.
class TInfoPopup : public QWidget {
    Q_OBJECT
public:
    explicit TInfoPopup(QWidget* parent = nullptr);

    // Shows message centred in the popup (a message wider than the popup is cut at both
    // sides) and paints it at once, without waiting for the event loop.
    void ShowInfo(const QString& message);
    // Closes the popup when the work it announced is done.
    void HideInfo();

    QFrame* FramePanel;
    QLabel* MessageLabel;
};

// Shadow: a grey rectangle 10 pixels right of and below a dialog, behind it. It takes no
// clicks and no focus. Its dialogs call ShowBehind when they are activated and Close when
// they close, or let Follow do both for them.
class TShadow : public QWidget {
    Q_OBJECT
public:
    explicit TShadow(QWidget* parent = nullptr);

    // Unless the shadow is already visible: takes the dialog's size, moves 10 pixels right of
    // and below its top-left corner, shows itself and brings the dialog back to the front.
    void ShowBehind(QWidget* dialog);
    void Close();
    // From now on dialog's activation shows the shadow behind it and its closing (however it
    // closes) hides the shadow.
    void Follow(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> Owner; // the dialog the shadow is showing behind
};

// SaveChangesPrompt: the Yes / No / Cancel question of closing with changed areas.
class TSaveChangesPrompt : public QDialog {
    Q_OBJECT
public:
    enum TAnswer { Yes, No, Cancel };

    explicit TSaveChangesPrompt(QWidget* parent = nullptr);

    // Asks modally about changedCount modified areas. Enter answers Yes, Esc Cancel, and
    // closing the prompt any other way answers Cancel.
    TAnswer Ask(int changedCount);

    QLabel* MessageLabel;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QPushButton* CancelButton;
    QFrame* ButtonRowFiller; // the plain strip left of the buttons

signals:
    // F1: the help topic of the main window, whose closing asks the question.
    void HelpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TAnswer Answer = Cancel;
};

// AboutBox: the product name over a black band with a picture; shown without waiting as the
// splash at start and modally from the Help menu. Any click on it or any key closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(TShadow& shadow, QWidget* parent = nullptr);

    // The splash: shown without waiting, centred on the desktop.
    void ShowSplash();
    // "About...": shown modally, centred on the desktop.
    void ShowModal();
    // The picture of the black band, drawn once.
    static QPixmap Picture();

    QFrame* FramePanel;
    QLabel* ProductName;
    QLabel* VersionLabel;
    QFrame* PictureBand; // the black band
    QLabel* PictureLabel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void CentreOnDesktop();
};

inline constexpr int InfoWidth = 259;
inline constexpr int InfoHeight = 36;
inline constexpr int ShadowOffset = 10;
inline constexpr int SaveChangesWidth = 448;
inline constexpr int SaveChangesHeight = 100;
inline constexpr int AboutWidth = 533;
inline constexpr int AboutHeight = 296;
inline constexpr int AboutBandHeight = 209;
inline constexpr int AboutPictureWidth = 320;
inline constexpr int AboutPictureHeight = 211;
