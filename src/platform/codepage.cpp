#include "platform/codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

// Marks a byte that stands for no character of its page.
constexpr char32_t NoChar = 0xFFFFFFFF;

// The Unicode character of every byte of page, read through iconv.
std::array<char32_t, 256> ReadPageThroughIconv(const std::string& page) {
    if (page.empty()) {
        throw std::invalid_argument("code page name \"\" is empty");
    }
    iconv_t cd = iconv_open("UTF-32LE", page.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::invalid_argument("unknown code page \"" + page + "\"");
    }
    std::array<char32_t, 256> chars{};
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        unsigned char out[16] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<size_t>(-1) && errno == EINVAL) {
            singleByte = false; // the byte begins a sequence of several
            break;
        }
        // Pages that combine characters hold a letter back until the end of the input.
        if (r != static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        }
        const size_t produced = sizeof out - outLeft;
        if (r == static_cast<size_t>(-1) || inLeft != 0 || produced != 4) {
            chars[static_cast<size_t>(b)] = NoChar;
            continue;
        }
        chars[static_cast<size_t>(b)] = char32_t{out[0]} | char32_t{out[1]} << 8 |
                                        char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
    }
    iconv_close(cd);
    for (int b = 0; b < 128 && singleByte; ++b) {
        singleByte = chars[static_cast<size_t>(b)] == static_cast<char32_t>(b);
    }
    if (!singleByte) {
        throw std::invalid_argument("\"" + page +
                                    "\" is not a single-byte code page that keeps ASCII");
    }
    return chars;
}

// The same, read once in the life of the process: the passes of a save each make their own
// tables, and iconv takes far longer to open a page and read its 256 bytes than the tables take
// to build. A page that cannot serve is not kept: it is refused again each time.
std::array<char32_t, 256> ReadPage(const std::string& page) {
    static std::mutex lock;
    static std::map<std::string, std::array<char32_t, 256>> read;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto it = read.find(page);
        if (it != read.end()) {
            return it->second;
        }
    }
    const std::array<char32_t, 256> chars = ReadPageThroughIconv(page);
    const std::lock_guard<std::mutex> hold(lock);
    read.emplace(page, chars);
    return chars;
}

std::string EncodeUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Decodes the UTF-8 sequence at text[pos]; its length in length. NoChar when the byte at pos
// starts no valid sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// cut short), and length is then 1.
char32_t DecodeUtf8(std::string_view text, size_t pos, size_t& length) {
    length = 1;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return lead;
    }
    // Continuation bytes that follow, payload bits of the lead byte, least value allowed.
    struct TForm {
        size_t Count;
        unsigned char Bits;
        char32_t Least;
    };
    TForm form{};
    if (lead >= 0xC2 && lead <= 0xDF) {
        form = {1, 0x1F, 0x80};
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        form = {2, 0x0F, 0x800};
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        form = {3, 0x07, 0x10000};
    } else {
        return NoChar;
    }
    const size_t count = form.Count;
    char32_t c = lead & form.Bits;
    if (pos + count >= text.size()) {
        return NoChar;
    }
    for (size_t i = 1; i <= count; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return NoChar;
        }
        c = c << 6 | (next & 0x3F);
    }
    if (c < form.Least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return NoChar;
    }
    length = count + 1;
    return c;
}

} // namespace

unsigned char TCodePages::TByChar::Find(char32_t c) const {
    const auto end = Chars.begin() + static_cast<std::ptrdiff_t>(Count);
    const auto it = std::lower_bound(Chars.begin(), end, c);
    return it != end && *it == c ? Bytes[static_cast<size_t>(it - Chars.begin())]
                                 : static_cast<unsigned char>('?');
}

TCodePages::TCodePages(const std::string& oemPage, const std::string& ansiPage) {
    const std::array<char32_t, 256> oem = ReadPage(oemPage);
    const std::array<char32_t, 256> ansi = ReadPage(ansiPage);
    // The first byte of a page that stands for a character is the one it is written as.
    const auto byChar = [](const std::array<char32_t, 256>& page, TByChar& table) {
        std::array<std::pair<char32_t, unsigned char>, 256> pairs;
        size_t n = 0;
        for (size_t b = 0; b < 256; ++b) {
            if (page[b] != NoChar) {
                pairs[n++] = {page[b], static_cast<unsigned char>(b)};
            }
        }
        // By character, and of one character the lowest byte first.
        std::sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(n));
        table.Count = 0;
        for (size_t i = 0; i < n; ++i) {
            if (table.Count == 0 || table.Chars[table.Count - 1] != pairs[i].first) {
                table.Chars[table.Count] = pairs[i].first;
                table.Bytes[table.Count] = pairs[i].second;
                ++table.Count;
            }
        }
    };
    byChar(oem, UnicodeOem);
    byChar(ansi, UnicodeAnsi);
    for (size_t b = 0; b < 256; ++b) {
        OemAnsi[b] = oem[b] == NoChar ? '?' : UnicodeAnsi.Find(oem[b]);
        AnsiOem[b] = ansi[b] == NoChar ? '?' : UnicodeOem.Find(ansi[b]);
        OemUtf8[b] = oem[b] == NoChar ? "?" : EncodeUtf8(oem[b]);
        AnsiUtf8[b] = ansi[b] == NoChar ? "?" : EncodeUtf8(ansi[b]);
    }
}

std::string TCodePages::ByTable(std::string_view text,
                                const std::array<unsigned char, 256>& table) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
    }
    return out;
}

std::string TCodePages::ToUtf8(std::string_view text, const std::array<std::string, 256>& table) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        out += table[static_cast<unsigned char>(c)];
    }
    return out;
}

std::string TCodePages::FromUtf8(std::string_view text, const TByChar& table) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t length;
        const char32_t c = DecodeUtf8(text, pos, length);
        pos += length;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        out += c == NoChar ? '?' : static_cast<char>(table.Find(c));
    }
    return out;
}

std::string TCodePages::OemToAnsi(std::string_view text) const {
    return ByTable(text, OemAnsi);
}
std::string TCodePages::AnsiToOem(std::string_view text) const {
    return ByTable(text, AnsiOem);
}
std::string TCodePages::OemToUtf8(std::string_view text) const {
    return ToUtf8(text, OemUtf8);
}
std::string TCodePages::AnsiToUtf8(std::string_view text) const {
    return ToUtf8(text, AnsiUtf8);
}
std::string TCodePages::Utf8ToOem(std::string_view text) const {
    return FromUtf8(text, UnicodeOem);
}
std::string TCodePages::Utf8ToAnsi(std::string_view text) const {
    return FromUtf8(text, UnicodeAnsi);
}

std::string TCodePages::AnsiLackedByOem(std::string_view ansi) const {
    std::string lacked;
    bool seen[256] = {};
    for (char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        if (AnsiOem[b] == '?' && c != '?' && !seen[b]) {
            seen[b] = true;
            lacked += AnsiUtf8[b];
        }
    }
    return lacked;
}
