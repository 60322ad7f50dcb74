#include "areas/addrutil.h"

#include <cstdint>

// The work text of the parse is always the run of characters since the last separator, so a
// slice holds it.
TAddrParts SplitAddress(std::string_view text) {
    TAddrParts parts;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* work = begin;
    bool pointFollows = false;
    for (const char* p = begin; p < end; ++p) {
        std::string_view* target;
        switch (*p) {
        case ':':
            target = &parts.Zone;
            break;
        case '/':
            target = &parts.Net;
            break;
        case '.':
            target = &parts.Node;
            pointFollows = true;
            break;
        default:
            continue;
        }
        *target = std::string_view(work, static_cast<size_t>(p - work));
        work = p + 1;
    }
    (pointFollows ? parts.Point : parts.Node) =
        std::string_view(work, static_cast<size_t>(end - work));
    return parts;
}

namespace {

// Scans one part of an address at text[pos]: 1 to 5 digits with a value up to 65535.
bool Part(std::string_view text, size_t& pos) {
    const size_t start = pos;
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 5) {
        value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
        ++pos;
    }
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        return false; // more than five digits
    }
    return pos > start && value <= 65535;
}

// The forms of a well-formed address: which parts are there.
struct TAddrShape {
    bool Ok = false;
    bool Zone = false;
    bool Net = false;
    bool Node = false;
};

TAddrShape Shape(std::string_view text) {
    TAddrShape s;
    size_t pos = 0;
    if (!text.empty() && text[0] == '.') {
        // .point alone
        pos = 1;
        s.Ok = Part(text, pos) && pos == text.size();
        return s;
    }
    // Up to three parts before an optional point, separated by ':' and '/' in that order.
    char seps[3] = {};
    int parts = 0;
    while (true) {
        if (!Part(text, pos)) {
            return s;
        }
        ++parts;
        if (pos == text.size() || text[pos] == '.') {
            break;
        }
        if (parts == 3 || (text[pos] != ':' && text[pos] != '/')) {
            return s;
        }
        seps[parts - 1] = text[pos++];
    }
    if (pos < text.size()) {
        ++pos; // the '.'
        if (!Part(text, pos) || pos != text.size()) {
            return s;
        }
    }
    if (parts == 3) {
        s.Ok = seps[0] == ':' && seps[1] == '/';
        s.Zone = s.Net = s.Node = s.Ok;
    } else if (parts == 2) {
        s.Ok = seps[0] == '/';
        s.Net = s.Node = s.Ok;
    } else {
        s.Ok = true;
        s.Node = true;
    }
    return s;
}

std::string Format(std::string_view zone, std::string_view net, std::string_view node,
                   std::string_view point) {
    if (point == "0") {
        point = {};
    }
    // Built in place: a node address fits the string's own buffer, and its parts are a few
    // characters each, copied byte by byte rather than through a library call per part.
    std::string result(zone.size() + net.size() + node.size() + point.size() + 3, '\0');
    char* p = result.data();
    auto put = [&p](std::string_view part) {
        for (char c : part) {
            *p++ = c;
        }
    };
    if (!zone.empty()) {
        put(zone);
        *p++ = ':';
    }
    put(net);
    if (!node.empty()) {
        if (!net.empty()) {
            *p++ = '/';
        }
        put(node);
    }
    if (!point.empty()) {
        *p++ = '.';
        put(point);
    }
    result.resize(static_cast<size_t>(p - result.data()));
    return result;
}

void Put(std::string_view& part, std::string_view value) {
    part = value;
}

// Short address parts are a few characters: compared inline.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// The expansion, on a reference of views.
std::string FullAddressOf(TFtnAddrView& ref, std::string_view text) {
    TAddrParts p = SplitAddress(text);

    if (ref.Zone.empty()) {
        Put(ref.Zone, p.Zone);
    } else if (p.Zone.empty()) {
        p.Zone = ref.Zone;
    } else if (!Same(p.Zone, ref.Zone)) {
        Put(ref.Zone, p.Zone);
        Put(ref.Net, p.Net);
        Put(ref.Node, p.Node);
    }

    if (ref.Net.empty()) {
        Put(ref.Net, p.Net);
    } else if (p.Net.empty()) {
        p.Net = ref.Net;
    } else if (!Same(p.Net, ref.Net)) {
        Put(ref.Net, p.Net);
        Put(ref.Node, p.Node);
    }

    if (ref.Node.empty()) {
        Put(ref.Node, p.Node);
    } else if (p.Node.empty()) {
        p.Node = ref.Node;
    } else if (!Same(p.Node, ref.Node)) {
        Put(ref.Node, p.Node);
    }

    // Parts taken from ref view its texts, which stay untouched from here on.
    return Format(p.Zone, p.Net, p.Node, p.Point);
}

void Commit(TFtnAddrView& ref, const TFtnAddrView& work) {
    ref = work;
}
void Commit(TFtnAddr& ref, const TFtnAddrView& work) {
    auto put = [](std::string& part, std::string_view value) {
        if (value.data() != part.data() || value.size() != part.size()) {
            part.assign(value.data(), value.size());
        }
    };
    put(ref.Zone, work.Zone);
    put(ref.Net, work.Net);
    put(ref.Node, work.Node);
}

// The expansion, for a reference of strings or of views: worked out on views of ref's parts
// and of text, and taken over only when the word and its full form are well formed.
template <typename TRef> std::string FullAddress(TRef& ref, std::string_view text) {
    if (!IsWellFormedAddress(text)) {
        return std::string(text);
    }
    TFtnAddrView work{ref.Zone, ref.Net, ref.Node};
    std::string full = FullAddressOf(work, text);
    if (full.empty() || !IsWellFormedAddress(full)) {
        return std::string(text);
    }
    Commit(ref, work);
    return full;
}

} // namespace

bool IsWellFormedAddress(std::string_view text) {
    return Shape(text).Ok;
}

bool IsFullAddress(std::string_view text) {
    const TAddrShape s = Shape(text);
    return s.Ok && s.Zone;
}

std::string AddressProblem(std::string_view text, bool full) {
    const std::string quoted = "'" + std::string(text) + "'";
    if (text.empty()) {
        return "no address given";
    }
    if (!IsWellFormedAddress(text)) {
        return quoted + " is no address: zone:net/node or zone:net/node.point, each part a "
                        "number from 0 to 65535";
    }
    if (full && !IsFullAddress(text)) {
        return quoted + " is no full address: zone:net/node or zone:net/node.point";
    }
    return std::string();
}

TFtnAddr ParseAddress(std::string_view text) {
    TAddrParts parts = SplitAddress(text);
    return TFtnAddr{std::string(parts.Zone), std::string(parts.Net), std::string(parts.Node),
                    std::string(parts.Point)};
}

std::string FormatAddress(const std::string& zone, const std::string& net, const std::string& node,
                          const std::string& point) {
    return Format(zone, net, node, point);
}

void SetAddress(TFtnAddr& addr, std::string_view text) {
    TAddrParts parts = SplitAddress(text);
    addr.Zone.assign(parts.Zone);
    addr.Net.assign(parts.Net);
    addr.Node.assign(parts.Node);
    addr.Point.assign(parts.Point);
}

std::string ToFullAddress(TFtnAddr& ref, std::string_view text) {
    return FullAddress(ref, text);
}

std::string ToFullAddress(TFtnAddrView& ref, std::string_view text) {
    return FullAddress(ref, text);
}

std::string ToShortAddress(TFtnAddr& ref, std::string_view text) {
    if (!IsWellFormedAddress(text)) {
        return std::string(text);
    }
    TAddrParts p = SplitAddress(text);

    if (p.Zone == ref.Zone) {
        p.Zone = {};
    } else if (!p.Zone.empty()) {
        ref.Zone.assign(p.Zone);
    }

    if (!p.Zone.empty()) {
        // A change of zone always writes the net.
        if (!p.Net.empty()) {
            ref.Net.assign(p.Net);
        }
    } else if (p.Net == ref.Net) {
        p.Net = {};
    } else if (!p.Net.empty()) {
        ref.Net.assign(p.Net);
    }

    std::string shortForm = Format(p.Zone, p.Net, p.Node, p.Point);
    // ".0" with nothing before it would vanish.
    return shortForm.empty() ? std::string(text) : shortForm;
}

std::optional<std::string> CompleteAddress(std::string_view text, std::string_view reference) {
    if (!IsWellFormedAddress(text)) {
        return std::nullopt;
    }
    TFtnAddr ref;
    if (!IsFullAddress(text)) {
        if (!IsFullAddress(reference)) {
            return std::nullopt; // a short form needs a full address to complete it
        }
        SetAddress(ref, reference);
    }
    std::string full = ToFullAddress(ref, text);
    if (!IsFullAddress(full)) {
        return std::nullopt;
    }
    return full;
}

namespace {

// Scans one part at text[pos] as a number: 1 to 5 digits with a value up to 65535.
bool NumberPart(std::string_view text, size_t& pos, TAddrPart& part) {
    const size_t start = pos;
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 5) {
        value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
        ++pos;
    }
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        return false; // more than five digits
    }
    if (pos == start || value > 65535) {
        return false;
    }
    part.Value = static_cast<uint16_t>(value);
    part.Digits = static_cast<uint8_t>(pos - start);
    return true;
}

using TWordParts = TAddrWord;

// The parts of a well-formed address (IsWellFormedAddress) as SplitAddress splits it, in one
// pass; false for any other text.
bool ParseWord(std::string_view text, TWordParts& w) {
    size_t pos = 0;
    if (!text.empty() && text[0] == '.') {
        pos = 1;
        return NumberPart(text, pos, w.Point) && pos == text.size();
    }
    TAddrPart parts[3];
    char seps[2] = {};
    int count = 0;
    while (true) {
        if (!NumberPart(text, pos, parts[count])) {
            return false;
        }
        ++count;
        if (pos == text.size() || text[pos] == '.') {
            break;
        }
        if (count == 3 || (text[pos] != ':' && text[pos] != '/')) {
            return false;
        }
        seps[count - 1] = text[pos++];
    }
    if (pos < text.size()) {
        ++pos; // the '.'
        if (!NumberPart(text, pos, w.Point) || pos != text.size()) {
            return false;
        }
    }
    if (count == 3) {
        if (seps[0] != ':' || seps[1] != '/') {
            return false;
        }
        w.Zone = parts[0];
        w.Net = parts[1];
        w.Node = parts[2];
    } else if (count == 2) {
        if (seps[0] != '/') {
            return false;
        }
        w.Net = parts[0];
        w.Node = parts[1];
    } else {
        w.Node = parts[0];
    }
    return true;
}

TAddrPart RefPart(std::string_view text) {
    TAddrPart part;
    if (text.empty()) {
        return part;
    }
    size_t pos = 0;
    if (!NumberPart(text, pos, part) || pos != text.size()) {
        part = TAddrPart();
        part.Bad = true;
    }
    return part;
}

void PutNumber(char*& out, TAddrPart part) {
    unsigned value = part.Value;
    for (char* p = out + part.Digits; p != out;) {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out += part.Digits;
}

bool IsPointZero(TAddrPart part) {
    return part.Digits == 1 && part.Value == 0;
}

// Laid out as Format lays out texts (a point 0 dropped). No part is Bad.
std::string FormatParts(TAddrPart zone, TAddrPart net, TAddrPart node, TAddrPart point) {
    char buffer[32];
    char* p = buffer;
    if (!zone.Missing()) {
        PutNumber(p, zone);
        *p++ = ':';
    }
    PutNumber(p, net);
    if (!node.Missing()) {
        if (!net.Missing()) {
            *p++ = '/';
        }
        PutNumber(p, node);
    }
    if (!point.Missing() && !IsPointZero(point)) {
        *p++ = '.';
        PutNumber(p, point);
    }
    return std::string(buffer, static_cast<size_t>(p - buffer));
}

} // namespace

TAddrRef AddrRefOf(std::string_view text) {
    const TAddrParts parts = SplitAddress(text);
    return TAddrRef{RefPart(parts.Zone), RefPart(parts.Net), RefPart(parts.Node)};
}

TAddrRef AddrRefOf(const TFtnAddr& addr) {
    return TAddrRef{RefPart(addr.Zone), RefPart(addr.Net), RefPart(addr.Node)};
}

TAddrWord ParseAddressWord(std::string_view text) {
    TAddrWord word;
    if (!ParseWord(text, word)) {
        return TAddrWord();
    }
    word.WellFormed = true;
    return word;
}

std::string ToFullAddress(TAddrRef& ref, std::string_view text) {
    return ToFullAddress(ref, ParseAddressWord(text), text);
}

std::string ToShortAddress(TAddrRef& ref, std::string_view text) {
    return ToShortAddress(ref, ParseAddressWord(text), text);
}

// What FullAddress does on texts, on numbers: the same merge of the word's parts with the
// reference's, and the same test that the result is a well-formed address.
namespace {

// The merge of ToFullAddress: p becomes the parts of the full form and ref moves, or, when the
// full form would not be well formed, false and nothing changes.
bool MergeFull(TAddrRef& ref, TWordParts& p) {
    if (!p.WellFormed) {
        return false;
    }
    if (!p.Zone.Missing()) {
        // A word with a zone has its net and node too: it is its own full form and leaves
        // the reference at itself, whatever the reference was.
        ref = TAddrRef{p.Zone, p.Net, p.Node};
        return true;
    }
    // Zone, net and node in turn: a part the reference lacks is the word's, a part the word
    // lacks the reference's, and a part that differs moves the reference from there on.
    TAddrRef work = ref;
    TAddrPart* const refParts[3] = {&work.Zone, &work.Net, &work.Node};
    TAddrPart* const wordParts[3] = {&p.Zone, &p.Net, &p.Node};
    for (int i = 0; i < 3; ++i) {
        if (refParts[i]->Missing()) {
            *refParts[i] = *wordParts[i];
        } else if (wordParts[i]->Missing()) {
            *wordParts[i] = *refParts[i];
        } else if (*wordParts[i] != *refParts[i]) {
            for (int j = i; j < 3; ++j) {
                *refParts[j] = *wordParts[j];
            }
        }
    }
    // A part taken from a reference that is no address, a zone without net and node, or
    // nothing at all: the full form would not be well formed.
    const bool pointShown = !p.Point.Missing() && !IsPointZero(p.Point);
    if (p.Zone.Bad || p.Net.Bad || p.Node.Bad ||
        (!p.Zone.Missing() && (p.Net.Missing() || p.Node.Missing())) ||
        (p.Zone.Missing() && p.Net.Missing() && p.Node.Missing() && !pointShown)) {
        return false;
    }
    ref = work;
    return true;
}

// True when a word is its own full form: it has every part and no point 0 to drop.
bool OwnFullForm(const TAddrWord& word) {
    return !word.Zone.Missing() && !IsPointZero(word.Point);
}

} // namespace

std::string ToFullAddress(TAddrRef& ref, const TAddrWord& word, std::string_view text) {
    TWordParts p = word;
    if (!MergeFull(ref, p)) {
        return std::string(text);
    }
    if (OwnFullForm(word)) {
        return std::string(text);
    }
    return FormatParts(p.Zone, p.Net, p.Node, p.Point);
}

std::string ToFullAddress(TAddrRef& ref, const TAddrWord& word, std::string_view text,
                          TAddrWord& fullParts) {
    TWordParts p = word;
    if (!MergeFull(ref, p)) {
        fullParts = word;
        return std::string(text);
    }
    // The text made is well formed; its own point 0 is gone.
    fullParts = p;
    if (IsPointZero(fullParts.Point)) {
        fullParts.Point = TAddrPart();
    }
    if (fullParts.Node.Missing() && !fullParts.Net.Missing()) {
        // A net with no node is written as a node alone, and reads back as one.
        fullParts.Node = fullParts.Net;
        fullParts.Net = TAddrPart();
    }
    if (OwnFullForm(word)) {
        return std::string(text);
    }
    return FormatParts(p.Zone, p.Net, p.Node, p.Point);
}

void MoveReference(TAddrRef& ref, const TAddrWord& word) {
    TWordParts p = word;
    MergeFull(ref, p);
}

void MoveReference(TAddrRef& ref, std::string_view text) {
    MoveReference(ref, ParseAddressWord(text));
}

namespace {

// The short form's parts: the zone and net ref holds already are left out of p (a change of
// zone always writes the net), and ref moves to the zone and net that p gives.
void LeaveOutKnownParts(TAddrRef& ref, TWordParts& p) {
    if (p.Zone == ref.Zone) {
        p.Zone = TAddrPart();
    } else if (!p.Zone.Missing()) {
        ref.Zone = p.Zone;
    }
    if (!p.Zone.Missing()) {
        if (!p.Net.Missing()) {
            ref.Net = p.Net;
        }
    } else if (p.Net == ref.Net) {
        p.Net = TAddrPart();
    } else if (!p.Net.Missing()) {
        ref.Net = p.Net;
    }
}

} // namespace

std::string ToShortAddress(TAddrRef& ref, const TAddrWord& word, std::string_view text) {
    if (!word.WellFormed) {
        return std::string(text);
    }
    TWordParts p = word;
    LeaveOutKnownParts(ref, p);
    std::string shortForm = FormatParts(p.Zone, p.Net, p.Node, p.Point);
    return shortForm.empty() ? std::string(text) : shortForm;
}

// ---- Full forms told apart from the word's own text (the group link edits) ----

bool FullFormOf(TAddrRef& ref, const TAddrWord& word, std::string& full) {
    TWordParts p = word;
    if (!MergeFull(ref, p) || OwnFullForm(word)) {
        return false;
    }
    full = FormatParts(p.Zone, p.Net, p.Node, p.Point);
    return true;
}

TAddrWord FullAddressParts(TAddrRef& ref, const TAddrWord& word) {
    TWordParts p = word;
    if (!MergeFull(ref, p)) {
        return word;
    }
    // As FormatParts lays the parts out: a point 0 dropped, a net with no node written (and
    // read back) as a node alone.
    if (IsPointZero(p.Point)) {
        p.Point = TAddrPart();
    }
    if (p.Node.Missing() && !p.Net.Missing()) {
        p.Node = p.Net;
        p.Net = TAddrPart();
    }
    return p;
}

TAddrWord ShortAddressParts(TAddrRef& ref, const TAddrWord& word) {
    if (!word.WellFormed) {
        return word;
    }
    TWordParts p = word;
    LeaveOutKnownParts(ref, p);
    if (IsPointZero(p.Point)) {
        p.Point = TAddrPart();
    }
    // Nothing left to write: the word as given (".0").
    if (p.Zone.Missing() && p.Net.Missing() && p.Node.Missing() && p.Point.Missing()) {
        return word;
    }
    return p;
}

size_t AddressWordLength(const TAddrWord& word) {
    size_t length = word.Net.Digits;
    if (!word.Zone.Missing()) {
        length += word.Zone.Digits + 1u;
    }
    if (!word.Node.Missing()) {
        length += word.Node.Digits + (word.Net.Missing() ? 0u : 1u);
    }
    if (!word.Point.Missing()) {
        length += word.Point.Digits + 1u;
    }
    return length;
}

char* PutAddressWord(char* out, const TAddrWord& word) {
    if (!word.Zone.Missing()) {
        PutNumber(out, word.Zone);
        *out++ = ':';
    }
    PutNumber(out, word.Net);
    if (!word.Node.Missing()) {
        if (!word.Net.Missing()) {
            *out++ = '/';
        }
        PutNumber(out, word.Node);
    }
    if (!word.Point.Missing()) {
        *out++ = '.';
        PutNumber(out, word.Point);
    }
    return out;
}

std::string AddressWordText(const TAddrWord& word) {
    std::string text(AddressWordLength(word), '\0');
    PutAddressWord(text.data(), word);
    return text;
}

bool SameWordAddress(const TAddrWord& a, const TAddrWord& b) {
    const TAddrPart none;
    return a.Zone == b.Zone && a.Net == b.Net && a.Node == b.Node &&
           (IsPointZero(a.Point) ? none : a.Point) == (IsPointZero(b.Point) ? none : b.Point);
}
