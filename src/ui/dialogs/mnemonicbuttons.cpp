#include "ui/dialogs/mnemonicbuttons.h"

#include <QShortcutEvent>

namespace {

// The mnemonic of button, when event is one: focus and click at once. True when handled.
bool ClickAtOnce(QAbstractButton* button, QEvent* event) {
    if (event->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        return false;
    }
    if (button->focusPolicy() != Qt::NoFocus) {
        button->setFocus(Qt::ShortcutFocusReason);
    }
    button->click();
    return true;
}

} // namespace

bool TMnemonicCheck::event(QEvent* event) {
    return ClickAtOnce(this, event) || QCheckBox::event(event);
}

bool TMnemonicButton::event(QEvent* event) {
    return ClickAtOnce(this, event) || QPushButton::event(event);
}
