// The area table and the other shared records of the program, held in one plain record.
#pragma once

#include "areas/addrutil.h"
#include "areas/nodeword.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TSettings;

using TStringList = std::vector<std::string>;

// A list of texts that nearly every area leaves empty (the flag words its statements hold
// beyond the ones known, the words kept as read): one pointer in the record, the list itself
// made only where it holds a word. Used as a TStringList is, and compares with one.
class TRareList {
public:
    using value_type = std::string;
    using iterator = std::string*;
    using const_iterator = const std::string*;

    TRareList() = default;
    TRareList(std::initializer_list<std::string> texts) : TRareList(TStringList(texts)) {}
    TRareList(const TStringList& texts)
        : List(texts.empty() ? nullptr : std::make_unique<TStringList>(texts)) {}
    TRareList(const TRareList& other) : TRareList(other.List ? *other.List : TStringList()) {}
    TRareList(TRareList&&) noexcept = default;
    TRareList& operator=(const TRareList& other) {
        if (this != &other) {
            List = other.empty() ? nullptr : std::make_unique<TStringList>(*other.List);
        }
        return *this;
    }
    TRareList& operator=(TRareList&&) noexcept = default;
    ~TRareList() = default;

    bool empty() const noexcept { return !List || List->empty(); }
    size_t size() const noexcept { return List ? List->size() : 0; }
    iterator begin() noexcept { return List ? List->data() : nullptr; }
    iterator end() noexcept { return List ? List->data() + List->size() : nullptr; }
    const_iterator begin() const noexcept { return List ? List->data() : nullptr; }
    const_iterator end() const noexcept { return List ? List->data() + List->size() : nullptr; }
    const std::string& operator[](size_t i) const { return (*List)[i]; }
    void clear() noexcept { List.reset(); }
    void push_back(std::string text) { Made().push_back(std::move(text)); }
    template <typename... TArgs> std::string& emplace_back(TArgs&&... args) {
        return Made().emplace_back(std::forward<TArgs>(args)...);
    }
    operator TStringList() const { return List ? *List : TStringList(); }

    friend bool operator==(const TRareList& a, const TRareList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TRareList& a, const TStringList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TStringList& a, const TRareList& b) { return b == a; }
    friend bool operator!=(const TRareList& a, const TRareList& b) { return !(a == b); }
    friend bool operator!=(const TRareList& a, const TStringList& b) { return !(a == b); }
    friend bool operator!=(const TStringList& a, const TRareList& b) { return !(b == a); }

private:
    TStringList& Made() {
        if (!List) {
            List = std::make_unique<TStringList>();
        }
        return *List;
    }
    std::unique_ptr<TStringList> List;
};

enum TAreaType : uint8_t { atNetArea = 0, atEchoArea = 1, atBadArea = 2, atDupeArea = 3 };

// The Squish flags of one area.
struct TFlagsRec {
    uint8_t FidoFormat = 1;
    TSharedText Aka;
    uint8_t StripPvt = 0;
    uint8_t HideMsgs = 0;
    uint8_t PassThru = 0;
    uint8_t SquishBase = 0;
    int32_t KeepMsgs = -1; // -1: not given
    int32_t SkipMsgs = -1;
    int32_t KeepDays = -1;
};

// One message area: its Squish statement merged with its SqaFix statement.
struct TArea {
    // Texts and lists first, then the smaller fields: the record holds no padding worth
    // speaking of (a node of 200,000 areas holds as many of them).
    std::string Name; // OEM code page, like every text here but Desc
    std::string Path;
    std::string Desc; // ANSI code page
    TNodeList Links;
    TNodeList ReadOnly;
    TNodeList Update;
    TNodeList SeenBy;
    TNodeList Passive;
    TRareList SquishExtra;
    TRareList SqaFixExtra;
    // Outside ParmaTosser mode: the "-$g", "-$n" and "-y" words of the Squish statement as
    // read, and the group, description and passive links they gave (ParmaGroup, ParmaDesc,
    // ParmaPassive). An area without a SqaFix statement keeps them there: they are written
    // back as read.
    TRareList ParmaWords;
    TNodeList ParmaPassive;
    TFlagsRec Flags;
    TSharedText Group;
    // Desc as it stood in the file (OEM code page). Written back in place of Desc's
    // conversion while Desc still reads as its conversion, so characters the ANSI page lacks
    // survive a save of the area.
    TSharedText DescOem;
    // The trailing comments of the area's statements, each from its ';' (or, in the SqaFix
    // configuration, its word beginning with ';' or '%') to the end of its line, joined by a
    // blank when the area has several lines. Written back at the end of its new statement.
    TSharedText SquishComment;
    TSharedText SqaFixComment;
    TSharedText ParmaGroup;
    TSharedText ParmaDesc;
    int32_t Visible = 0; // 1 "+V", -1 "-V", 0 not given
    int32_t Rescan = 0;
    int32_t AccessLevel = 0;
    uint8_t AreaType = atEchoArea;
    uint8_t Marked = 0;
    uint8_t Orphan = 0;
    uint8_t Changed = 0;
    // A statement of the SqaFix configuration was read into the area.
    uint8_t HasSqaFixStatement = 0;
    // The area's first Squish statement stands before the node's first ADDRESS line: the
    // tosser knew no main address there, so an empty Aka means no address at all (not the
    // main address read later).
    uint8_t BeforeMainAddress = 0;
    // Set by the reader when no written form of the Squish statement keeps what its words
    // mean (why, for the report): a save leaves the statement as it stands.
    TSharedText Unwritable;

    // Where the area's first Squish statement stands (for reports); not written anywhere.
    TSharedText SourceFile;
    int SourceLine = 0;

    // ---- new and deleted areas (edits/newarea.h); none of this is written anywhere ----
    // Place in the order of reading (NewArea counts): the writers tell apart areas of one tag.
    uint32_t ReadOrder = 0;
    // The file of the Squish configuration set a new area is appended to, named as the set's
    // reader names it.
    TSharedText NewFile;
    // 1 in a record of Datas::DeletedAreas: the area is gone from the table and its
    // statements are left out when the configurations are saved.
    uint8_t Deleted = 0;
    // Set while the Squish statement of a new area is still to be appended (at the end of
    // NewFile), or a deleted area's statements are still to be left out of the Squish set;
    // cleared by the Squish save that does it.
    uint8_t SquishPending = 0;
    // The same for the SqaFix statement (appended to the SqaFix configuration, or left out).
    uint8_t SqaFixPending = 0;
};

// SqaFix's DEFAULTAREAFLAGS, coded like the area fields of the same names.
struct TDefaultFlags {
    int32_t Rescan = 0;
    int32_t Visible = 0;
    int32_t AccessLevel = 0;
};

// Counts over the rows (ViewList).
struct TAreaCounters {
    int32_t TotalCount = 0;
    int32_t OrphanedCount = 0;
    int32_t SelectedCount = 0;
    int32_t ChangedCount = 0;
    int32_t PassThruCount = 0;
};

// One column head: text, tag code, default width in pixels.
struct TGridHead {
    const char* Head;
    int32_t Tag;
    int32_t Width;
};

// A named scheme with its tag texts.
struct TNamedScheme {
    std::string Name;
    TStringList Tags;
};

// Everything about one kind of scheme (sort or view).
struct TScheme {
    std::string DefaultName;
    TStringList Order;          // tag texts of the order in force
    std::vector<uint8_t> Codes; // one code per entry of Order, 0 for a text that is no tag
    std::vector<TNamedScheme> Schemes;
    bool Unsaved = false;
};

// Selection mask criteria.
struct TStringMask {
    uint8_t Enabled = 0;
    std::string Text;
};
struct TTypeMask {
    uint8_t Enabled = 0;
    uint8_t Value = atNetArea;
};
struct TCountMask {
    uint8_t Enabled = 0;
    int32_t Value = 0;
    int32_t Op = 0; // 0 equal, -1 less, 1 greater, 255 not equal
};
struct TFlagMask {
    uint8_t Enabled = 0;
    uint8_t On = 0;
};

struct TMask {
    TStringMask NameMask;
    TTypeMask TypeMask;
    TStringMask AkaMask;
    TStringMask GroupMask;
    TStringMask DescMask;
    TCountMask LinksCount;
    TStringMask LinksFind;
    TCountMask ReadOnlyCount;
    TStringMask ReadOnlyFind;
    TCountMask SeenByCount;
    TStringMask SeenByFind;
    TCountMask UpdateCount;
    TStringMask UpdateFind;
    TCountMask PassiveCount;
    TStringMask PassiveFind;
    TFlagMask PassThruMask;
    TFlagMask HideMsgsMask;
    TFlagMask StripPvtMask;
    TFlagMask VisibleMask;
    TFlagMask RescanMask;
    TFlagMask OrphanMask;
    TCountMask KeepMsgsMask;
    TCountMask KeepDaysMask;
    TCountMask SkipMsgsMask;
    TCountMask AccessLevelMask;
};

// A reading notice (a word the reader could not take as meant), shown once after reading.
struct TNotice {
    std::string FileName;
    int Line = 0;
    std::string Text;
};

// The shared state of one program run. The program entry owns one; every test makes its own.
struct Datas {
    std::vector<std::unique_ptr<TArea>> AreaList; // every area, in file order; owns them
    std::vector<TArea*> ViewList;                 // the rows, in row order; owns nothing
    std::string MainAddress;
    TStringList AddressList;
    TDefaultFlags DefaultFlags;
    TFtnAddr CurrentAddress;
    std::string LastAreaName;
    bool SquishSaved = false;
    bool SqaFixSaved = false;
    TAreaCounters AreaCounters;
    TScheme SortScheme;
    TScheme ViewScheme;
    bool SortMode = false;
    TMask CurrentMask;
    std::vector<TNotice> Notices; // of the last reading
    // Areas deleted since the last save, as they were (Deleted set, Changed set): they count
    // as changed until both configurations are saved. ViewList may show them (Show changed).
    std::vector<std::unique_ptr<TArea>> DeletedAreas;
    // What NewArea loads, made from MainAddress once while it stays the same text.
    struct TNewAreaAddress {
        std::string From;
        TSharedText Aka;
        TFtnAddr Address;
        bool Made = false;
    } NewAreaAddress;
};

// A new area with the values of a fresh record, appended to AreaList; CurrentAddress is
// loaded from MainAddress.
TArea* NewArea(Datas& d);
// Calls visit once for each field of an area that holds one of its values: every field but
// the marks (Marked, Orphan, Changed), what the reading noted beside them (the Parma fields,
// HasSqaFixStatement, BeforeMainAddress, Unwritable), where the area was read from
// (SourceFile, SourceLine) and the bookkeeping of new and deleted areas. visit gets an accessor, a
// generic lambda that maps a record (const or not) to a reference to the field, and returns false
// to stop the walk; the walk returns true when no call did. The one list of those fields, for every
// comparison and copy of an area's values.
template <typename TVisit> bool VisitAreaValues(TVisit&& visit) {
    // clang-format off
    return visit([](auto& a) -> auto& { return a.AreaType; }) &&
           visit([](auto& a) -> auto& { return a.Name; }) &&
           visit([](auto& a) -> auto& { return a.Path; }) &&
           visit([](auto& a) -> auto& { return a.Flags.FidoFormat; }) &&
           visit([](auto& a) -> auto& { return a.Flags.Aka; }) &&
           visit([](auto& a) -> auto& { return a.Flags.StripPvt; }) &&
           visit([](auto& a) -> auto& { return a.Flags.HideMsgs; }) &&
           visit([](auto& a) -> auto& { return a.Flags.PassThru; }) &&
           visit([](auto& a) -> auto& { return a.Flags.SquishBase; }) &&
           visit([](auto& a) -> auto& { return a.Flags.KeepMsgs; }) &&
           visit([](auto& a) -> auto& { return a.Flags.SkipMsgs; }) &&
           visit([](auto& a) -> auto& { return a.Flags.KeepDays; }) &&
           visit([](auto& a) -> auto& { return a.Links; }) &&
           visit([](auto& a) -> auto& { return a.ReadOnly; }) &&
           visit([](auto& a) -> auto& { return a.Update; }) &&
           visit([](auto& a) -> auto& { return a.SeenBy; }) &&
           visit([](auto& a) -> auto& { return a.Group; }) &&
           visit([](auto& a) -> auto& { return a.Desc; }) &&
           visit([](auto& a) -> auto& { return a.DescOem; }) &&
           visit([](auto& a) -> auto& { return a.Passive; }) &&
           visit([](auto& a) -> auto& { return a.Visible; }) &&
           visit([](auto& a) -> auto& { return a.Rescan; }) &&
           visit([](auto& a) -> auto& { return a.AccessLevel; }) &&
           visit([](auto& a) -> auto& { return a.SquishExtra; }) &&
           visit([](auto& a) -> auto& { return a.SqaFixExtra; }) &&
           visit([](auto& a) -> auto& { return a.SquishComment; }) &&
           visit([](auto& a) -> auto& { return a.SqaFixComment; }) &&
           visit([](auto& a) -> auto& { return a.ParmaWords; });
    // clang-format on
}

// True when two records hold the same values (VisitAreaValues).
bool SameAreaValues(const TArea& a, const TArea& b);

// Which values of an area TValuesBefore keeps (bits, combined with |).
enum TKeptValues : uint8_t {
    kvNodeLists = 1,    // Links, ReadOnly, Update, SeenBy, Passive
    kvFlags = 2,        // every field of Flags
    kvSqaFixValues = 4, // Group, Desc, Visible, Rescan, AccessLevel
};
// What the group link operations (edits/links.h) can change: the five node lists.
inline constexpr uint8_t LinkEditValues = kvNodeLists;
// What Set Flags (edits/flags.h) can change: the flags, the SqaFix values, and the node lists,
// whose short words a new address stores in full form.
inline constexpr uint8_t FlagEditValues = kvNodeLists | kvFlags | kvSqaFixValues;

// The values of many areas as they stood before an edit, so that an area the edit leaves with
// the values it had gets its Changed mark back. Only the values the edit can change are kept
// (the kinds given), in blocks of a few hundred kilobytes filled one after the other: node-word
// handles, sizes and numbers in one kind, the bytes of the descriptions in the other. An area
// marked changed already is not kept: it stays changed whatever the edit does.
class TValuesBefore {
public:
    // Keeps the values of every area of areas that is marked and not changed.
    TValuesBefore(uint8_t kept, const std::vector<TArea*>& areas);

    size_t size() const noexcept { return Entries.size(); }
    TArea& Area(size_t i) const { return *Entries[i].Area; }
    // True when the kept values of area i are the values it holds now.
    bool Same(size_t i) const;
    // Clears the Changed mark of every kept area whose kept values it holds now; returns how
    // many were cleared.
    size_t RestoreUnchanged();
    // Frees the buffers; nothing is kept after it.
    void Clear();

    // The size of a block (in elements): the values of an area go into the block in use when
    // they fit, else into a new block (of their own size when they are more).
    static constexpr size_t BlockSize = size_t{1} << 16;

private:
    struct TEntry {
        TArea* Area;
        const uint32_t* Words;
        const char* Text;
    };
    // Blocks of elements filled in turn, each left uninitialised until written (once).
    template <typename T> class TBlocks {
    public:
        // Room for n elements, in one piece.
        T* Take(size_t n) {
            if (n > Left) {
                const size_t size = std::max(n, BlockSize);
                Blocks.emplace_back(new T[size]);
                Next = Blocks.back().get();
                Left = size;
            }
            T* at = Next;
            Next += n;
            Left -= n;
            return at;
        }
        void Clear() {
            std::vector<std::unique_ptr<T[]>>().swap(Blocks);
            Next = nullptr;
            Left = 0;
        }

    private:
        std::vector<std::unique_ptr<T[]>> Blocks;
        T* Next = nullptr;
        size_t Left = 0;
    };

    uint8_t Kept;
    std::vector<TEntry> Entries;
    TBlocks<uint32_t> Words;
    TBlocks<char> Texts;
};

// Releases every area, the deleted ones too; the lists end empty.
void FreeAreas(Datas& d);
// The areas that count as changed: those of AreaList with Changed set and every deleted one.
size_t ChangedAreaCount(const Datas& d);
// Releases the deleted areas once their deletion has been saved; ViewList drops them first.
void ForgetDeletedAreas(Datas& d);
// Recomputes Orphan for the echo areas of ViewList (nothing when CalculateOrphanedEchoes is off).
void UpdateOrphans(Datas& d, const TSettings& settings);
// The same for one area (of any type: only an echo area's mark is recomputed), for work that
// visits the areas anyway.
void UpdateOrphan(TArea& area);
// The description of area in the OEM code page, for writing: the text as read when Desc is
// still what it was read as, else Desc converted.
// The description read from a file (OEM code page, quoted): Desc holds its conversion, and
// DescOem its bytes only where the conversion back gives other bytes (characters the ANSI page
// lacks). DescForWriting gives the same bytes either way, and a description that converts both
// ways is held once.
template <typename TPages>
void SetReadDescription(TArea& area, std::string_view oem, const TPages& pages) {
    area.Desc = pages.OemToAnsi(oem);
    if (pages.AnsiToOem(area.Desc) == oem) {
        area.DescOem = TSharedText();
    } else {
        area.DescOem = oem;
    }
}

template <typename TPages> std::string DescForWriting(const TArea& area, const TPages& pages) {
    if (!area.DescOem.empty() && pages.OemToAnsi(area.DescOem) == area.Desc) {
        return area.DescOem;
    }
    return pages.AnsiToOem(area.Desc);
}

// Called after an edit has changed areas: a save of one configuration made before it no
// longer counts towards clearing the Changed marks, since the edit has not reached that
// configuration yet.
inline void NoteAreasEdited(Datas& d) {
    d.SquishSaved = false;
    d.SqaFixSaved = false;
}
