// Node words of an area as the tosser reads them (and, for the checks, as the area manager
// reads the same statement). Kept as written, a word written short ("11"
// after 2:5030/10) means something only next to the words before it: the links are one chain
// from the area's primary address, every "-x", "-u", "-+" and "-y" node is read against the
// primary address alone. These functions give each word its meaning, compare addresses by
// meaning, and store short words in full form before an edit moves them.
#pragma once

#include "areas/datas.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct TSettings;

// What the meaning of an area's node words depends on besides the area itself.
struct TNodeContext {
    // The primary address of an area without an address of its own (an empty Aka).
    std::string MainAddress;
    // ParmaTosser mode: each "-x" node stands among the links too (a link with the text of a
    // read-only node is that node, read against the primary address alone), and the passive
    // links are "-y" words of the Squish statement.
    bool ParmaTosser = false;
};

// The context of the configuration read into d with settings.
TNodeContext NodeContext(const Datas& d, const TSettings& settings);

// The area's primary address: its Aka, else the main address (none for an area whose
// statement stands before the first ADDRESS line: the tosser knew no main address there).
const std::string& PrimaryAddress(const TArea& area, const TNodeContext& ctx);

// True when the area's primary address is a full address, so that its links are one chain
// from it. Under a primary address that is none (no ADDRESS line, one not in full form, a "-p"
// word that is no address) the chain has nothing to go on from: each link is held as it reads
// against the primary address alone, and the writer puts it where it reads so.
bool ChainsLinks(const TArea& area, const TNodeContext& ctx);

// True when a node word is written without a zone: it means something only against a reference.
bool IsShortNode(std::string_view word);

// The full forms of an area's node lists, entry for entry: the links as one chain from the
// primary address (each from the primary address alone when ChainsLinks is false) (in ParmaTosser
// mode a link with the text of a read-only node is read against the primary address alone and
// leaves the chain where it is), every other node against the primary address alone. Words written
// in full come back as ToFullAddress gives them (a point 0 dropped).
struct TFullLists {
    TStringList Links, Passive, ReadOnly, Update, SeenBy;
    // Where the chain of links ends: a link appended to Links is read against it.
    TFtnAddr ChainEnd;
};
TFullLists FullLists(const TArea& area, const TNodeContext& ctx);

// The full form of a word read against the area's primary address alone.
std::string FullFromPrimary(const TArea& area, std::string_view word, const TNodeContext& ctx);

// An address in the form two addresses are compared in: letter case folded, point 0 the same
// as no point. Meant for full forms; a short word is normalised as it stands.
std::string NormalAddress(std::string_view address);

// True when a and b are the same address (as NormalAddress compares).
bool SameAddress(std::string_view a, std::string_view b);

// True when a list of full forms holds address (as NormalAddress compares).
bool HoldsAddress(const TStringList& fullList, std::string_view address);
// The same for a node list whose words are all in full form.
bool NodesHoldAddress(const TNodeList& fullList, std::string_view address);

// The full form of word appended to the area's links: read against where their chain ends
// (TFullLists::ChainEnd).
std::string AppendedLinkMeaning(const TArea& area, std::string_view word, const TNodeContext& ctx);

// True when a link or a passive link of the area means address (a full form): HoldsAddress on
// the Links or the Passive of FullLists, without working out the full form of every word.
bool LinksHoldAddress(const TArea& area, std::string_view address, const TNodeContext& ctx);

// The same, and whether a link is written short (as far as the links were read: all of them
// when none means address).
struct TLinkLookup {
    bool Held = false;
    bool ShortLink = false;
};
TLinkLookup FindLink(const TArea& area, std::string_view address, const TNodeContext& ctx);

// True when ExpandShortNodes would find a word to store in full form (a word written short).
bool HasShortNodes(const TArea& area, const TNodeContext& ctx);
// The same for the words other than the links.
bool HasShortStatusNodes(const TArea& area, const TNodeContext& ctx);

// Stores in full form every node word of area written short, each with the meaning it has
// where it stands: the links, the read-only, update and seen-by nodes and, in ParmaTosser mode,
// the passive links ("-y" words; otherwise they are SqaFix's words and stay as written). Words
// written in full keep their text. Removing, moving or re-marking a link, or giving the area
// another primary address, then cannot change what the other words mean. True when a word
// changed; Changed is left to the caller.
bool ExpandShortNodes(TArea& area, const TNodeContext& ctx);
// The same, with the area's full forms already at hand (FullLists of the area as it is).
bool ExpandShortNodes(TArea& area, const TFullLists& full, const TNodeContext& ctx);

// The two readers of an area statement line of squish.cfg. The tosser starts the line's running
// reference at the area's primary address; "-p" is read against the primary address and sets
// both; "-x", "-u", "-+" and "-y" are read against the primary address alone; plain node words
// move the reference. The area manager starts every line at the node's main address, moves its
// reference with "-p", "-x" and "-+" words as well as with the plain ones, and stops reading the
// file at an option word that follows a plain node word.
struct TLineReadings {
    struct TLink {
        size_t Index = 0;  // among the words given
        bool Plain = true; // a plain node word; else a "-x" or "-+" word (Word without it)
        std::string Word;
        std::string Tosser;  // its full form as the tosser reads it
        std::string Manager; // as the area manager reads it (empty once it has stopped)
    };
    std::vector<TLink> Links; // the plain node words and the "-x" and "-+" words, in order
    // The index of the option word after a link where the area manager stops, or -1.
    int StopsAt = -1;
};
// words: the line's words after the path (the flags and nodes, comment cut off). primary: the
// area's primary address as the line begins; left as the line leaves it (a "-p" word sets it).
TLineReadings ReadLineBothWays(const std::vector<std::string_view>& words, std::string& primary,
                               const std::string& mainAddress);

// ToFullAddress of node words as handles, for the loops over every word of many areas: the full
// form of a word against a reference depends on the reference only through the parts the word
// lacks (those it has are its own and move the reference to them), so the result for a word and
// those parts is made once and then found by them. A word written in full with no point 0 is its
// own full form and normal form and needs no entry. A full form that differs from its word is
// entered into the table of words once.
class TFullFormCache {
public:
    struct TFullForm {
        TNodeWord Word;            // ToFullAddress of the word
        TNodeWord Normal;          // NormalAddress of that full form
        bool WrittenShort = false; // IsShortNode of the word itself
        bool FullShort = false;    // IsShortNode of Word
    };
    // A reference as the bits of its three parts (Bits), for the loops that carry one along a
    // chain of words in registers.
    struct TRef {
        uint32_t Zone = 0, Net = 0, Node = 0;
    };
    static TRef RefOf(const TAddrRef& ref) {
        return TRef{Bits(ref.Zone), Bits(ref.Net), Bits(ref.Node)};
    }
    static TAddrRef ToAddrRef(const TRef& ref) {
        return TAddrRef{Part(ref.Zone), Part(ref.Net), Part(ref.Node)};
    }
    TFullFormCache();
    // The full form of word against ref, as ToFullAddress(ref, word) gives it; ref moves along
    // the same way.
    TFullForm Full(TAddrRef& ref, TNodeWord word) {
        TRef bits = RefOf(ref);
        const TFullForm form = Full(bits, word);
        ref = ToAddrRef(bits);
        return form;
    }
    [[gnu::always_inline]] TFullForm Full(TRef& ref, TNodeWord word) {
        uint64_t zoneNet = static_cast<uint64_t>(ref.Zone) << 32 | ref.Net;
        TTables tables = Tables();
        const TFullForm form = Step(tables, zoneNet, ref.Node, word);
        ref.Zone = static_cast<uint32_t>(zoneNet >> 32);
        ref.Net = static_cast<uint32_t>(zoneNet);
        return form;
    }
    // Full of n words in turn from ref (a chain: each against the reference the words before
    // it leave, ref moving along), into out.
    void Chain(TRef& ref, const TNodeWord* words, size_t n, TFullForm* out);
    // Full of n words each against ref alone, into out.
    void EachFrom(TRef ref, const TNodeWord* words, size_t n, TFullForm* out);
    // Chain and EachFrom for the loops that use each full form at once instead of keeping it:
    // visit(index, form) for each word in turn, until it returns false (and so does the
    // function; else true). visit must not use the cache itself: the loop holds its tables.
    template <typename TVisit>
    [[gnu::always_inline]] bool VisitChain(TRef& ref, const TNodeWord* words, size_t n,
                                           TVisit&& visit) {
        uint64_t zoneNet = static_cast<uint64_t>(ref.Zone) << 32 | ref.Net;
        uint32_t node = ref.Node;
        TTables tables = Tables();
        bool all = true;
        for (size_t i = 0; i < n; ++i) {
            if (!visit(i, Step(tables, zoneNet, node, words[i]))) {
                all = false;
                break;
            }
        }
        ref = TRef{static_cast<uint32_t>(zoneNet >> 32), static_cast<uint32_t>(zoneNet), node};
        return all;
    }
    template <typename TVisit>
    [[gnu::always_inline]] bool VisitEachFrom(TRef ref, const TNodeWord* words, size_t n,
                                              TVisit&& visit) {
        const uint64_t fromZoneNet = static_cast<uint64_t>(ref.Zone) << 32 | ref.Net;
        TTables tables = Tables();
        for (size_t i = 0; i < n; ++i) {
            uint64_t zoneNet = fromZoneNet;
            uint32_t node = ref.Node;
            if (!visit(i, Step(tables, zoneNet, node, words[i]))) {
                return false;
            }
        }
        return true;
    }

private:
    // Full on a reference held as its zone and net in one number (zone << 32 | net, as Bits)
    // and its node: few enough values for a loop to keep in registers across the call of
    // Fill.
    struct TEntry;
    struct TWordParts;
    // Where the tables are, held by the loops in registers: a store of a result cannot change
    // them, and the loop need not load them again after one. Only MakeParts moves them.
    struct TTables {
        const TWordParts* Parts;
        size_t PartCount;
        TEntry* Entries;
    };
    TTables Tables() { return TTables{Parts.data(), Parts.size(), Entries.data()}; }
    [[gnu::always_inline]] TFullForm Step(TTables& tables, uint64_t& zoneNet, uint32_t& node,
                                          TNodeWord word) {
        const uint32_t handle = word.Handle();
        if (handle >= tables.PartCount || !tables.Parts[handle].Made) {
            MakeParts(word);
            tables = Tables();
        }
        const TWordParts& parts = tables.Parts[handle];
        if (parts.Own) {
            // Digits and separators only, nothing to drop: the word itself (and a word with a
            // zone has its net and node).
            zoneNet = parts.ZoneNet;
            node = parts.Node;
            return TFullForm{word, word, false, false};
        }
        // A well-formed word lacks a first run of parts (all of them for ".point" alone) and
        // takes them from the reference; any other word takes nothing (its masks are 0), and
        // is kept as written.
        const uint64_t key1 = static_cast<uint64_t>(handle) << 32 | (node & parts.NodeMask());
        const uint64_t key2 = zoneNet & parts.ZoneNetMask();
        const uint64_t h = (key1 ^ (key2 * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
        TEntry* e = &tables.Entries[h >> (64 - EntryBits)];
        if (e->Key1 != key1 || e->Key2 != key2) {
            // Only the entry is needed after the call: the loops keep the rest in registers.
            e = Fill(*e, word, key1, key2);
        }
        if (__builtin_expect(e->Moves, 1)) {
            // Each part the word's own where it has one (a part it has is never 0), else the
            // reference's: the entry's MovedZoneNet and MovedNode, worked out from the word's
            // parts instead of loaded, so that the next word's look-up need not wait for
            // this one's (the entry decides only whether the reference moves).
            zoneNet = key2 | parts.ZoneNet;
            node = static_cast<uint32_t>(key1) | parts.Node;
        }
        return e->Form;
    }

    // What Step needs of a word's parts, by handle, made at its first use (a word's parts
    // never change): the parts it has (ZoneNet as zone << 32 | net, and Node, as Bits: 0 where
    // it lacks one), and which of them it lacks and takes from the reference (Lacks: LacksZone,
    // LacksNet, LacksNode; none for a word that is not well formed, which takes nothing). Own:
    // the word is well formed, has a zone and no point 0, and is its own full form.
    struct TWordParts {
        static constexpr uint8_t LacksZone = 1, LacksNet = 2, LacksNode = 4;
        uint64_t ZoneNet = 0;
        uint32_t Node = 0;
        uint8_t Lacks = 0;
        bool Own = false;
        bool Made = false;
        // The parts of a reference the word takes, as masks of the Bits.
        uint64_t ZoneNetMask() const {
            return (uint64_t{0} - ((Lacks & LacksZone) != 0 ? 1 : 0)) << 32 |
                   (uint32_t{0} - ((Lacks & LacksNet) != 0 ? 1u : 0u));
        }
        uint32_t NodeMask() const { return uint32_t{0} - ((Lacks & LacksNode) != 0 ? 1u : 0u); }
    };
    [[gnu::noinline]] void MakeParts(TNodeWord word);

    static constexpr unsigned EntryBits = 14;
    struct TEntry {
        // The handle and the parts of ref the word lacks, as Bits: handle << 32 | node, and
        // zone << 32 | net. A free entry holds a handle no word has.
        uint64_t Key1 = ~uint64_t{0};
        uint64_t Key2 = 0;
        TFullForm Form;
        // The word is taken: ref moves to the word's own parts where it has them (Step).
        bool Moves = false;
    };
    // A part as one number, byte for byte: 0 when it is missing (no value, no digits, not
    // bad), never 0 for a part a word has (a digit at least).
    static uint32_t Bits(TAddrPart part) {
        uint32_t bits;
        static_assert(sizeof bits == sizeof part);
        std::memcpy(&bits, &part, sizeof bits);
        return bits;
    }
    static TAddrPart Part(uint32_t bits) {
        TAddrPart part;
        std::memcpy(static_cast<void*>(&part), &bits, sizeof bits);
        return part;
    }
    // Works out the entry of word and the parts of ref it lacks (the keys: the full form
    // depends on nothing else, so ref itself need not leave the caller's registers).
    [[gnu::noinline]] TEntry* Fill(TEntry& e, TNodeWord word, uint64_t key1, uint64_t key2);

    std::vector<TEntry> Entries;
    std::vector<TWordParts> Parts;
    std::string Text;
};
