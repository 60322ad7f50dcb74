// A dialog that sees every key before the control that has the focus: Enter presses its OK
// button from any control, Esc cancels, F1 asks for the dialog's help topic. Subclasses extend
// KeyPreview for keys of their own and fall back to it for these.
#pragma once

#include <QDialog>

class QAbstractButton;
class QKeyEvent;
class QPushButton;

class TKeyPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // helpTopic: what F1 asks for; a negative topic leaves F1 to the controls.
    TKeyPreviewDialog(int helpTopic, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TKeyPreviewDialog() override;

    int HelpTopic() const { return Topic; }
    void SetHelpTopic(int topic) { Topic = topic; }

signals:
    // F1: the help topic of the dialog.
    void HelpRequested(int topic);

protected:
    // The button Enter presses (the dialog's OK); without one Enter goes to the controls.
    void SetEnterButton(QAbstractButton* button) { EnterButton = button; }

    // The key preview: true when the key was used and goes no further. The base handles
    // Enter, Esc and F1.
    virtual bool KeyPreview(QKeyEvent* key);

    // While shown, the dialog watches the application's keys; a window-system hide (the
    // dialog minimised) keeps the watch.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Topic;
    QAbstractButton* EnterButton = nullptr;
    bool Previewing = false;
};

// The OK or Cancel button of a dialog, with its standard icon and its object name ("OkButton",
// "CancelButton"). It is never the default button: Enter belongs to the key preview, and a
// focused button takes only Space.
enum class TDialogButton { Ok, Cancel };
QPushButton* NewDialogButton(TDialogButton kind, QWidget* parent);
