#include "areas/nodeword.h"

#include <memory>
#include <ostream>

namespace nodeword_detail {

TWordTable* Words = nullptr;

TWordTable& MakeTable() {
    Words = new TWordTable();
    return *Words;
}

TWordTable::TWordTable() {
    Chunks.push_back(std::make_unique<std::string[]>(ChunkSize));
    AddressChunks.push_back(std::make_unique<TAddrWord[]>(ChunkSize));
}

uint32_t TWordTable::Hash(std::string_view text) noexcept {
    uint32_t h = 2166136261u; // FNV-1a: node words are a few bytes each
    for (unsigned char c : text) {
        h = (h ^ c) * 16777619u;
    }
    return h;
}

void TWordTable::Grow() {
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

uint32_t TWordTable::Enter(std::string_view text) {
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

} // namespace nodeword_detail

using nodeword_detail::Table;

TNodeWord::TNodeWord(std::string_view text) : Id(text.empty() ? 0 : Table().Enter(text)) {}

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
    Table() = nodeword_detail::TWordTable();
}
