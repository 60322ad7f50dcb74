// The group links dialog: one link or link mask added to, deleted from or re-marked in every
// marked area, with three-state items for the four link properties.
#pragma once

#include "edits/links.h"

#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class TScreenText;
struct TSettings;

class TGroupLinksDialog : public QDialog {
    Q_OBJECT
public:
    // text and settings outlive the dialog.
    TGroupLinksDialog(const TScreenText& text, const TSettings& settings,
                      QWidget* parent = nullptr);
    ~TGroupLinksDialog() override;

    // Opens modally at the centre of the desktop: the text of the last use ("*" when it is
    // empty), "Add link" chosen, every item grayed. True when confirmed; Params() then holds
    // the operation, the text in the files' code page and the four items.
    bool AskOperation();
    // A choice in the operation list: the items are usable except for "Delete link", and all
    // four are grayed again.
    void OperationChosen();
    // OK: an empty text, a text the code page cannot hold, and for "Add link" a text that is
    // no full FidoNet address are reported; the text field gets the focus and the dialog stays
    // open.
    void Confirm();

    const TGroupLinkParams& Params() const { return Confirmed; }

    QListWidget* OperationList; // "Add link", "Delete link", "Change Status"
    QListWidget* PropertyList;  // "Passive", "Read Only", "Update", "Add Seenby"
    QLineEdit* LinkEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;

signals:
    // F1: the help topic of the dialog.
    void HelpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPreview(QKeyEvent* key);

    const TScreenText& Text;
    const TSettings& Settings;
    TGroupLinkParams Confirmed;
    bool Previewing = false;
};
