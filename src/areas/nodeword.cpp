#include "areas/nodeword.h"

#include <cstring>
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

uint64_t TWordTable::Head(std::string_view text) noexcept {
    // Eight bytes in one load; a shorter word byte by byte into a register (copying it into
    // memory piecemeal and loading the whole stalls the processor on every word).
    uint64_t head = 0;
    if (text.size() >= sizeof head) {
        std::memcpy(&head, text.data(), sizeof head);
        return head;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        head |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return head;
}

uint32_t TWordTable::Hash(uint64_t head, std::string_view text) noexcept {
    // The first eight bytes (most node words whole) by one multiplication; the rest, if any,
    // byte by byte.
    uint64_t h = (head ^ text.size()) * 0x9E3779B97F4A7C15ull;
    for (size_t i = sizeof head; i < text.size(); ++i) {
        h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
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
    const uint64_t head = Head(text);
    const auto size = static_cast<uint32_t>(text.size());
    const size_t mask = Slots.size() - 1;
    size_t i = Hash(head, text) & mask;
    for (; Slots[i].Id != 0; i = (i + 1) & mask) {
        const TSlot& slot = Slots[i];
        if (slot.Head == head && slot.Size == size &&
            (size <= sizeof head || Text(slot.Id) == text)) {
            return slot.Id;
        }
    }
    const uint32_t id = Count++;
    if ((id & (ChunkSize - 1)) == 0) {
        Chunks.push_back(std::make_unique<std::string[]>(ChunkSize));
        AddressChunks.push_back(std::make_unique<TAddrWord[]>(ChunkSize));
    }
    Chunks[id >> ChunkBits][id & (ChunkSize - 1)].assign(text);
    AddressChunks[id >> ChunkBits][id & (ChunkSize - 1)] = ParseAddressWord(text);
    Slots[i] = TSlot{head, id, size};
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
