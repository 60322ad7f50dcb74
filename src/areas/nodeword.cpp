#include "areas/nodeword.h"

#include <deque>
#include <ostream>

namespace {

// The texts, numbered by handle (0 the empty text), and an open-addressed table of handles by
// the hash of their text. A deque never moves its elements, so the references handed out stay.
struct TWordTable {
    std::deque<std::string> Texts{std::string()};
    std::vector<uint32_t> Hashes{0};
    std::vector<uint32_t> Slots = std::vector<uint32_t>(1024, 0); // 0: a free slot

    static uint32_t Hash(std::string_view text) noexcept {
        uint32_t h = 2166136261u; // FNV-1a: node words are a few bytes each
        for (unsigned char c : text) {
            h = (h ^ c) * 16777619u;
        }
        return h;
    }

    void Grow() {
        std::vector<uint32_t> slots(Slots.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (uint32_t id = 1; id < Texts.size(); ++id) {
            size_t i = Hashes[id] & mask;
            while (slots[i] != 0) {
                i = (i + 1) & mask;
            }
            slots[i] = id;
        }
        Slots.swap(slots);
    }

    uint32_t Enter(std::string_view text) {
        const uint32_t h = Hash(text);
        size_t mask = Slots.size() - 1;
        size_t i = h & mask;
        while (uint32_t id = Slots[i]) {
            if (Hashes[id] == h && Texts[id] == text) {
                return id;
            }
            i = (i + 1) & mask;
        }
        const auto id = static_cast<uint32_t>(Texts.size());
        Texts.emplace_back(text);
        Hashes.push_back(h);
        Slots[i] = id;
        if (Texts.size() * 2 > Slots.size()) {
            Grow();
        }
        return id;
    }
};

TWordTable& Table() {
    static TWordTable table;
    return table;
}

} // namespace

TNodeWord::TNodeWord(std::string_view text) : Id(text.empty() ? 0 : Table().Enter(text)) {}

const std::string& TNodeWord::str() const noexcept {
    return Table().Texts[Id];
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
