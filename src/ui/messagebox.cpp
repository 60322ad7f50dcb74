/*
 * Shows modal error, notice and question boxes, or answers them from a script without showing
 * anything. Error, Notice and Ask all go through Run, which picks the answer and logs it, for real
 * boxes too. The script, the log and the count live in one object shared by the whole process, so
 * they carry over between callers until Reset.
 */
#include "ui/messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QQueue>

namespace {

struct TScript {
    bool Scripted = false;
    QQueue<TMessageBox::TButton> Answers;
    QList<TMessageBox::TShown> Shown;
    int Unanswered = 0;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
TScript& Script() {
    static TScript script;
    return script;
}

QString Caption() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Morvane") : name;
}

} // namespace

void TMessageBox::Error(QWidget* parent, const QString& text) {
    Run(parent, ErrorBox, text);
}

void TMessageBox::Notice(QWidget* parent, const QString& text) {
    Run(parent, NoticeBox, text);
}

bool TMessageBox::Ask(QWidget* parent, const QString& text) {
    return Run(parent, QuestionBox, text) == Yes;
}

TMessageBox::TButton TMessageBox::Run(QWidget* parent, TKind kind, const QString& text) {
    TScript& s = Script();
    TButton answer;
    // A preset answer is used even with scripted mode off; once the queue is empty, real boxes
    // appear again.
    if (s.Scripted || !s.Answers.isEmpty()) {
        if (!s.Answers.isEmpty()) {
            answer = s.Answers.dequeue();
        } else {
            answer = kind == QuestionBox ? No : Ok;
            if (kind == QuestionBox) {
                ++s.Unanswered;
            }
        }
    } else if (kind == ErrorBox) {
        QMessageBox::critical(parent, Caption(), text, QMessageBox::Ok);
        answer = Ok;
    } else if (kind == NoticeBox) {
        QMessageBox::information(parent, Caption(), text, QMessageBox::Ok);
        answer = Ok;
    } else {
        const auto pressed = QMessageBox::question(
            parent, Caption(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Anything but Yes counts as No, including closing the box with Escape.
        answer = pressed == QMessageBox::Yes ? Yes : No;
    }
    s.Shown.append(TShown{kind, text, answer});
    return answer;
}

void TMessageBox::SetScripted(bool on) {
    Script().Scripted = on;
}

void TMessageBox::SetNextAnswer(TButton answer) {
    Script().Answers.enqueue(answer);
}

// Refers to the live log, so a later box or Reset changes what the caller sees.
const QList<TMessageBox::TShown>& TMessageBox::Shown() {
    return Script().Shown;
}

QStringList TMessageBox::ShownTexts() {
    QStringList texts;
    for (const TShown& shown : Script().Shown) {
        texts.append(shown.Text);
    }
    return texts;
}

int TMessageBox::Unanswered() {
    return Script().Unanswered;
}

// Leaves scripted mode as it was; only SetScripted changes it.
void TMessageBox::Reset() {
    TScript& s = Script();
    s.Answers.clear();
    s.Shown.clear();
    s.Unanswered = 0;
}
