// 8-bit area texts on the screen: decoded from the OEM page (the ANSI page for descriptions)
// through byte tables built once, so filling a grid of many rows converts nothing twice.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TCodePages;

class TScreenText {
public:
    // CP866 / CP1251 until Reset is given the pages of the settings.
    TScreenText();
    explicit TScreenText(const TCodePages& pages);
    void Reset(const TCodePages& pages);

    QString Oem(std::string_view text) const;
    QString Ansi(std::string_view text) const;
    void AppendOem(QString& to, std::string_view text) const;
    void AppendAnsi(QString& to, std::string_view text) const;

    // Typed text back to the file's page; a character the page lacks becomes "?".
    std::string ToOem(const QString& text) const;
    std::string ToAnsi(const QString& text) const;

    // The first character of text that its page lacks, so that ToOem or ToAnsi would turn it
    // into "?". A description (ansi) is held in the ANSI page and written in the OEM page: its
    // characters must be in both. Nothing when every character converts.
    struct TLacking {
        QString Character;
        bool InAnsiPage; // the ANSI page lacks it, else the OEM page
    };
    std::optional<TLacking> FirstLacking(const QString& text, bool ansi) const;

    // A message of the core: UTF-8 when it is valid UTF-8 (file names, fixed texts), else
    // OEM text (an area tag quoted in it).
    QString Message(std::string_view text) const;

private:
    std::array<QChar, 256> OemChars{};
    std::array<QChar, 256> AnsiChars{};
    // The pages themselves, for the way back.
    std::shared_ptr<const TCodePages> Pages;
};
