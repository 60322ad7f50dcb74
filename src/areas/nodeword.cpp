#include "areas/nodeword.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

namespace nodeword_detail {

TWordTable* Words = nullptr;

namespace {
// How many TSharedNodeWords are alive: changed only while one thread runs, so a plain read in
// Enter sees the value the threads were started under.
std::atomic<int> Sharing{0};
// How many TFrozenNodeWords are alive (each counts in Sharing too, so that Enter takes its
// shared path): changed the same way.
std::atomic<int> Frozen{0};
std::mutex SharedLock;
// Chunks of words that may be entered while the table is shared: the lists of chunks then
// have their room already and never move under a thread that reads them.
constexpr size_t SharedChunkRoom = 1024;
} // namespace

TWordTable& MakeTable() {
    Words = new TWordTable();
    return *Words;
}

TWordTable::TWordTable() {
    Chunks.push_back(TChunk{std::make_unique<std::string[]>(ChunkSize),
                            std::make_unique<TAddrWord[]>(ChunkSize)});
}

namespace {

// Little-endian loads of 4 and 8 bytes from anywhere, so that the key of a word is the same
// number on every processor.
inline uint32_t Load32(const char* p) noexcept {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline uint64_t Load64(const char* p) noexcept {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Whether a and b (both of b.size() bytes, more than eight) agree from their ninth byte on.
inline bool SameTail(const char* a, std::string_view b) noexcept {
    const char* p = b.data();
    const size_t n = b.size();
    for (size_t i = 8; i + 8 < n; i += 8) {
        if (Load64(a + i) != Load64(p + i)) {
            return false;
        }
    }
    return Load64(a + n - 8) == Load64(p + n - 8);
}

} // namespace

inline uint64_t TWordTable::Head(std::string_view text) noexcept {
    // The first eight bytes as one number, byte i at bits 8i, zeros above a shorter word. A
    // shorter word is gathered from two loads that overlap (never beyond its last byte), so
    // that no loop over its bytes, and no branch on its size, stands in the way.
    const char* p = text.data();
    const size_t n = text.size();
    if (n >= 8) {
        return Load64(p);
    }
    if (n >= 4) {
        return Load32(p) | (static_cast<uint64_t>(Load32(p + n - 4)) << (8 * (n - 4)));
    }
    if (n == 0) {
        return 0;
    }
    const auto byte = [p](size_t i) {
        return static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

inline uint32_t TWordTable::Hash(uint64_t head, std::string_view text) noexcept {
    // The first eight bytes (most node words whole), then the rest eight at a time, the last
    // eight overlapping. Each step folds the high bits down before its multiplication, so that
    // every byte moves the bits the slot is taken from (words that differ in their eighth byte
    // alone, "2:5020/1" and "2:5020/2", would land on one slot otherwise).
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    const size_t n = text.size();
    uint64_t h = head ^ n;
    h = (h ^ (h >> 29)) * k;
    if (n > sizeof head) {
        const char* p = text.data();
        for (size_t i = sizeof head; i + sizeof head < n; i += sizeof head) {
            h ^= Load64(p + i);
            h = (h ^ (h >> 29)) * k;
        }
        h ^= Load64(p + n - sizeof head);
        h = (h ^ (h >> 29)) * k;
    }
    return static_cast<uint32_t>(h >> 32);
}

void TWordTable::Grow() {
    std::vector<TSlot> slots(Slots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const TSlot& slot : Slots) {
        if (slot.Id == 0) {
            continue;
        }
        size_t i = Hash(slot.Head, Text(slot.Id)) & mask;
        while (slots[i].Id != 0) {
            i = (i + 1) & mask;
        }
        slots[i] = slot;
    }
    Slots.swap(slots);
}

uint32_t TWordTable::Enter(std::string_view text) {
    if (Sharing.load(std::memory_order_relaxed) != 0) {
        return EnterShared(text);
    }
    return Lookup(text);
}

[[gnu::noinline]] uint32_t TWordTable::EnterShared(std::string_view text) {
    if (Frozen.load(std::memory_order_relaxed) != 0) {
        // Nothing is entered while frozen: the table is read without a lock.
        size_t i = 0;
        const uint32_t id = Find(text, Head(text), i);
        if (id == 0) {
            throw TNodeWordMissing();
        }
        return id;
    }
    const std::lock_guard<std::mutex> hold(SharedLock);
    return Lookup(text);
}

void TWordTable::MakeRoomForSharing() {
    Chunks.reserve(Chunks.size() + SharedChunkRoom);
}

[[gnu::always_inline]] inline uint32_t TWordTable::Find(std::string_view text, uint64_t head,
                                                        size_t& i) const {
    const auto size = static_cast<uint32_t>(text.size());
    const size_t mask = Slots.size() - 1;
    const TSlot* const slots = Slots.data();
    i = Hash(head, text) & mask;
    for (; slots[i].Id != 0; i = (i + 1) & mask) {
        const TSlot& slot = slots[i];
        // A word of eight bytes or fewer is its head and size; a longer one is compared eight
        // bytes at a time, the last eight overlapping, without a call (so that the lookup
        // needs no registers saved).
        if (slot.Head == head && slot.Size == size &&
            (size <= sizeof head || SameTail(Text(slot.Id).data(), text))) {
            return slot.Id;
        }
    }
    return 0;
}

inline uint32_t TWordTable::Lookup(std::string_view text) {
    const uint64_t head = Head(text);
    size_t i = 0;
    const uint32_t id = Find(text, head, i);
    return id != 0 ? id : Insert(text, head, i);
}

// Kept out of the lookup, so that finding a word held already saves and restores no more than
// the lookup needs.
[[gnu::noinline]] uint32_t TWordTable::Insert(std::string_view text, uint64_t head, size_t i) {
    const uint32_t id = Count;
    if ((id & (ChunkSize - 1)) == 0) {
        if (Sharing.load(std::memory_order_relaxed) != 0 && Chunks.size() == Chunks.capacity()) {
            // More new words than the room made for them: the list of chunks would have to
            // move while other threads read through it.
            throw std::length_error("too many new node words while the areas are read on "
                                    "several threads");
        }
        // Both parts made before the list grows, so that a failure leaves it as it was.
        TChunk chunk{std::make_unique<std::string[]>(ChunkSize),
                     std::make_unique<TAddrWord[]>(ChunkSize)};
        Chunks.push_back(std::move(chunk));
    }
    ++Count;
    const TChunk& chunk = Chunks[id >> ChunkBits];
    chunk.Texts[id & (ChunkSize - 1)].assign(text);
    chunk.Addresses[id & (ChunkSize - 1)] = ParseAddressWord(text);
    Slots[i] = TSlot{head, id, static_cast<uint32_t>(text.size())};
    if (static_cast<size_t>(Count) * 2 > Slots.size()) {
        Grow();
    }
    return id;
}

} // namespace nodeword_detail

using nodeword_detail::Table;

std::ostream& operator<<(std::ostream& out, TNodeWord word) {
    return out << word.str();
}

bool operator==(const TNodeList& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].view() != b[i]) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> NodeTexts(const TNodeList& list) {
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (TNodeWord word : list) {
        texts.push_back(word.str());
    }
    return texts;
}

TSharedNodeWords::TSharedNodeWords() {
    nodeword_detail::Table().MakeRoomForSharing();
    nodeword_detail::Sharing.fetch_add(1, std::memory_order_relaxed);
}

TSharedNodeWords::~TSharedNodeWords() {
    nodeword_detail::Sharing.fetch_sub(1, std::memory_order_relaxed);
}

TFrozenNodeWords::TFrozenNodeWords() {
    nodeword_detail::Table(); // made now, on the one thread
    nodeword_detail::Frozen.fetch_add(1, std::memory_order_relaxed);
    nodeword_detail::Sharing.fetch_add(1, std::memory_order_relaxed);
}

TFrozenNodeWords::~TFrozenNodeWords() {
    nodeword_detail::Sharing.fetch_sub(1, std::memory_order_relaxed);
    nodeword_detail::Frozen.fetch_sub(1, std::memory_order_relaxed);
}

const char* TNodeWordMissing::what() const noexcept {
    return "a new node word was needed while the words could not be entered";
}

void ForgetNodeWords() {
    Table() = nodeword_detail::TWordTable();
}
