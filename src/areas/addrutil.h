// FidoNet addresses zone:net/node.point as four texts, and short/full conversion against a
// running reference address.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

struct TFtnAddr {
    std::string Zone;
    std::string Net;
    std::string Node;
    std::string Point;
};

// A well-formed address: zone:net/node or zone:net/node.point in full, or one of the short
// forms a reference completes (net/node, node, each with or without .point, and .point alone),
// every part decimal digits only with a value from 0 to 65535. Only such words are ever
// expanded or shortened; any other word is kept as written.
bool IsWellFormedAddress(std::string_view text);
// A well-formed address in full form: zone:net/node or zone:net/node.point.
bool IsFullAddress(std::string_view text);
// Why text typed as an address cannot be taken (empty when it can): the message names the
// text. full: only the full form is taken.
std::string AddressProblem(std::string_view text, bool full);

TFtnAddr ParseAddress(std::string_view text);
// The four part texts of an address as slices of text, split as ParseAddress splits them (no
// copy: the slices live as long as text).
struct TAddrParts {
    std::string_view Zone;
    std::string_view Net;
    std::string_view Node;
    std::string_view Point;
};
TAddrParts SplitAddress(std::string_view text);
std::string FormatAddress(const std::string& zone, const std::string& net, const std::string& node,
                          const std::string& point);
// The record's four parts become the parts of text.
void SetAddress(TFtnAddr& addr, std::string_view text);
// The full form of text against ref; ref moves along. A text that is not well formed, or
// whose completion would not be (a reference that is none, or nothing left at all), comes
// back as written and leaves ref alone.
std::string ToFullAddress(TFtnAddr& ref, std::string_view text);

// A reference whose parts view texts that outlive it, such as the words of the line being
// read: ToFullAddress on it does the same as on a TFtnAddr without copying a part.
struct TFtnAddrView {
    std::string_view Zone;
    std::string_view Net;
    std::string_view Node;
};
std::string ToFullAddress(TFtnAddrView& ref, std::string_view text);
// The short form of text against ref; ref moves along. A text that is not well formed comes
// back as written and leaves ref alone.
std::string ToShortAddress(TFtnAddr& ref, std::string_view text);

// A running reference held as numbers, for the loops that complete or shorten every node word
// of many areas: the same results as TFtnAddr, without a text per part. A part is its value
// and the count of digits it is written with (so "050" stays "050"); no digits when it is
// missing; Bad when its text is none of 1 to 5 digits up to 65535 (a reference read from a
// text that is no address), which no completion takes.
struct TAddrPart {
    uint16_t Value = 0;
    uint8_t Digits = 0;
    bool Bad = false;
    bool Missing() const { return Digits == 0 && !Bad; }
    // Every field compared at once: the four bytes hold nothing else.
    friend bool operator==(TAddrPart a, TAddrPart b) {
        uint32_t x;
        uint32_t y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }
    friend bool operator!=(TAddrPart a, TAddrPart b) { return !(a == b); }
};
struct TAddrRef {
    TAddrPart Zone, Net, Node;
    friend bool operator==(const TAddrRef& a, const TAddrRef& b) {
        return a.Zone == b.Zone && a.Net == b.Net && a.Node == b.Node;
    }
};
// A word parsed once as an address: its parts as numbers, and whether it is well formed
// (IsWellFormedAddress) at all; the parts mean nothing otherwise.
struct TAddrWord {
    TAddrPart Zone, Net, Node, Point;
    bool WellFormed = false;
};
static_assert(sizeof(TAddrPart) == 4, "a part is its value, digits and mark, with no padding");
TAddrWord ParseAddressWord(std::string_view text);
// ToFullAddress and ToShortAddress on a word parsed already (text is the word itself).
std::string ToFullAddress(TAddrRef& ref, const TAddrWord& word, std::string_view text);
std::string ToShortAddress(TAddrRef& ref, const TAddrWord& word, std::string_view text);
// ToFullAddress with the parts of the text it gives (parsed as ParseAddressWord would).
std::string ToFullAddress(TAddrRef& ref, const TAddrWord& word, std::string_view text,
                          TAddrWord& fullParts);
// Moves ref as ToFullAddress does, without making the full form.
void MoveReference(TAddrRef& ref, const TAddrWord& word);
void MoveReference(TAddrRef& ref, std::string_view text);

// The same conversions on numbers alone, for the writers: the parts of the text that
// ToFullAddress and ToShortAddress give (as ParseAddressWord would parse it), without making
// the text; ref moves as they move it. A word that is not well formed comes back as it is (its
// text is the one given back).
TAddrWord FullAddressParts(TAddrRef& ref, const TAddrWord& word);
// FullAddressParts at the cost of a few comparisons where the word is its own full form (a
// zone, a net and a node, and no point 0: IsOwnFullForm): the reference then moves to it.
inline bool IsOwnFullForm(const TAddrWord& word) {
    return word.WellFormed && !word.Zone.Missing() &&
           !(word.Point.Digits == 1 && word.Point.Value == 0);
}
inline TAddrWord FullAddressPartsOf(TAddrRef& ref, const TAddrWord& word) {
    if (IsOwnFullForm(word)) {
        ref = TAddrRef{word.Zone, word.Net, word.Node};
        return word;
    }
    return FullAddressParts(ref, word);
}
TAddrWord ShortAddressParts(TAddrRef& ref, const TAddrWord& word);
// The text a well-formed word was parsed from: each part with its own count of digits, a
// point 0 kept. Its length, the text itself, and the text written at out (the pointer past it).
size_t AddressWordLength(const TAddrWord& word);
std::string AddressWordText(const TAddrWord& word);
char* PutAddressWord(char* out, const TAddrWord& word);
// Two well-formed words that are one text.
inline bool SameWordText(const TAddrWord& a, const TAddrWord& b) {
    return a.Zone == b.Zone && a.Net == b.Net && a.Node == b.Node && a.Point == b.Point;
}
// Two well-formed words that are one address as NormalAddress compares them (a point 0 dropped).
bool SameWordAddress(const TAddrWord& a, const TAddrWord& b);

// The reference SetAddress makes of text (its point left out).
TAddrRef AddrRefOf(std::string_view text);
// The same of a record.
TAddrRef AddrRefOf(const TFtnAddr& addr);
std::string ToFullAddress(TAddrRef& ref, std::string_view text);
std::string ToShortAddress(TAddrRef& ref, std::string_view text);

// The full form of an address a person typed, or nothing when the text is no well-formed
// address (IsWellFormedAddress) or a short form that reference, itself a full address, cannot
// complete. A point 0 is dropped; blanks are not trimmed (a text with one is no address).
std::optional<std::string> CompleteAddress(std::string_view text, std::string_view reference);

// ---- Full forms told apart from the word's own text (the group link edits) ----

// ToFullAddress(ref, word, text) without a copy of text: false when it gives text back as
// written, else true with the full form it gives in full. ref moves as there.
bool FullFormOf(TAddrRef& ref, const TAddrWord& word, std::string& full);
