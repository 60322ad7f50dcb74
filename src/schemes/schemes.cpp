#include "schemes/schemes.h"

#include "platform/ascii.h"
#include "platform/errors.h"
#include "settings/settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char* const SchemeHeader = "[Scheme]";
const char* const LineEnd = "\r\n";

std::string SystemReason(int err) {
    return std::strerror(err);
}

// The whole file as bytes; TIoError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw TIoError(fileName, err == ENOENT ? "not found" : SystemReason(err));
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int err = errno;
            ::close(fd);
            throw TIoError(fileName, SystemReason(err));
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

// Splits content into lines; a line may end in CR LF, LF or CR.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < content.size()) {
        char c = content[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(content, start, i - start);
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') {
                ++i;
            }
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < content.size()) {
        lines.emplace_back(content, start, std::string::npos);
    }
    return lines;
}

// Splits a scheme file line into words at blanks and commas. A stretch in double quotes belongs
// to one word and the quotes are dropped; unlike the configuration splitter, an empty quoted
// stretch is a word of its own, so the header the editor writes for a scheme without a name
// ([Scheme] "" Default) reads back as that scheme.
std::vector<std::string> SplitSchemeLine(std::string_view line) {
    std::vector<std::string> words;
    bool inQuotes = false;
    bool inWord = false;
    for (char c : line) {
        if (!inQuotes && (c == ' ' || c == ',')) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            words.emplace_back();
            inWord = true;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
        } else {
            words.back().push_back(c);
        }
    }
    return words;
}

// Byte order of two strings as unsigned 8-bit values; a prefix sorts first.
int CompareText(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    int r = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (r != 0) {
        return r < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

template <typename T> int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareFlag(uint8_t a, uint8_t b) {
    return CompareValues(a != 0, b != 0);
}

int CompareByCode(uint8_t code, const TArea& a, const TArea& b) {
    switch (code) {
    case tcName:
        return CompareText(a.Name, b.Name);
    case tcType:
        return CompareValues(a.AreaType, b.AreaType);
    case tcAka:
        return CompareText(a.Flags.Aka, b.Flags.Aka);
    case tcLinks:
        return CompareValues(a.Links.size(), b.Links.size());
    case tcReadOnly:
        return CompareValues(a.ReadOnly.size(), b.ReadOnly.size());
    case tcSeenBy:
        return CompareValues(a.SeenBy.size(), b.SeenBy.size());
    case tcUpdate:
        return CompareValues(a.Update.size(), b.Update.size());
    case tcPassThru:
        return CompareFlag(a.Flags.PassThru, b.Flags.PassThru);
    case tcStripPvt:
        return CompareFlag(a.Flags.StripPvt, b.Flags.StripPvt);
    case tcHideMsgs:
        return CompareFlag(a.Flags.HideMsgs, b.Flags.HideMsgs);
    case tcKeepMsgs:
        return CompareValues(a.Flags.KeepMsgs, b.Flags.KeepMsgs);
    case tcKeepDays:
        return CompareValues(a.Flags.KeepDays, b.Flags.KeepDays);
    case tcSkipMsgs:
        return CompareValues(a.Flags.SkipMsgs, b.Flags.SkipMsgs);
    case tcGroup:
        return CompareText(a.Group, b.Group);
    case tcAccess:
        return CompareValues(a.AccessLevel, b.AccessLevel);
    case tcVisible:
        return CompareValues(a.Visible, b.Visible);
    case tcRescan:
        return CompareValues(a.Rescan, b.Rescan);
    case tcOrphan:
        return CompareFlag(a.Orphan, b.Orphan);
    case tcSelected:
        return CompareFlag(a.Marked, b.Marked);
    case tcPassive:
        return CompareValues(a.Passive.size(), b.Passive.size());
    case tcDesc:
        return CompareText(a.Desc, b.Desc);
    default:
        return 0;
    }
}

std::string CheckText(bool set) {
    return set ? "%+" : "";
}

// 1 a check mark, -1 a cross, 0 nothing; any other value in decimal, so nothing is hidden.
std::string ThreeStateText(int32_t value) {
    switch (value) {
    case 1:
        return "%+";
    case -1:
        return "%-";
    case 0:
        return "";
    default:
        return std::to_string(value);
    }
}

std::string KeepText(int32_t value) {
    return value == -1 ? "---" : std::to_string(value);
}

void WriteAll(int fd, const std::string& text, const std::string& fileName) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw TIoError(fileName, SystemReason(errno));
        }
        done += static_cast<size_t>(n);
    }
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

TScheme MakeScheme(std::string defaultName, std::vector<TNamedScheme> schemes) {
    TScheme s;
    s.DefaultName = std::move(defaultName);
    s.Schemes = std::move(schemes);
    return s;
}

} // namespace

std::string_view TagText(int code) {
    return IsTagCode(code) ? std::string_view(TagTexts[static_cast<size_t>(code - 1)])
                           : std::string_view();
}

uint8_t TagCode(std::string_view text) {
    for (int i = 0; i < TagCount; ++i) {
        if (text == TagTexts[static_cast<size_t>(i)]) {
            return static_cast<uint8_t>(i + 1);
        }
    }
    return tcNone;
}

const TGridHead* GridHead(int code) {
    return IsTagCode(code) ? &GridHeads[static_cast<size_t>(code - 1)] : nullptr;
}

std::string_view AreaTypeText(uint8_t areaType) {
    switch (areaType) {
    case atNetArea:
        return "Mail";
    case atEchoArea:
        return "Echo";
    case atBadArea:
        return "Bad";
    case atDupeArea:
        return "Dupe";
    default:
        return {};
    }
}

TStringList BuiltInViewOrder() {
    return {"Name", "Type", "AKA", "Links", "Group", "Desc"};
}

std::vector<TNotice> LoadSchemeFile(TScheme& scheme, const std::string& fileName) {
    const std::string content = ReadWholeFile(fileName);
    std::vector<TNotice> notices;

    scheme.Schemes.clear();
    scheme.Order.clear();
    scheme.DefaultName.clear();
    bool defaultMarked = false;

    int lineNo = 0;
    for (const std::string& line : SplitLines(content)) {
        ++lineNo;
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> words = SplitSchemeLine(line);
        if (!words.empty() && words[0] == SchemeHeader) {
            const std::string name = words.size() > 1 ? words[1] : std::string();
            if (words.size() == 3) {
                scheme.DefaultName = name;
                defaultMarked = true;
            }
            scheme.Schemes.push_back(TNamedScheme{name, {}});
        } else if (scheme.Schemes.empty()) {
            notices.push_back({fileName, lineNo,
                               "line \"" + line + "\" before the first [Scheme] header ignored"});
        } else {
            scheme.Schemes.back().Tags.push_back(line);
        }
    }

    if (!scheme.Schemes.empty()) {
        // A marked default always names a scheme of the file; without a mark the first one
        // is in force.
        auto inForce = scheme.Schemes.begin();
        if (defaultMarked) {
            inForce = std::find_if(
                scheme.Schemes.begin(), scheme.Schemes.end(),
                [&](const TNamedScheme& s) { return EqualNoCase(s.Name, scheme.DefaultName); });
        }
        scheme.Order = inForce->Tags;
    }
    scheme.Unsaved = false;
    return notices;
}

void BuildTagCodes(TScheme& scheme, const TStringList& tags) {
    scheme.Codes.clear();
    scheme.Codes.reserve(tags.size());
    for (const std::string& tag : tags) {
        scheme.Codes.push_back(TagCode(tag));
    }
}

namespace {

// A scheme file that start-up cannot do without. A missing one is named with its full path,
// together with what it holds, where it was looked for and how to get one.
std::vector<TNotice> LoadStartupSchemeFile(TScheme& scheme, const std::string& fileName,
                                           const char* whatItIs) {
    try {
        return LoadSchemeFile(scheme, fileName);
    } catch (const TIoError&) {
        std::error_code ec;
        if (std::filesystem::exists(fileName, ec) || ec) {
            throw; // there but unreadable: the system's reason says why
        }
        std::filesystem::path full = std::filesystem::absolute(fileName, ec);
        if (ec) {
            full = fileName;
        }
        full = full.lexically_normal();
        const std::string folder = full.parent_path().string();
        const std::string name = full.filename().string();
        throw TIoError(full.string(),
                       "not found.\n" + name + " is the " + whatItIs +
                           "; Morvane looks for it in its working folder, " + folder +
                           ".\nThe first run (in a folder without mvsetup.ini) writes a default " +
                           name + "; or copy " + name +
                           " from the examples folder that comes with Morvane into " + folder +
                           ".");
    }
}

} // namespace

std::vector<TNotice> LoadStartupSchemes(Datas& d, const std::string& sortFile,
                                        const std::string& viewFile) {
    std::vector<TNotice> notices = LoadStartupSchemeFile(
        d.SortScheme, sortFile, "sort scheme file (the sort orders of the grid)");
    BuildTagCodes(d.SortScheme, d.SortScheme.Order);
    std::vector<TNotice> viewNotices =
        LoadStartupSchemeFile(d.ViewScheme, viewFile, "view scheme file (the columns of the grid)");
    notices.insert(notices.end(), viewNotices.begin(), viewNotices.end());
    BuildTagCodes(d.ViewScheme, d.ViewScheme.Order);
    // The grid needs at least one column that shows something.
    if (std::none_of(d.ViewScheme.Codes.begin(), d.ViewScheme.Codes.end(),
                     [](uint8_t code) { return IsTagCode(code); })) {
        notices.push_back({viewFile, 0,
                           d.ViewScheme.Order.empty()
                               ? "no view scheme with tags; the built-in view order is used"
                               : "the default view scheme holds no known tag; the built-in "
                                 "view order is used"});
        d.ViewScheme.Order = BuiltInViewOrder();
        BuildTagCodes(d.ViewScheme, d.ViewScheme.Order);
    }
    return notices;
}

int CompareAreas(const std::vector<uint8_t>& codes, const TArea& a, const TArea& b) {
    for (uint8_t code : codes) {
        int r = CompareByCode(code, a, b);
        if (r != 0) {
            return r;
        }
    }
    return 0;
}

int CompareAreas(const Datas& d, const TArea& a, const TArea& b) {
    return CompareAreas(d.SortScheme.Codes, a, b);
}

namespace {

// One sort key of a row: a text or an integer. A text key holds its first eight bytes as a
// big-endian integer (zero past the end), so most pairs are ordered without reading the text;
// the text itself is a copy at Offset in one buffer of all the keys' texts. An integer is
// stored with its sign bit flipped, so unsigned order is the order of the signed value; counts
// and flags are never negative and keep their order.
struct TSortKey {
    uint64_t Head = 0;
    size_t Offset = 0;
    size_t Size = 0;
};

enum class TKeyKind : uint8_t { Text, Number };

TKeyKind KindOfCode(uint8_t code) {
    switch (code) {
    case tcName:
    case tcAka:
    case tcGroup:
    case tcDesc:
        return TKeyKind::Text;
    default:
        return TKeyKind::Number;
    }
}

// True for the codes CompareByCode orders by; the others compare every pair equal and add
// nothing to the order.
bool OrdersBy(uint8_t code) {
    return IsTagCode(code);
}

TSortKey NumberKey(int64_t value) {
    TSortKey key;
    key.Head = static_cast<uint64_t>(value) ^ (uint64_t{1} << 63);
    return key;
}

TSortKey FlagKey(uint8_t flag) {
    return NumberKey(flag != 0 ? 1 : 0);
}

TSortKey CountKey(size_t count) {
    return NumberKey(static_cast<int64_t>(count));
}

// The text of area along a text code.
const std::string& TextOf(uint8_t code, const TArea& a) {
    switch (code) {
    case tcName:
        return a.Name;
    case tcAka:
        return a.Flags.Aka;
    case tcGroup:
        return a.Group;
    default:
        return a.Desc;
    }
}

// A text key of text, whose copy is appended to texts.
TSortKey TextKey(const std::string& text, std::vector<unsigned char>& texts) {
    TSortKey key;
    for (size_t i = 0; i < 8; ++i) {
        key.Head =
            (key.Head << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : uint64_t{0});
    }
    key.Offset = texts.size();
    key.Size = text.size();
    texts.insert(texts.end(), text.begin(), text.end());
    return key;
}

// The key of area along a number code, in the order CompareByCode gives.
TSortKey NumberKeyOf(uint8_t code, const TArea& a) {
    switch (code) {
    case tcType:
        return NumberKey(a.AreaType);
    case tcLinks:
        return CountKey(a.Links.size());
    case tcReadOnly:
        return CountKey(a.ReadOnly.size());
    case tcSeenBy:
        return CountKey(a.SeenBy.size());
    case tcUpdate:
        return CountKey(a.Update.size());
    case tcPassThru:
        return FlagKey(a.Flags.PassThru);
    case tcStripPvt:
        return FlagKey(a.Flags.StripPvt);
    case tcHideMsgs:
        return FlagKey(a.Flags.HideMsgs);
    case tcKeepMsgs:
        return NumberKey(a.Flags.KeepMsgs);
    case tcKeepDays:
        return NumberKey(a.Flags.KeepDays);
    case tcSkipMsgs:
        return NumberKey(a.Flags.SkipMsgs);
    case tcAccess:
        return NumberKey(a.AccessLevel);
    case tcVisible:
        return NumberKey(a.Visible);
    case tcRescan:
        return NumberKey(a.Rescan);
    case tcOrphan:
        return FlagKey(a.Orphan);
    case tcSelected:
        return FlagKey(a.Marked);
    case tcPassive:
        return CountKey(a.Passive.size());
    default:
        return NumberKey(0);
    }
}

// Byte order of two text keys as unsigned 8-bit values, a prefix first: -1, 0 or +1.
int CompareTextKeys(const TSortKey& a, const TSortKey& b, const unsigned char* texts) {
    if (a.Head != b.Head) {
        return a.Head < b.Head ? -1 : 1;
    }
    // The first eight bytes agree (as far as the shorter text goes, when one is shorter).
    const size_t n = std::min(a.Size, b.Size);
    if (n > 8) {
        const int r = std::memcmp(texts + a.Offset + 8, texts + b.Offset + 8, n - 8);
        if (r != 0) {
            return r < 0 ? -1 : 1;
        }
    }
    return a.Size < b.Size ? -1 : (b.Size < a.Size ? 1 : 0);
}

// The rows of ViewList in AreaList order (rows AreaList lacks last, as they stand). ViewList
// is most often AreaList's order with rows left out (ShowAll and the mask build it so), which
// one pass over both lists finds; otherwise the rows are looked up among the areas sorted by
// address.
std::vector<TArea*> RowsInAreaListOrder(const Datas& d) {
    const size_t rowCount = d.ViewList.size();
    size_t row = 0;
    for (size_t i = 0; i < d.AreaList.size() && row < rowCount; ++i) {
        if (d.AreaList[i].get() == d.ViewList[row]) {
            ++row;
        }
    }
    if (row == rowCount) {
        return d.ViewList;
    }
    std::vector<std::pair<const TArea*, size_t>> byAddress;
    byAddress.reserve(d.AreaList.size());
    for (size_t i = 0; i < d.AreaList.size(); ++i) {
        byAddress.emplace_back(d.AreaList[i].get(), i);
    }
    const std::less<const TArea*> before;
    std::sort(byAddress.begin(), byAddress.end(),
              [&](const auto& x, const auto& y) { return before(x.first, y.first); });
    std::vector<std::pair<size_t, TArea*>> positioned;
    positioned.reserve(rowCount);
    for (TArea* area : d.ViewList) {
        auto it =
            std::lower_bound(byAddress.begin(), byAddress.end(), area,
                             [&](const auto& x, const TArea* a) { return before(x.first, a); });
        positioned.emplace_back(
            (it != byAddress.end() && it->first == area) ? it->second : SIZE_MAX, area);
    }
    std::stable_sort(positioned.begin(), positioned.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<TArea*> rows;
    rows.reserve(rowCount);
    for (const auto& p : positioned) {
        rows.push_back(p.second);
    }
    return rows;
}

} // namespace

void SortViewList(Datas& d) {
    const std::vector<uint8_t>& allCodes = d.SortScheme.Codes;
    if (allCodes.empty() || d.ViewList.size() < 2) {
        return;
    }
    // The keys of every row along the codes that order, row after row in one array; the rows,
    // taken in AreaList order, are sorted as indices comparing those keys, ties broken by the
    // index: by the position in AreaList, which makes the order a total one.
    std::vector<uint8_t> codes;
    std::vector<TKeyKind> kinds;
    for (uint8_t code : allCodes) {
        if (OrdersBy(code)) {
            codes.push_back(code);
            kinds.push_back(KindOfCode(code));
        }
    }
    const std::vector<TArea*> rows = RowsInAreaListOrder(d);
    if (codes.empty()) {
        // Nothing orders: every pair ties, so the rows take AreaList order.
        d.ViewList = rows;
        return;
    }
    const size_t rowCount = rows.size();
    const size_t keyCount = codes.size();
    std::vector<unsigned char> texts;
    std::vector<TSortKey> keys(rowCount * keyCount);
    for (size_t r = 0; r < rowCount; ++r) {
        if (r + 4 < rowCount) {
            __builtin_prefetch(rows[r + 4]);
        }
        const TArea& area = *rows[r];
        for (size_t k = 0; k < keyCount; ++k) {
            keys[r * keyCount + k] = kinds[k] == TKeyKind::Text
                                         ? TextKey(TextOf(codes[k], area), texts)
                                         : NumberKeyOf(codes[k], area);
        }
    }
    const unsigned char* text = texts.data();

    std::vector<uint32_t> order(rowCount);
    for (size_t r = 0; r < rowCount; ++r) {
        order[r] = static_cast<uint32_t>(r);
    }
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const TSortKey* kx = &keys[x * keyCount];
        const TSortKey* ky = &keys[y * keyCount];
        for (size_t k = 0; k < keyCount; ++k) {
            if (kinds[k] == TKeyKind::Text) {
                const int r = CompareTextKeys(kx[k], ky[k], text);
                if (r != 0) {
                    return r < 0;
                }
            } else if (kx[k].Head != ky[k].Head) {
                return kx[k].Head < ky[k].Head;
            }
        }
        return x < y;
    });
    for (size_t r = 0; r < rowCount; ++r) {
        d.ViewList[r] = rows[order[r]];
    }
}

bool SchemeNameWritable(std::string_view name) {
    return name.find_first_of("\"\r\n") == std::string_view::npos;
}

std::string SchemeFileText(const TScheme& scheme) {
    std::string text;
    for (const TNamedScheme& s : scheme.Schemes) {
        text += SchemeHeader;
        text += " \"";
        text += s.Name;
        text += '"';
        if (s.Name == scheme.DefaultName) {
            text += " Default";
        }
        text += LineEnd;
        for (const std::string& tag : s.Tags) {
            text += tag;
            text += LineEnd;
        }
        text += LineEnd;
    }
    return text;
}

void SaveSchemeFile(const TScheme& scheme, const std::string& fileName) {
    std::string target = fileName;
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(fileName.c_str(), resolved) == nullptr) {
            throw TIoError(fileName, SystemReason(errno));
        }
        target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;

    // A fresh name beside the target, created exclusively; the umask applies to a new file.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            throw TIoError(fileName, SystemReason(errno));
        }
    }
    if (fd < 0) {
        throw TIoError(fileName, "no temporary file name free beside it");
    }
    try {
        WriteAll(fd, SchemeFileText(scheme), fileName);
        if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
            throw TIoError(fileName, SystemReason(errno));
        }
        if (::fsync(fd) != 0) {
            throw TIoError(fileName, SystemReason(errno));
        }
        int closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            throw TIoError(fileName, SystemReason(errno));
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            throw TIoError(fileName, SystemReason(errno));
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        throw;
    }
    // The rename is on disk once the folder is; a failure here loses nothing already written.
    int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string DefaultSchemeFileText(TSchemeKind kind) {
    if (kind == TSchemeKind::Sort) {
        return SchemeFileText(MakeScheme("By name", {
                                                        {"By name", {"Name"}},
                                                        {"By type", {"Type", "Name"}},
                                                        {"By group", {"Group", "Name"}},
                                                        {"By links", {"Links", "Name"}},
                                                        {"By AKA", {"AKA", "Name"}},
                                                    }));
    }
    return SchemeFileText(MakeScheme(
        "Standard",
        {
            {"Standard", BuiltInViewOrder()},
            {"Flags",
             {"Name", "Type", "Pass-Thru", "Strip Pvt", "Hide Msgs", "Keep Msgs", "Keep Days",
              "Skip Msgs"}},
            {"SqaFix", {"Name", "Group", "Access", "Visible", "Rescan", "Passive Nodes", "Desc"}},
            {"Links",
             {"Name", "Links", "R/O Nodes", "Update Nodes", "SeenBy Nodes", "Passive Nodes"}},
        }));
}

void CreateSchemeFileIfMissing(const std::string& fileName, TSchemeKind kind) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) {
            return;
        }
        throw TIoError(fileName, SystemReason(errno));
    }
    try {
        WriteAll(fd, DefaultSchemeFileText(kind), fileName);
    } catch (...) {
        ::close(fd);
        ::unlink(fileName.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(fileName.c_str());
        throw TIoError(fileName, SystemReason(error));
    }
}

std::string GridCellText(const Datas& d, const TSettings& settings, const TArea& area,
                         uint8_t code) {
    const bool useDefaults = settings.Config.ConvertDefaultAreaFlags;
    switch (code) {
    case tcName:
        return area.Name;
    case tcType:
        return std::string(AreaTypeText(area.AreaType));
    case tcAka:
        return area.Flags.Aka;
    case tcLinks:
        return std::to_string(area.Links.size());
    case tcReadOnly:
        return std::to_string(area.ReadOnly.size());
    case tcSeenBy:
        return std::to_string(area.SeenBy.size());
    case tcUpdate:
        return std::to_string(area.Update.size());
    case tcPassThru:
        return CheckText(area.Flags.PassThru != 0);
    case tcStripPvt:
        return CheckText(area.Flags.StripPvt != 0);
    case tcHideMsgs:
        return CheckText(area.Flags.HideMsgs != 0);
    case tcKeepMsgs:
        return KeepText(area.Flags.KeepMsgs);
    case tcKeepDays:
        return KeepText(area.Flags.KeepDays);
    case tcSkipMsgs:
        return KeepText(area.Flags.SkipMsgs);
    case tcGroup:
        return area.Group;
    case tcAccess:
        return std::to_string(useDefaults && area.AccessLevel == 0 ? d.DefaultFlags.AccessLevel
                                                                   : area.AccessLevel);
    case tcVisible:
        return ThreeStateText(useDefaults && area.Visible == 0 ? d.DefaultFlags.Visible
                                                               : area.Visible);
    case tcRescan:
        return ThreeStateText(useDefaults && area.Rescan == 0 ? d.DefaultFlags.Rescan
                                                              : area.Rescan);
    case tcOrphan:
        return CheckText(area.Orphan != 0);
    case tcSelected:
        return CheckText(area.Marked != 0);
    case tcPassive:
        return std::to_string(area.Passive.size());
    case tcDesc:
        return area.Desc;
    default:
        return {};
    }
}
