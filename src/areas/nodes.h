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
// those parts is made once and then found by them. A full form that differs from its word is
// entered into the table of words once.
class TFullFormCache {
public:
    struct TFullForm {
        TNodeWord Word;            // ToFullAddress of the word
        TNodeWord Normal;          // NormalAddress of that full form
        bool WrittenShort = false; // IsShortNode of the word itself
    };
    TFullFormCache();
    // The full form of word against ref, as ToFullAddress(ref, word) gives it; ref moves along
    // the same way. The reference stays valid until the next call.
    const TFullForm& Full(TAddrRef& ref, TNodeWord word) {
        const TAddrWord& parts = word.Address();
        // A well-formed word lacks a first run of parts (all of them for ".point" alone) and
        // takes them from ref; any other word takes nothing, and is kept as written.
        const uint32_t zone = Bits(parts.Zone), net = Bits(parts.Net), node = Bits(parts.Node);
        uint32_t lacking[3] = {0, 0, 0};
        if (parts.WellFormed) {
            lacking[0] = zone == 0 ? Bits(ref.Zone) : 0;
            lacking[1] = net == 0 ? Bits(ref.Net) : 0;
            lacking[2] = node == 0 ? Bits(ref.Node) : 0;
        }
        const uint64_t h =
            ((static_cast<uint64_t>(word.Handle()) << 32 | lacking[0]) * 0x9E3779B97F4A7C15ull) ^
            ((static_cast<uint64_t>(lacking[1]) << 32 | lacking[2]) * 0xC2B2AE3D27D4EB4Full);
        TEntry& e = Entries[h >> (64 - EntryBits)];
        if (!e.Used || e.Word != word.Handle() || e.Lacking[0] != lacking[0] ||
            e.Lacking[1] != lacking[1] || e.Lacking[2] != lacking[2]) {
            Fill(e, ref, word, lacking);
        }
        if (e.Moves) {
            // Each part the word's own where it has one (a part it has is never 0), else ref's.
            ref.Zone = Part(lacking[0] | zone);
            ref.Net = Part(lacking[1] | net);
            ref.Node = Part(lacking[2] | node);
        }
        return e.Form;
    }

private:
    static constexpr unsigned EntryBits = 14;
    struct TEntry {
        uint32_t Word = 0;               // the handle
        uint32_t Lacking[3] = {0, 0, 0}; // ref's parts where the word has none, as Bits
        TFullForm Form;
        bool Moves = false; // the word is taken: ref moves to the word's own parts
        bool Used = false;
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
    // Works out the entry of word and the parts of ref it lacks.
    void Fill(TEntry& e, const TAddrRef& ref, TNodeWord word, const uint32_t (&lacking)[3]);

    std::vector<TEntry> Entries;
    std::string Text;
};
