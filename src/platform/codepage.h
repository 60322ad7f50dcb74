// 8-bit code pages: OEM to ANSI and back for descriptions, both to and from UTF-8 for the screen.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class TCodePages {
public:
    // Builds the conversion tables of two single-byte code pages (iconv names: "CP866",
    // "CP1251", "KOI8-R", "CP437" ...). Throws std::invalid_argument naming an unknown page, or
    // one that is not a single-byte page keeping ASCII as it is.
    explicit TCodePages(const std::string& oemPage = "CP866",
                        const std::string& ansiPage = "CP1251");

    // A character the target page lacks becomes "?"; no conversion ever fails. A byte that
    // stands for no character in its own page converts to "?" as well; invalid UTF-8 gives
    // one "?" per byte that starts no valid sequence.
    std::string OemToAnsi(std::string_view text) const;
    std::string AnsiToOem(std::string_view text) const;
    std::string OemToUtf8(std::string_view text) const;
    std::string AnsiToUtf8(std::string_view text) const;
    std::string Utf8ToOem(std::string_view text) const;
    std::string Utf8ToAnsi(std::string_view text) const;

    // The characters of an ANSI text that the OEM page lacks (each once, in UTF-8, in the
    // order met): what AnsiToOem would turn into "?". Empty when it converts whole.
    std::string AnsiLackedByOem(std::string_view ansi) const;

private:
    // The byte of a page that stands for each of its characters, by character: looked up by
    // binary search (a page has at most 256, and the table is built without allocating).
    struct TByChar {
        std::array<char32_t, 256> Chars{};
        std::array<unsigned char, 256> Bytes{};
        size_t Count = 0;

        // The byte that stands for c, '?' when the page lacks it.
        unsigned char Find(char32_t c) const;
    };

    static std::string ByTable(std::string_view text, const std::array<unsigned char, 256>& table);
    static std::string ToUtf8(std::string_view text, const std::array<std::string, 256>& table);
    static std::string FromUtf8(std::string_view text, const TByChar& table);

    std::array<unsigned char, 256> OemAnsi{};
    std::array<unsigned char, 256> AnsiOem{};
    std::array<std::string, 256> OemUtf8;
    std::array<std::string, 256> AnsiUtf8;
    TByChar UnicodeOem;
    TByChar UnicodeAnsi;
};
