// A host for window tests: each question takes the next answer the test queued, and every
// call is recorded, so a test states the answers it gives and checks the texts it was asked.
#pragma once

#include "areas/host.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class TScriptedHost : public THost {
public:
    enum TKind { Question, Error, Info, InfoHidden, AllShown, GridRefreshed };
    struct TCall {
        TKind Kind;
        QString Text; // empty for the calls that carry none
    };

    // Queues the answers of the next questions, in order.
    void Answer(std::initializer_list<bool> yes) {
        for (bool answer : yes) {
            Answers.append(answer);
        }
    }

    bool Ask(const std::string& text) override {
        Calls.append({Question, QString::fromStdString(text)});
        if (Answers.isEmpty()) {
            ++Unanswered;
            return false;
        }
        return Answers.takeFirst();
    }
    void ShowError(const std::string& text) override {
        Calls.append({Error, QString::fromStdString(text)});
    }
    void ShowInfo(const std::string& text) override {
        Calls.append({Info, QString::fromStdString(text)});
    }
    void HideInfo() override { Calls.append({InfoHidden, QString()}); }
    void ShowAll() override {
        Calls.append({AllShown, QString()});
        if (OnShowAll) {
            OnShowAll();
        }
    }
    void RefreshGrid() override {
        Calls.append({GridRefreshed, QString()});
        if (OnRefreshGrid) {
            OnRefreshGrid();
        }
    }

    // The texts of the calls of one kind, in order.
    QStringList Texts(TKind kind) const {
        QStringList texts;
        for (const TCall& call : Calls) {
            if (call.Kind == kind) {
                texts.append(call.Text);
            }
        }
        return texts;
    }
    QStringList Questions() const { return Texts(Question); }
    QStringList Errors() const { return Texts(Error); }
    int Count(TKind kind) const {
        int count = 0;
        for (const TCall& call : Calls) {
            count += call.Kind == kind ? 1 : 0;
        }
        return count;
    }
    // Drops the record and any answers left.
    void Reset() {
        Calls.clear();
        Answers.clear();
        Unanswered = 0;
    }

    QList<TCall> Calls;
    QList<bool> Answers;
    // Questions asked with no answer queued (answered No): a test that expects none checks 0.
    int Unanswered = 0;
    // Run by ShowAll and RefreshGrid when set (a test wires them to the list operations).
    std::function<void()> OnShowAll;
    std::function<void()> OnRefreshGrid;
};
