/*
 * Converts between 8-bit texts in two code pages and Qt strings. Reset fills one 256-entry table
 * for each page, and decoding is then a lookup per byte; the way back goes through the kept code
 * pages by way of UTF-8. FirstLacking finds out beforehand which character that way back would
 * lose, and Message decodes texts that may be in either UTF-8 or the OEM page.
 */
#include "ui/screentext.h"

#include "platform/codepage.h"

#include <QList>
#include <QStringDecoder>

namespace {

void BuildTable(std::array<QChar, 256>& table, const TCodePages& pages, bool ansi) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const QString decoded =
            QString::fromStdString(ansi ? pages.AnsiToUtf8(one) : pages.OemToUtf8(one));
        // A byte that does not decode to exactly one UTF-16 unit shows as "?", so one byte is
        // always one QChar.
        table[static_cast<size_t>(b)] = decoded.size() == 1 ? decoded.at(0) : QChar(u'?');
    }
}

void AppendBy(const std::array<QChar, 256>& table, QString& to, std::string_view text) {
    const qsizetype start = to.size();
    // The string grows once to its final length and is then filled in place. The lookup casts to
    // unsigned char because a signed char would turn byte 224 into index -32.
    to.resize(start + static_cast<qsizetype>(text.size()));
    QChar* out = to.data() + start;
    for (char c : text) {
        *out++ = table[static_cast<unsigned char>(c)];
    }
}

} // namespace

TScreenText::TScreenText() : TScreenText(TCodePages()) {}

TScreenText::TScreenText(const TCodePages& pages) {
    Reset(pages);
}

void TScreenText::Reset(const TCodePages& pages) {
    BuildTable(OemChars, pages, false);
    BuildTable(AnsiChars, pages, true);
    // A copy of its own, so the caller's pages need not outlive this object. Copies of this object
    // share it; Reset points only this one at new pages.
    Pages = std::make_shared<TCodePages>(pages);
}

QString TScreenText::Oem(std::string_view text) const {
    QString s;
    AppendOem(s, text);
    return s;
}

QString TScreenText::Ansi(std::string_view text) const {
    QString s;
    AppendAnsi(s, text);
    return s;
}

void TScreenText::AppendOem(QString& to, std::string_view text) const {
    AppendBy(OemChars, to, text);
}

void TScreenText::AppendAnsi(QString& to, std::string_view text) const {
    AppendBy(AnsiChars, to, text);
}

std::string TScreenText::ToOem(const QString& text) const {
    return Pages->Utf8ToOem(text.toStdString());
}

std::string TScreenText::ToAnsi(const QString& text) const {
    return Pages->Utf8ToAnsi(text.toStdString());
}

std::optional<TScreenText::TLacking> TScreenText::FirstLacking(const QString& text,
                                                               bool ansi) const {
    // Whole code points, so that a surrogate pair is tested and reported as one character.
    const QList<uint> codes = text.toUcs4();
    for (const uint code : codes) {
        const char32_t c = code;
        // A real question mark converts to "?" as well and would be mistaken for a lost character.
        if (c == U'?') {
            continue;
        }
        const QString one = QString::fromUcs4(&c, 1);
        const std::string utf8 = one.toStdString();
        if (!ansi) {
            if (Pages->Utf8ToOem(utf8) == "?") {
                return TLacking{one, false};
            }
            continue;
        }
        const std::string inAnsi = Pages->Utf8ToAnsi(utf8);
        if (inAnsi == "?") {
            return TLacking{one, true};
        }
        if (Pages->AnsiToOem(inAnsi) == "?") {
            return TLacking{one, false};
        }
    }
    return std::nullopt;
}

QString TScreenText::Message(std::string_view text) const {
    // Stateless makes an incomplete sequence at the end count as an error instead of being kept
    // for a next call. The decoding runs on the conversion to QString, so hasError is asked after
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded =
        decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!decoder.hasError()) {
        return decoded;
    }
    return Oem(text);
}
