#include "areas/nodeword.h"

#include <memory>
#include <ostream>

namespace {

// The texts, numbered by handle (0 the empty text), in chunks that never move, so the references
// handed out stay; an open-addressed table of handles by the hash of their text, each slot the
// hash in its upper half and the handle in its lower half (0: a free slot).
struct TWordTable {
    static constexpr uint32_t ChunkBits = 10;
    static constexpr uint32_t ChunkSize = 1u << ChunkBits;
    std::vector<std::unique_ptr<std::string[]>> Chunks;
    std::vector<std::unique_ptr<TAddrWord[]>> AddressChunks;
    uint32_t Count = 1;
    std::vector<uint64_t> Slots = std::vector<uint64_t>(1024, 0);

    TWordTable() {
        Chunks.push_back(std::make_unique<std::string[]>(ChunkSize));
        AddressChunks.push_back(std::make_unique<TAddrWord[]>(ChunkSize));
    }

    const std::string& Text(uint32_t id) const {
        return Chunks[id >> ChunkBits][id & (ChunkSize - 1)];
    }
    const TAddrWord& Address(uint32_t id) const {
        return AddressChunks[id >> ChunkBits][id & (ChunkSize - 1)];
    }

    static uint32_t Hash(std::string_view text) noexcept {
        uint32_t h = 2166136261u; // FNV-1a: node words are a few bytes each
        for (unsigned char c : text) {
            h = (h ^ c) * 16777619u;
        }
        return h;
    }

    void Grow() {
        std::vector<uint64_t> slots(Slots.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (uint64_t slot : Slots) {
            if (slot == 0) {
                continue;
            }
            size_t i = (slot >> 32) & mask;
            while (slots[i] != 0) {
                i = (i + 1) & mask;
            }
            slots[i] = slot;
        }
        Slots.swap(slots);
    }

    uint32_t Enter(std::string_view text) {
        const uint32_t h = Hash(text);
        const size_t mask = Slots.size() - 1;
        size_t i = h & mask;
        while (const uint64_t slot = Slots[i]) {
            const auto id = static_cast<uint32_t>(slot);
            if (static_cast<uint32_t>(slot >> 32) == h && Text(id) == text) {
                return id;
            }
            i = (i + 1) & mask;
        }
        const uint32_t id = Count++;
        if ((id & (ChunkSize - 1)) == 0) {
            Chunks.push_back(std::make_unique<std::string[]>(ChunkSize));
            AddressChunks.push_back(std::make_unique<TAddrWord[]>(ChunkSize));
        }
        Chunks[id >> ChunkBits][id & (ChunkSize - 1)].assign(text);
        AddressChunks[id >> ChunkBits][id & (ChunkSize - 1)] = ParseAddressWord(text);
        Slots[i] = (static_cast<uint64_t>(h) << 32) | id;
        if (static_cast<size_t>(Count) * 2 > Slots.size()) {
            Grow();
        }
        return id;
    }
};

// Made at the first word and kept for the life of the program (it stays reachable from here).
TWordTable* Words = nullptr;

inline TWordTable& Table() {
    if (Words == nullptr) {
        Words = new TWordTable();
    }
    return *Words;
}

} // namespace

TNodeWord::TNodeWord(std::string_view text) : Id(text.empty() ? 0 : Table().Enter(text)) {}

const std::string& TNodeWord::str() const noexcept {
    return Table().Text(Id);
}

const TAddrWord& TNodeWord::Address() const noexcept {
    return Table().Address(Id);
}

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

void ForgetNodeWords() {
    Table() = TWordTable();
}
