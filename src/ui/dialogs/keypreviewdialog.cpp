/*
 * Lets a dialog act on Enter, Esc and F1 before the focused control, by means of an event filter
 * on the whole application. showEvent installs the filter and hideEvent or the destructor removes
 * it, with Previewing telling whether it is in place. eventFilter picks out the key presses of
 * this dialog's own widgets and hands them to the virtual KeyPreview.
 */
#include "ui/dialogs/keypreviewdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

TKeyPreviewDialog::TKeyPreviewDialog(int helpTopic, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), Topic(helpTopic) {}

TKeyPreviewDialog::~TKeyPreviewDialog() {
    if (Previewing) {
        qApp->removeEventFilter(this);
    }
}

void TKeyPreviewDialog::showEvent(QShowEvent* event) {
    // A show can follow a minimise, which left the filter in place; the flag keeps it from being
    // installed again.
    if (!Previewing) {
        qApp->installEventFilter(this);
        Previewing = true;
    }
    QDialog::showEvent(event);
}

void TKeyPreviewDialog::hideEvent(QHideEvent* event) {
    if (Previewing && !event->spontaneous()) {
        qApp->removeEventFilter(this);
        Previewing = false;
    }
    QDialog::hideEvent(event);
}

bool TKeyPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only the keys of this dialog's own controls: a message box or file dialog opened over
    // it is a window of its own and keeps its keys.
    if (event->type() == QEvent::KeyPress) {
        // The application's filter also sees objects that are no widgets, such as windows of the
        // platform layer; the cast drops them.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this &&
            KeyPreview(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TKeyPreviewDialog::KeyPreview(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (EnterButton == nullptr) {
            return false;
        }
        // A disabled button ignores click(), but the key is used up all the same.
        EnterButton->click();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        if (Topic < 0) {
            return false;
        }
        emit HelpRequested(Topic);
        return true;
    default:
        return false;
    }
}

QPushButton* NewDialogButton(TDialogButton kind, QWidget* parent) {
    const bool ok = kind == TDialogButton::Ok;
    auto* button =
        new QPushButton(parent->style()->standardIcon(ok ? QStyle::SP_DialogOkButton
                                                         : QStyle::SP_DialogCancelButton),
                        ok ? QStringLiteral("OK") : QStringLiteral("Cancel"), parent);
    button->setObjectName(ok ? QStringLiteral("OkButton") : QStringLiteral("CancelButton"));
    button->setAutoDefault(false);
    return button;
}
