#include "config/sqafixsave.h"

#include "areas/datas.h"
#include "areas/host.h"
#include "config/ewords.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "config/tagindex.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/parallel.h"
#include "settings/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// The writer's short paths (the plain statement, the plain line head, the guess of the next
// area) are taken; off, every statement and line takes the general path.
bool ShortPaths = true;

// The bytes that keep a word from being one plain word of a statement: a blank, a tab, a
// double quote or a line break.
constexpr std::array<bool, 256> UnplainBytes = [] {
    std::array<bool, 256> bytes{};
    for (const char c : {' ', '\t', '"', '\r', '\n'}) {
        bytes[static_cast<unsigned char>(c)] = true;
    }
    return bytes;
}();

// True when word holds none of the characters that could make it anything but one plain word
// of a statement (a blank, a tab, a double quote or a line break) and does not begin a comment.
bool PlainSqaFixWord(std::string_view word) {
    if (!word.empty() && (word[0] == ';' || word[0] == '%')) {
        return false;
    }
    for (char c : word) {
        if (UnplainBytes[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return true;
}

// The two conversions of the code pages as tables of bytes (both pages are single-byte pages),
// so that a description is converted straight into its statement, with no string of its own.
struct TDescTables {
    explicit TDescTables(const TCodePages& pages) {
        for (size_t b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const std::string ansi = pages.OemToAnsi(one);
            const std::string oem = pages.AnsiToOem(one);
            Usable = Usable && ansi.size() == 1 && oem.size() == 1;
            OemAnsi[b] = ansi.empty() ? '?' : ansi[0];
            AnsiOem[b] = oem.empty() ? '?' : oem[0];
        }
    }
    std::array<char, 256> OemAnsi{};
    std::array<char, 256> AnsiOem{};
    bool Usable = true; // each byte converts to one byte
};

// The statement of one changed area, built from its record into s, or false with problem set
// when it would not read back as held.
bool SqaFixStatement(const TArea& area, const TCodePages& codePages, std::string& s,
                     std::string& problem) {
    auto check = [&problem](const std::string& word, const char* what) {
        if (PlainSqaFixWord(word)) {
            return true;
        }
        std::string p = WordProblem(word);
        if (p.empty() && !word.empty() && (word[0] == ';' || word[0] == '%')) {
            p = "begins with '" + word.substr(0, 1) + "', which would make it a comment";
        }
        if (!p.empty()) {
            problem = std::string(what) + " \"" + word + "\" " + p;
        }
        return p.empty();
    };
    if (!check(area.Name, "its tag")) {
        return false;
    }
    problem = GroupWordProblem(area.Group, false);
    if (!problem.empty() || !check(area.Group, "its group")) {
        return false;
    }

    s.assign("EchoArea ");
    s += area.Name;
    s.append(area.Name.size() < 29 ? 29 - area.Name.size() : 0, ' ');
    s += ' ';
    s += area.Group;
    s += ' ';
    if (!area.Desc.empty()) {
        problem = AppendDescriptionWord(DescForWriting(area, codePages), false, s);
        if (!problem.empty()) {
            return false;
        }
        s += ' ';
    }
    if (area.Visible == -1) {
        s += "-V ";
    } else if (area.Visible == 1) {
        s += "+V ";
    }
    if (area.Rescan == -1) {
        s += "-R ";
    } else if (area.Rescan == 1) {
        s += "+R ";
    }
    if (area.AccessLevel > 0) {
        s += "-L";
        s += std::to_string(area.AccessLevel);
        s += ' ';
    }
    for (const std::string& word : area.SqaFixExtra) {
        if (!check(word, "the flag word")) {
            return false;
        }
        s += word;
        s += ' ';
    }
    for (const std::string& node : area.Passive) {
        if (!check(node, "the link")) {
            return false;
        }
        if (node[0] == '+' || node[0] == '-') {
            // After the flags every word but a flag is a link: this one would be read as a
            // flag, and the link would be gone.
            problem = "the link \"" + node + "\" begins with '" + node.substr(0, 1) +
                      "', which would make it a flag";
            return false;
        }
        s += node;
        s += ' ';
    }
    s += area.SqaFixComment;
    return true;
}

// The description of area as DescForWriting gives it, appended to out as AppendDescriptionWord
// writes it where the text is one of the two plain forms: enclosed in its only two double
// quotes (as read), or without a double quote; neither holds a line break. False, and nothing
// appended, for any other text.
bool AppendPlainDescription(const TArea& area, const TDescTables& tables, std::string& out) {
    const std::string& desc = area.Desc;
    const std::string& asRead = area.DescOem.str();
    // The description as read while Desc still reads as its conversion, else Desc converted.
    bool keepAsRead = !asRead.empty() && asRead.size() == desc.size();
    for (size_t i = 0; keepAsRead && i < desc.size(); ++i) {
        keepAsRead = tables.OemAnsi[static_cast<unsigned char>(asRead[i])] == desc[i];
    }
    // The text written after a place for an opening quote, then looked at.
    const size_t n = desc.size();
    const size_t at = out.size();
    out.resize(at + n + 2);
    char* const text = &out[at + 1];
    if (keepAsRead) {
        std::memcpy(text, asRead.data(), n);
    } else {
        for (size_t i = 0; i < n; ++i) {
            text[i] = tables.AnsiOem[static_cast<unsigned char>(desc[i])];
        }
    }
    size_t quotes = 0;
    bool lineBreak = false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        quotes += c == '"' ? 1 : 0;
        lineBreak = lineBreak || c == '\r' || c == '\n';
    }
    if (!lineBreak && quotes == 0) {
        out[at] = '"';
        out[at + n + 1] = '"';
        return true;
    }
    if (!lineBreak && quotes == 2 && n >= 2 && text[0] == '"' && text[n - 1] == '"') {
        std::memmove(&out[at], text, n);
        out.resize(at + n);
        return true;
    }
    out.resize(at);
    return false;
}

// The statement of area appended to out as SqaFixStatement builds it, when every word of it is
// plain (a tag, group, flag words and links that hold no blank, tab, double quote or line break
// and begin no comment, no link that begins as a flag, a description without a double quote or
// line break); false otherwise, with out as it was.
bool AppendPlainStatement(const TArea& area, const TDescTables& tables, std::string& out) {
    static constexpr char Blanks[] = "                             ";
    const std::string& group = area.Group.str();
    if (!PlainSqaFixWord(area.Name) || group.empty() || !PlainSqaFixWord(group)) {
        return false;
    }
    const size_t at = out.size();
    out.append("EchoArea ", 9);
    out += area.Name;
    out.append(Blanks, area.Name.size() < 29 ? 29 - area.Name.size() : 0);
    out += ' ';
    out += group;
    out += ' ';
    if (!area.Desc.empty()) {
        if (!AppendPlainDescription(area, tables, out)) {
            out.resize(at);
            return false;
        }
        out += ' ';
    }
    if (area.Visible == -1) {
        out.append("-V ", 3);
    } else if (area.Visible == 1) {
        out.append("+V ", 3);
    }
    if (area.Rescan == -1) {
        out.append("-R ", 3);
    } else if (area.Rescan == 1) {
        out.append("+R ", 3);
    }
    if (area.AccessLevel > 0) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, area.AccessLevel).ptr;
        out.append("-L", 2);
        out.append(digits, static_cast<size_t>(end - digits));
        out += ' ';
    }
    for (const std::string& word : area.SqaFixExtra) {
        if (!PlainSqaFixWord(word)) {
            out.resize(at);
            return false;
        }
        out += word;
        out += ' ';
    }
    for (const TNodeWord node : area.Passive) {
        const std::string& text = node.str();
        if (!PlainSqaFixWord(text) || text[0] == '+' || text[0] == '-') {
            out.resize(at);
            return false;
        }
        out += text;
        out += ' ';
    }
    out += area.SqaFixComment.str();
    return true;
}

// The statement of one changed area appended to out, or false with problem set (and out as it
// was) when it would not read back as held.
bool AppendSqaFixStatement(const TArea& area, const TCodePages& codePages,
                           const TDescTables& tables, std::string& out, std::string& problem) {
    if (ShortPaths && tables.Usable && AppendPlainStatement(area, tables, out)) {
        return true;
    }
    std::string statement;
    if (!SqaFixStatement(area, codePages, statement, problem)) {
        return false;
    }
    out += statement;
    return true;
}

// About the bytes of the statement of area, a little more where it can.
size_t StatementRoom(const TArea& area) {
    size_t room = std::max<size_t>(area.Name.size(), 29) + area.Group.size() + area.Desc.size() +
                  area.SqaFixComment.size() + 32;
    for (const std::string& word : area.SqaFixExtra) {
        room += word.size() + 1;
    }
    for (TNodeWord node : area.Passive) {
        room += node.size() + 1;
    }
    return room;
}

} // namespace

void UseSqaFixShortPaths(bool on) {
    ShortPaths = on;
}

std::string SqaFixStatementProblem(const TArea& area, const TCodePages& codePages) {
    std::string statement;
    std::string problem;
    return SqaFixStatement(area, codePages, statement, problem) ? std::string() : problem;
}

namespace {

// An array of n values left as allocated: each is written before it is read, on the thread
// that fills its part, so that no thread clears the memory first.
template <typename T> class TFilledArray {
public:
    void Allocate(size_t n) {
        Values.reset(new T[n]);
        Count = n;
    }
    size_t size() const { return Count; }
    T& operator[](size_t i) { return Values[i]; }
    const T& operator[](size_t i) const { return Values[i]; }

private:
    std::unique_ptr<T[]> Values;
    size_t Count = 0;
};

struct TSqaFixRun {
    TSavePreview Preview;
    std::vector<const TArea*> Refused;
    std::vector<const TArea*> Done; // new areas whose statements are in the set now
};

// Whether a line is an EchoArea statement, and its tag, where its first two words are plain (no
// double quote in either, no comment among them; of a line whose keyword is another, the first
// word alone): what the general split of the line's head gives. nullopt for any other line.
struct THead {
    bool EchoArea = false; // the keyword is "EchoArea", in any letter case
    std::string_view Tag;
};

std::optional<THead> PlainHead(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const size_t n = line.size();
    size_t i = 0;
    const auto word = [&]() -> std::optional<std::string_view> {
        while (i < n && blank(line[i])) {
            ++i;
        }
        const size_t start = i;
        while (i < n && !blank(line[i])) {
            if (line[i] == '"') {
                return std::nullopt;
            }
            ++i;
        }
        const std::string_view w = line.substr(start, i - start);
        if (!w.empty() && (w[0] == ';' || w[0] == '%')) {
            return std::nullopt;
        }
        return w;
    };
    THead head;
    const std::optional<std::string_view> keyword = word();
    if (!keyword) {
        return std::nullopt;
    }
    head.EchoArea = IsEchoAreaKeyword(*keyword);
    if (!head.EchoArea) {
        return head; // the rest of the line does not matter
    }
    const std::optional<std::string_view> tag = word();
    if (!tag) {
        return std::nullopt;
    }
    head.Tag = *tag;
    return head;
}

// Tags compared as SameTag compares them, equal bytes told first.
struct TSameTag {
    bool operator()(std::string_view a, std::string_view b) const {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0 || SameTag(a, b));
    }
};

// The SqaFix writer's pass over the set. A statement belongs to the first area whose tag is
// the same (SameTag, as the reader matches them); every statement of that tag applies to it
// when read, so a changed area's statement is written at the first of them and the others are
// dropped. Every other line is copied byte for byte.
class TSqaFixRewrite {
    // What became of an area's statement in this pass.
    struct TMarks {
        bool Written = false; // at the first statement of its tag, or appended
        bool Refused = false; // left as it stood
    };
    // By position in AreaList; only the entry of the first area of a tag is used.
    struct TTagEntry {
        uint32_t Ahead = None; // its statement's place among those built ahead
        TMarks Marks{};
    };
    // Statements built ahead, one after the other: the text of each, or that it was refused
    // and why.
    struct TAheadChunk {
        std::string Text;
        std::vector<uint32_t> Ends;                             // where each statement ends in Text
        std::vector<std::pair<uint32_t, std::string>> Problems; // of those refused, in order
    };
    static constexpr size_t ChunkSize = 256; // statements of a chunk
    static constexpr uint32_t None = UINT32_MAX;

public:
    TSqaFixRewrite(const Datas& d, const TSettings& settings, bool preview, TFileOps* ops)
        : D(d), Settings(settings), Ops(ops),
          CodePages(settings.OemCodePage, settings.AnsiCodePage), Tables(CodePages),
          Cfg(settings.Config.SqaFixConfig, 1, settings.Config.AddBackupExtension ? 0 : 1,
              settings.Config.BackupExtension, ops),
          ByTag(d.AreaList.size(), TKeyOfArea{&Tags}) {
        Cfg.CommentChars = "%;";
        Cfg.KeepQuotes = true; // include names are recognised as the reader recognises them
        Cfg.Preview = preview;
        const size_t n = d.AreaList.size();
        Entries.resize(n);
        Facts.Allocate(n);
        // What the pass asks of each area, its tag and the tag's hash, taken on the other
        // threads while the pass reads the lines before the first statement (the include file
        // that holds the statements is read then): on a large node each record is a trip to
        // memory, which the threads make side by side. The pass and the index then read the
        // tags one after the other from the copies.
        Hashes.Allocate(n);
        Tags.Ends.Allocate(n);
        Tags.Texts.resize((n + TTagColumn::ChunkAreas - 1) / TTagColumn::ChunkAreas);
        SharedWhileAhead.emplace();
        FactsBuild = std::make_unique<TBackgroundRanges>(
            Tags.Texts.size(), 1, [this](size_t begin, size_t end) { TakeFacts(begin, end); });
        // A new area's statement goes at the end of the main configuration (or, where a
        // statement of its tag stands already, in its place).
        Cfg.AtFileEnd = [this] {
            if (!MainEnded) {
                MainEnded = true;
                AppendNewAreas();
            }
        };
    }

    // The facts, tags and hashes of the areas of chunks [begin, end) of the tag column.
    void TakeFacts(size_t begin, size_t end) {
        const size_t n = D.AreaList.size();
        for (size_t c = begin; c < end; ++c) {
            const size_t first = c * TTagColumn::ChunkAreas;
            const size_t last = std::min(n, first + TTagColumn::ChunkAreas);
            std::string& text = Tags.Texts[c];
            text.reserve((last - first) * 16);
            for (size_t i = first; i < last; ++i) {
                if (i + 4 < last) {
                    __builtin_prefetch(D.AreaList[i + 4].get());
                }
                const TArea& area = *D.AreaList[i];
                text += area.Name;
                Tags.Ends[i] = static_cast<uint32_t>(text.size());
                Hashes[i] = TAreaIndex::HashOf(area.Name);
                Facts[i] = static_cast<uint8_t>(
                    (area.Changed ? IsChanged : 0) | (area.HasSqaFixStatement ? HasStatement : 0) |
                    (area.SqaFixPending ? IsPending : 0) |
                    (area.ParmaPassive.empty() ? 0 : HasParmaPassive) |
                    (!area.Name.empty() && PlainSqaFixWord(area.Name) ? PlainTag : 0));
            }
        }
    }

    // Once, before the first statement is looked at (or a new area's is written): the facts
    // taken, the statements built ahead started, the index of the areas by tag built.
    void Index() {
        if (Indexed) {
            return;
        }
        Indexed = true;
        FactsBuild->Wait();
        const size_t n = D.AreaList.size();
        // The statements of the changed areas that stand in the set are built on the other
        // threads while the index is built and the pass goes on (see StartNextBatch).
        if (WorkThreads() > 1) {
            Ahead.reserve(n); // address space only: a vector grown step by step touches more
            for (size_t i = 0; i < n; ++i) {
                if ((Facts[i] & (IsChanged | HasStatement)) == (IsChanged | HasStatement)) {
                    Entries[i].Ahead = static_cast<uint32_t>(Ahead.size());
                    Ahead.push_back(D.AreaList[i].get());
                }
            }
            Chunks.resize((Ahead.size() + ChunkSize - 1) / ChunkSize);
            StartNextBatch();
        }
        // The first area of each tag, the index's slots asked for a few areas ahead.
        constexpr size_t SlotsAhead = 8;
        for (size_t i = 0; i < std::min(n, SlotsAhead); ++i) {
            ByTag.Prefetch(Hashes[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + SlotsAhead < n) {
                ByTag.Prefetch(Hashes[i + SlotsAhead]);
            }
            const bool isNew = ByTag.Enter(static_cast<uint32_t>(i), Hashes[i]) == i;
            uint8_t& facts = Facts[i];
            facts = static_cast<uint8_t>(facts | (isNew ? FirstOfTag : 0));
            if ((facts & IsPending) != 0) {
                NewAreas.push_back(D.AreaList[i].get());
            }
        }
        Hashes = TFilledArray<uint32_t>();
        // The statements of a deleted area's tag go with it, unless an area of that tag is
        // left, to which they then apply.
        for (const auto& area : D.DeletedAreas) {
            if (area->SqaFixPending && ByTag.Find(area->Name) == TAreaIndex::None) {
                DeletedTags.insert(area->Name);
            }
        }
    }

    TSqaFixRun Run() {
        TLineWords words;
        std::string_view line;
        while (Cfg.ReadLine(line)) {
            // Only the keyword and the tag matter here, read as the reader reads them: up
            // to the line's trailing comment. Most lines begin with two plain words, read as
            // they stand; the others are split.
            if (ShortPaths) {
                if (Indexed && StatementOfNext(line)) {
                    WriteStatementOf(static_cast<uint32_t>(Next), Tags.Of(Next));
                    continue;
                }
                if (const std::optional<THead> head = PlainHead(line)) {
                    if (head->EchoArea) {
                        WriteSqaFixStatement(head->Tag);
                    } else {
                        Cfg.CopyLine();
                    }
                    continue;
                }
            }
            // The first two words, up to a comment that begins among them: the words before
            // a comment are the same whether the rest of the line is looked at or not.
            std::string_view head = line.substr(0, PrefixOfWords(line, 2));
            head = head.substr(0, std::min(head.size(), SqaFixCommentStart(head)));
            if (SplitConfigLine(head, TLineCase::SqaFix, words) >= 0 &&
                words.Words[0] == "ECHOAREA") {
                WriteSqaFixStatement(words.Word(1));
            } else {
                Cfg.CopyLine();
            }
        }
        Index();
        for (const TArea* area : NewAreas) {
            if (MarksOf(area).Written) {
                Result.Done.push_back(area);
            }
        }
        if (Cfg.Preview) {
            Result.Preview.Outputs = Cfg.TakeOutputs();
        }
        return std::move(Result);
    }

    // What a preview keeps of each file (before Run).
    void KeepInPreview(TPreviewKind kind) { Cfg.PreviewKind = kind; }

    // The Squish statements a save would leave as they stand, from a preview at hand.
    void KnowSquishLeftAsRead(const std::vector<const TArea*>& areas) {
        SquishLeftAsRead.emplace(areas.begin(), areas.end());
    }

private:
    // The position of the first area of tag, or None when no area has it.
    uint32_t FirstOf(std::string_view tag) const { return ByTag.Find(tag); }

    // The same for the tag of a statement met in the pass. The statements mostly follow the
    // areas' order: the next area after the one found last that is the first of its tag and
    // had a statement when read (of the next few) is looked at first, the index only when it
    // is not the one.
    uint32_t FirstOfStatement(std::string_view tag) {
        if (ShortPaths && Next < Facts.size() && (Facts[Next] & FirstOfTag) != 0 &&
            TSameTag()(Tags.Of(Next), tag)) {
            return static_cast<uint32_t>(Next);
        }
        return FirstOf(tag);
    }

    // The guess of the next statement's area after a statement of the area at found.
    void Advance(uint32_t found) {
        constexpr uint8_t Expected = FirstOfTag | HasStatement;
        constexpr size_t Steps = 8; // a statement far on is left to the index
        Next = size_t{found} + 1;
        for (size_t step = 0;
             step < Steps && Next < Facts.size() && (Facts[Next] & Expected) != Expected; ++step) {
            ++Next;
        }
    }

    TMarks& MarksOf(const TArea* area) {
        const uint32_t first = FirstOf(area->Name);
        if (first != None && D.AreaList[first].get() == area) {
            return Entries[first].Marks;
        }
        return OtherMarks[area];
    }

    void AppendNewAreas() {
        Index();
        for (const TArea* area : NewAreas) {
            TMarks& marks = MarksOf(area);
            if (marks.Written || marks.Refused) {
                continue;
            }
            std::string problem;
            if (!BuildStatement(*area, problem)) {
                Result.Preview.Refusals.push_back({area->Name, problem, Cfg.CurrentFile, 0});
                Result.Refused.push_back(area);
                marks.Refused = true;
                continue;
            }
            Cfg.WriteLine(Statement);
            marks.Written = true;
        }
    }

    // One EchoArea line, of the tag given (empty when the line has none).
    void WriteSqaFixStatement(std::string_view tag) {
        Index();
        WriteStatementOf(FirstOfStatement(tag), tag);
    }

    // Whether line is, as PlainHead reads it, an EchoArea statement of the tag of the area
    // guessed next (FirstOfStatement), in the form most lines have: the keyword first on the
    // line, then blanks and the tag as the area holds it, a plain word. False for any other
    // line, which may be one all the same.
    bool StatementOfNext(std::string_view line) const {
        if (Next >= Facts.size() ||
            (Facts[Next] & (FirstOfTag | PlainTag)) != (FirstOfTag | PlainTag) || line.size() < 9 ||
            !IsEchoAreaKeyword(line.substr(0, 8))) {
            return false;
        }
        size_t i = 8;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::string_view tag = Tags.Of(Next);
        return i > 8 && line.size() - i >= tag.size() &&
               std::memcmp(line.data() + i, tag.data(), tag.size()) == 0 &&
               (line.size() - i == tag.size() || line[i + tag.size()] == ' ' ||
                line[i + tag.size()] == '\t');
    }

    // One EchoArea line of tag, whose first area is first (None when no area has it).
    void WriteStatementOf(uint32_t first, std::string_view tag) {
        Index();
        if (first != None) {
            Advance(first);
        }
        if (first == None && DeletedTags.count(tag) != 0) {
            return; // the statement of a deleted area
        }
        if (first == None || (Facts[first] & IsChanged) == 0 || Entries[first].Marks.Refused) {
            Cfg.CopyLine();
            return;
        }
        const TArea* area = D.AreaList[first].get();
        TTagEntry& entry = Entries[first];
        TMarks& marks = entry.Marks;
        if (marks.Written) {
            return; // the area's statement stands at the first of its statements
        }
        std::string problem;
        std::string_view statement;
        bool built = false;
        if (entry.Ahead != None) {
            built = TakeAhead(entry.Ahead, statement, problem);
        } else {
            built = BuildStatement(*area, problem);
            statement = Statement;
        }
        if (built && (Facts[first] & HasParmaPassive) != 0 && SquishKeepsPassiveWords(*area)) {
            built = false;
            problem = "its Squish statement stays as it stood, with the \"-y\" words whose "
                      "passive links this statement would name a second time";
        }
        if (!built) {
            Result.Preview.Refusals.push_back(
                {area->Name, problem, Cfg.CurrentFile, Cfg.CurrentLine});
            Result.Refused.push_back(area);
            marks.Refused = true;
            Cfg.CopyLine();
            return;
        }
        Cfg.WriteLine(statement);
        marks.Written = true;
    }

    // The statements of the changed areas that have statements in the set are built on the
    // other threads (each from its area's record and the code pages alone), a batch of chunks
    // at a time: the next batch while the pass copies in the statements of the one before. A
    // changed area met otherwise (its statement appended, or in the set though none was read
    // into it) is built by the pass; a statement built for an area that is not the first of
    // its tag is not used.
    void StartNextBatch() {
        if (Building < Chunks.size()) {
            if (!SharedWhileAhead) {
                SharedWhileAhead.emplace();
            }
            // Each batch twice the one before, which the pass copies in while it is built:
            // the first comes soon, the threads are started a few times only.
            const size_t begin = Building;
            const size_t end = std::min(Chunks.size(), begin + std::max<size_t>(begin, 64));
            Building = end;
            NextBuild = std::make_unique<TBackgroundRanges>(
                end - begin, 1,
                [this, begin](size_t b, size_t e) { BuildChunks(begin + b, begin + e); });
        }
    }

    // Builds the statements of chunks [begin, end).
    void BuildChunks(size_t begin, size_t end) {
        std::string problem;
        for (size_t c = begin; c < end; ++c) {
            TAheadChunk& chunk = Chunks[c];
            const size_t last = std::min(Ahead.size(), (c + 1) * ChunkSize);
            // Room for the chunk's statements at once: a buffer grown step by step would
            // leave the memory of each step touched.
            size_t room = 0;
            for (size_t i = c * ChunkSize; i < last; ++i) {
                room += StatementRoom(*Ahead[i]);
            }
            chunk.Text.reserve(room);
            chunk.Ends.reserve(last - c * ChunkSize);
            for (size_t i = c * ChunkSize; i < last; ++i) {
                // Each statement is built in place, after the one before.
                if (!AppendSqaFixStatement(*Ahead[i], CodePages, Tables, chunk.Text, problem)) {
                    chunk.Problems.emplace_back(static_cast<uint32_t>(i - c * ChunkSize),
                                                std::move(problem));
                }
                chunk.Ends.push_back(static_cast<uint32_t>(chunk.Text.size()));
            }
        }
    }

    // Chunk c built: the batches up to it waited for (each wait starting the next batch).
    void WaitForChunk(size_t c) {
        while (c >= Built) {
            NextBuild->Wait();
            Built = Building;
            StartNextBatch();
        }
    }

    // The statement of area built into Statement, or false with problem set.
    bool BuildStatement(const TArea& area, std::string& problem) {
        Statement.clear();
        return AppendSqaFixStatement(area, CodePages, Tables, Statement, problem);
    }

    // The statement built ahead at place i, viewed where it was built, or false with problem
    // set.
    bool TakeAhead(uint32_t i, std::string_view& statement, std::string& problem) {
        WaitForChunk(i / ChunkSize);
        const TAheadChunk& chunk = Chunks[i / ChunkSize];
        const size_t j = i % ChunkSize;
        const auto refused = std::lower_bound(
            chunk.Problems.begin(), chunk.Problems.end(), j,
            [](const std::pair<uint32_t, std::string>& p, size_t at) { return p.first < at; });
        if (refused != chunk.Problems.end() && refused->first == j) {
            problem = refused->second;
            return false;
        }
        const size_t start = j == 0 ? 0 : chunk.Ends[j - 1];
        statement = std::string_view(chunk.Text).substr(start, chunk.Ends[j] - start);
        // The statements further on, built on another core, asked for ahead of their turn.
        if (chunk.Ends[j] + 256 < chunk.Text.size()) {
            __builtin_prefetch(chunk.Text.data() + chunk.Ends[j] + 256);
        }
        return true;
    }

    // Outside ParmaTosser mode the passive links of an area's "-y" words are written into its
    // SqaFix statement, and the Squish save leaves the words out; where that save leaves the
    // Squish statement as it stood instead, the words stay there, and the SqaFix statement is
    // left as it stood too.
    bool SquishKeepsPassiveWords(const TArea& area) {
        if (Settings.Config.ParmaTosserCompatible || area.ParmaPassive.empty()) {
            return false;
        }
        if (!SquishLeftAsRead) {
            SquishLeftAsRead.emplace();
            const std::optional<std::vector<const TArea*>> left =
                SquishStatementsLeftAsRead(D, Settings, Ops);
            SquishAllLeft = !left;
            if (left) {
                SquishLeftAsRead->insert(left->begin(), left->end());
            }
        }
        return SquishAllLeft || SquishLeftAsRead->count(&area) != 0;
    }

    const Datas& D;
    const TSettings& Settings;
    TFileOps* Ops;
    std::optional<std::unordered_set<const TArea*>> SquishLeftAsRead;
    bool SquishAllLeft = false;
    const TCodePages CodePages;
    const TDescTables Tables;
    TCfgFiles Cfg;
    // The tags of the areas by position in AreaList, copied one after the other in chunks of
    // ChunkAreas areas (each chunk filled by one thread).
    struct TTagColumn {
        static constexpr size_t ChunkAreas = 4096;
        std::vector<std::string> Texts; // by chunk
        TFilledArray<uint32_t> Ends;    // by area: where its tag ends in its chunk's text
        std::string_view Of(size_t i) const {
            const size_t start = i % ChunkAreas == 0 ? 0 : Ends[i - 1];
            return std::string_view(Texts[i / ChunkAreas]).substr(start, Ends[i] - start);
        }
    };
    TTagColumn Tags;
    // The areas by tag (SameTag): the position in AreaList of the first area of each tag, and
    // by it the tag's entry.
    struct TKeyOfArea {
        const TTagColumn* Tags;
        std::string_view operator()(uint32_t i) const { return Tags->Of(i); }
    };
    using TAreaIndex = TTagIndex<TKeyOfArea, TTagHash, TSameTag>;
    TAreaIndex ByTag;
    std::vector<TTagEntry> Entries;
    // By position in AreaList: what the pass asks of each area, without a look at its record.
    enum : uint8_t {
        FirstOfTag = 1,       // the first area of its tag
        IsChanged = 2,        // Changed
        HasStatement = 4,     // HasSqaFixStatement
        IsPending = 8,        // SqaFixPending
        HasParmaPassive = 16, // ParmaPassive not empty
        PlainTag = 32         // the tag is one plain word (PlainSqaFixWord), not empty
    };
    TFilledArray<uint8_t> Facts;
    size_t Next = 0; // the area after the one whose statement was met last
    // The marks of a new area that is not the first of its tag (its statement is appended).
    std::unordered_map<const TArea*, TMarks> OtherMarks;
    std::unordered_set<std::string_view, TTagHash, TTagEqual> DeletedTags;
    std::vector<const TArea*> NewAreas; // whose statements are still to be written
    std::string Statement;              // the one being built, kept for the next
    std::vector<const TArea*> Ahead;    // the areas whose statements are built ahead
    std::vector<TAheadChunk> Chunks;    // their statements
    size_t Built = 0;                   // chunks [0, Built) are built
    size_t Building = 0;                // chunks [Built, Building) are being built
    // Held while the facts are taken or a batch is built (the threads end before it goes).
    std::optional<TSharedNodeWords> SharedWhileAhead;
    std::unique_ptr<TBackgroundRanges> NextBuild;
    TFilledArray<uint32_t> Hashes; // by position in AreaList, until the index is built
    std::unique_ptr<TBackgroundRanges> FactsBuild;
    bool Indexed = false;
    bool MainEnded = false;
    TSqaFixRun Result;
};

TSqaFixRun RunSqaFixRewrite(const Datas& d, const TSettings& settings, bool preview, TFileOps* ops,
                            const std::vector<const TArea*>* squishLeftAsRead = nullptr,
                            TPreviewKind kind = TPreviewKind::Full) {
    TSqaFixRewrite rewrite(d, settings, preview, ops);
    rewrite.KeepInPreview(kind);
    if (squishLeftAsRead != nullptr) {
        rewrite.KnowSquishLeftAsRead(*squishLeftAsRead);
    }
    return rewrite.Run();
}

} // namespace

TSavePreview PreviewSqaFixConfig(const Datas& d, const TSettings& settings, TFileOps* ops,
                                 const std::vector<const TArea*>* squishLeftAsRead,
                                 TPreviewKind kind) {
    if (!settings.SqaFixInUse()) {
        return TSavePreview();
    }
    return RunSqaFixRewrite(d, settings, true, ops, squishLeftAsRead, kind).Preview;
}

TSaveResult SaveSqaFixConfig(Datas& d, const TSettings& settings, THost& host, TFileOps* ops) {
    if (!settings.SqaFixInUse()) {
        return TSaveResult::NothingToSave;
    }
    if (ChangedAreaCount(d) == 0) {
        return TSaveResult::NothingToSave;
    }
    if (!host.Ask("Save SqaFix Config with all changes?")) {
        return TSaveResult::Declined;
    }
    host.ShowInfo("Saving SqaFix Config...");

    TSqaFixRun run;
    if (!RunSave(host, "SqaFix Config", [&] {
            host.ShowAll();
            run = RunSqaFixRewrite(d, settings, false, ops);
        })) {
        // An earlier save's flag must not let the Squish save clear the marks of this one.
        d.SqaFixSaved = false;
        return TSaveResult::Failed;
    }
    host.HideInfo();
    for (const TArea* area : run.Done) {
        const_cast<TArea*>(area)->SqaFixPending = 0;
    }
    for (const auto& area : d.DeletedAreas) {
        area->SqaFixPending = 0;
    }
    d.SqaFixSaved = true;
    ClearChanged(d, settings, host);
    if (!run.Refused.empty()) {
        // Marks still waiting for the Squish save: that save must not clear the marks of the
        // areas left unsaved here, so this save does not count as complete.
        d.SqaFixSaved = false;
    }
    KeepRefusedChanged(d, host, run.Refused);
    ReportRefusals(host, "SqaFix Config", run.Preview.Refusals);
    return TSaveResult::Saved;
}
