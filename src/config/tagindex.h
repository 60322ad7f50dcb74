// The writers' index of the positions of a list by tag, built once for a pass: an open-addressed
// table of positions, each slot 8 bytes (the hash of the tag and the position), the tags
// themselves read from the list. No allocation per entry and one probe in a compact table per
// lookup, where a node-based map costs an allocation and a few cache misses for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// TKeyOf: the tag at a position (std::string_view keyOf(uint32_t)); THash and TEqual as for an
// unordered container of tags.
template <typename TKeyOf, typename THash, typename TEqual> class TTagIndex {
public:
    static constexpr uint32_t None = UINT32_MAX;

    // Room for count positions, at most half the slots in use.
    TTagIndex(size_t count, TKeyOf keyOf) : KeyOf(keyOf) {
        size_t slots = 16;
        while (slots < 2 * count) {
            slots *= 2;
        }
        Slots.assign(slots, TSlot{0, None});
        Mask = slots - 1;
    }

    // The hash the index files a tag under.
    static uint32_t HashOf(std::string_view key) {
        const uint64_t h = THash()(key);
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    // Asks for the slot a tag of this hash is looked for first, ahead of its Enter or Find.
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&Slots[hash & Mask]); }

    // Enters position (its tag keyOf(position)) unless a position of an equal tag is entered:
    // the position held for the tag, position itself when it is new.
    uint32_t Enter(uint32_t position) { return Enter(position, HashOf(KeyOf(position))); }
    // The tag of position is looked at only where a slot holds the same hash: a position whose
    // hash is known enters without a look at its record.
    uint32_t Enter(uint32_t position, uint32_t hash) {
        for (size_t i = hash & Mask;; i = (i + 1) & Mask) {
            TSlot& slot = Slots[i];
            if (slot.Position == None) {
                slot = TSlot{hash, position};
                return position;
            }
            if (slot.Hash == hash && TEqual()(KeyOf(slot.Position), KeyOf(position))) {
                return slot.Position;
            }
        }
    }

    // The position entered for a tag equal to key, or None.
    uint32_t Find(std::string_view key) const { return Find(key, HashOf(key)); }
    uint32_t Find(std::string_view key, uint32_t hash) const {
        for (size_t i = hash & Mask;; i = (i + 1) & Mask) {
            const TSlot& slot = Slots[i];
            if (slot.Position == None) {
                return None;
            }
            if (slot.Hash == hash && TEqual()(KeyOf(slot.Position), key)) {
                return slot.Position;
            }
        }
    }

private:
    struct TSlot {
        uint32_t Hash;
        uint32_t Position;
    };
    TKeyOf KeyOf;
    std::vector<TSlot> Slots;
    size_t Mask = 0;
};
