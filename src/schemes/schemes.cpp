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

// A row's sort key is one string of bytes whose byte order (unsigned, a prefix first) is the
// order CompareByCode gives along the codes, field after field:
// - a text: its bytes, a zero byte written as 00 FF, ended by 00 00 (so a prefix sorts first);
// - a flag (any non-zero value as 1) or the area type: one byte;
// - a signed 32-bit value: four bytes big-endian with the sign bit flipped;
// - a count: the number of its significant bytes, then those bytes big-endian.
// Every field's form is prefix-free, so the keys of two rows along the same codes differ
// within the shorter one unless they are equal.
using TKeyBytes = std::vector<unsigned char>;

void AppendText(TKeyBytes& key, const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        key.push_back(byte);
        if (byte == 0) {
            key.push_back(0xFF);
        }
    }
    key.push_back(0);
    key.push_back(0);
}

void AppendByte(TKeyBytes& key, uint8_t value) {
    key.push_back(value);
}

void AppendFlag(TKeyBytes& key, uint8_t flag) {
    key.push_back(flag != 0 ? 1 : 0);
}

void AppendSigned(TKeyBytes& key, int32_t value) {
    const uint32_t biased = static_cast<uint32_t>(value) ^ 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8) {
        key.push_back(static_cast<unsigned char>(biased >> shift));
    }
}

void AppendCount(TKeyBytes& key, size_t count) {
    const uint64_t value = count;
    unsigned char bytes = 0;
    while (bytes < 8 && (value >> (8 * bytes)) != 0) {
        ++bytes;
    }
    key.push_back(bytes);
    for (int i = bytes - 1; i >= 0; --i) {
        key.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// Appends the field of area along code (one of 1 to 21), in the order CompareByCode gives.
void AppendField(TKeyBytes& key, uint8_t code, const TArea& a) {
    switch (code) {
    case tcName:
        return AppendText(key, a.Name);
    case tcType:
        return AppendByte(key, a.AreaType);
    case tcAka:
        return AppendText(key, a.Flags.Aka);
    case tcLinks:
        return AppendCount(key, a.Links.size());
    case tcReadOnly:
        return AppendCount(key, a.ReadOnly.size());
    case tcSeenBy:
        return AppendCount(key, a.SeenBy.size());
    case tcUpdate:
        return AppendCount(key, a.Update.size());
    case tcPassThru:
        return AppendFlag(key, a.Flags.PassThru);
    case tcStripPvt:
        return AppendFlag(key, a.Flags.StripPvt);
    case tcHideMsgs:
        return AppendFlag(key, a.Flags.HideMsgs);
    case tcKeepMsgs:
        return AppendSigned(key, a.Flags.KeepMsgs);
    case tcKeepDays:
        return AppendSigned(key, a.Flags.KeepDays);
    case tcSkipMsgs:
        return AppendSigned(key, a.Flags.SkipMsgs);
    case tcGroup:
        return AppendText(key, a.Group);
    case tcAccess:
        return AppendSigned(key, a.AccessLevel);
    case tcVisible:
        return AppendSigned(key, a.Visible);
    case tcRescan:
        return AppendSigned(key, a.Rescan);
    case tcOrphan:
        return AppendFlag(key, a.Orphan);
    case tcSelected:
        return AppendFlag(key, a.Marked);
    case tcPassive:
        return AppendCount(key, a.Passive.size());
    case tcDesc:
        return AppendText(key, a.Desc);
    default:
        return;
    }
}

// Where the field of code (one of 1 to 21) lies in area; nothing is read.
const void* FieldOf(uint8_t code, const TArea& a) {
    switch (code) {
    case tcName:
        return &a.Name;
    case tcType:
        return &a.AreaType;
    case tcAka:
        return &a.Flags.Aka;
    case tcLinks:
        return &a.Links;
    case tcReadOnly:
        return &a.ReadOnly;
    case tcSeenBy:
        return &a.SeenBy;
    case tcUpdate:
        return &a.Update;
    case tcPassThru:
    case tcStripPvt:
    case tcHideMsgs:
    case tcKeepMsgs:
    case tcKeepDays:
    case tcSkipMsgs:
        return &a.Flags;
    case tcGroup:
        return &a.Group;
    case tcAccess:
        return &a.AccessLevel;
    case tcVisible:
        return &a.Visible;
    case tcRescan:
        return &a.Rescan;
    case tcOrphan:
    case tcSelected:
        return &a.Marked;
    case tcPassive:
        return &a.Passive;
    default:
        return &a.Desc;
    }
}

constexpr size_t PrefetchRows = 8;

// The bytes at p[from, from + 8) of a key of size bytes as a big-endian integer, zero past the
// end: integer order of these words is the byte order of the keys' first bytes.
uint64_t KeyWord(const unsigned char* p, size_t size, size_t from) {
    uint64_t word = 0;
    for (size_t i = from; i < from + 8; ++i) {
        word = (word << 8) | (i < size ? p[i] : 0u);
    }
    return word;
}

// One row to sort: the first 24 bytes of its key held here, so that nearly every comparison
// reads only this entry; the rest of the key, when there is one, stays in the key buffer.
constexpr size_t HeadBytes = 24;
struct TSortEntry {
    uint64_t Head[3];
    uint32_t Tie; // the place among equal rows: AreaList position, rows outside it after
    uint32_t Row; // index into the rows and their keys
};

// The byte of an entry's head at depth (0 to HeadBytes - 1).
inline unsigned HeadByte(const TSortEntry& e, size_t depth) {
    return static_cast<unsigned>(e.Head[depth / 8] >> (56 - 8 * (depth % 8))) & 0xFFu;
}

// Below this many entries a comparison sort is quicker than another pass over the bytes.
constexpr size_t RadixMinEntries = 48;

// Sorts entries[0, n) whose heads agree in their first depth bytes, by less: into buckets by
// their head's next byte, one byte after the other, so that the work per row stays the same
// however many rows there are; less sorts what is left (small buckets, equal heads). The order
// of the buckets is less's order, since less compares the heads first, byte by byte. spare
// holds n entries for the moves.
template <typename TLess>
void SortByHeads(TSortEntry* entries, TSortEntry* spare, size_t n, size_t depth,
                 const TLess& less) {
    size_t counts[256];
    for (;;) {
        if (n < RadixMinEntries || depth == HeadBytes) {
            std::sort(entries, entries + n, less);
            return;
        }
        std::fill(std::begin(counts), std::end(counts), size_t{0});
        for (size_t i = 0; i < n; ++i) {
            ++counts[HeadByte(entries[i], depth)];
        }
        if (counts[HeadByte(entries[0], depth)] == n) {
            ++depth; // one bucket: on to the next byte without a move
            continue;
        }
        break;
    }
    size_t starts[256];
    size_t at = 0;
    for (size_t b = 0; b < 256; ++b) {
        starts[b] = at;
        at += counts[b];
    }
    size_t next[256];
    std::copy(std::begin(starts), std::end(starts), std::begin(next));
    for (size_t i = 0; i < n; ++i) {
        spare[next[HeadByte(entries[i], depth)]++] = entries[i];
    }
    std::copy(spare, spare + n, entries);
    for (size_t b = 0; b < 256; ++b) {
        if (counts[b] > 1) {
            SortByHeads(entries + starts[b], spare + starts[b], counts[b], depth + 1, less);
        }
    }
}

// The AreaList position of each row of ViewList; a row that AreaList lacks (a deleted area
// shown among the changed ones) gets AreaList's size plus its row index, so such rows come
// after the others, as they stand. ViewList is most often AreaList's order with rows left out
// (ShowAll and the mask build it so), which one pass over both lists finds; otherwise the
// positions are looked up in a table of AreaList's records by address.
std::vector<uint32_t> AreaListPositions(const Datas& d) {
    const size_t rowCount = d.ViewList.size();
    const size_t areaCount = d.AreaList.size();
    std::vector<uint32_t> positions(rowCount);
    size_t row = 0;
    for (size_t i = 0; i < areaCount && row < rowCount; ++i) {
        if (d.AreaList[i].get() == d.ViewList[row]) {
            positions[row++] = static_cast<uint32_t>(i);
        }
    }
    if (row == rowCount) {
        return positions;
    }
    // Open addressing, at most half full; a slot's position is valid where its record is set.
    int slotBits = 4;
    while ((size_t{1} << slotBits) < 2 * areaCount) {
        ++slotBits;
    }
    const size_t slotCount = size_t{1} << slotBits;
    const size_t mask = slotCount - 1;
    std::vector<const TArea*> records(slotCount, nullptr);
    std::vector<uint32_t> places(slotCount, 0);
    const auto slotOf = [slotBits](const TArea* area) {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(area));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
    };
    for (size_t i = 0; i < areaCount; ++i) {
        const TArea* area = d.AreaList[i].get();
        size_t s = slotOf(area);
        while (records[s] != nullptr && records[s] != area) {
            s = (s + 1) & mask;
        }
        if (records[s] == nullptr) {
            records[s] = area;
            places[s] = static_cast<uint32_t>(i);
        }
    }
    for (size_t r = 0; r < rowCount; ++r) {
        const TArea* area = d.ViewList[r];
        size_t s = slotOf(area);
        while (records[s] != nullptr && records[s] != area) {
            s = (s + 1) & mask;
        }
        positions[r] = records[s] == area ? places[s] : static_cast<uint32_t>(areaCount + r);
    }
    return positions;
}

} // namespace

void SortViewList(Datas& d) {
    const std::vector<uint8_t>& allCodes = d.SortScheme.Codes;
    const size_t rowCount = d.ViewList.size();
    if (allCodes.empty() || rowCount < 2) {
        return;
    }
    // Codes of 0 or past the last tag compare every pair equal and add nothing to the order.
    std::vector<uint8_t> codes;
    for (uint8_t code : allCodes) {
        if (IsTagCode(code)) {
            codes.push_back(code);
        }
    }
    const std::vector<uint32_t> positions = AreaListPositions(d);

    // Every row's key, built once from its record; the sort then compares only the keys, and
    // equal keys by AreaList position, which makes the order a total one.
    TKeyBytes keys;
    keys.reserve(rowCount * (codes.size() * 8 + 8));
    std::vector<size_t> starts(rowCount + 1);
    std::vector<TSortEntry> entries(rowCount);
    for (size_t r = 0; r < rowCount; ++r) {
        // The records lie apart in memory, and a record's fields of the codes apart in it:
        // the fields of the record some rows ahead are fetched while this one is read.
        if (r + PrefetchRows < rowCount) {
            const TArea* ahead = d.ViewList[r + PrefetchRows];
            for (uint8_t code : codes) {
                __builtin_prefetch(FieldOf(code, *ahead));
            }
        }
        const TArea& area = *d.ViewList[r];
        starts[r] = keys.size();
        for (uint8_t code : codes) {
            AppendField(keys, code, area);
        }
        entries[r].Tie = positions[r];
        entries[r].Row = static_cast<uint32_t>(r);
    }
    starts[rowCount] = keys.size();
    const unsigned char* bytes = keys.data();
    for (size_t r = 0; r < rowCount; ++r) {
        const unsigned char* key = bytes + starts[r];
        const size_t size = starts[r + 1] - starts[r];
        for (size_t w = 0; w < 3; ++w) {
            entries[r].Head[w] = KeyWord(key, size, 8 * w);
        }
    }

    const auto less = [&](const TSortEntry& x, const TSortEntry& y) {
        for (size_t w = 0; w < 3; ++w) {
            if (x.Head[w] != y.Head[w]) {
                return x.Head[w] < y.Head[w];
            }
        }
        const size_t xSize = starts[x.Row + 1] - starts[x.Row];
        const size_t ySize = starts[y.Row + 1] - starts[y.Row];
        const size_t common = std::min(xSize, ySize);
        if (common > HeadBytes) {
            const int r = std::memcmp(bytes + starts[x.Row] + HeadBytes,
                                      bytes + starts[y.Row] + HeadBytes, common - HeadBytes);
            if (r != 0) {
                return r < 0;
            }
        }
        if (xSize != ySize) {
            return xSize < ySize;
        }
        return x.Tie < y.Tie;
    };
    std::vector<TSortEntry> spare(entries.size());
    SortByHeads(entries.data(), spare.data(), rowCount, 0, less);
    std::vector<TArea*> sorted(rowCount);
    for (size_t r = 0; r < rowCount; ++r) {
        sorted[r] = d.ViewList[entries[r].Row];
    }
    d.ViewList = std::move(sorted);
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

std::optional<std::string_view> GridCellHeldText(const TArea& area, uint8_t code) {
    switch (code) {
    case tcName:
        return std::string_view(area.Name);
    case tcAka:
        return area.Flags.Aka.view();
    case tcGroup:
        return area.Group.view();
    case tcDesc:
        return std::string_view(area.Desc);
    default:
        return std::nullopt;
    }
}

std::string GridCellText(const Datas& d, const TSettings& settings, const TArea& area,
                         uint8_t code) {
    if (const std::optional<std::string_view> held = GridCellHeldText(area, code)) {
        return std::string(*held);
    }
    const bool useDefaults = settings.Config.ConvertDefaultAreaFlags;
    switch (code) {
    case tcType:
        return std::string(AreaTypeText(area.AreaType));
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
    default:
        return {};
    }
}
