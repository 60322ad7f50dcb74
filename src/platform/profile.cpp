/*
 * Holds an INI file in memory as lines with their ends and finds names by scanning those lines
 * anew on each call, so no index has to follow an edit. The constructor splits the bytes and Text
 * joins them again. Reads and writes share FindSection, SectionEnd and FindKey, which rely on
 * SectionName and EqualsPos to tell headers and key lines from the rest. WriteString changes
 * memory only; Save brings it to disk through TFileOps, whose calls return 0 or an errno value.
 */
#include "platform/profile.h"

#include "platform/errors.h"
#include "platform/fileops.h"
#include "platform/numbers.h"

#include <cerrno>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t npos = std::string::npos;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into s and lives no longer than the text behind it; blanks alone give an
// empty view.
std::string_view Trim(std::string_view s) {
    size_t first = 0;
    while (first < s.size() && IsBlank(s[first])) {
        ++first;
    }
    size_t last = s.size();
    while (last > first && IsBlank(s[last - 1])) {
        --last;
    }
    return s.substr(first, last - first);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The name of a section header line ("[name]", blanks allowed around), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    size_t close = t.find(']');
    if (close == npos) {
        return std::nullopt;
    }
    // The close index counts from the "[" at 0: in "[ab]" it is 3, so 2 characters are taken. "[]"
    // gives an empty name that still counts as a header, and text after the "]" is ignored.
    return Trim(t.substr(1, close - 1));
}

// Position of the "=" of a key line, or npos for headers, comments and other lines.
size_t EqualsPos(std::string_view line) {
    std::string_view t = Trim(line);
    // A line such as "[a]=b" is a header, not a key, so the header test has to come before the
    // search for "=".
    if (t.empty() || t.front() == ';' || SectionName(line)) {
        return npos;
    }
    size_t eq = line.find('=');
    if (eq == npos || Trim(line.substr(0, eq)).empty()) {
        return npos;
    }
    return eq;
}

bool IsBlankLine(std::string_view line) {
    return Trim(line).empty();
}

bool HasLineBreak(std::string_view s) {
    // The length 3 is given because the literal holds a zero byte, where a plain C string would
    // end; a zero byte is thus refused like CR and LF.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != npos;
}

// Refuses names that would not be found again: Trim strips outer blanks, and EqualsPos skips a
// line starting with ";". The empty test comes first because name.front() needs a character.
void CheckName(std::string_view name, std::string_view what, std::string_view forbidden) {
    std::string why;
    if (name.empty()) {
        why = "is empty";
    } else if (HasLineBreak(name)) {
        why = "holds a line break";
    } else if (name.find_first_of(forbidden) != npos) {
        why = "holds one of " + std::string(forbidden);
    } else if (Trim(name).size() != name.size()) {
        why = "begins or ends with a blank";
    } else if (name.front() == ';') {
        why = "begins with ';'";
    }
    if (!why.empty()) {
        throw std::invalid_argument("profile " + std::string(what) + " name '" + std::string(name) +
                                    "' " + why);
    }
}

// The file a symbolic link finally names (fileName itself when it is none or does not exist).
std::string FollowLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        // readlink adds no terminating zero, so the string is cut to n bytes below. Some file
        // systems report a link size of 0, hence the 4096.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            throw TIoError(fileName,
                           "cannot read the symbolic link " + path + ": " + ErrnoText(errno));
        }
        target.resize(static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        // A relative target counts from the link's own folder: /etc/a.ini pointing to b.ini gives
        // /etc/b.ini.
        if (!target.empty() && target.front() != '/' && slash != npos) {
            target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    throw TIoError(fileName, "too many levels of symbolic links");
}

} // namespace

bool ParseProfileInteger(std::string_view text, int32_t& value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t v = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = LowerAscii(text[i]);
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else {
                return false;
            }
            v = v * 16 + static_cast<uint64_t>(digit);
            // Testing after each digit keeps v within 32 bits before the next step, so the 64-bit
            // product cannot overflow however long the text is.
            if (v > 0xFFFFFFFFu) {
                return false;
            }
        }
        value = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    return StrToInt32(text, value);
}

TProfile::TProfile(std::string_view text) {
    size_t pos = 0;
    // Each pass takes one line with its end: "a\r\nb" gives "a" with CR LF, then "b" with an empty
    // end. A final line break adds no extra empty line.
    while (pos < text.size()) {
        size_t brk = text.find_first_of("\r\n", pos);
        TLine line;
        if (brk == npos) {
            line.Text = std::string(text.substr(pos));
            pos = text.size();
        } else {
            line.Text = std::string(text.substr(pos, brk - pos));
            size_t endLen =
                text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1;
            line.End = std::string(text.substr(brk, endLen));
            pos = brk + endLen;
        }
        Lines.push_back(std::move(line));
    }
    NewLineEnd = !Lines.empty() && Lines.front().End == "\n" ? "\n" : "\r\n";
}

// Empties the profile before reading, so after a false result or an exception nothing of an
// earlier file is left.
bool TProfile::Load(const std::string& fileName, TFileOps* ops) {
    TRealFileOps realOps;
    TFileOps& fs = ops ? *ops : realOps;
    *this = TProfile();
    std::string bytes;
    TFileStat st;
    if (int e = fs.ReadFile(fileName, bytes, st); e != 0) {
        if (e == ENOENT || e == ENOTDIR) {
            return false;
        }
        throw TIoError(fileName, "cannot read: " + ErrnoText(e));
    }
    *this = TProfile(bytes);
    return true;
}

void TProfile::Save(const std::string& fileName, TFileOps* ops) const {
    TRealFileOps realOps;
    TFileOps& fs = ops ? *ops : realOps;

    // An existing file is replaced where it really lies, keeping its mode and owner.
    TFileStat old;
    std::string target;
    const int statError = fs.Stat(fileName, old);
    if (statError == 0) {
        if (int e = fs.RealPath(fileName, target); e != 0) {
            throw TIoError(fileName, "cannot resolve the path: " + ErrnoText(e));
        }
    } else if (statError == ENOENT) {
        // Stat reports ENOENT also for a link whose target does not exist; following the links by
        // hand creates that target instead of replacing the link.
        target = FollowLinks(fileName);
    } else {
        throw TIoError(fileName, ErrnoText(statError));
    }
    const bool exists = statError == 0;
    const size_t slash = target.rfind('/');
    // "a.ini" gives "." and "/a.ini" gives "/". The temporary file has to lie in the target's
    // folder because rename works only within one file system.
    const std::string dir = slash == npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == npos ? target : target.substr(slash + 1);

    // A fresh name in the same folder, created exclusively; a new file gets the umask's
    // permission bits, a replacement those of the file it replaces.
    std::random_device random;
    std::string tempName;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        tempName = dir + "/." + base + "." + std::to_string(random() % 1000000u) + ".tmp";
        // A replacement starts at 0600 so that other users cannot read the content before SetMode
        // applies the old file's bits.
        const int e = fs.CreateExclusive(tempName, exists ? 0600 : 0666, fd);
        if (e == 0) {
            break;
        }
        if (e != EEXIST || attempt >= 100) {
            throw TIoError(fileName,
                           "cannot create a temporary file in " + dir + ": " + ErrnoText(e));
        }
    }
    // Ends in an exception on each call, so the steps below need no return after it. fd is
    // captured by reference, so its current value decides whether to close.
    const auto fail = [&](const std::string& what, int e) {
        if (fd >= 0) {
            fs.Close(fd);
        }
        fs.Remove(tempName);
        throw TIoError(fileName, what + ": " + ErrnoText(e));
    };
    const std::string text = Text();
    if (int e = fs.Write(fd, text.data(), text.size()); e != 0) {
        fail("cannot write " + tempName, e);
    }
    if (exists) {
        // Keeping another user's ownership needs root; without it the file belongs to whoever
        // writes it, like any file they create, and still keeps its mode bits.
        fs.SetOwner(fd, old.Uid, old.Gid);
        // The mode is set after the owner because a change of owner may clear the set-user-ID and
        // set-group-ID bits.
        if (int e = fs.SetMode(fd, old.Mode); e != 0) {
            fail("cannot set the permissions of " + tempName, e);
        }
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target name on
    // an empty or partial file.
    if (int e = fs.Sync(fd); e != 0) {
        fail("cannot flush " + tempName, e);
    }
    // fd is reset before Close so that fail does not close the same descriptor again, whose number
    // may by then belong to another file.
    const int closing = fd;
    fd = -1;
    if (int e = fs.Close(closing); e != 0) {
        fail("cannot close " + tempName, e);
    }
    if (int e = fs.Rename(tempName, target); e != 0) {
        fail("cannot replace " + target, e);
    }
    // The new file is in place; flushing the folder only makes the rename survive a crash.
    fs.SyncDir(dir);
}

size_t TProfile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < Lines.size(); ++i) {
        auto name = SectionName(Lines[i].Text);
        if (name && SameName(*name, section)) {
            return i;
        }
    }
    return npos;
}

// Expects a real header index, so callers test for npos first. The last section runs to
// Lines.size().
size_t TProfile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < Lines.size() && !SectionName(Lines[i].Text)) {
        ++i;
    }
    return i;
}

size_t TProfile::FindKey(size_t first, size_t last, std::string_view key) const {
    for (size_t i = first; i < last; ++i) {
        const std::string& text = Lines[i].Text;
        size_t eq = EqualsPos(text);
        if (eq != npos && SameName(Trim(std::string_view(text).substr(0, eq)), key)) {
            return i;
        }
    }
    return npos;
}

std::optional<std::string> TProfile::ReadValue(std::string_view section,
                                               std::string_view key) const {
    size_t header = FindSection(section);
    if (header == npos) {
        return std::nullopt;
    }
    size_t line = FindKey(header + 1, SectionEnd(header), key);
    if (line == npos) {
        return std::nullopt;
    }
    std::string_view text = Lines[line].Text;
    std::string_view value = Trim(text.substr(EqualsPos(text) + 1));
    // The size test keeps one lone quote from counting as a pair. Blanks inside the quotes
    // survive, since Trim ran before they were removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, MaxProfileValueLength));
}

std::string TProfile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    auto value = ReadValue(section, key);
    return value ? *value : std::string(defaultValue);
}

int32_t TProfile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t defaultValue) const {
    auto text = ReadValue(section, key);
    int32_t value = defaultValue;
    if (!text || !ParseProfileInteger(*text, value)) {
        return defaultValue;
    }
    return value;
}

bool TProfile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TProfile::Insert(size_t index, std::string text) {
    // Without this the new text would run on in an unterminated last line. Adding "b=2" after such
    // an "a=1" gives "a=1\r\nb=2\r\n" in a CR LF profile.
    if (index > 0 && Lines[index - 1].End.empty()) {
        Lines[index - 1].End = NewLineEnd;
    }
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(index),
                 TLine{std::move(text), NewLineEnd});
}

void TProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // The checks run before Lines is touched, so a refused name or value leaves the profile
    // unchanged.
    CheckName(section, "section", "[]");
    CheckName(key, "key", "=[]");
    if (HasLineBreak(value)) {
        throw std::invalid_argument("profile value of " + std::string(key) + " holds a line break");
    }
    size_t header = FindSection(section);
    if (header == npos) {
        if (!Lines.empty() && !IsBlankLine(Lines.back().Text)) {
            Insert(Lines.size(), "");
        }
        Insert(Lines.size(), "[" + std::string(section) + "]");
        Insert(Lines.size(), std::string(key) + "=" + std::string(value));
        return;
    }
    size_t end = SectionEnd(header);
    size_t line = FindKey(header + 1, end, key);
    if (line != npos) {
        // Keep the key as spelled and the blanks around "="; only the value changes.
        std::string& text = Lines[line].Text;
        size_t valueStart = EqualsPos(text) + 1;
        while (valueStart < text.size() && IsBlank(text[valueStart])) {
            ++valueStart;
        }
        // Replaces up to the end of the line, trailing blanks included: "Key = old " becomes "Key
        // = new".
        text.replace(valueStart, npos, value);
        return;
    }
    // Steps back over blank lines so the key stays ahead of the gap before the next header. With
    // lines [a], x=1, blank, [b], end is 3 and after becomes 2.
    size_t after = end;
    while (after > header + 1 && IsBlankLine(Lines[after - 1].Text)) {
        --after;
    }
    Insert(after, std::string(key) + "=" + std::string(value));
}

void TProfile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TProfile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

std::string TProfile::Text() const {
    std::string text;
    for (const TLine& line : Lines) {
        text += line.Text;
        text += line.End;
    }
    return text;
}
