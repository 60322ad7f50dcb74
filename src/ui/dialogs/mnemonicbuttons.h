// Buttons and check boxes whose mnemonic (Alt+letter) acts at once. Qt's own buttons press
// themselves only after a short animation, and the keys typed meanwhile reach the wrong control:
// the box instead of the value it enables, the editor instead of the dialog the button opens.
#pragma once

#include <QCheckBox>
#include <QPushButton>

class TMnemonicCheck : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    bool event(QEvent* event) override;
};

class TMnemonicButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override;
};
