// The link address dialog of the links editor: a borderless window with a blue title band that
// asks for the FidoNet address of a new link, with the grey shadow behind it.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TScreenText;
class TShadow;

class TLinkAddressDialog : public QDialog {
    Q_OBJECT
public:
    // shadow (none in some tests) and text outlive the dialog.
    TLinkAddressDialog(TShadow* shadow, const TScreenText& text, QWidget* parent = nullptr);
    ~TLinkAddressDialog() override;

    // Asks modally, centred on the screen, with the text of the last use (not selected). A
    // short form is completed by reference (the area's primary address). The full form of the
    // confirmed address, or nothing when cancelled.
    std::optional<std::string> AskAddress(const std::string& reference);
    // OK: an address that is not a FidoNet address is reported and the dialog stays open.
    void Confirm();

    QFrame* FramePanel;
    QLabel* TitleBand; // "Enter Link Address"
    QLineEdit* AddressEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPreview(QKeyEvent* key);

    const TScreenText& Text;
    std::string Reference;
    std::string Address; // the full form confirmed
    bool Previewing = false;
};
