// Node words (the links and status nodes of the areas) held once each. A hub's areas repeat a
// few thousand node words millions of times; each list holds 4-byte handles to one shared copy
// of each text, so a link costs 4 bytes instead of a string of its own, two lists compare by
// their handles, and a word's text stays where it is for the life of the program.
//
// The table of texts is shared by the whole program. The program reads and edits its areas on one
// thread; work that reads areas on several at once holds a TSharedNodeWords while it runs (or a
// TFrozenNodeWords, under which no word is entered at all).
#pragma once

#include "areas/addrutil.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace nodeword_detail {
// The texts of the node words and their parses, numbered by handle (0 the empty text), in
// chunks that never move, so the references handed out stay; an open-addressed table of handles
// by the hash of their text. Made at the first word and kept for the life of the program.
struct TWordTable {
    static constexpr uint32_t ChunkBits = 10;
    static constexpr uint32_t ChunkSize = 1u << ChunkBits;
    // A chunk's texts and their parses, both found from one entry of the list of chunks.
    struct TChunk {
        std::unique_ptr<std::string[]> Texts;
        std::unique_ptr<TAddrWord[]> Addresses;
    };
    std::vector<TChunk> Chunks;
    uint32_t Count = 1;
    // A slot: the word's first eight bytes, its handle (0: a free slot) and its size.
    struct TSlot {
        uint64_t Head = 0;
        uint32_t Id = 0;
        uint32_t Size = 0;
    };
    std::vector<TSlot> Slots = std::vector<TSlot>(1024);

    TWordTable();
    const std::string& Text(uint32_t id) const {
        return Chunks[id >> ChunkBits].Texts[id & (ChunkSize - 1)];
    }
    const TAddrWord& Address(uint32_t id) const {
        return Chunks[id >> ChunkBits].Addresses[id & (ChunkSize - 1)];
    }
    const TChunk& ChunkOf(uint32_t id) const { return Chunks[id >> ChunkBits]; }
    // The handle of text (not empty), entered when new.
    uint32_t Enter(std::string_view text);
    // Room for words entered while the table is shared, made before the threads start.
    void MakeRoomForSharing();

private:
    uint32_t Lookup(std::string_view text);
    // The handle of text, 0 when it is not held; i is then the free slot it would take.
    uint32_t Find(std::string_view text, uint64_t head, size_t& i) const;
    uint32_t EnterShared(std::string_view text);
    static uint64_t Head(std::string_view text) noexcept;
    static uint32_t Hash(uint64_t head, std::string_view text) noexcept;
    // Enters a new text at free slot i (the lookup's own path stays lean without it).
    uint32_t Insert(std::string_view text, uint64_t head, size_t i);
    void Grow();
};
extern TWordTable* Words;
TWordTable& MakeTable();
inline TWordTable& Table() {
    return Words != nullptr ? *Words : MakeTable();
}
} // namespace nodeword_detail

class TNodeWord {
public:
    TNodeWord() noexcept = default;
    // The handle of text (entered into the table when new).
    TNodeWord(std::string_view text)
        : Id(text.empty() ? 0 : nodeword_detail::Table().Enter(text)) {}
    TNodeWord(const std::string& text) : TNodeWord(std::string_view(text)) {}
    TNodeWord(const char* text) : TNodeWord(std::string_view(text)) {}

    // The text; the reference stays valid while the program runs (see ForgetNodeWords).
    const std::string& str() const noexcept { return nodeword_detail::Table().Text(Id); }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    std::string_view view() const noexcept { return str(); }
    size_t size() const noexcept { return str().size(); }
    bool empty() const noexcept { return Id == 0; }
    void clear() noexcept { Id = 0; }

    // Equal handles are equal texts and the reverse: comparing two words compares two numbers.
    friend bool operator==(TNodeWord a, TNodeWord b) noexcept { return a.Id == b.Id; }
    friend bool operator!=(TNodeWord a, TNodeWord b) noexcept { return a.Id != b.Id; }
    friend bool operator<(TNodeWord a, TNodeWord b) noexcept { return a.str() < b.str(); }

    uint32_t Handle() const noexcept { return Id; }
    // The word parsed as an address, once for all its uses.
    const TAddrWord& Address() const noexcept { return nodeword_detail::Table().Address(Id); }
    // The text and the parse together, from one look-up of the word (for the loops that
    // want both of every word).
    struct TParts {
        std::string_view Text;
        const TAddrWord& Address;
    };
    TParts Parts() const noexcept {
        const auto& chunk = nodeword_detail::Table().ChunkOf(Id);
        const uint32_t i = Id & (nodeword_detail::TWordTable::ChunkSize - 1);
        return TParts{chunk.Texts[i], chunk.Addresses[i]};
    }

    // Comparisons with texts in every spelling of a text, as friends found only beside a word,
    // so that they never make a comparison of two texts ambiguous.
    friend bool operator==(TNodeWord a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(std::string_view a, TNodeWord b) noexcept { return a == b.view(); }
    friend bool operator==(TNodeWord a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const std::string& a, TNodeWord b) noexcept { return a == b.view(); }
    friend bool operator==(TNodeWord a, const char* b) noexcept { return a.view() == b; }
    friend bool operator==(const char* a, TNodeWord b) noexcept { return a == b.view(); }
    friend bool operator!=(TNodeWord a, std::string_view b) noexcept { return !(a == b); }
    friend bool operator!=(std::string_view a, TNodeWord b) noexcept { return !(a == b); }
    friend bool operator!=(TNodeWord a, const std::string& b) noexcept { return !(a == b); }
    friend bool operator!=(const std::string& a, TNodeWord b) noexcept { return !(a == b); }
    friend bool operator!=(TNodeWord a, const char* b) noexcept { return !(a == b); }
    friend bool operator!=(const char* a, TNodeWord b) noexcept { return !(a == b); }
    friend std::string operator+(const std::string& a, TNodeWord b) { return a + b.str(); }
    friend std::string operator+(TNodeWord a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const char* a, TNodeWord b) { return a + b.str(); }
    friend std::string operator+(TNodeWord a, const char* b) { return a.str() + b; }
    friend std::string operator+(char a, TNodeWord b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, TNodeWord word);

private:
    uint32_t Id = 0; // 0: the empty word
};

// The same handle for the other texts of an area that many areas repeat, few areas have, or
// that stay as read (a group, an address, a file name, a comment, the description as read):
// 4 bytes in every area instead of a string.
using TSharedText = TNodeWord;

// A list of node words, in the order written. Made from a list of texts where one is given.
class TNodeList : public std::vector<TNodeWord> {
public:
    using std::vector<TNodeWord>::vector;
    TNodeList() = default;
    TNodeList(const std::vector<std::string>& texts)
        : std::vector<TNodeWord>(texts.begin(), texts.end()) {}
};

// A node list and a list of texts compare entry for entry.
bool operator==(const TNodeList& a, const std::vector<std::string>& b);
inline bool operator==(const std::vector<std::string>& a, const TNodeList& b) {
    return b == a;
}
inline bool operator!=(const TNodeList& a, const std::vector<std::string>& b) {
    return !(a == b);
}
inline bool operator!=(const std::vector<std::string>& a, const TNodeList& b) {
    return !(b == a);
}

// The texts of a node list.
std::vector<std::string> NodeTexts(const TNodeList& list);

// While one is alive the node words may be used from several threads at once: a word is looked
// up and entered under a lock, and the texts of the words held never move. Made on the one
// thread before the others start, destroyed after they have ended. Reading a word's text or
// parts takes no lock either way.
class TSharedNodeWords {
public:
    TSharedNodeWords();
    ~TSharedNodeWords();
    TSharedNodeWords(const TSharedNodeWords&) = delete;
    TSharedNodeWords& operator=(const TSharedNodeWords&) = delete;
};

// While one is alive the table of node words is only read: from any thread, without a lock. A
// text the table does not hold is not entered; TNodeWordMissing is thrown instead, so that work
// spread over threads can leave an area that needs a new word to be done afterwards on one
// thread, where the words are entered in the order a single thread would have entered them.
// Made on the one thread before the others start, destroyed after they have ended.
class TFrozenNodeWords {
public:
    TFrozenNodeWords();
    ~TFrozenNodeWords();
    TFrozenNodeWords(const TFrozenNodeWords&) = delete;
    TFrozenNodeWords& operator=(const TFrozenNodeWords&) = delete;
};

// A word not held yet was asked for while the table was frozen (see TFrozenNodeWords).
class TNodeWordMissing : public std::exception {
public:
    const char* what() const noexcept override;
};

// Empties the table of texts. Only for a program that runs many independent readings in turn
// (the fuzz targets) and only while no word is held anywhere: every handle made before it
// becomes meaningless.
void ForgetNodeWords();

// ToFullAddress and ToShortAddress of a node word, through its parsed parts. Templates so that
// only a node word chooses them (a text still takes the overloads of texts).
template <typename TWord, std::enable_if_t<std::is_same_v<TWord, TNodeWord>, int> = 0>
std::string ToFullAddress(TAddrRef& ref, TWord word) {
    return ToFullAddress(ref, word.Address(), word.view());
}
template <typename TWord, std::enable_if_t<std::is_same_v<TWord, TNodeWord>, int> = 0>
std::string ToShortAddress(TAddrRef& ref, TWord word) {
    return ToShortAddress(ref, word.Address(), word.view());
}

template <typename TWord, std::enable_if_t<std::is_same_v<TWord, TNodeWord>, int> = 0>
void MoveReference(TAddrRef& ref, TWord word) {
    MoveReference(ref, word.Address());
}

namespace std {
template <> struct hash<TNodeWord> {
    size_t operator()(TNodeWord w) const noexcept { return w.Handle(); }
};
} // namespace std
