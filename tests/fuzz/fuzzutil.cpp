/*
 * Turns fuzzer bytes into settings and configuration files, writes the files to one folder per
 * process, and checks and reports what comes of them. DecodeInput builds the TFuzzInput;
 * AddSquishAreasForSqaFixTags has to extend it before TWorkDir::Place, which writes the contents
 * out and sets the two main file paths. TFolderFileOps stands between a save and the real file
 * system and remembers the first path it refused. TableProblem and TableDifference return a text
 * that is empty when they find nothing, and Broken prints the input together with the changed
 * files of the folder and aborts.
 */
#include "fuzzutil.h"

#include "areas/views.h"
#include "config/squish.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Sixteen entries, one for each value of the four header bits that index it; a shorter table would
// be read past its end. The values crowd around 256 and also take in zero, a negative number and
// the largest int32_t.
const int32_t LineLimits[16] = {0,   80,  200, 255,  256,  257,  258, 280,
                                300, 400, 512, 1024, 4095, 1024, -1,  INT32_MAX};
// Eight entries for a three-bit index. Besides usual extensions there is an empty one, one without
// its dot and one in upper case.
const char* const BackupExtensions[8] = {".mv", ".bak", ".mv", "", ".cfg", ".inc", "mv", ".MV"};
// Each pair holds the OEM code page first, then the ANSI one; DecodeInput relies on that order.
const char* const CodePages[4][2] = {
    {"CP866", "CP1251"}, {"CP866", "CP1251"}, {"CP437", "CP1252"}, {"CP850", "CP1252"}};

} // namespace

// The views point into text, which must outlive the result. A line end at the very end adds no
// empty last line, but an empty line in between is kept: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        // On a last line without a line end, end equals text.size(), which compare still accepts
        // as a position; start then moves one past the size and the loop ends.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

namespace {

// Folds a to z only and ignores the locale, so bytes above 127 keep their value.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The line's first word, upper-cased, with double quotes dropped.
std::string FirstWordWithoutQuotes(std::string_view line) {
    std::string word;
    // Leading quotes are skipped here and inner ones in the loop, so "INC"LUDE gives INCLUDE. For
    // a blank line i is npos, the loop does not run and the word stays empty.
    size_t i = line.find_first_not_of(" \t\"");
    for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i) {
        if (line[i] != '"') {
            word += Upper(line[i]);
        }
    }
    return word;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TFuzzInput DecodeInput(const uint8_t* data, size_t size,
                       const std::vector<std::string>& fileNames) {
    uint8_t header[HeaderSize] = {0, 0, 0};
    const size_t headerBytes = std::min(size, HeaderSize);
    std::copy(data, data + headerBytes, header);

    TFuzzInput input;
    Tconfig& c = input.Settings.Config;
    // Example: a first byte of 0x91 has bits 0, 4 and 7 set, so ParmaTosserCompatible and
    // AddBackupExtension are on, and 0x91 >> 6 is 2, which picks CP437 and CP1252.
    c.ParmaTosserCompatible = (header[0] & 0x01) != 0;
    c.ConvertShortAddressesToFull = (header[0] & 0x02) != 0;
    c.ConvertFullAddressesToShort = (header[0] & 0x04) != 0;
    input.Settings.SqaFixPresent = (header[0] & 0x08) != 0;
    c.AddBackupExtension = (header[0] & 0x10) != 0;
    input.SquishAreasForSqaFixTags = (header[0] & 0x20) != 0;
    input.Settings.OemCodePage = CodePages[header[0] >> 6][0];
    input.Settings.AnsiCodePage = CodePages[header[0] >> 6][1];
    // The masks keep both indexes within their tables whatever the byte, so no input has to be
    // rejected.
    c.SquishConfigMaxStringLength = LineLimits[header[1] & 0x0f];
    c.BackupExtension = BackupExtensions[header[2] & 0x07];

    std::string_view rest(reinterpret_cast<const char*>(data) + headerBytes, size - headerBytes);
    for (size_t i = 0; i < fileNames.size(); ++i) {
        // The last name does not look for a separator and takes the rest as it is. With too few
        // separators an earlier file takes everything left and the later ones come out empty, so
        // Files has one entry for every name.
        size_t end = i + 1 < fileNames.size() ? rest.find(FileSeparator) : std::string_view::npos;
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        input.Files.emplace_back(fileNames[i], std::string(rest.substr(0, end)));
        // The extra 1 drops the separator too. When none was found, end + 1 lies past the end, and
        // remove_prefix must not be given more than the size.
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    return input;
}

// The reverse of DecodeInput, provided that no file but the last contains FileSeparator; otherwise
// the file would be split there. header must point to HeaderSize bytes, since an array parameter
// carries no length.
std::string EncodeInput(const uint8_t header[HeaderSize], const std::vector<std::string>& files) {
    std::string bytes(reinterpret_cast<const char*>(header), HeaderSize);
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) {
            bytes += FileSeparator;
        }
        bytes += files[i];
    }
    return bytes;
}

bool IncludesStayInFolder(const TFuzzInput& input, const std::vector<std::string>& squishSet,
                          const std::vector<std::string>& sqafixSet) {
    for (const auto& [name, content] : input.Files) {
        // A file outside squishSet is treated as a SqaFix file and must not name a Squish one.
        const std::vector<std::string>& other = Contains(squishSet, name) ? sqafixSet : squishSet;
        for (std::string_view line : Lines(content)) {
            if (FirstWordWithoutQuotes(line) != "INCLUDE") {
                continue;
            }
            // The whole line is searched, not just the included name, so a slash in any later word
            // also rejects the input.
            if (line.find_first_of("/\\:") != std::string_view::npos) {
                return false;
            }
            for (const std::string& foreign : other) {
                // A substring is enough: "xsqafix.cfg" counts as naming "sqafix.cfg".
                if (line.find(foreign) != std::string_view::npos) {
                    return false;
                }
            }
        }
    }
    return true;
}

void AddSquishAreasForSqaFixTags(TFuzzInput& input, const std::vector<std::string>& sqafixSet) {
    // The statements are collected first and appended after the loop, because Lines returns views
    // into the contents and a string that grows may move its bytes.
    std::string added;
    TLineWords words;
    int n = 0;
    for (const auto& [name, content] : input.Files) {
        if (!Contains(sqafixSet, name)) {
            continue;
        }
        for (std::string_view line : Lines(content)) {
            if (SplitConfigLine(line, TLineCase::SqaFix, words) >= 1 &&
                words.Words[0] == "ECHOAREA") {
                added += "EchoArea ";
                added += words.Words[1];
                // The number runs on across all the SqaFix files, so each added area gets a path
                // of its own: /msg/sqa1, /msg/sqa2 and so on, even when a tag repeats.
                added += " /msg/sqa" + std::to_string(++n) + "\n";
            }
        }
    }
    // Without a tag squish.cfg keeps its exact bytes; not even the line break below is added.
    if (added.empty()) {
        return;
    }
    for (auto& [name, content] : input.Files) {
        if (name == "squish.cfg") {
            // The leading line break closes a last line that has no end of its own; otherwise the
            // first added statement would become part of that line.
            content += "\n" + added;
        }
    }
}

// The folder is made at the first call and removed when the static object is destroyed at normal
// exit. std::abort skips that step, so after Broken the folder and its files stay on disk.
TWorkDir& TWorkDir::Get() {
    static TWorkDir dir;
    return dir;
}

TWorkDir::TWorkDir() {
    const char* base = std::getenv("MORVANE_FUZZ_TMP");
    // A variable set to an empty string counts as not set.
    if (!base || !*base) {
        base = std::getenv("TMPDIR");
    }
    if (!base || !*base) {
        base = "/tmp";
    }
    std::string pattern = std::string(base) + "/morvane-fuzz-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer,
    // and pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    char resolved[PATH_MAX];
    // TFolderFileOps compares paths as text, resolved ones included. If the base folder were
    // reached through a symbolic link, a resolved path would no longer begin with an unresolved
    // Dir.
    if (!::realpath(pattern.c_str(), resolved)) {
        std::perror("realpath");
        std::abort();
    }
    Dir = resolved;
}

TWorkDir::~TWorkDir() {
    std::error_code ec;
    // The overload with an error code is used because a destructor must not throw; a failure to
    // remove is ignored.
    fs::remove_all(Dir, ec);
}

void TWorkDir::Place(TFuzzInput& input) {
    for (const auto& entry : fs::directory_iterator(Dir)) {
        // Removes a file or an empty folder; a subfolder with content would make this throw, so
        // runs have to keep the folder flat.
        fs::remove(entry.path());
    }
    for (const auto& [name, content] : input.Files) {
        std::ofstream out(File(name), std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Also catches a file that could not be opened, as the stream is then already in a failed
        // state. Going on would test contents that differ from the input.
        if (!out.flush()) {
            std::perror(name.c_str());
            std::abort();
        }
    }
    // Both paths are set whatever the target's files are, so SqaFixConfig may name a file that
    // does not exist.
    input.Settings.Config.SquishConfig = File("squish.cfg");
    input.Settings.Config.SqaFixConfig = File("sqafix.cfg");
}

std::vector<std::pair<std::string, std::string>> TWorkDir::Contents() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(Dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Directory iteration has no fixed order; sorting makes the result the same for the same
    // files.
    std::sort(files.begin(), files.end());
    return files;
}

// The :: selects the free function that fills ViewList. Without it the name would mean this
// member, which takes no argument.
void TFuzzHost::ShowAll() {
    ::ShowAll(D);
}

// A text test: Dir, a slash, then a name that is not empty and has no further slash. For Dir
// /tmp/w it accepts /tmp/w/a and refuses /tmp/w, /tmp/wx/a and /tmp/w/s/a. A refusal is also
// recorded, so calling it has a side effect.
bool TFolderFileOps::Inside(const std::string& path) {
    const bool inside = path.size() > Dir.size() + 1 && path.compare(0, Dir.size(), Dir) == 0 &&
                        path[Dir.size()] == '/' &&
                        path.find('/', Dir.size() + 1) == std::string::npos;
    // Only the first refusal is kept, so later ones cannot hide where the trouble began.
    if (!inside && Violation.empty()) {
        Violation = path;
    }
    return inside;
}

int TFolderFileOps::ReadFile(const std::string& path, std::string& content, TFileStat& st) {
    return Inside(path) ? Real.ReadFile(path, content, st) : EACCES;
}
int TFolderFileOps::Stat(const std::string& path, TFileStat& st) {
    return Inside(path) ? Real.Stat(path, st) : EACCES;
}
int TFolderFileOps::RealPath(const std::string& path, std::string& resolved) {
    if (!Inside(path)) {
        return EACCES;
    }
    const int e = Real.RealPath(path, resolved);
    // The result is tested as well as the name given, because a symbolic link inside the folder
    // can lead out of it. An error from the real call is passed on before that, when resolved may
    // hold nothing useful.
    return e != 0 ? e : (Inside(resolved) ? 0 : EACCES);
}
int TFolderFileOps::CreateExclusive(const std::string& path, uint32_t mode, int& fd) {
    return Inside(path) ? Real.CreateExclusive(path, mode, fd) : EACCES;
}
// This and the other calls on a descriptor have no path to test; they rely on CreateExclusive, the
// one method here that hands out a descriptor, having tested it.
int TFolderFileOps::Write(int fd, const char* data, size_t size) {
    return Real.Write(fd, data, size);
}
int TFolderFileOps::SetOwner(int fd, uint32_t uid, uint32_t gid) {
    return Real.SetOwner(fd, uid, gid);
}
int TFolderFileOps::SetMode(int fd, uint32_t mode) {
    return Real.SetMode(fd, mode);
}
int TFolderFileOps::Sync(int fd) {
    return Real.Sync(fd);
}
int TFolderFileOps::Close(int fd) {
    return Real.Close(fd);
}
int TFolderFileOps::Link(const std::string& from, const std::string& to) {
    // Both names must pass. If both are outside, Violation names from, as the second test is not
    // reached.
    return Inside(from) && Inside(to) ? Real.Link(from, to) : EACCES;
}
int TFolderFileOps::Rename(const std::string& from, const std::string& to) {
    return Inside(from) && Inside(to) ? Real.Rename(from, to) : EACCES;
}
int TFolderFileOps::Remove(const std::string& path) {
    return Inside(path) ? Real.Remove(path) : EACCES;
}
int TFolderFileOps::SyncDir(const std::string& dir) {
    // The folder itself does not pass Inside, which wants a name after the slash, so it is
    // compared here, exactly: a trailing slash is refused.
    if (dir != Dir) {
        if (Violation.empty()) {
            Violation = dir;
        }
        return EACCES;
    }
    return Real.SyncDir(dir);
}

std::string DescribeSettings(const TFuzzInput& input) {
    const TSettings& s = input.Settings;
    const Tconfig& c = s.Config;
    std::ostringstream out;
    out << "ParmaTosserCompatible=" << c.ParmaTosserCompatible
        << " ConvertShortAddressesToFull=" << c.ConvertShortAddressesToFull
        << " ConvertFullAddressesToShort=" << c.ConvertFullAddressesToShort
        << " SqaFixPresent=" << s.SqaFixPresent
        << "\nSquishConfigMaxStringLength=" << c.SquishConfigMaxStringLength
        << " AddBackupExtension=" << c.AddBackupExtension << " BackupExtension=\""
        << c.BackupExtension << "\" OemCodePage=" << s.OemCodePage
        << " AnsiCodePage=" << s.AnsiCodePage;
    if (input.SquishAreasForSqaFixTags) {
        out << "\n(squish.cfg below includes the EchoArea statements added for the SqaFix tags)";
    }
    return out.str();
}

std::string Escaped(const std::string& text) {
    std::string out;
    // The bytes have to be unsigned: as a signed char, 0xC0 would be negative and print with extra
    // F digits instead of as \xC0.
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Escaped(const TStringList& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        out += (i > 0 ? ", \"" : "\"") + Escaped(list[i]) + "\"";
    }
    return out + "]";
}

void Broken(const std::string& what, const TFuzzInput& input) {
    std::string report =
        "\n==== property broken: " + what + "\n---- settings\n" + DescribeSettings(input) + "\n";
    // The input's files, then every file of the folder that is not as the input wrote it.
    std::vector<std::pair<std::string, std::string>> files = input.Files;
    // Name and content are compared together, so a file the run changed is shown twice: as the
    // input gave it and, under a marked name, as it is now.
    for (const auto& file : TWorkDir::Get().Contents()) {
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.emplace_back(file.first + ", now in the folder", file.second);
        }
    }
    for (const auto& [name, content] : files) {
        report += "---- " + name + " (" + std::to_string(content.size()) + " bytes)\n";
        // One line of the report per line of the file, its line end shown as \r\n, \n or \r.
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find_first_of("\r\n", start);
            end = end == std::string::npos ? content.size() : end + 1;
            // Keeps CR LF together as one line end. For "a\r\nb" the search stops at 1, end
            // becomes 2, and the LF found there moves it to 3.
            if (end < content.size() && content[end - 1] == '\r' && content[end] == '\n') {
                ++end;
            }
            report += "| " + Escaped(content.substr(start, end - start)) + "\n";
            start = end;
        }
    }
    report += "====\n";
    std::fwrite(report.data(), 1, report.size(), stderr);
    // std::abort need not flush open streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

namespace {

std::string Shown(int32_t v) {
    return std::to_string(v);
}
std::string Shown(const std::string& s) {
    return "\"" + Escaped(s) + "\"";
}
std::string Shown(const TStringList& l) {
    return Escaped(l);
}

// Collects the first difference between two values of a named field.
class TDiff {
public:
    // Once Text is set, later calls change nothing, so the order of calls decides which difference
    // is reported. Both values must have the same type, and that type needs a Shown overload; Int
    // converts the small integer fields to int32_t for this.
    template <class T> void operator()(const char* field, const T& a, const T& b) {
        if (Text.empty() && !(a == b)) {
            Text = std::string(field) + ": " + Shown(a) + " / " + Shown(b);
        }
    }
    void Int(const char* field, int32_t a, int32_t b) { (*this)(field, a, b); }
    std::string Text;
};

std::string AreaName(size_t i, const TArea& a) {
    // Areas are numbered from 1 in reports, so index 0 reads "area 1".
    return "area " + std::to_string(i + 1) + " (" + Shown(a.Name) + ")";
}

} // namespace

std::string TableProblem(const Datas& d) {
    for (size_t i = 0; i < d.AreaList.size(); ++i) {
        const TArea* a = d.AreaList[i].get();
        if (!a) {
            return "area " + std::to_string(i + 1) + " is missing";
        }
        const TFlagsRec& f = a->Flags;
        std::string problem;
        // These fields are bytes used as yes or no, so anything above 1 is a problem. The first
        // bad field is kept.
        auto byte01 = [&](const char* field, uint8_t v) {
            if (problem.empty() && v > 1) {
                problem = std::string(field) + " is " + std::to_string(v);
            }
        };
        byte01("FidoFormat", f.FidoFormat);
        byte01("StripPvt", f.StripPvt);
        byte01("HideMsgs", f.HideMsgs);
        byte01("PassThru", f.PassThru);
        byte01("SquishBase", f.SquishBase);
        byte01("Marked", a->Marked);
        byte01("Changed", a->Changed);
        auto atLeast = [&](const char* field, int32_t v, int32_t low) {
            if (problem.empty() && v < low) {
                problem = std::string(field) + " is " + std::to_string(v);
            }
        };
        // For these three -1 is still a valid value and -2 is the first bad one; there is no upper
        // bound.
        atLeast("KeepMsgs", f.KeepMsgs, -1);
        atLeast("SkipMsgs", f.SkipMsgs, -1);
        atLeast("KeepDays", f.KeepDays, -1);
        atLeast("AccessLevel", a->AccessLevel, 0);
        if (a->AreaType > atDupeArea) {
            problem = "AreaType is " + std::to_string(a->AreaType);
        }
        if (a->Visible < -1 || a->Visible > 1 || a->Rescan < -1 || a->Rescan > 1) {
            problem =
                "Visible " + std::to_string(a->Visible) + ", Rescan " + std::to_string(a->Rescan);
        }
        if (!problem.empty()) {
            return AreaName(i, *a) + ": " + problem;
        }
    }
    // Either both are empty or the first address is the main one. A main address with an empty
    // list is caught by the first half, and front() is called only when the list has an element.
    if (d.AddressList.empty() != d.MainAddress.empty() ||
        (!d.AddressList.empty() && d.AddressList.front() != d.MainAddress)) {
        return "MainAddress " + Shown(d.MainAddress) + " with AddressList " +
               Escaped(d.AddressList);
    }
    auto flags = [](const TDefaultFlags& f) {
        return f.Visible >= -1 && f.Visible <= 1 && f.Rescan >= -1 && f.Rescan <= 1 &&
               f.AccessLevel >= 0;
    };
    if (!flags(d.DefaultFlags)) {
        return "DefaultFlags out of range";
    }
    return std::string();
}

std::string TableDifference(const Datas& x, const Datas& y, bool nodeForms) {
    // Must come first: the loop below uses the indexes of x for y as well.
    if (x.AreaList.size() != y.AreaList.size()) {
        return std::to_string(x.AreaList.size()) + " areas / " + std::to_string(y.AreaList.size());
    }
    TDiff diff;
    diff("MainAddress", x.MainAddress, y.MainAddress);
    diff("AddressList", x.AddressList, y.AddressList);
    diff.Int("DefaultFlags.Visible", x.DefaultFlags.Visible, y.DefaultFlags.Visible);
    diff.Int("DefaultFlags.Rescan", x.DefaultFlags.Rescan, y.DefaultFlags.Rescan);
    diff.Int("DefaultFlags.AccessLevel", x.DefaultFlags.AccessLevel, y.DefaultFlags.AccessLevel);
    if (!diff.Text.empty()) {
        return diff.Text;
    }
    for (size_t i = 0; i < x.AreaList.size(); ++i) {
        // Dereferenced without a test, so both tables must be free of null areas; TableProblem is
        // the check that reports one.
        const TArea& a = *x.AreaList[i];
        const TArea& b = *y.AreaList[i];
        diff.Int("AreaType", a.AreaType, b.AreaType);
        diff("Name", a.Name, b.Name);
        diff("Path", a.Path, b.Path);
        diff.Int("FidoFormat", a.Flags.FidoFormat, b.Flags.FidoFormat);
        diff("Aka", a.Flags.Aka, b.Flags.Aka);
        diff.Int("StripPvt", a.Flags.StripPvt, b.Flags.StripPvt);
        diff.Int("HideMsgs", a.Flags.HideMsgs, b.Flags.HideMsgs);
        diff.Int("PassThru", a.Flags.PassThru, b.Flags.PassThru);
        diff.Int("SquishBase", a.Flags.SquishBase, b.Flags.SquishBase);
        diff.Int("KeepMsgs", a.Flags.KeepMsgs, b.Flags.KeepMsgs);
        diff.Int("SkipMsgs", a.Flags.SkipMsgs, b.Flags.SkipMsgs);
        diff.Int("KeepDays", a.Flags.KeepDays, b.Flags.KeepDays);
        // Compares the nodes by their texts or, without nodeForms, only by their number, so two
        // lists of equal length then agree whatever they hold.
        auto nodes = [&](const char* field, const TNodeList& p, const TNodeList& q) {
            if (nodeForms) {
                diff(field, NodeTexts(p), NodeTexts(q));
            } else {
                diff.Int(field, static_cast<int32_t>(p.size()), static_cast<int32_t>(q.size()));
            }
        };
        nodes("Links", a.Links, b.Links);
        nodes("ReadOnly", a.ReadOnly, b.ReadOnly);
        nodes("Update", a.Update, b.Update);
        nodes("SeenBy", a.SeenBy, b.SeenBy);
        diff("Group", a.Group, b.Group);
        diff("Desc", a.Desc, b.Desc);
        diff("DescOem", a.DescOem, b.DescOem);
        nodes("Passive", a.Passive, b.Passive);
        diff.Int("Visible", a.Visible, b.Visible);
        diff.Int("Rescan", a.Rescan, b.Rescan);
        diff.Int("AccessLevel", a.AccessLevel, b.AccessLevel);
        diff("SquishExtra", a.SquishExtra, b.SquishExtra);
        diff("SqaFixExtra", a.SqaFixExtra, b.SqaFixExtra);
        diff("SquishComment", a.SquishComment, b.SquishComment);
        diff("SqaFixComment", a.SqaFixComment, b.SqaFixComment);
        diff("SourceFile", a.SourceFile, b.SourceFile);
        diff.Int("SourceLine", a.SourceLine, b.SourceLine);
        // Checked after each area, so a text found here belongs to area i; left until after the
        // loop, it could not be tied to an area.
        if (!diff.Text.empty()) {
            return AreaName(i, a) + ": " + diff.Text;
        }
    }
    return std::string();
}
