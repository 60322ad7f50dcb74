/*
 * Pins down how addresses of the form zone:net/node.point are split, joined, checked, and written
 * in full or short form against a reference. A conversion may move the reference it is given, so
 * the steps of a sequence depend on the ones before. Fixed tables give the expected texts; two
 * randomized tests then feed the same words to the conversions on texts and to those on numbers
 * and demand equal results and equal references after each step. CompleteAddress comes last, for
 * typed text that must yield a full address or nothing.
 */
#include "areas/addrutil.h"

#include "areas/nodes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace {

// An empty string stands for a part that was not written, which is not the same as a part "0".
void ExpectAddr(const TFtnAddr& a, const char* zone, const char* net, const char* node,
                const char* point) {
    EXPECT_EQ(a.Zone, zone);
    EXPECT_EQ(a.Net, net);
    EXPECT_EQ(a.Node, node);
    EXPECT_EQ(a.Point, point);
}

// Splitting checks nothing. A number with no separator after it is the node, so "2:10" gives zone
// 2, no net and node 10, while "2:400/" leaves the node empty.
TEST(ParseAddress, PartsAsWritten) {
    struct TCase {
        const char* Text;
        const char* Zone;
        const char* Net;
        const char* Node;
        const char* Point;
    };
    const TCase cases[] = {
        {"2:400/10.2", "2", "400", "10", "2"},
        {"10", "", "", "10", ""},
        {"400/10", "", "400", "10", ""},
        {".2", "", "", "", "2"},
        {"2:400/10.0", "2", "400", "10", "0"},
        {"2:400/10", "2", "400", "10", ""},
        {"", "", "", "", ""},
        // No check that a part is a number; a later separator of the same kind overwrites.
        {"x:y/z.w", "x", "y", "z", "w"},
        {"1:2:400/10", "2", "400", "10", ""},
        {"2:400/", "2", "400", "", ""},
        {"2:10", "2", "", "10", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ExpectAddr(ParseAddress(c.Text), c.Zone, c.Net, c.Node, c.Point);
    }
}

// Not an exact inverse of ParseAddress: a point "0" is dropped, and a net without a node is
// written as plain "400", which ParseAddress would read back as a node.
TEST(FormatAddress, BuildsFromParts) {
    struct TCase {
        const char* Zone;
        const char* Net;
        const char* Node;
        const char* Point;
        const char* Expected;
    };
    const TCase cases[] = {
        {"2", "400", "10", "", "2:400/10"},
        {"2", "400", "10", "1", "2:400/10.1"},
        {"2", "400", "10", "0", "2:400/10"},
        {"", "", "100", "", "100"},
        {"", "410", "1", "", "410/1"},
        {"", "", "200", "1", "200.1"},
        {"", "", "", "1", ".1"},
        {"2", "", "10", "", "2:10"},
        {"", "400", "", "", "400"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FormatAddress(c.Zone, c.Net, c.Node, c.Point), c.Expected);
    }
}

TEST(SetAddress, ReplacesEveryPart) {
    // Starts with all parts filled, so the empty zone and point after "400/10" show that parts
    // missing from the text are cleared and not kept.
    TFtnAddr a{"1", "2", "3", "4"};
    SetAddress(a, "400/10");
    ExpectAddr(a, "", "400", "10", "");
    SetAddress(a, "2:5020/1.7");
    ExpectAddr(a, "2", "5020", "1", "7");
    SetAddress(a, "");
    ExpectAddr(a, "", "", "", "");
}

// Expected holds for the reference as the earlier steps left it, so a step cannot be moved or
// taken out without working out the later ones again.
struct TStep {
    const char* Text;
    const char* Expected;
};

// Runs a sequence of words through one reference, the way a statement is read or written.
template <typename F>
void RunSequence(const char* start, const std::vector<TStep>& steps, F convert) {
    TFtnAddr ref;
    SetAddress(ref, start);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Text);
        EXPECT_EQ(convert(ref, s.Text), s.Expected);
    }
}

// In the first case 410/1 moves the net to 410, so the bare 2 after it becomes 2:410/2; 1:123/4
// then moves zone and net, and 5 becomes 1:123/5.
TEST(ToFullAddress, SequencesMoveTheReference) {
    struct TCase {
        const char* Name;
        const char* Start;
        std::vector<TStep> Steps;
    };
    const TCase cases[] = {
        {"nodes, points, nets and zones in one run",
         "2:400/10",
         {{"100", "2:400/100"},
          {"200.1", "2:400/200.1"},
          {"410/1", "2:410/1"},
          {"2", "2:410/2"},
          {"1:123/4", "1:123/4"},
          {"5", "1:123/5"}}},
        {"a point alone takes zone, net and node", "2:400/10", {{".1", "2:400/10.1"}}},
        {"point 0 is dropped", "2:400/10", {{"2:400/10.0", "2:400/10"}, {"5.0", "2:400/5"}}},
        {"empty reference keeps the word and learns from it",
         "",
         {{"100", "100"}, {"200", "200"}, {"2:400/1", "2:400/1"}, {"3", "2:400/3"}}},
        {"a full address is its own full form", "2:400/10", {{"2:5020/1", "2:5020/1"}}},
        {"a point keeps the node it follows",
         "2:400/10",
         {{"200.1", "2:400/200.1"}, {".2", "2:400/200.2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The lambda settles which form of ToFullAddress is called; the bare name, used with
        // several kinds of reference, would give the template no single type to deduce.
        RunSequence(c.Start, c.Steps,
                    [](TFtnAddr& ref, const char* t) { return ToFullAddress(ref, t); });
        // A reference of views gives the same, step by step.
        SCOPED_TRACE("reference of views");
        TFtnAddr start;
        SetAddress(start, c.Start);
        // Built from the strings of start, which therefore stay alive and unchanged through the
        // loop. No point is passed, as the point of a reference is not used.
        TFtnAddrView view{start.Zone, start.Net, start.Node};
        for (const auto& step : c.Steps) {
            SCOPED_TRACE(step.Text);
            EXPECT_EQ(ToFullAddress(view, step.Text), step.Expected);
        }
    }
}

TEST(ToFullAddress, EmptyReferenceTakesNode) {
    // The word comes back unchanged for want of a zone and net, yet the reference takes its node:
    // an unchanged result does not mean an unmoved reference.
    TFtnAddr ref;
    EXPECT_EQ(ToFullAddress(ref, "100"), "100");
    ExpectAddr(ref, "", "", "100", "");
}

TEST(ToFullAddress, ReferencePointIsNeverUsed) {
    TFtnAddr ref;
    // Were the point 5 taken over, 100 would come back as 2:400/100.5.
    SetAddress(ref, "2:400/10.5");
    EXPECT_EQ(ToFullAddress(ref, "100"), "2:400/100");
    EXPECT_EQ(ToFullAddress(ref, "2:400/100"), "2:400/100");
}

TEST(ToShortAddress, SequencesMoveTheReference) {
    struct TCase {
        const char* Name;
        const char* Start;
        std::vector<TStep> Steps;
    };
    // A change of zone brings the net along even when it stays the same: after 1:123/5, the
    // address 2:123/6 is written whole. The shorter "2:6" would be parsed as a zone and a node
    // without a net.
    const TCase cases[] = {
        {"a change of zone always writes the net",
         "2:400/10",
         {{"2:400/100", "100"},
          {"2:400/200.1", "200.1"},
          {"2:410/1", "410/1"},
          {"2:410/2", "2"},
          {"1:123/4", "1:123/4"},
          {"1:123/5", "5"},
          {"2:123/6", "2:123/6"}}},
        {"point 0 is dropped", "2:400/10", {{"2:400/10.0", "10"}}},
        {"already short shortens to itself",
         "2:400/10",
         {{"100", "100"}, {"410/1", "410/1"}, {"2", "2"}, {".1", ".1"}}},
        {"the node is always written, even the reference's own", "2:400/10", {{"2:400/10", "10"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RunSequence(c.Start, c.Steps,
                    [](TFtnAddr& ref, const char* t) { return ToShortAddress(ref, t); });
    }
}

// Full is the narrower property: a word marked well formed but not full is a short form that needs
// a reference before it names one address.
TEST(IsWellFormedAddress, DigitsUpTo65535InTheFormsOfAnAddress) {
    struct TCase {
        const char* Text;
        bool WellFormed;
        bool Full;
    };
    // The range is not the only limit on a part. "000002:5020/1" is refused although its zone has
    // the value 2, since it has six digits, while 65535 passes and 65536 does not.
    const TCase cases[] = {
        {"2:5020/52", true, true},
        {"2:5020/52.1", true, true},
        {"0:0/0.0", true, true},
        {"65535:65535/65535.65535", true, true},
        {"5020/52", true, false},
        {"52", true, false},
        {"52.1", true, false},
        {"5020/52.1", true, false},
        {".1", true, false},
        {".0", true, false},
        {"70000:5020/2000", false, false},
        {"2:99999/99999.99999", false, false},
        {"2:5020/65536", false, false},
        {"000002:5020/1", false, false},
        {"2:5020/12x4", false, false},
        {":/", false, false},
        {"/", false, false},
        {"2:5020/52.", false, false},
        {"2:5020/", false, false},
        {"2:5020", false, false},
        {"2:/52", false, false},
        {"-1:2/3", false, false},
        {"\"a/b/c", false, false},
        {"2:400/10@fidonet", false, false},
        {"2/5020:52", false, false},
        {"2:5020/52.1.2", false, false},
        {"", false, false},
        {"*", false, false},
        {"+1:2/3", false, false},
        {" 1:2/3", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(IsWellFormedAddress(c.Text), c.WellFormed);
        EXPECT_EQ(IsFullAddress(c.Text), c.Full);
        // An empty problem text means that the word is accepted, and the flag asks for the full
        // form. Both values of the flag must therefore agree with the two predicates on each word.
        EXPECT_EQ(AddressProblem(c.Text, false).empty(), c.WellFormed);
        EXPECT_EQ(AddressProblem(c.Text, true).empty(), c.Full);
    }
    EXPECT_EQ(AddressProblem("2:5020/12x4", false),
              "'2:5020/12x4' is no address: zone:net/node or zone:net/node.point, each part a "
              "number from 0 to 65535");
    EXPECT_EQ(AddressProblem("5020/1", true),
              "'5020/1' is no full address: zone:net/node or zone:net/node.point");
}

// A word that is no address is never expanded or shortened, and moves no reference; nor is a
// word whose completion would be none (an empty text, or a reference that is no address).
TEST(AddressConversion, WordsThatAreNoAddressesAreKeptAsWritten) {
    // Full and Short are separate sequences: RunSequence builds a new reference from Start for
    // each, so the first does not affect the second. An empty list checks nothing.
    struct TCase {
        const char* Name;
        const char* Start;
        std::vector<TStep> Full;
        std::vector<TStep> Short;
    };
    // The word after a kept one shows that the reference stood still. "2:5820/" comes back as it
    // is, and the 5 after it gives 2:400/5; had the net moved, it would give 2:5820/5.
    const TCase cases[] = {
        {"an empty node part",
         "2:400/10",
         {{"2:5820/", "2:5820/"}, {"5", "2:400/5"}},
         {{"2:5820/", "2:5820/"}, {"2:400/5", "5"}}},
        {"a word with a quote", "2:400/10", {{"\"a/b/c", "\"a/b/c"}}, {{"\"a/b/c", "\"a/b/c"}}},
        {"letters in a part",
         "2:400/10",
         {{"2:5020/12x4", "2:5020/12x4"}, {"7", "2:400/7"}},
         {{"2:5020/12x4", "2:5020/12x4"}, {"2:400/7", "7"}}},
        {"a part beyond 65535", "2:400/10", {{"70000:1/1", "70000:1/1"}, {"7", "2:400/7"}}, {}},
        {"no reference: '/' and '.0' stay",
         "",
         {{"/", "/"}, {".0", ".0"}},
         {{"/", "/"}, {".0", ".0"}}},
        {"a reference that is no address completes nothing",
         "-1:2/3",
         {{"5", "5"}, {".1", ".1"}},
         {{"-1:2/5", "-1:2/5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RunSequence(c.Start, c.Full,
                    [](TFtnAddr& ref, const char* t) { return ToFullAddress(ref, t); });
        RunSequence(c.Start, c.Short,
                    [](TFtnAddr& ref, const char* t) { return ToShortAddress(ref, t); });
    }
}

// Written short from one reference and read back from the same one, a list of addresses
// comes back as it was.
TEST(AddressConversion, ShortFormReadsBackToFull) {
    const char* full[] = {"2:400/100", "2:400/200.1", "2:410/1", "2:410/2",
                          "1:123/4",   "1:123/5",     "2:123/6", "2:5020/1.3"};
    // One reference for writing and one for reading, moved in step from the same start. 2:410/1 is
    // written as 410/1 and 2:410/2 then as 2, which reads back rightly only because readRef has
    // reached net 410 as well.
    TFtnAddr writeRef;
    TFtnAddr readRef;
    SetAddress(writeRef, "2:400/10");
    SetAddress(readRef, "2:400/10");
    for (const char* a : full) {
        SCOPED_TRACE(a);
        std::string shortForm = ToShortAddress(writeRef, a);
        EXPECT_EQ(ToFullAddress(readRef, shortForm), a) << "short form " << shortForm;
    }
}

// The reference of numbers completes and shortens every word exactly as the reference of
// texts does, and moves the same way: words and references drawn at random from addresses,
// near-addresses (leading zeros, 65535 and 65536, six digits, empty parts) and junk.
std::string RandomWord(std::mt19937& rng) {
    // Mixes acceptable parts with ones to be refused, such as 65536, 123456, "a" and "2 " with its
    // blank. Pairs of equal value but different text, such as 050 and 50, catch a comparison by
    // value where the text counts.
    static const char* const parts[] = {"0",    "00", "1",     "2",     "050",   "50",
                                        "5020", "84", "65535", "65536", "00001", "123456",
                                        "",     "a",  "-1",    "7",     "10",    "2 "};
    // ':' and '/' stand in the table twice, so each is drawn in two of seven cases and words in
    // the form of an address turn up more often.
    static const char* const seps[] = {":", "/", ".", "", ":", "/", "@"};
    auto pick = [&](auto& table) {
        // Both bounds of the distribution are inclusive, hence the size less one.
        return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(rng)];
    };
    std::string word;
    const int count = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < count; ++i) {
        word += pick(parts);
        if (i + 1 < count) {
            word += pick(seps);
        }
    }
    // One word in eight gets a leading point, which makes words such as ".7" that hold a point
    // alone.
    if (rng() % 8 == 0) {
        word = "." + word;
    }
    return word;
}

// Compares zone, net and node; the point is left out because a conversion does not use the
// reference's point. A good part must agree in its number of digits as well as its value: 050 and
// 50 are both 50, but have 3 and 2 digits. A part that is Bad has no value to compare, so its text
// is only checked to be no acceptable number.
void ExpectSameReference(const TFtnAddr& text, const TAddrRef& numbers, const std::string& trail) {
    const std::pair<const std::string*, TAddrPart> parts[] = {
        {&text.Zone, numbers.Zone}, {&text.Net, numbers.Net}, {&text.Node, numbers.Node}};
    for (const auto& [textPart, part] : parts) {
        if (part.Bad) {
            // A part that is no number: its text is there and is none.
            EXPECT_FALSE(textPart->empty()) << trail;
            // The tests of length and digits stand before stoul, which thus sees at most five
            // digits and cannot overflow.
            EXPECT_FALSE(textPart->size() <= 5 &&
                         textPart->find_first_not_of("0123456789") == std::string::npos &&
                         std::stoul(*textPart) <= 65535)
                << trail;
        } else {
            ASSERT_EQ(part.Digits, textPart->size()) << trail;
            if (!textPart->empty()) {
                EXPECT_EQ(part.Value, std::stoul(*textPart)) << trail;
            }
        }
    }
}

TEST(AddrRef, CompletesAndShortensLikeTheReferenceOfTexts) {
    // The fixed seed draws the same words on each run with the same standard library, so a failure
    // can be repeated; trail then tells the start and the words that led to it.
    std::mt19937 rng(20261222);
    for (int run = 0; run < 20000; ++run) {
        // About two runs in three start from a full address, so that short words have something to
        // complete them; the others start from a random word, which may be no address at all.
        const std::string start = rng() % 3 == 0 ? RandomWord(rng) : "2:5020/84";
        TFtnAddr text;
        SetAddress(text, start);
        TAddrRef numbers = AddrRefOf(start);
        ASSERT_TRUE(AddrRefOf(text) == numbers) << start;
        std::string trail = "from " + start;
        for (int step = 0; step < 6; ++step) {
            const std::string word = RandomWord(rng);
            const bool full = rng() % 4 != 0;
            trail += (full ? " full " : " short ") + word;
            if (full) {
                // The form that gives the parts of its result too gives them as parsed.
                TAddrRef again = numbers;
                TAddrWord parts;
                // Works on the copy, so that numbers still holds the state before this word when
                // it is converted below. Moving numbers here would compare it with a text
                // reference one step behind.
                const std::string made = ToFullAddress(again, ParseAddressWord(word), word, parts);
                const TAddrWord parsed = ParseAddressWord(made);
                EXPECT_TRUE(parts.WellFormed == parsed.WellFormed &&
                            (!parsed.WellFormed ||
                             (parts.Zone == parsed.Zone && parts.Net == parsed.Net &&
                              parts.Node == parsed.Node && parts.Point == parsed.Point)))
                    << trail << " -> " << made;
                // The one place where a full step moves both references. The macro evaluates its
                // arguments once, so each moves a single time.
                ASSERT_EQ(ToFullAddress(numbers, word), ToFullAddress(text, word)) << trail;
                // By now numbers has been moved by the word, so converting the word again also
                // shows that a repeat changes nothing: from 2:5020/84, 5030/1 gives 2:5030/1, and
                // from there 2:5030/1 again.
                ASSERT_EQ(made, ToFullAddress(again = numbers, word)) << trail;
            } else {
                ASSERT_EQ(ToShortAddress(numbers, word), ToShortAddress(text, word)) << trail;
            }
            // Done after each step, also for a word kept as written, so that a reference moved
            // wrongly is reported at the word that moved it and not at a later one.
            ExpectSameReference(text, numbers, trail);
        }
    }
}

// The conversions on numbers alone give the parts of the texts that the conversions on texts
// give, move the reference the same way, and write those texts back; comparing the parts
// compares the texts.
TEST(AddrRef, PartsOfTheConversionsAreThePartsOfTheirTexts) {
    std::mt19937 rng(20261223);
    // Two words that are no addresses count as the same whatever their parts hold; their texts are
    // compared separately, where made must equal word.
    auto sameParts = [](const TAddrWord& a, const TAddrWord& b) {
        return a.WellFormed == b.WellFormed && (!a.WellFormed || SameWordText(a, b));
    };
    // Carried on from one run to the next and not reset, so the comparisons at the end of a step
    // also meet words made from unrelated references.
    std::string previous = "2:5020/84";
    for (int run = 0; run < 20000; ++run) {
        const std::string start = rng() % 3 == 0 ? RandomWord(rng) : "2:5020/84";
        TAddrRef byText = AddrRefOf(start);
        // A copy of the same start: the conversion on texts moves byText, the one on parts moves
        // byParts, and each takes one step for each word.
        TAddrRef byParts = byText;
        std::string trail = "from " + start;
        for (int step = 0; step < 6; ++step) {
            const std::string word = RandomWord(rng);
            const TAddrWord parsed = ParseAddressWord(word);
            // Only an address can be rebuilt from its parts. Leading zeros must survive the round
            // trip, so 050 has to come back with three characters and not as 50.
            if (parsed.WellFormed) {
                EXPECT_EQ(AddressWordLength(parsed), word.size()) << word;
                EXPECT_EQ(AddressWordText(parsed), word);
            }
            const bool full = rng() % 2 != 0;
            trail += (full ? " full " : " short ") + word;
            const std::string made =
                full ? ToFullAddress(byText, word) : ToShortAddress(byText, word);
            const TAddrWord parts =
                full ? FullAddressParts(byParts, parsed) : ShortAddressParts(byParts, parsed);
            const TAddrWord madeParsed = ParseAddressWord(made);
            ASSERT_TRUE(sameParts(parts, madeParsed)) << trail << " -> " << made;
            ASSERT_TRUE(byText == byParts) << trail;
            if (parts.WellFormed) {
                ASSERT_EQ(AddressWordText(parts), made) << trail;
            } else {
                ASSERT_EQ(made, word) << trail; // kept as written
            }
            // The comparisons of parts against those of texts, with the word before.
            const TAddrWord before = ParseAddressWord(previous);
            // Passed over when either word is no address, since its parts then do not stand for
            // its text.
            if (parts.WellFormed && before.WellFormed) {
                EXPECT_EQ(SameWordText(parts, before), made == previous) << made << " " << previous;
                EXPECT_EQ(SameWordAddress(parts, before), SameAddress(made, previous))
                    << made << " " << previous;
            }
            previous = made;
        }
    }
    // The comparison of addresses where only a point 0 tells the texts apart.
    const char* const pairs[][2] = {
        {"2:5020/84.0", "2:5020/84"}, {"84.0", "84"},   {".0", ".0"}, {"5020/84.00", "5020/84"},
        {"5020/84.0", "5020/84.00"},  {"050/1", "50/1"}};
    for (const auto& pair : pairs) {
        const TAddrWord a = ParseAddressWord(pair[0]);
        const TAddrWord b = ParseAddressWord(pair[1]);
        // The expected value comes from SameAddress itself, so only agreement is tested here. The
        // check of the texts below has an answer of its own: 84.0 and 84 differ, while .0 and .0
        // are equal.
        EXPECT_EQ(SameWordAddress(a, b), SameAddress(pair[0], pair[1]))
            << pair[0] << " " << pair[1];
        EXPECT_EQ(SameWordText(a, b), std::string(pair[0]) == pair[1]) << pair[0] << " " << pair[1];
    }
}

} // namespace

// Unlike ToFullAddress, which hands back a word it cannot complete, CompleteAddress gives no
// value. The reference matters only to a short form and must itself be full: 5030/1 against
// 2:5020/1000 gives 2:5030/1, but 52 against 5020/1000 gives nothing, as the zone is still
// missing.
TEST(CompleteAddress, TypedAddressesAreCheckedAndCompleted) {
    struct TCase {
        const char* Text;
        const char* Reference;
        const char* Expected; // nullptr: refused
    };
    // Accepted parts keep their leading zeros, so 002:05020/0052 comes back as typed, whereas a
    // point 0 is dropped.
    const TCase cases[] = {
        // Full forms stand alone.
        {"2:5020/52", "", "2:5020/52"},
        {"2:5020/52.7", "", "2:5020/52.7"},
        {"2:5020/52.0", "", "2:5020/52"},
        {"0:0/0", "", "0:0/0"},
        {"65535:65535/65535.65535", "", "65535:65535/65535.65535"},
        {"002:05020/0052", "", "002:05020/0052"},
        // Short forms take what they leave out from the reference (never its point).
        {"5030/1", "2:5020/1000", "2:5030/1"},
        {"52", "2:5020/1000", "2:5020/52"},
        {"52.3", "2:5020/1000.9", "2:5020/52.3"},
        {".3", "2:5020/1000", "2:5020/1000.3"},
        {"5030/1.2", "2:5020/1000", "2:5030/1.2"},
        // A short form without a full reference completes to nothing.
        {"52", "", nullptr},
        {"52", "5020/1000", nullptr},
        {"52", "bad", nullptr},
        // Parts out of range, or no number.
        {"70000:5020/2000", "", nullptr},
        {"2:99999/99999.99999", "", nullptr},
        {"2:5020/65536", "", nullptr},
        {"2:5020/99999999999999999999", "", nullptr},
        {"2:5020/12x4", "2:5020/1", nullptr},
        {"2:5020/-1", "", nullptr},
        {"+52", "2:5020/1", nullptr},
        // Parts missing, or separators out of place.
        {"", "2:5020/1", nullptr},
        {":/", "2:5020/1", nullptr},
        {"2:5020/52.", "", nullptr},
        {"2:5020/", "", nullptr},
        {"2:5020", "", nullptr},
        {"2:52", "", nullptr},
        {"/52", "2:5020/1", nullptr},
        {"1:2:400/10", "", nullptr},
        {"2:400/10/5", "", nullptr},
        {"2:400/10.1.2", "", nullptr},
        {".", "2:5020/1", nullptr},
        // Blanks, masks and words are no addresses.
        {" 2:5020/52", "", nullptr},
        {"2:5020/52 ", "", nullptr},
        {"2:5020/*", "", nullptr},
        {"*", "2:5020/1", nullptr},
        {"2:5020/5?", "", nullptr},
        {"ASKED", "2:5020/1", nullptr},
        {"; 128", "2:5020/1", nullptr},
    };
    for (const auto& c : cases) {
        // The quotes make a leading or trailing blank visible in the report.
        SCOPED_TRACE(std::string("'") + c.Text + "' against '" + c.Reference + "'");
        const std::optional<std::string> full = CompleteAddress(c.Text, c.Reference);
        if (c.Expected == nullptr) {
            // The message is evaluated only when the check fails, that is when there is a value,
            // so an empty optional is not dereferenced.
            EXPECT_FALSE(full.has_value()) << *full;
        } else {
            // Has to be an ASSERT: the next line dereferences the optional, and EXPECT would go on
            // to it without a value.
            ASSERT_TRUE(full.has_value());
            EXPECT_EQ(*full, c.Expected);
        }
    }
}
