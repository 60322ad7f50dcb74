// The window's message boxes: fixed texts with OK or Yes/No buttons. A test scripts them: it
// presets the answers and reads back every text the program asked, and no box is then shown.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class TMessageBox {
public:
    enum TButton { Ok, Yes, No, Cancel };
    enum TKind { ErrorBox, QuestionBox, NoticeBox };

    // An error (or notice) with one OK button.
    static void Error(QWidget* parent, const QString& text);
    // A notice that is no error (a summary of what was done), with one OK button.
    static void Notice(QWidget* parent, const QString& text);
    // A question with Yes and No; true for Yes.
    static bool Ask(QWidget* parent, const QString& text);

    // Testing. Scripted mode on: no box is shown; each box takes the next preset answer, or,
    // with none left, Ok for an error and No for a question, and counts as unanswered.
    static void SetScripted(bool on);
    static void SetNextAnswer(TButton answer);

    struct TShown {
        TKind Kind;
        QString Text;
        TButton Answer;
    };
    // Every box since the last Reset, in order.
    static const QList<TShown>& Shown();
    static QStringList ShownTexts();
    // Questions asked with no answer preset (a test that did not expect them fails on this).
    static int Unanswered();
    // Drops the log, the preset answers and the unanswered count.
    static void Reset();

private:
    static TButton Run(QWidget* parent, TKind kind, const QString& text);
};
