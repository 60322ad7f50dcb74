// The small borderless dialog that asks for a scheme's name, with the grey shadow behind it.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TShadow;

class TSchemeNameDialog : public QDialog {
    Q_OBJECT
public:
    // shadow (may be null) is shown behind the dialog while it is open.
    explicit TSchemeNameDialog(TShadow* shadow, QWidget* parent = nullptr);

    // Shows the dialog modally, centred on the screen, with text in its field; the text as
    // confirmed with OK (or Enter), none after Cancel (or Esc).
    std::optional<QString> Ask(const QString& text);

    // The help topic F1 asks for: that of the editor that opened the dialog.
    int HelpTopic = 7;

    QLabel* TitleLabel;
    QLineEdit* NameEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;

signals:
    void HelpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
