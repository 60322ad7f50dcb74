#include "ui/quicksearch.h"

#include "areas/views.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

// Turns every letter typed or pasted into its capital, as the field shows it.
class TUpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        Q_UNUSED(pos);
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TQuickSearchEdit::TQuickSearchEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("QuickSearchEdit"));
    setProperty("helpTopic", QSEditHelpTopic);
    setFixedSize(QSEditWidth, QSEditHeight);
    setFrame(false);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setValidator(new TUpperCase(this));
    // Not in the tab order: only the quick search command gives it the focus.
    setFocusPolicy(Qt::ClickFocus);
    SetMode(QuickSearchStartsWith);
    hide();
    setEnabled(false);
}

QColor TQuickSearchEdit::ModeColour(uint8_t mode) {
    return mode == QuickSearchContains ? QColor(0, 255, 0) : QColor(255, 255, 0);
}

void TQuickSearchEdit::SetMode(uint8_t mode) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ModeColour(mode));
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
}

bool TQuickSearchEdit::event(QEvent* event) {
    // The window's menu shortcuts come first even here (Ctrl+A is "Show all", Ctrl+C "Show
    // changed", Ctrl+V "View Schemes..."): the edit claims no other key with Ctrl or Alt.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        // Alt+Q is the field's own (the mode), not the letter of the menu bar's item.
        if (key->key() == Qt::Key_Q && held == Qt::AltModifier) {
            event->accept();
            return true;
        }
        if (held & (Qt::ControlModifier | Qt::AltModifier)) {
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void TQuickSearchEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    // The field lies on the grid: a key it has no use for (an arrow, PgDn) must not go on to
    // move the grid's rows.
    event->accept();
}

void TQuickSearchEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The field's own edit menu (a right-click) only borrows the keys and gives the focus
    // back when it closes: the field stays open meanwhile, for its Paste to search.
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    emit FocusLost();
}
