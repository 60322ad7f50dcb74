// Profile (INI) files read and written by the rules the settings file relies on: names matched
// without regard to case, values trimmed and unquoted, values replaced in place, every other
// line kept byte for byte, and a save that never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TFileOps;

// Longest value a read returns; the rest of a longer value is dropped.
inline constexpr size_t MaxProfileValueLength = 2047;

// Reads text as a profile integer: decimal with an optional sign, or hexadecimal after "0x" or
// "0X" (up to 0xFFFFFFFF, taken as its 32-bit two's complement, so 0xFFFFFFFF is -1). No blanks
// are allowed. True on success; value is left alone on failure.
bool ParseProfileInteger(std::string_view text, int32_t& value);

// One profile file held in memory as its lines, each with its own line end.
class TProfile {
public:
    // An empty profile: what a file that does not exist yet reads as. It is written with CR LF.
    TProfile() = default;
    // A profile parsed from the bytes of a file. Lines may end with CR LF, LF or CR.
    explicit TProfile(std::string_view text);

    // Reads fileName into this profile (a symbolic link is followed). False when the file does
    // not exist: the profile is then empty. Throws TIoError when it exists but cannot be read.
    bool Load(const std::string& fileName, TFileOps* ops = nullptr);
    // Writes the profile to fileName (at the target of a symbolic link): a temporary file in
    // the same folder is written, flushed to disk and renamed over the old file, which keeps
    // its permission bits and, where allowed, its owner. Throws TIoError; the old file is then
    // untouched and the temporary file removed. ops is the file-operation seam (nullptr: the
    // real file system), for Load as well.
    void Save(const std::string& fileName, TFileOps* ops = nullptr) const;

    // The value of key in section: the text after "=", blanks (space, tab) removed at both
    // ends, one enclosing pair of double or single quotes removed, at most
    // MaxProfileValueLength characters. Names match without regard to letter case; the first
    // section of that name is searched, and its first line with that key counts. Empty when
    // the key or the section is missing.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    // ReadValue, or defaultValue when the key is missing (a present but empty value is "").
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The value read by ParseProfileInteger; defaultValue when missing or no integer.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // An integer value, true when non-zero; defaultValue when missing or no integer.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Sets key in section to value, written as it stands (no quotes). An existing key line
    // keeps its place and everything up to the value (the key as spelled, blanks around "=");
    // a missing key is added after the last non-blank line of the section; a missing section
    // is added at the end, after a blank line. Every other line stays as it was. Throws
    // std::invalid_argument when a name is empty or a name or the value holds a line break
    // (or a name holds "=", "[" or "]"), which would change the file's structure.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Decimal digits.
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);

    // The bytes of the profile as they would be saved.
    std::string Text() const;
    // The line end of added lines: LF when the first line ends in LF alone, else CR LF.
    const std::string& LineEnd() const { return NewLineEnd; }

private:
    struct TLine {
        std::string Text; // without its line end
        std::string End;  // "\r\n", "\n", "\r", or "" on a last line without one
    };

    // Index of the header line of the first section named section, or npos.
    size_t FindSection(std::string_view section) const;
    // One past the last line of the section whose header is at index header.
    size_t SectionEnd(size_t header) const;
    // Index of the first line of key within [first, last), or npos.
    size_t FindKey(size_t first, size_t last, std::string_view key) const;
    void Insert(size_t index, std::string text);

    std::vector<TLine> Lines;
    std::string NewLineEnd = "\r\n";
};
