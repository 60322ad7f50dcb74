#include "config/squishsave.h"

#include "areas/datas.h"
#include "areas/host.h"
#include "areas/nodes.h"
#include "config/ewords.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/tagindex.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/parallel.h"
#include "settings/settings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool HeldLinkShortPath = true; // see UseHeldLinkShortPath
bool LineHeadShortPath = true; // see UseSquishLineHeadShortPath

// What a character is to the words of a statement line: a blank or tab ends a word outside
// double quotes, a double quote opens or closes them, and a line break or a ';' could make a
// word anything but one plain word. Looked up once a character.
enum : uint8_t { BlankChar = 1, QuoteChar = 2, UnsafeChar = 4 };
struct TCharClasses {
    uint8_t Of[256] = {};
    TCharClasses() {
        Of[static_cast<unsigned char>(' ')] = BlankChar;
        Of[static_cast<unsigned char>('\t')] = BlankChar;
        Of[static_cast<unsigned char>('"')] = QuoteChar;
        Of[static_cast<unsigned char>('\r')] = UnsafeChar;
        Of[static_cast<unsigned char>('\n')] = UnsafeChar;
        Of[static_cast<unsigned char>(';')] = UnsafeChar;
    }
};
const TCharClasses CharClasses;
inline uint8_t CharClass(char c) {
    return CharClasses.Of[static_cast<unsigned char>(c)];
}

// Squish's parser takes at most 127 words a line.
constexpr int MaxWordsPerLine = 127;

std::string_view KeywordOf(uint8_t areaType) {
    switch (areaType) {
    case atNetArea:
        return "NetArea ";
    case atBadArea:
        return "BadArea ";
    case atDupeArea:
        return "DupeArea ";
    default:
        return "EchoArea ";
    }
}

// The main address as the reader knows it at a line (the first ADDRESS line's), with what the
// statements need of it worked out once.
struct TMainAddress {
    std::string Text;
    TAddrRef Ref;
    bool Full = false; // a full address: links under it are held as one chain

    void Assign(std::string_view text) {
        Text.assign(text);
        Ref = AddrRefOf(Text);
        Full = IsFullAddress(Text);
    }
};

// A node word as a statement is built: its parts when it is a well-formed address (its text
// follows from them), else its text as held. Two forms compare as their texts.
struct TWordForm {
    TAddrWord Parts;
    std::string_view Text; // the word as held: its text when it is no address, or Held
    bool Held = false;     // the word as held (Text is its text)
    bool Complete = false; // a full form with a zone: it reads as itself wherever it stands

    size_t size() const {
        return Held || !Parts.WellFormed ? Text.size() : AddressWordLength(Parts);
    }
    std::string str() const {
        return Parts.WellFormed ? AddressWordText(Parts) : std::string(Text);
    }
    friend bool operator==(const TWordForm& a, const TWordForm& b) {
        if (a.Parts.WellFormed != b.Parts.WellFormed) {
            return false;
        }
        return a.Parts.WellFormed ? SameWordText(a.Parts, b.Parts) : a.Text == b.Text;
    }
    friend bool operator!=(const TWordForm& a, const TWordForm& b) { return !(a == b); }
};

// The form of node as it reads against ref (which moves along), and the same of a form.
TWordForm Made(const TAddrWord& parts, std::string_view text) {
    TWordForm form{parts, text};
    form.Complete = parts.WellFormed && !parts.Zone.Missing();
    return form;
}
TWordForm FullForm(TAddrRef& ref, TNodeWord node) {
    return Made(FullAddressPartsOf(ref, node.Address()), node.view());
}
TWordForm FullForm(TAddrRef& ref, const TWordForm& word) {
    return Made(FullAddressPartsOf(ref, word.Parts), word.Text);
}
TWordForm ShortForm(TAddrRef& ref, const TWordForm& word) {
    return Made(ShortAddressParts(ref, word.Parts), word.Text);
}

// The two forms are one address as NormalAddress compares them.
bool SameAddress(const TWordForm& a, const TWordForm& b) {
    if (a.Parts.WellFormed && b.Parts.WellFormed) {
        return SameWordAddress(a.Parts, b.Parts);
    }
    return ::SameAddress(a.str(), b.str());
}

// True when word holds none of the characters that could make it anything but one plain word
// of a statement: a blank, a tab, a double quote, a line break or a ';'.
bool PlainWord(std::string_view word) {
#if defined(__SSE2__)
    // 16 bytes at a time while 16 are left, the rest one by one.
    while (word.size() >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.data()));
        const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(is('"'), is(';'))),
            _mm_or_si128(is('\r'), is('\n')));
        if (_mm_movemask_epi8(any) != 0) {
            return false;
        }
        word.remove_prefix(16);
    }
#endif
    for (char c : word) {
        if ((CharClass(c) & (BlankChar | QuoteChar | UnsafeChar)) != 0) {
            return false;
        }
    }
    return true;
}

// A tag kept from one line to the next, its bytes copied into room that only grows: cheaper
// than a string's assignment for every statement line.
class TKeptTag {
public:
    void Assign(std::string_view tag) {
        if (tag.size() > Room.size()) {
            Room.resize(std::max(tag.size(), 2 * Room.size()));
        }
        if (!tag.empty()) {
            std::memcpy(Room.data(), tag.data(), tag.size());
        }
        Size = tag.size();
    }
    std::string_view View() const { return std::string_view(Room.data(), Size); }

private:
    std::string Room;
    size_t Size = 0;
};

// The lines of one statement as they are built, one after the other in one text: every line
// begins with the head; with a limit above 256 a node word that would make its line reach the
// limit, or hold a 128th word, begins a new line. One is kept for every statement of a pass.
// A statement begins after those the text holds already (Clear empties it): several built one
// after the other stand side by side, each line of each where it will be read from.
class TStatementLines {
public:
    void Begin(std::string_view keyword, std::string_view tag, std::string_view path,
               int32_t limit) {
        // The head is written once, as the first line's; a continuation line copies it.
        const size_t tagPad = (tag.size() < 29 ? 29 - tag.size() : 0) + 1;
        const size_t pathPad = (path.size() < 19 ? 19 - path.size() : 0) + 1;
        HeadSize = keyword.size() + tag.size() + tagPad + path.size() + pathPad;
        Split = limit > 256;
        Limit = static_cast<size_t>(limit);
        Base = Size;
        char* p = Copy(Room(HeadSize), keyword);
        p = Copy(p, tag);
        std::memset(p, ' ', tagPad);
        p = Copy(p + tagPad, path);
        std::memset(p, ' ', pathPad);
        BeginLine(Base);
        Ends.clear();
    }

    // The text holds no statement.
    void Clear() { Size = 0; }
    // The statement begun last is taken out again (one that was refused).
    void Drop() {
        Size = Base;
        Ends.clear();
    }
    // Room for about size bytes of statements at once.
    void Reserve(size_t size) {
        if (size > Capacity) {
            Grow(size);
        }
    }

    // A word and its blank: prefix and rest (a flag and its value, or a node's prefix and
    // the node).
    void AppendWord(std::string_view prefix, std::string_view rest) {
        char* p = Room(prefix.size() + rest.size() + 1);
        p = Copy(p, prefix);
        p = Copy(p, rest);
        *p = ' ';
        ++Words;
    }
    // A word without a prefix (a link as held) and its blank.
    void AppendWord(std::string_view word) {
        char* p = Copy(Room(word.size() + 1), word);
        *p = ' ';
        ++Words;
    }
    void AppendWord(std::string_view prefix, const TWordForm& word) {
        if (word.Held || !word.Parts.WellFormed) {
            AppendWord(prefix, word.Text);
            return;
        }
        char* p = Room(prefix.size() + AddressWordLength(word.Parts) + 1);
        p = Copy(p, prefix);
        p = PutAddressWord(p, word.Parts);
        *p = ' ';
        ++Words;
    }

    // Whether a node word of this length still fits on the current line.
    bool Fits(size_t length) const {
        // At the start of a line a new line would gain nothing; without a limit every word
        // fits (FitEnd and WordLimit out of reach).
        return Size == HeadEnd || (Size + length < FitEnd && Words < WordLimit);
    }

    // The current line is ended and a continuation line begun with the head.
    void Break() {
        Ends.push_back(Size);
        const size_t start = Size;
        char* at = Room(HeadSize); // first: it may move the text
        std::memcpy(at, Text.get() + Base, HeadSize);
        BeginLine(start);
    }

    // The node words from at on, each with prefix and its blank, as AppendWord would append
    // them one by one after a Fits(prefix.size() + its size) that holds, while take(its parts)
    // holds and the buffer has room without growing. Where it stopped (end, or the first word
    // not appended); last: the parts of the last word appended, or null.
    template <typename TTake>
    const TNodeWord* AppendRun(std::string_view prefix, const TNodeWord* at, const TNodeWord* end,
                               TTake take, const TAddrWord*& last) {
        // The state of the line in locals: the bytes written could alias the members.
        size_t size = Size;
        int words = Words;
        const size_t capacity = Capacity;
        // A word of length fits while size + length stays below this (the room for it and
        // its blank, and Fits away from the line's start), and the words below wordLimit.
        const size_t lineBound = std::min(FitEnd, capacity);
        const int lineWords = WordLimit;
        size_t bound = lineBound;
        int wordLimit = lineWords;
        if (size == HeadEnd) {
            // At the line's start the first word fits whatever its length: room is all.
            bound = capacity;
            wordLimit = INT_MAX;
        }
        char* const text = Text.get();
        last = nullptr;
        for (; at != end; ++at) {
            const TAddrWord& parts = at->Address();
            if (!take(parts)) {
                break;
            }
            const std::string_view word = at->view();
            const size_t length = prefix.size() + word.size();
            if (size + length >= bound || words >= wordLimit) {
                break;
            }
            bound = lineBound;
            wordLimit = lineWords;
            char* p = Copy(text + size, prefix);
            p = Copy(p, word);
            *p = ' ';
            size += length + 1;
            ++words;
            last = &parts;
        }
        Size = size;
        Words = words;
        return at;
    }

    bool AtLineStart() const { return Size == HeadEnd; }
    bool IsContinuation() const { return !Ends.empty(); }
    size_t LineIndex() const { return Ends.size(); }

    // The statement ends with comment (kept as it stood) at the end of its last line. A
    // comment that would make its line reach the limit goes on a continuation line of its own.
    void Finish(const std::string& comment) {
        if (!comment.empty()) {
            if (Split && !AtLineStart() && LineSize() + comment.size() >= Limit) {
                Break();
            }
            Put(comment);
        }
        Ends.push_back(Size);
    }

    // The finished statement's lines, and where each ends in the text.
    size_t LineCount() const { return Ends.size(); }
    std::string_view Line(size_t i) const {
        const size_t start = i == 0 ? Base : Ends[i - 1];
        return std::string_view(Text.get() + start, Ends[i] - start);
    }
    size_t LineEnd(size_t i) const { return Ends[i]; }
    // The text from..to of the statements it holds.
    std::string_view View(size_t from, size_t to) const {
        return std::string_view(Text.get() + from, to - from);
    }

private:
    size_t LineSize() const { return Size - LineStart; }

    // A line whose head stands at start (written already): what Fits compares with.
    void BeginLine(size_t start) {
        LineStart = start;
        HeadEnd = start + HeadSize;
        FitEnd = Split ? start + Limit : SIZE_MAX;
        WordLimit = Split ? MaxWordsPerLine : INT_MAX;
        Words = 3;
    }

    // Room for n more bytes at the end of the text: where they go. The buffer only grows, and
    // is kept from one statement to the next; the bytes beyond Size are never read, so none
    // are filled in before they are written.
    char* Room(size_t n) {
        if (Size + n > Capacity) {
            Grow(std::max(2 * Capacity, Size + n + 256));
        }
        char* at = Text.get() + Size;
        Size += n;
        return at;
    }
    void Grow(size_t capacity) {
        std::unique_ptr<char[]> text(new char[capacity]);
        if (Size != 0) {
            std::memcpy(text.get(), Text.get(), Size);
        }
        Text = std::move(text);
        Capacity = capacity;
    }
    // Most words are short: those are copied in a few moves of their own instead of a call.
    static char* Copy(char* out, std::string_view text) {
        const char* in = text.data();
        const size_t n = text.size();
        if (n >= 8 && n <= 16) {
            std::memcpy(out, in, 8);
            std::memcpy(out + n - 8, in + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(out, in, 4);
            std::memcpy(out + n - 4, in + n - 4, 4);
        } else if (n < 4) {
            if (n != 0) {
                out[0] = in[0];
                out[n / 2] = in[n / 2];
                out[n - 1] = in[n - 1];
            }
        } else {
            std::memcpy(out, in, n);
        }
        return out + n;
    }
    void Put(std::string_view text) { Copy(Room(text.size()), text); }

    size_t HeadSize = 0; // the head of every line: the first HeadSize bytes from Base
    bool Split = false;
    size_t Limit = 0;
    std::unique_ptr<char[]> Text; // the lines so far, the current one last: its first Size bytes
    size_t Capacity = 0;
    size_t Size = 0;
    size_t Base = 0;          // where the statement begun last begins in Text
    size_t LineStart = 0;     // where the current line begins in Text
    size_t HeadEnd = 0;       // where its head ends
    size_t FitEnd = 0;        // a word fits while the line ends before this
    int WordLimit = 0;        // and while it holds fewer words than this
    std::vector<size_t> Ends; // where each finished line ends in Text
    int Words = 3;
};

// About the bytes of the statement of area, a little more where it can: the words as held, with
// their prefixes and blanks, and the head of every line. A node word is counted at the length
// most have, so that the lists are not walked twice (a longer statement grows its buffer).
size_t StatementRoom(const TArea& area, int32_t limit) {
    constexpr size_t NodeRoom = 12; // "2:5020/1234.5" and its blank, a prefix now and then
    size_t words = area.SquishComment.size() + area.Flags.Aka.size() + area.Desc.size() +
                   area.Group.size() + 64;
    for (const TNodeList* list :
         {&area.Links, &area.ReadOnly, &area.Update, &area.SeenBy, &area.Passive}) {
        words += list->size() * NodeRoom;
    }
    for (const std::string& word : area.SquishExtra) {
        words += word.size() + 1;
    }
    for (const std::string& word : area.ParmaWords) {
        words += word.size() + 1;
    }
    const size_t head =
        std::max<size_t>(area.Name.size(), 29) + std::max<size_t>(area.Path.size(), 19) + 12;
    // A line holds up to the limit (a long head leaves the words of each line little room).
    const size_t perLine = static_cast<size_t>(std::max<int32_t>(limit, 0));
    const size_t lines = limit > 256 ? words / (perLine > head + 64 ? perLine - head : 64) + 1 : 1;
    return words + lines * head;
}

// Builds the statement of one changed area from its record, with the node words shortened by the
// rule the tosser reads them with: a "-x", "-u", "-+" or "-y" node against the primary address
// alone, plain links as one chain that starts again at the primary address on every line.
class TSquishStatement {
public:
    // parmaWordsStay: outside ParmaTosser mode, the area's "-$g", "-$n" and "-y" words are
    // written back as read (no SqaFix statement of the area will hold what they gave it).
    TSquishStatement(const TArea& area, const TMainAddress& main, const Tconfig& config,
                     const TCodePages* codePages, bool parmaWordsStay, TStatementLines& out)
        : Area(area), Main(main), Config(config), CodePages(codePages),
          ParmaWordsStay(parmaWordsStay), Out(out) {
        Out.Begin(KeywordOf(area.AreaType), area.Name, area.Path,
                  config.SquishConfigMaxStringLength);
    }

    // The statement into the lines given, or false with Problem set when it would not read
    // back as held.
    bool Build() {
        if (!Area.Unwritable.empty()) {
            Problem = Area.Unwritable;
            return false;
        }
        if (!CheckWord(Area.Name, "its tag") || !CheckWord(Area.Path, "its path")) {
            return false;
        }
        const TFlagsRec& f = Area.Flags;
        const bool writeAka = !f.Aka.empty() && f.Aka != Main.Text;
        Primary = writeAka ? AddrRefOf(f.Aka.view()) : Main.Ref;
        ChainedLinks = writeAka ? IsFullAddress(f.Aka.view()) : Main.Full;
        if (writeAka) {
            if (!CheckWord(f.Aka, "its address")) {
                return false;
            }
            // The "-p" word stands first, read against the main address: a short address
            // that was read against another (a "-p" word before it that is none) would mean
            // another one there.
            TAddrRef main = Main.Ref;
            const std::string read = ToFullAddress(main, f.Aka.view());
            if (!::SameAddress(read, f.Aka.view())) {
                Problem = "its address \"" + f.Aka + "\" would be read as \"" + read + "\"";
                return false;
            }
            Out.AppendWord("-p", f.Aka);
        }
        ManagerLine = Out.LineIndex();
        Manager = Main.Ref;
        if (writeAka) {
            MoveReference(Manager, f.Aka);
        }
        if (f.StripPvt) {
            Out.AppendWord("-s");
        }
        if (f.HideMsgs) {
            Out.AppendWord("-h");
        }
        if (f.PassThru) {
            Out.AppendWord("-0");
        }
        {
            bool any = false;
            auto count = [&](const char* flag, int32_t value) {
                if (value >= 0) {
                    char digits[16];
                    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
                    Out.AppendWord(flag,
                                   std::string_view(digits, static_cast<size_t>(end - digits)));
                    any = true;
                }
            };
            count("-$m", f.KeepMsgs);
            count("-$s", f.SkipMsgs);
            count("-$d", f.KeepDays);
            if (f.SquishBase && !any) {
                Out.AppendWord("-$");
            }
            // Numbers of a *.MSG area (read from "-$m..." before a "-f") are kept: a "-f"
            // after every "-$" word keeps the base a *.MSG one.
            NeedFidoWord = !f.SquishBase && any;
        }
        const bool parma = Config.ParmaTosserCompatible;
        if (parma && !f.SquishBase && (!Area.Desc.empty() || !Area.Group.empty())) {
            // A "-$n" or "-$g" word makes the area's base a Squish base: its *.MSG messages
            // would be left behind.
            Problem = "its description or group would make its *.MSG message base a Squish base";
            return false;
        }
        if (parma && !Area.Desc.empty()) {
            std::string word;
            Problem = DescriptionWord(DescForWriting(Area, *CodePages), true, word);
            if (Problem.empty() && word.find(';') != std::string::npos) {
                Problem = "its description holds a ';', where the tosser would end the "
                          "statement's words";
            }
            if (!Problem.empty()) {
                return false;
            }
            Out.AppendWord("-$n", word);
        }
        if (parma && !Area.Group.empty()) {
            Problem = GroupWordProblem(Area.Group, true);
            if (Problem.empty() && Area.Group.view().find(';') != std::string::npos) {
                Problem = "its group \"" + Area.Group +
                          "\" holds a ';', where the tosser would end the statement's words";
            }
            if (!Problem.empty()) {
                return false;
            }
            Out.AppendWord("-$g", Area.Group);
        }
        auto isSquishWord = [](const std::string& word) { return word.rfind("-$", 0) == 0; };
        for (const std::string& word : Area.SquishExtra) {
            if (!CheckWord(word, "a flag word")) {
                return false;
            }
            Out.AppendWord(word);
            NeedFidoWord = NeedFidoWord || (!f.SquishBase && isSquishWord(word));
        }
        if (!parma && ParmaWordsStay) {
            // Without a SqaFix statement that a save writes, the group, description and passive
            // links read from "-$g", "-$n" and "-y" words live only there: the words are
            // written back as read.
            for (const std::string& word : Area.ParmaWords) {
                if (!CheckWord(word, "a flag word")) {
                    return false;
                }
                Out.AppendWord(word);
                NeedFidoWord = NeedFidoWord || (!f.SquishBase && isSquishWord(word));
            }
        }
        if (NeedFidoWord) {
            Out.AppendWord("-f");
        }

        if (!AppendStatusNodes("-x", Area.ReadOnly) || !AppendStatusNodes("-u", Area.Update) ||
            !AppendStatusNodes("-+", Area.SeenBy)) {
            return false;
        }
        // Every status word before the links: the area manager stops at an option word
        // after a link.
        if (parma && !AppendStatusNodes("-y", Area.Passive)) {
            return false;
        }
        if (!AppendLinks(parma)) {
            return false;
        }
        if (Area.Path.empty() && !(Out.AtLineStart() && !Out.IsContinuation())) {
            // The first word after the tag would be read as the path.
            Problem = "it has no path";
            return false;
        }
        Out.Finish(Area.SquishComment);
        return true;
    }

    std::string Problem;

private:
    // A well-formed address is digits and separators: nothing in it to check.
    bool CheckWord(TNodeWord word, const char* what) {
        return word.Address().WellFormed || CheckWord(word.str(), what);
    }
    bool CheckWord(const std::string& word, const char* what) {
        if (PlainWord(word)) {
            return true;
        }
        std::string problem = WordProblem(word);
        if (problem.empty() && word.find(';') != std::string::npos) {
            problem = "holds a ';', where the tosser would end the statement's words";
        }
        if (!problem.empty()) {
            Problem = std::string(what) + " \"" + word + "\" " + problem;
            return false;
        }
        return true;
    }

    // One node word with its prefix ("-x", "-u", "-+", "-y", or none for a link), held as node
    // and meaning full, the full form it has where the reference stands at heldAt (heldAt
    // moved along as it reads: heldAfter). A status node is written against the primary
    // address alone; a link continues the line's chain, which starts at the primary address
    // on every line. A word that would make its line too long begins a continuation line
    // first.
    bool AppendNode(std::string_view prefix, TNodeWord node, const TWordForm& full,
                    const TAddrRef& heldAt, const TAddrRef& heldAfter) {
        const bool link = prefix.empty();
        if (link && Out.LineIndex() != ChainLine) {
            StartChain();
        }
        // The word written is the node as held, its full form or its short form.
        const TWordForm held{node.Address(), node.view(), true};
        // The word where the line's chain (or the primary address) stands at ref.
        auto form = [&](TAddrRef& ref) {
            if (Config.ConvertFullAddressesToShort) {
                return ShortForm(ref, full);
            }
            // Kept as held where it means the same; else in full form.
            return !link || InStep ? held : full;
        };
        // What a word reads as from a reference: the held word, from where it was held, reads
        // as full and moves the reference to heldAfter; any other is worked out.
        auto readFrom = [&](TAddrRef& ref, const TWordForm& w) {
            if (w.Held && ref == heldAt) {
                ref = heldAfter;
                return full;
            }
            return FullForm(ref, w);
        };
        // Where the tosser's reference stands after the word last found to read as full
        // (LineKnown: the word is still the one written).
        TAddrRef lineAfter;
        bool lineKnown = false;
        auto readsAs = [&](const TWordForm& w) {
            if (full.Complete && w == full) {
                lineKnown = false;
                return true; // a full form with a zone reads as itself wherever it stands
            }
            TAddrRef ref = LineRef;
            const bool reads = readFrom(ref, w) == full;
            lineAfter = ref;
            lineKnown = reads;
            return reads;
        };
        TAddrRef ref = link ? Chain : Primary;
        TWordForm word = form(ref);
        if (!Out.Fits(prefix.size() + word.size())) {
            Out.Break();
            if (link) {
                StartChain();
                ref = Chain;
                word = form(ref);
            }
        }
        if (link && !readsAs(word)) {
            // A link whose meaning has no full form (the primary address is none) reads as
            // meant only where the line's reference stands as it stood: first on a line.
            word = full;
            if (!readsAs(word) && !Out.AtLineStart()) {
                Out.Break();
                StartChain();
            }
            ref = Chain;
            word = form(ref);
            if (!readsAs(word)) {
                word = full;
                ref = Chain;
                ShortForm(ref, full);
                lineKnown = false;
            }
            if (!readsAs(word)) {
                Problem = "its link \"" + node + "\" would be read as another node";
                return false;
            }
        }
        StartManagerLine();
        // The area manager reads the line by its own rule: the first link after a status word
        // and the first link of a continuation line are written in full form, and so is any
        // word that it would complete otherwise than the tosser.
        const bool mustBeFull = link && !LinkOnLine && (Out.IsContinuation() || StatusOnLine);
        const bool managerReads = link || prefix == "-x" || prefix == "-+";
        TAddrRef manager = Manager;
        bool managerKnown = false; // manager stands where the word written leaves it
        if (word != full) {
            bool toFull = mustBeFull;
            if (!toFull && managerReads) {
                toFull = !SameAddress(readFrom(manager, word), full);
                managerKnown = true;
            }
            if (toFull) {
                word = full;
                managerKnown = false;
                lineKnown = false;
                if (link) {
                    ref = Chain;
                    ShortForm(ref, full);
                }
            }
        }
        if (managerReads) {
            if (managerKnown) {
                Manager = manager;
            } else {
                MoveReference(Manager, word.Parts);
            }
        }
        Out.AppendWord(prefix, word);
        if (!link) {
            StatusOnLine = true;
        } else if (word.Parts.WellFormed) {
            Chain = ref;
            if (lineKnown) {
                LineRef = lineAfter;
            } else {
                MoveReference(LineRef, word.Parts);
            }
            InStep = true; // a word as held in step, or one in full form: in step from here
        }
        // A word that is no address moves no reference: what the words after it mean stays.
        LinkOnLine = LinkOnLine || link;
        return true;
    }

    // Whether a link as held may follow on the current line without the general steps: the
    // words are in step, and the line is the one its chain and the area manager's reading are
    // under way on, with no full form due (the first link after a status word or on a
    // continuation line).
    bool HeldLinkCanFollow() const {
        if (!HeldLinkShortPath || Config.ConvertFullAddressesToShort || !InStep) {
            return false;
        }
        const size_t line = Out.LineIndex();
        return line == ChainLine && line == ManagerLine &&
               (LinkOnLine || (!Out.IsContinuation() && !StatusOnLine));
    }

    // What AppendNode does with most links, without working out again what is known: the
    // word as held, in step, on the line where its chain and the area manager's reading are
    // under way, where both readers read it as its full form already (a full form with a
    // zone, or both references standing where the held chain stood at it). False, with
    // nothing done, where AppendNode has to decide.
    bool AppendHeldLink(const TAddrWord& parts, std::string_view text, const TWordForm& full,
                        const TAddrRef& heldAt, const TAddrRef& heldAfter) {
        if (!HeldLinkCanFollow() || !parts.WellFormed || !Out.Fits(text.size())) {
            return false;
        }
        const bool same = SameWordText(parts, full.Parts); // held in full form
        TAddrRef lineAfter;
        TAddrRef managerAfter;
        if (same && full.Complete) {
            lineAfter = TAddrRef{parts.Zone, parts.Net, parts.Node};
            managerAfter = lineAfter;
        } else {
            if (!(LineRef == heldAt)) {
                return false;
            }
            lineAfter = heldAfter;
            if (same) {
                managerAfter = Manager;
                MoveReference(managerAfter, parts);
            } else if (Manager == heldAt) {
                managerAfter = heldAfter;
            } else {
                return false;
            }
        }
        Out.AppendWord(text);
        LineRef = lineAfter;
        Manager = managerAfter;
        LinkOnLine = true;
        return true;
    }

    // The same for a status node: written as held on the area manager's current line, where
    // the area manager reads it as its full form (the word in full form, or its reference at
    // the primary address, against which the word was held). False, with nothing done, where
    // AppendNode has to decide.
    // parts and text: the node's.
    bool AppendHeldStatusNode(std::string_view prefix, const TAddrWord& parts,
                              std::string_view text, const TWordForm& full,
                              const TAddrRef& heldAfter) {
        if (!HeldLinkShortPath || Config.ConvertFullAddressesToShort ||
            Out.LineIndex() != ManagerLine) {
            return false;
        }
        if (!parts.WellFormed || !Out.Fits(prefix.size() + text.size())) {
            return false;
        }
        const bool managerReads = prefix == "-x" || prefix == "-+";
        TAddrRef managerAfter = Manager;
        if (managerReads) {
            if (SameWordText(parts, full.Parts)) {
                MoveReference(managerAfter, parts);
            } else if (Manager == Primary) {
                managerAfter = heldAfter;
            } else {
                return false;
            }
        }
        Out.AppendWord(prefix, text);
        Manager = managerAfter;
        StatusOnLine = true;
        return true;
    }

    // The links of a new line start their chain at the primary address.
    void StartChain() {
        Chain = Primary;
        LineRef = Primary;
        ChainLine = Out.LineIndex();
        InStep = false;
    }

    // The area manager starts every line at the main address (the first line at the "-p"
    // address, which stands first).
    void StartManagerLine() {
        if (Out.LineIndex() == ManagerLine) {
            return;
        }
        ManagerLine = Out.LineIndex();
        Manager = Main.Ref;
        LinkOnLine = false;
        StatusOnLine = false;
    }

    bool AppendStatusNodes(std::string_view prefix, const TNodeList& nodes) {
        const bool managerReads = prefix == "-x" || prefix == "-+";
        const bool shortPath = HeldLinkShortPath && !Config.ConvertFullAddressesToShort;
        const TNodeWord* at = nodes.data();
        const TNodeWord* const end = at + nodes.size();
        while (at != end) {
            // A run of nodes in their own full form on the area manager's line, as the first
            // case below writes them one by one.
            if (shortPath && Out.LineIndex() == ManagerLine) {
                const TAddrWord* last = nullptr;
                at = Out.AppendRun(
                    prefix, at, end, [](const TAddrWord& parts) { return IsOwnFullForm(parts); },
                    last);
                if (last != nullptr) {
                    if (managerReads) {
                        Manager = TAddrRef{last->Zone, last->Net, last->Node};
                    }
                    StatusOnLine = true;
                }
                if (at == end) {
                    break;
                }
            }
            const TNodeWord node = *at++;
            // The node's parts and text, looked up once.
            const TAddrWord& parts = node.Address();
            const std::string_view text = node.view();
            // A well-formed address is digits and separators: nothing in it to check.
            if (!parts.WellFormed && !CheckWord(node.str(), "the node")) {
                return false;
            }
            // A node in its own full form, written as held on the area manager's line: it
            // reads as itself, and moves the area manager's reference to itself.
            if (shortPath && Out.LineIndex() == ManagerLine && IsOwnFullForm(parts) &&
                Out.Fits(prefix.size() + text.size())) {
                Out.AppendWord(prefix, text);
                if (managerReads) {
                    Manager = TAddrRef{parts.Zone, parts.Net, parts.Node};
                }
                StatusOnLine = true;
                continue;
            }
            TAddrRef after = Primary;
            const TWordForm full = FullForm(after, node);
            if (AppendHeldStatusNode(prefix, parts, text, full, after)) {
                continue;
            }
            if (!AppendNode(prefix, node, full, Primary, after)) {
                return false;
            }
        }
        return true;
    }

    // The links. What a held word means comes from expanding the links as one chain from the
    // primary address, however they were read.
    bool AppendLinks(bool parma) {
        // A read-only link is a link too in this mode: the reader lists each "-x" node among
        // the links as well (by its text), and a link that means a read-only node is written
        // once, as "-x".
        std::unordered_set<TNodeWord> readOnly;
        std::unordered_set<std::string> readOnlyFull;
        if (parma) {
            for (TNodeWord node : Area.ReadOnly) {
                readOnly.insert(node);
                TAddrRef ref = Primary;
                readOnlyFull.insert(FullForm(ref, node).str());
            }
        }
        TAddrRef meaning = Primary;
        Chain = Primary;
        LineRef = Primary;
        ChainLine = Out.LineIndex();
        // With the words kept as held, a held word means on the line what it meant while the
        // line's chain stands where the held chain stands. A new line, or a link left out as
        // read-only, breaks that until a word is written in full form.
        InStep = !Out.IsContinuation();
        // HeldLinkCanFollow, known until a link takes another way: a link written by the
        // short way below leaves it true.
        bool follow = HeldLinkCanFollow();
        const TNodeWord* at = Area.Links.data();
        const TNodeWord* const end = at + Area.Links.size();
        while (at != end) {
            // A run of links in their own full form, as the first of the short cases below
            // writes them one by one: each moves every reference to itself.
            if (follow && readOnly.empty() && readOnlyFull.empty()) {
                const TAddrWord* last = nullptr;
                at = Out.AppendRun(
                    {}, at, end, [](const TAddrWord& parts) { return IsOwnFullForm(parts); }, last);
                if (last != nullptr) {
                    meaning = TAddrRef{last->Zone, last->Net, last->Node};
                    LineRef = meaning;
                    Manager = meaning;
                    LinkOnLine = true;
                }
                if (at == end) {
                    break;
                }
            }
            const TNodeWord node = *at++;
            if (!readOnly.empty() && readOnly.count(node) != 0) {
                continue;
            }
            const TAddrWord& parts = node.Address();
            const std::string_view text = node.view();
            if (!parts.WellFormed && !CheckWord(node.str(), "the link")) {
                return false;
            }
            if (!ChainedLinks) {
                meaning = Primary;
            }
            // The cases of AppendHeldLink that need nothing worked out but the chain: a word in
            // its own full form moves every reference to itself; a word read where both
            // readers' references stand with the held chain reads as meant and moves them on
            // with it.
            if (follow && readOnlyFull.empty() && parts.WellFormed && Out.Fits(text.size())) {
                bool held = true;
                if (IsOwnFullForm(parts)) {
                    meaning = TAddrRef{parts.Zone, parts.Net, parts.Node};
                } else if (LineRef == meaning && Manager == meaning) {
                    FullAddressParts(meaning, parts);
                } else {
                    held = false;
                }
                if (held) {
                    Out.AppendWord(text);
                    LineRef = meaning;
                    Manager = meaning;
                    LinkOnLine = true;
                    continue;
                }
            }
            const TAddrRef before = meaning;
            const TWordForm full = Made(FullAddressPartsOf(meaning, parts), text);
            if (!readOnlyFull.empty() && readOnlyFull.count(full.str()) != 0) {
                InStep = false;
                follow = false;
                continue;
            }
            if (!AppendHeldLink(parts, text, full, before, meaning) &&
                !AppendNode({}, node, full, before, meaning)) {
                return false;
            }
            follow = HeldLinkCanFollow();
        }
        return true;
    }

    bool NeedFidoWord = false; // a "-$" word stands in the statement of a *.MSG area
    const TArea& Area;
    const TMainAddress& Main;
    const Tconfig& Config;
    const TCodePages* CodePages;
    bool ParmaWordsStay;
    TAddrRef Primary;
    // The primary address is a full address: the links are held as one chain from it. Under
    // one that is none, each link is held as it reads against the primary address alone.
    bool ChainedLinks = true;
    TStatementLines& Out;
    TAddrRef Chain;       // where the links of the current line leave the reference
    TAddrRef LineRef;     // the same as the tosser moves it (every part)
    size_t ChainLine = 0; // the line Chain belongs to
    bool InStep = true;   // words as held still mean on this line what they meant
    TAddrRef Manager;     // the area manager's running reference on the current line
    size_t ManagerLine = SIZE_MAX;
    bool LinkOnLine = false;   // a link stands on the current line
    bool StatusOnLine = false; // a "-x", "-u", "-+" or "-y" word stands on the current line
};

struct TSquishRun {
    TSavePreview Preview;
    std::vector<const TArea*> Refused;
    std::string LastAreaName;
    std::vector<const TArea*> Appended; // new areas whose statements were appended
};

// The Squish writer's pass over the set: the reader's grouping of area statements is
// replayed (a statement with the tag of the one before continues its area), so the n-th area
// of a tag in the file is the n-th area of that tag in the table. A changed area's statement
// is written where its first line stood and its other lines are dropped; every other line is
// copied byte for byte.
class TSquishRewrite {
    enum class TState : uint8_t { Copy, Pending, Written, Drop };
    // What the pass asks of an area with a statement: its tag, and what becomes of its
    // statement (Drop, Pending or Copy).
    struct TStatementMark {
        const char* TagText = nullptr;
        uint32_t TagSize = 0;
        TState State = TState::Copy;
        std::string_view Tag() const { return std::string_view(TagText, TagSize); }
    };
    static constexpr size_t MarkRange = 8192; // areas marked by one thread at a time

public:
    TSquishRewrite(const Datas& d, const TSettings& settings, bool preview, TPreviewKind kind,
                   TFileOps* ops)
        : D(d), Settings(settings), Config(settings.Config),
          // Descriptions are written in ParmaTosser mode only; a code page setting that is no
          // use fails the save before a file is touched.
          CodePages(Config.ParmaTosserCompatible
                        ? std::make_unique<TCodePages>(settings.OemCodePage, settings.AnsiCodePage)
                        : nullptr),
          Cfg(Config.SquishConfig, 1, Config.AddBackupExtension ? 0 : 1, Config.BackupExtension,
              ops) {
        Cfg.KeepQuotes = true; // include names are recognised as the reader recognises them
        Cfg.Preview = preview;
        Cfg.PreviewKind = kind;
        ListStatements();
        Cfg.AtFileEnd = [this] { AppendNewAreas(); };
        if (WorkThreads() > 1) {
            ListAhead();
        }
    }

    TSquishRun Run() {
        TLineWords words;
        std::string upper;
        std::string_view line;
        while (Cfg.ReadLine(line)) {
            // Only the keyword and the tag (or first address) matter here, read as the
            // reader reads them. Most lines begin with plain words, read as they stand; the
            // others are split.
            std::optional<TSquishLineHead> plain;
            if (LineHeadShortPath) {
                plain = PlainSquishLineHead(line, upper);
            }
            const TSquishLineHead head = plain ? *plain : SquishLineHead(line, words);
            switch (head.Kind) {
            case TSquishLineHead::Area:
                WriteAreaStatement(head.Word);
                break;
            case TSquishLineHead::Address:
                if (Main.Text.empty()) {
                    Main.Assign(head.Word);
                }
                Cfg.CopyLine();
                break;
            case TSquishLineHead::Other:
                Cfg.CopyLine();
                break;
            }
        }
        ReportNewAreasLeftOut();
        if (LastWritten) {
            Result.LastAreaName = LastWritten->Name;
        }
        if (Cfg.Preview) {
            Result.Preview.Outputs = Cfg.TakeOutputs();
        }
        return std::move(Result);
    }

private:
    // The areas with statements in the set, in the order of their statements. A new area no
    // save has written has no statement yet; a deleted area whose statements are still in the
    // set keeps its place among the others.
    //
    // What the pass asks of each (its tag, what becomes of its statement) is gathered first, on
    // several threads where the table is large: read one after the other as the pass meets
    // them, the records would mostly not be in the cache.
    void ListStatements() {
        const size_t n = D.AreaList.size();
        std::vector<TStatementMark> marks(n);
        std::vector<uint8_t> pending(n);
        std::vector<uint8_t> sqaFixWords(n);
        // The tags are copied side by side, each range's into text of its own, which is not
        // changed after: the pass then reads them one after the other from a few pages.
        const size_t ranges = (n + MarkRange - 1) / MarkRange;
        TagTexts.resize(ranges);
        const auto mark = [&](size_t firstRange, size_t endRange) {
            for (size_t r = firstRange; r < endRange; ++r) {
                const size_t begin = r * MarkRange;
                const size_t end = std::min(n, begin + MarkRange);
                size_t room = 0;
                for (size_t i = begin; i < end; ++i) {
                    room += D.AreaList[i]->Name.size();
                }
                std::string& text = TagTexts[r];
                text.reserve(room);
                for (size_t i = begin; i < end; ++i) {
                    const TArea& area = *D.AreaList[i];
                    marks[i] = MarkOf(area);
                    marks[i].TagText = text.data() + text.size();
                    text.append(area.Name);
                    pending[i] = area.SquishPending;
                    sqaFixWords[i] = marks[i].State == TState::Pending &&
                                     !area.ParmaWords.empty() && area.HasSqaFixStatement;
                }
            }
        };
        if (ranges > 1 && WorkThreads() > 1) {
            const TSharedNodeWords shared;
            ParallelRanges(ranges, 1, mark);
        } else {
            mark(0, ranges);
        }
        Statements.reserve(n);
        Marks.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            if (!pending[i]) {
                Statements.push_back(D.AreaList[i].get());
                Marks.push_back(marks[i]);
                ParmaWithSqaFix = ParmaWithSqaFix || sqaFixWords[i] != 0;
            } else {
                NewAreas.push_back(D.AreaList[i].get());
            }
        }
        bool deleted = false;
        for (const auto& area : D.DeletedAreas) {
            if (area->SquishPending) {
                Statements.push_back(area.get());
                deleted = true;
            }
        }
        if (deleted) {
            std::stable_sort(
                Statements.begin(), Statements.end(),
                [](const TArea* a, const TArea* b) { return a->ReadOrder < b->ReadOrder; });
            Marks.clear();
            for (const TArea* area : Statements) {
                Marks.push_back(MarkOf(*area));
            }
        }
    }

    static TStatementMark MarkOf(const TArea& area) {
        return {area.Name.data(), static_cast<uint32_t>(area.Name.size()),
                area.Deleted   ? TState::Drop
                : area.Changed ? TState::Pending
                               : TState::Copy};
    }

    // The areas of each tag in the order of their statements: the first, and from each the
    // next of its tag; the statements before met first, one after the other (so the first of
    // each tag not met yet is its first from met on).
    void IndexTags(size_t met) {
        FirstOfTag.emplace(Statements.size(), TKeyOfStatement{&Marks});
        NextOfTag.assign(Statements.size(), SIZE_MAX);
        UnusedOfTag.resize(Statements.size());
        FirstOf.resize(Statements.size());
        std::vector<size_t> lastOfTag(Statements.size()); // by the first of the tag
        for (size_t i = 0; i < Statements.size(); ++i) {
            const uint32_t first = FirstOfTag->Enter(static_cast<uint32_t>(i));
            FirstOf[i] = first;
            if (first == i) {
                UnusedOfTag[i] = i;
            } else {
                NextOfTag[lastOfTag[first]] = i;
            }
            lastOfTag[first] = i;
        }
        for (size_t i = 0; i < met; ++i) {
            UnusedOfTag[FirstOf[i]] = NextOfTag[i];
        }
    }

    // The first statement of tag not met yet (now met), SIZE_MAX when there is none. The
    // statements mostly come in the order of the table: the one after the statement met last
    // is tried first, and the index of tags is built only once one comes out of that order.
    size_t MeetStatement(std::string_view tag) {
        const size_t guess = NextGuess;
        PrefetchStatements(guess);
        if (guess < Statements.size() && Marks[guess].Tag() == tag) {
            if (!FirstOfTag) {
                // Every statement before guess has been met, in order: it is the first of its
                // tag not met yet.
                NextGuess = guess + 1;
                return guess;
            }
            const uint32_t first = FirstOf[guess];
            if (UnusedOfTag[first] == guess) {
                UnusedOfTag[first] = NextOfTag[guess];
                NextGuess = guess + 1;
                return guess;
            }
        }
        if (!FirstOfTag) {
            IndexTags(guess);
        }
        const uint32_t first = FirstOfTag->Find(tag);
        if (first == TStatementIndex::None || UnusedOfTag[first] == SIZE_MAX) {
            return SIZE_MAX;
        }
        const size_t at = UnusedOfTag[first];
        UnusedOfTag[first] = NextOfTag[at];
        NextGuess = at + 1;
        return at;
    }

    // The tags of the statements a little after at are asked for ahead of the pass: it reads
    // each in turn, and a tag's text seldom is in the cache of this thread when a large table
    // is walked. Nothing changes but the timing.
    void PrefetchStatements(size_t at) const {
        constexpr size_t TagAhead = 8;
        if (at + TagAhead < Marks.size()) {
            __builtin_prefetch(Marks[at + TagAhead].TagText);
        }
    }

    // An area statement line goes to the new file: the tosser reads it as part of the area
    // of the line before when the tags are the same, so two areas of one tag must never come
    // to stand next to each other (a new area between the lines of one, lines left out
    // between two).
    void Emit(std::string_view tag, uint64_t group) {
        if (OutAny && (group == OutGroup) != (tag == OutTag.View())) {
            throw std::runtime_error(
                Cfg.CurrentFile + ": the area " + std::string(tag) +
                (OutNew ? " continues the statement before the end of the file before, where "
                          "the new area " +
                              OutNewTag + " would be appended; choose another file for the new area"
                        : " would be read as one area with the area of the same tag before it, "
                          "now that the areas between them are left out"));
        }
        OutAny = true;
        OutGroup = group;
        OutTag.Assign(tag);
        OutNew = false;
    }

    // The end of a file: the new areas that belong to it are appended.
    void AppendNewAreas() {
        for (const TArea* area : NewAreas) {
            if (area->NewFile != Cfg.CurrentFile ||
                std::find(Result.Appended.begin(), Result.Appended.end(), area) !=
                    Result.Appended.end()) {
                continue;
            }
            Out.Clear();
            TSquishStatement statement(*area, Main, Config, CodePages.get(), ParmaWordsStay(*area),
                                       Out);
            if (!statement.Build()) {
                Result.Preview.Refusals.push_back(
                    {area->Name, statement.Problem, Cfg.CurrentFile, 0});
                Result.Refused.push_back(area);
                continue;
            }
            Emit(area->Name, ++Groups);
            OutNew = true;
            OutNewTag = area->Name;
            WriteStatement();
            Result.Appended.push_back(area);
        }
    }

    // A new area whose file is no longer part of the set is not saved, and says so.
    void ReportNewAreasLeftOut() {
        for (const TArea* area : NewAreas) {
            if (std::find(Result.Appended.begin(), Result.Appended.end(), area) ==
                    Result.Appended.end() &&
                std::find(Result.Refused.begin(), Result.Refused.end(), area) ==
                    Result.Refused.end()) {
                Result.Preview.Refusals.push_back(
                    {area->Name, "its file " + area->NewFile + " is no longer part of the set",
                     area->NewFile, 0});
                Result.Refused.push_back(area);
            }
        }
    }

    // One area statement line, of the tag given.
    void WriteAreaStatement(std::string_view tag) {
        if (!AnyArea || tag != LastTag.View()) {
            Current = nullptr;
            ++Groups;
            const size_t at = MeetStatement(tag);
            if (at != SIZE_MAX) {
                CurrentIndex = at;
                Current = Statements[at];
            }
            State = Current ? Marks[at].State : TState::Copy;
        }
        AnyArea = true;
        LastTag.Assign(tag);

        if (State == TState::Copy) {
            Emit(tag, Groups);
            Cfg.CopyLine();
            return;
        }
        if (State == TState::Written || State == TState::Drop) {
            return; // the area's statement stands at its first line, or the area is deleted
        }
        const TAheadStatement* ahead = TakeAhead(CurrentIndex);
        std::string problem;
        if (ahead ? !ahead->Built : !BuildHere(*Current, problem)) {
            Result.Preview.Refusals.push_back({Current->Name, ahead ? ahead->Problem : problem,
                                               Cfg.CurrentFile, Cfg.CurrentLine});
            Result.Refused.push_back(Current);
            State = TState::Copy;
            Emit(tag, Groups);
            Cfg.CopyLine();
            return;
        }
        Emit(tag, Groups);
        if (ahead) {
            const TAheadChunk& chunk = Batches[Cur].Chunks[ahead->Chunk];
            for (uint32_t i = ahead->FirstLine; i < ahead->FirstLine + ahead->LineCount; ++i) {
                WriteLine(chunk.Line(i));
            }
        } else {
            WriteStatement();
        }
        LastWritten = Current;
        State = TState::Written;
    }

    // The statement of area, built here into Out: false with problem set when it would not
    // read back as held.
    bool BuildHere(const TArea& area, std::string& problem) {
        Out.Clear();
        TSquishStatement statement(area, Main, Config, CodePages.get(), ParmaWordsStay(area), Out);
        if (statement.Build()) {
            return true;
        }
        problem = std::move(statement.Problem);
        return false;
    }

    // The lines of the statement just built go to the new file.
    void WriteStatement() {
        for (size_t i = 0; i < Out.LineCount(); ++i) {
            WriteLine(Out.Line(i));
        }
    }
    void WriteLine(std::string_view line) { Cfg.WriteLine(line); }

    // ---- the statements of changed areas, built ahead of the pass on several threads ----
    //
    // The pass reaches the changed areas in the order of their statements. When it reaches
    // one that is not built yet, the statements of that area and of the next changed ones (a
    // batch, a little ahead of the pass, so that little memory is held) are built at once,
    // spread over the threads, under the main address the pass knows there; the pass then
    // copies each in when it reaches it. A statement is taken only while the main address it
    // was built under is still the one in force (the first ADDRESS line may come after some
    // areas): otherwise the pass builds it, or a new batch, itself. Everything else a statement
    // depends on (the area, the settings) stays the same through the pass.

    // A statement built ahead: its lines in a chunk, or why it was refused.
    struct TAheadStatement {
        uint32_t Chunk = 0;
        uint32_t FirstLine = 0; // in the chunk
        uint32_t LineCount = 0;
        bool Built = false;
        std::string Problem;
    };
    // The lines of some statements of a batch, built by one thread, one after the other in
    // the text of Out.
    struct TAheadChunk {
        TStatementLines Out;      // the statements built, the one being built last
        std::vector<size_t> Ends; // where each line of those kept ends in the text

        void Clear() {
            Out.Clear();
            Ends.clear();
        }
        // The statement just built is kept (else Out.Drop() takes it out).
        void Keep() {
            for (size_t i = 0; i < Out.LineCount(); ++i) {
                Ends.push_back(Out.LineEnd(i));
            }
        }
        uint32_t LineCount() const { return static_cast<uint32_t>(Ends.size()); }
        std::string_view Line(size_t i) const {
            return Out.View(i == 0 ? 0 : Ends[i - 1], Ends[i]);
        }
    };
    // Statements built ahead: Ahead[First] and the next ones, under the main address Main.
    struct TAheadBatch {
        size_t First = 0;
        TMainAddress Main;
        std::vector<TAheadStatement> Statements;
        std::vector<TAheadChunk> Chunks;

        // It holds Ahead[at], built under the main address mainText.
        bool Holds(size_t at, const std::string& mainText) const {
            return at >= First && at - First < Statements.size() && Main.Text == mainText;
        }
    };
    // Statements built ahead at once: few at the start, where the pass waits for them, then
    // more, each batch as many as came before it (so that a large set starts few threads).
    static constexpr size_t FirstBatchSize = 1024;
    static constexpr size_t BatchSize = 16384;
    static constexpr size_t ChunkSize = 64; // statements of a chunk

    // Every changed area that has a statement in the set, in the order of the statements.
    void ListAhead() {
        AheadOf.assign(Statements.size(), SIZE_MAX);
        for (size_t i = 0; i < Statements.size(); ++i) {
            if (Marks[i].State == TState::Pending) {
                AheadOf[i] = Ahead.size();
                Ahead.push_back(Statements[i]);
            }
        }
        UseAhead = !Ahead.empty();
        // A SqaFix statement decides whether the "-$g", "-$n" and "-y" words stay: the code
        // pages it is checked with are made before the threads need them. Where they cannot
        // be made, the pass builds every statement itself and fails where it would have.
        if (!Config.ParmaTosserCompatible && Settings.SqaFixInUse() && ParmaWithSqaFix) {
            try {
                SqaFixPages =
                    std::make_unique<TCodePages>(Settings.OemCodePage, Settings.AnsiCodePage);
            } catch (const std::exception&) {
                UseAhead = false;
            }
        }
    }

    // The statement of Statements[index] built ahead under the main address in force, or
    // nullptr when the pass builds it itself.
    const TAheadStatement* TakeAhead(size_t index) {
        if (!UseAhead) {
            return nullptr;
        }
        const size_t at = AheadOf[index];
        if (at == SIZE_MAX) {
            return nullptr;
        }
        if (!Batches[Cur].Holds(at, Main.Text)) {
            TAheadBatch& next = Batches[1 - Cur];
            if (NextBuild) {
                // The batch built meanwhile is taken where it is the one wanted; else it is
                // left, once it has ended.
                const bool wanted = next.Holds(at, Main.Text);
                if (wanted) {
                    NextBuild->Wait(); // an error of the building is the pass's
                }
                NextBuild.reset(); // else it has ended, unheard: none of it is used
                if (wanted) {
                    Cur = 1 - Cur;
                    StartNextBatch();
                    ++AheadTaken;
                    return &Batches[Cur].Statements[at - Batches[Cur].First];
                }
            }
            // A statement met out of order (a new area written at the end of its file stands
            // last in the table) starts a batch of its own. Work built ahead and never taken
            // is bounded: past a few batches of it, the pass builds every statement itself.
            if (AheadBuilt > 2 * AheadTaken + 4 * BatchSize) {
                UseAhead = false;
                return nullptr;
            }
            PrepareBatch(Batches[Cur], at);
            const TSharedNodeWords shared;
            ParallelRanges(Batches[Cur].Chunks.size(), 1, [this](size_t begin, size_t end) {
                BuildChunks(Batches[Cur], begin, end);
            });
            StartNextBatch();
        }
        ++AheadTaken;
        return &Batches[Cur].Statements[at - Batches[Cur].First];
    }

    // Sets batch up for the statements of Ahead[first] and the next ones, under the main
    // address in force now; BuildChunks then builds them.
    void PrepareBatch(TAheadBatch& batch, size_t first) {
        const size_t size = std::min(BatchSize, std::max(FirstBatchSize, first));
        const size_t count = std::min(size, Ahead.size() - first);
        batch.First = first;
        batch.Main = Main;
        batch.Statements.assign(count, TAheadStatement());
        const size_t chunks = (count + ChunkSize - 1) / ChunkSize;
        batch.Chunks.resize(chunks);
        AheadBuilt += count;
    }

    // The batch after the current one, built on other threads while the pass goes on (only
    // where there are threads to spare): by the time the pass reaches it, it is mostly done.
    // Its threads read the areas, the settings and the batch's own copy of the main address,
    // and write only that batch.
    void StartNextBatch() {
        const TAheadBatch& current = Batches[Cur];
        const size_t first = current.First + current.Statements.size();
        if (WorkThreads() < 2 || first >= Ahead.size()) {
            return;
        }
        TAheadBatch& next = Batches[1 - Cur];
        PrepareBatch(next, first);
        if (!SharedWhileAhead) {
            SharedWhileAhead.emplace();
        }
        // A chunk at a time, so that every worker free helps, and the pass, once it waits,
        // builds the chunks none has taken.
        NextBuild = std::make_unique<TBackgroundRanges>(
            next.Chunks.size(), 1,
            [this, &next](size_t begin, size_t end) { BuildChunks(next, begin, end); },
            next.Chunks.size());
    }

    // Builds the statements of chunks [begin, end) of batch.
    void BuildChunks(TAheadBatch& batch, size_t begin, size_t end) const {
        const size_t count = batch.Statements.size();
        for (size_t c = begin; c < end; ++c) {
            TAheadChunk& chunk = batch.Chunks[c];
            chunk.Clear();
            // Room for the chunk's statements at once: a buffer grown step by step would
            // leave the memory of each step touched.
            size_t room = 0;
            for (size_t i = c * ChunkSize; i < std::min(count, (c + 1) * ChunkSize); ++i) {
                room += StatementRoom(*Ahead[batch.First + i], Config.SquishConfigMaxStringLength);
            }
            chunk.Out.Reserve(room);
            for (size_t i = c * ChunkSize; i < std::min(count, (c + 1) * ChunkSize); ++i) {
                const TArea& area = *Ahead[batch.First + i];
                TSquishStatement statement(area, batch.Main, Config, CodePages.get(),
                                           ParmaWordsStayShared(area), chunk.Out);
                TAheadStatement& built = batch.Statements[i];
                built.Chunk = static_cast<uint32_t>(c);
                built.Built = statement.Build();
                if (built.Built) {
                    built.FirstLine = chunk.LineCount();
                    built.LineCount = static_cast<uint32_t>(chunk.Out.LineCount());
                    chunk.Keep();
                } else {
                    chunk.Out.Drop();
                    built.Problem = std::move(statement.Problem);
                }
            }
        }
    }

    // Outside ParmaTosser mode an area's "-$g", "-$n" and "-y" words stay in its Squish
    // statement unless a SqaFix statement holds what they gave it: one was read into the area
    // and the SqaFix save will write it (a statement it refuses stays as it stood, without them).
    bool ParmaWordsStay(const TArea& area) {
        if (Config.ParmaTosserCompatible || area.ParmaWords.empty()) {
            return false;
        }
        if (!area.HasSqaFixStatement || !Settings.SqaFixInUse()) {
            return true;
        }
        if (!SqaFixPages) {
            SqaFixPages = std::make_unique<TCodePages>(Settings.OemCodePage, Settings.AnsiCodePage);
        }
        return !SqaFixStatementProblem(area, *SqaFixPages).empty();
    }
    // The same on a thread that builds ahead: the code pages are made already.
    bool ParmaWordsStayShared(const TArea& area) const {
        if (Config.ParmaTosserCompatible || area.ParmaWords.empty()) {
            return false;
        }
        if (!area.HasSqaFixStatement || !Settings.SqaFixInUse()) {
            return true;
        }
        return !SqaFixStatementProblem(area, *SqaFixPages).empty();
    }

    const Datas& D;
    const TSettings& Settings;
    const Tconfig& Config;
    std::unique_ptr<TCodePages> SqaFixPages; // made when a SqaFix statement is built
    std::unique_ptr<TCodePages> CodePages;
    TCfgFiles Cfg;
    std::vector<const TArea*> Statements; // the areas with statements in the set, in order
    std::vector<TStatementMark> Marks;    // by Statements index
    std::vector<std::string> TagTexts;    // what the marks' tags view (or the areas' own)
    bool ParmaWithSqaFix = false; // a changed area of them has "-$g", "-$n" or "-y" words and a
                                  // SqaFix statement
    // The first statement of each tag (once built: see MeetStatement); by it, the first of the
    // tag not yet met, and from each the next of its tag; by each, the first of its tag.
    struct TKeyOfStatement {
        const std::vector<TStatementMark>* Marks;
        std::string_view operator()(uint32_t i) const { return (*Marks)[i].Tag(); }
    };
    using TStatementIndex =
        TTagIndex<TKeyOfStatement, std::hash<std::string_view>, std::equal_to<std::string_view>>;
    std::optional<TStatementIndex> FirstOfTag;
    std::vector<size_t> UnusedOfTag;
    std::vector<size_t> NextOfTag;
    std::vector<uint32_t> FirstOf;
    size_t NextGuess = 0;               // the statement after the one met last
    std::vector<const TArea*> NewAreas; // to be appended at the end of their files
    uint64_t Groups = 0;                // statements of one area in a row make one group
    bool OutAny = false;                // the last area statement line gone to a new file
    uint64_t OutGroup = 0;
    TKeptTag OutTag;
    bool OutNew = false; // it was a new area's
    std::string OutNewTag;
    TSquishRun Result;
    TState State = TState::Copy; // of the area of the statement being read
    const TArea* Current = nullptr;
    size_t CurrentIndex = 0; // in Statements
    TKeptTag LastTag;
    const TArea* LastWritten = nullptr; // the area whose statement was written last
    bool AnyArea = false;
    TMainAddress Main;   // as the reader knows it at this line
    TStatementLines Out; // the statement being built

    bool UseAhead = false;
    std::vector<const TArea*> Ahead; // the changed areas with statements, in their order
    std::vector<size_t> AheadOf;     // by Statements index: the place in Ahead, or SIZE_MAX
    TAheadBatch Batches[2];          // the one the pass takes from, and the next
    size_t Cur = 0;
    size_t AheadBuilt = 0; // statements built ahead
    size_t AheadTaken = 0; // of them taken by the pass
    // While a next batch is built, the node words are shared; its threads end (the work
    // joined) before anything they read is destroyed: these stay the last members.
    std::optional<TSharedNodeWords> SharedWhileAhead;
    std::unique_ptr<TBackgroundRanges> NextBuild;
};

TSquishRun RunSquishRewrite(const Datas& d, const TSettings& settings, bool preview,
                            TPreviewKind kind, TFileOps* ops) {
    return TSquishRewrite(d, settings, preview, kind, ops).Run();
}

size_t QuoteCount(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '"'));
}

// The text reads back as one word equal to itself.
bool ReadsBackAsItself(const std::string& text, bool upperCase) {
    // Enclosed in its only two double quotes, on one line: one word, as it stands.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        bool plain = true;
        for (size_t i = 1; i + 1 < text.size() && plain; ++i) {
            const char c = text[i];
            plain = c != '"' && c != '\r' && c != '\n';
        }
        if (plain) {
            return true;
        }
    }
    if (WordProblem(text).size() != 0 || text.empty()) {
        return false;
    }
    Twords words;
    return SplitWords(text, " \t", words, upperCase, true) == 0 && words.Words[0] == text;
}

bool AnyChanged(const Datas& d) {
    return ChangedAreaCount(d) != 0;
}

} // namespace

void UseHeldLinkShortPath(bool on) {
    HeldLinkShortPath = on;
}

void UseSquishLineHeadShortPath(bool on) {
    LineHeadShortPath = on;
}

TSquishLineHead SquishLineHead(std::string_view line, TLineWords& words) {
    // The words before a comment are the same whether the rest of the line is looked at or
    // not: only the first two are split.
    const std::string_view body = line.substr(0, SquishCommentStart(line));
    TSquishLineHead head;
    if (SplitConfigLine(body.substr(0, PrefixOfWords(body, 2)), TLineCase::Squish, words) < 0) {
        return head;
    }
    const std::string_view keyword = words.Words[0];
    if (keyword == "ADDRESS") {
        head.Kind = TSquishLineHead::Address;
        head.Word = words.RawWord(1);
    } else if (AreaTypeOf(keyword) >= 0 && words.Last() >= 1) {
        head.Kind = TSquishLineHead::Area;
        head.Word = words.Words[1];
    }
    return head;
}

namespace {

// What a character is to a plain line head: a blank or tab ends a word, a double quote or a
// ';' makes the head one for the general split, a small letter is upper-cased by the reader.
enum : uint8_t { HeadEnd = 1, HeadStop = 2, HeadLower = 4 };
struct THeadClasses {
    uint8_t Of[256] = {};
    THeadClasses() {
        Of[static_cast<unsigned char>(' ')] = HeadEnd;
        Of[static_cast<unsigned char>('\t')] = HeadEnd;
        Of[static_cast<unsigned char>('"')] = HeadStop;
        Of[static_cast<unsigned char>(';')] = HeadStop;
        for (int c = 'a'; c <= 'z'; ++c) {
            Of[c] = HeadLower;
        }
    }
};
const THeadClasses HeadClasses;

#if defined(__SSE2__)
// The same of 16 bytes at once: a bit for each byte that is a blank or tab, a double quote or
// a ';', a small letter.
struct THeadMasks {
    uint32_t End, Stop, Lower;
};
inline THeadMasks HeadMasksAt(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // Bytes above 127 compare as negative: no small letter.
    const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('z' + 1)));
    return {static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(is(' '), is('\t')))),
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(is('"'), is(';')))),
            static_cast<uint32_t>(_mm_movemask_epi8(lower))};
}
#endif

// The keyword of up to eight bytes, in any letter case, as one number: each letter's bit
// that tells a small one from a capital cleared (the keywords compared with are letters
// only, and no other byte becomes a capital letter so).
// size: 7 or 8.
uint64_t KeywordBits(const char* word, size_t size) {
    uint64_t bits = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (size == 8) {
        std::memcpy(&bits, word, 8);
    } else {
        uint32_t first = 0;
        uint32_t last = 0; // bytes 3 to 6: byte 3 twice, in the same place
        std::memcpy(&first, word, 4);
        std::memcpy(&last, word + 3, 4);
        bits = first | uint64_t{last} << 24;
    }
#else
    for (size_t i = 0; i < size; ++i) {
        bits |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
    }
#endif
    return bits & ~0x2020202020202020ull;
}
uint64_t KeywordBits(const char (&keyword)[8]) {
    return KeywordBits(keyword, 7);
}
uint64_t KeywordBits(const char (&keyword)[9]) {
    return KeywordBits(keyword, 8);
}

// What the keyword of size bytes at word makes of a line: an area statement (true), another
// line (false), or one for the general split (nullopt: an ADDRESS line, rare).
std::optional<bool> AreaKeyword(const char* word, size_t size) {
    if (size != 7 && size != 8) {
        return false; // no keyword that matters here
    }
    const uint64_t keyword = KeywordBits(word, size);
    if (size == 7 && keyword == KeywordBits("ADDRESS")) {
        return std::nullopt;
    }
    return size == 8 ? keyword == KeywordBits("ECHOAREA") || keyword == KeywordBits("DUPEAREA")
                     : keyword == KeywordBits("NETAREA") || keyword == KeywordBits("BADAREA");
}

// An area statement's head, its tag the size bytes at tag, upper-cased into upper when it
// holds a small letter.
TSquishLineHead AreaHead(const char* tag, size_t size, bool lower, std::string& upper) {
    TSquishLineHead head;
    head.Kind = TSquishLineHead::Area;
    head.Word = std::string_view(tag, size);
    if (lower) {
        upper.assign(head.Word);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        head.Word = upper;
    }
    return head;
}

#if defined(__SSE2__)
// The head of a line whose first two words end within its first 32 bytes (of at least 32),
// read from the masks of those bytes at once. False, head untouched, where they do not: the
// line is then read byte by byte.
bool WindowHead(const char* text, std::optional<TSquishLineHead>& head, std::string& upper) {
    const THeadMasks low = HeadMasksAt(text);
    const THeadMasks high = HeadMasksAt(text + 16);
    const uint32_t end = low.End | high.End << 16;
    const uint32_t stop = low.Stop | high.Stop << 16;
    const uint32_t lower = low.Lower | high.Lower << 16;
    const uint32_t other = ~end;
    if (other == 0) {
        return false;
    }
    const unsigned keywordAt = static_cast<unsigned>(__builtin_ctz(other));
    const uint32_t keywordEnds = (end | stop) & (~0u << keywordAt);
    if (keywordEnds == 0) {
        return false;
    }
    const unsigned keywordEnd = static_cast<unsigned>(__builtin_ctz(keywordEnds));
    if (((stop >> keywordEnd) & 1u) != 0) {
        head = std::nullopt; // a double quote or a ';' in the keyword
        return true;
    }
    const std::optional<bool> area = AreaKeyword(text + keywordAt, keywordEnd - keywordAt);
    if (!area) {
        head = std::nullopt;
        return true;
    }
    if (!*area) {
        head = TSquishLineHead{};
        return true;
    }
    const uint32_t tagStarts = other & (~0u << keywordEnd);
    if (tagStarts == 0) {
        return false;
    }
    const unsigned tagAt = static_cast<unsigned>(__builtin_ctz(tagStarts));
    const uint32_t tagEnds = (end | stop) & (~0u << tagAt);
    if (tagEnds == 0) {
        return false;
    }
    const unsigned tagEnd = static_cast<unsigned>(__builtin_ctz(tagEnds));
    if (((stop >> tagEnd) & 1u) != 0) {
        head = std::nullopt; // a double quote or a ';' in the tag
        return true;
    }
    const uint32_t inTag = (~0u << tagAt) & ~(~0u << tagEnd);
    head = AreaHead(text + tagAt, tagEnd - tagAt, (lower & inTag) != 0, upper);
    return true;
}
#endif

} // namespace

std::optional<TSquishLineHead> PlainSquishLineHead(std::string_view line, std::string& upper) {
#if defined(__SSE2__)
    if (line.size() >= 32) {
        std::optional<TSquishLineHead> head;
        if (WindowHead(line.data(), head, upper)) {
            return head;
        }
    }
#endif
    const char* const text = line.data();
    const size_t n = line.size();
    size_t i = 0;
    // The next word from i, passing the blanks before it; false when it holds a double quote
    // or a ';'. classes: what its characters hold (HeadLower: a small letter).
    const auto word = [&](size_t& start, uint8_t& classes) {
        while (i < n && HeadClasses.Of[static_cast<unsigned char>(text[i])] == HeadEnd) {
            ++i;
        }
        start = i;
        classes = 0;
        for (; i < n; ++i) {
            const uint8_t c = HeadClasses.Of[static_cast<unsigned char>(text[i])];
            if ((c & (HeadEnd | HeadStop)) != 0) {
                return (c & HeadStop) == 0;
            }
            classes |= c;
        }
        return true;
    };
    size_t start = 0;
    uint8_t classes = 0;
    if (!word(start, classes)) {
        return std::nullopt;
    }
    const std::optional<bool> area = AreaKeyword(text + start, i - start);
    if (!area) {
        return std::nullopt; // rare: the general split reads it
    }
    if (!*area) {
        return TSquishLineHead{};
    }
    if (!word(start, classes)) {
        return std::nullopt;
    }
    if (i == start) {
        return TSquishLineHead{}; // the keyword alone
    }
    return AreaHead(text + start, i - start, (classes & HeadLower) != 0, upper);
}

TSavePreview PreviewSquishConfig(const Datas& d, const TSettings& settings, TFileOps* ops,
                                 TPreviewKind kind) {
    TSquishRun run = RunSquishRewrite(d, settings, true, kind, ops);
    run.Preview.RefusedAreas = std::move(run.Refused);
    return std::move(run.Preview);
}

std::optional<std::vector<const TArea*>>
SquishStatementsLeftAsRead(const Datas& d, const TSettings& settings, TFileOps* ops) {
    try {
        // Only the refusals are wanted: no new content is kept.
        return RunSquishRewrite(d, settings, true, TPreviewKind::CompareOnly, ops).Refused;
    } catch (const std::exception&) {
        return std::nullopt; // the save would fail: every statement stays as it stands
    }
}

TSaveResult SaveSquishConfig(Datas& d, const TSettings& settings, THost& host, TFileOps* ops) {
    if (!AnyChanged(d)) {
        return TSaveResult::NothingToSave;
    }
    if (!host.Ask("Save Squish Config with all changes?")) {
        return TSaveResult::Declined;
    }
    host.ShowInfo("Saving Squish Config...");
    d.LastAreaName.clear();

    TSquishRun run;
    if (!RunSave(host, "Squish Config", [&] {
            host.ShowAll();
            run = RunSquishRewrite(d, settings, false, TPreviewKind::Full, ops);
        })) {
        // An earlier save's flag must not let the SqaFix save clear the marks of this one.
        d.SquishSaved = false;
        return TSaveResult::Failed;
    }
    host.HideInfo();
    d.LastAreaName = run.LastAreaName;
    // The new areas appended and the deleted ones left out are in the set now.
    for (const TArea* area : run.Appended) {
        const_cast<TArea*>(area)->SquishPending = 0;
    }
    for (const auto& area : d.DeletedAreas) {
        area->SquishPending = 0;
    }
    d.SquishSaved = true;
    ClearChanged(d, settings, host);
    if (!run.Refused.empty()) {
        // Marks still waiting for the SqaFix save: that save must not clear the marks of the
        // areas left unsaved here, so this save does not count as complete.
        d.SquishSaved = false;
    }
    KeepRefusedChanged(d, host, run.Refused);
    ReportRefusals(host, "Squish Config", run.Preview.Refusals);
    return TSaveResult::Saved;
}

void ClearChanged(Datas& d, const TSettings& settings, THost& host) {
    if (!d.SquishSaved) {
        return;
    }
    if (!d.SqaFixSaved && settings.SqaFixInUse()) {
        return;
    }
    for (const auto& area : d.AreaList) {
        area->Changed = 0;
    }
    ForgetDeletedAreas(d);
    d.SquishSaved = false;
    d.SqaFixSaved = false;
    host.RefreshGrid();
}

// The length of the start of line that holds its first count words (the splitter's word
// boundaries: a blank or tab outside double quotes), so that only they need splitting.
size_t PrefixOfWords(std::string_view line, int count) {
    size_t i = 0;
    const size_t n = line.size();
    for (int w = 0; w < count; ++w) {
        while (i < n && CharClass(line[i]) == BlankChar) {
            ++i;
        }
        bool quoted = false;
        for (; i < n; ++i) {
            const uint8_t c = CharClass(line[i]);
            if (c == QuoteChar) {
                quoted = !quoted;
            } else if (c == BlankChar && !quoted) {
                break;
            }
        }
    }
    return i;
}

std::string WordProblem(std::string_view word) {
    bool quoted = false;
    bool blank = false;
    for (char c : word) {
        if (c == '\r' || c == '\n') {
            return "holds a line break";
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            blank = true;
        }
    }
    if (quoted) {
        return "holds a double quote left open";
    }
    return blank ? "holds a blank or tab" : std::string();
}

std::string DescriptionWord(const std::string& desc, bool squishWord, std::string& word) {
    word.clear();
    return AppendDescriptionWord(desc, squishWord, word);
}

std::string AppendDescriptionWord(const std::string& desc, bool squishWord, std::string& out) {
    const bool quotedAlready = !desc.empty() && desc[0] == '"';
    if ((squishWord || quotedAlready) && ReadsBackAsItself(desc, squishWord)) {
        out += desc;
        return std::string();
    }
    if (desc.find_first_of("\r\n") != std::string::npos) {
        return "its description holds a line break";
    }
    if (QuoteCount(desc) != 0) {
        return "its description holds a double quote that would end it early";
    }
    out += '"';
    out += desc;
    out += '"';
    return std::string();
}

std::string GroupWordProblem(const std::string& group, bool emptyAllowed) {
    if (group.empty()) {
        return emptyAllowed ? std::string() : "its group is empty";
    }
    if (group.find_first_of("\r\n \t\"") == std::string::npos) {
        return std::string(); // nothing in it that could be a problem
    }
    std::string problem;
    if (group.find_first_of("\r\n") != std::string::npos) {
        problem = "holds a line break";
    } else if (group.find_first_of(" \t") != std::string::npos) {
        problem = "holds a blank or tab";
    } else if (QuoteCount(group) % 2 != 0) {
        problem = "holds a double quote left open";
    }
    return problem.empty() ? problem : "its group \"" + group + "\" " + problem;
}

bool RunSave(THost& host, const std::string& what, const std::function<void()>& rewrite) {
    std::string failure;
    try {
        rewrite();
        return true;
    } catch (const TProgramEnd&) {
        host.HideInfo();
        throw;
    } catch (const TIoError& e) {
        failure = e.FileName + ": " + e.Reason;
    } catch (const std::exception& e) {
        // A code page setting no conversion can be built for, or memory running out: the
        // set is left as it was all the same.
        failure = e.what();
    }
    host.HideInfo();
    host.ShowError(what + " not saved.\n" + failure);
    return false;
}

void KeepRefusedChanged(Datas& d, THost& host, const std::vector<const TArea*>& refused) {
    if (refused.empty()) {
        return;
    }
    const std::unordered_set<const TArea*> set(refused.begin(), refused.end());
    bool marked = false;
    for (const auto& area : d.AreaList) {
        if (set.count(area.get()) != 0 && !area->Changed) {
            area->Changed = 1;
            marked = true;
        }
    }
    if (marked) {
        host.RefreshGrid();
    }
}

void ReportRefusals(THost& host, const std::string& what,
                    const std::vector<TSaveRefusal>& refusals) {
    if (refusals.empty()) {
        return;
    }
    std::string text =
        "These areas were not saved to the " + what + "; their statements were left as they stood:";
    for (const TSaveRefusal& r : refusals) {
        text += "\n" + r.FileName + (r.Line > 0 ? ":" + std::to_string(r.Line) : std::string()) +
                ": " + r.Tag + ": " + r.Reason;
    }
    host.ShowError(text);
}
