/*
 * Checks how node words that leave out their zone, net or node are completed to full addresses,
 * and that every route to the completed form agrees. A table of hand-written areas feeds both
 * FullLists, which reads the words, and ExpandShortNodes, which rewrites them in place. Address
 * comparison, link look-ups and the full-form cache are then compared with the plainer functions,
 * on odd words and on repeatable pseudo-random ones. Many calls move the reference they are given,
 * so the tests hand each side its own copy and compare where both copies end up.
 */
#include "areas/nodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

// An area's node lists with its address, and the context they are read in.
struct TNodeCase {
    // Shown through SCOPED_TRACE when a check fails, since the tests loop over the table and a
    // bare failure would not tell which row it came from.
    const char* What;
    // May be empty. The primary address is then Main, unless BeforeMain is set, in which case
    // there is none.
    const char* Aka;
    const char* Main;
    // ParmaTosser mode. It changes how a link is read when its text equals a read-only word, and
    // whether ExpandShortNodes touches the passive list.
    bool Parma;
    // The words as written in the area. Their order matters in Links, where a short word is
    // completed from the link before it, while the other lists complete each word from the primary
    // address.
    TStringList Links, Passive, ReadOnly, Update, SeenBy;
    // Full forms, list for list, and where the chain of links ends.
    TStringList FullLinks, FullPassive, FullReadOnly, FullUpdate, FullSeenBy;
    // The address that a link appended to the area would be completed from. It is empty when there
    // was no primary address to start the chain, even if some of the links are full.
    const char* ChainEnd;
    // The area's statement stands before the first ADDRESS line.
    bool BeforeMain = false;
};

// Builds a fresh area for each call, so a test may let ExpandShortNodes edit its copy while the
// row keeps the written words to compare with.
TArea AreaOf(const TNodeCase& c) {
    TArea a;
    a.Flags.Aka = c.Aka;
    a.Links = c.Links;
    a.Passive = c.Passive;
    a.ReadOnly = c.ReadOnly;
    a.Update = c.Update;
    a.SeenBy = c.SeenBy;
    a.BeforeMainAddress = c.BeforeMain ? 1 : 0;
    return a;
}

// Main is handed over even for a row with BeforeMain set. The flag that AreaOf puts in the area is
// what must keep it from being used.
TNodeContext ContextOf(const TNodeCase& c) {
    return TNodeContext{c.Main, c.Parma};
}

// Gives the chain end in the same text form as the table. A chain end carries no point: after the
// link 2:5030/11.3 the table expects 2:5030/11.
std::string Text(const TFtnAddr& a) {
    return FormatAddress(a.Zone, a.Net, a.Node, a.Point);
}

// Rows are filled by position: four settings, five written lists, the same five in full, then the
// chain end. With primary address 2:5020/1, the word 11 after the link 2:5030/10 means 2:5030/11,
// but as a read-only word it means 2:5020/11. In ParmaTosser mode a link 11 that is also a
// read-only word takes the second meaning and does not move the chain, so a following 12 is still
// 2:5030/12.
const TNodeCase NodeCases[] = {
    {"links are one chain from the primary address",
     "2:5020/1",
     "2:5020/1",
     false,
     {"2:5030/10", "11", "2:5040/5", "6"},
     {},
     {},
     {},
     {},
     {"2:5030/10", "2:5030/11", "2:5040/5", "2:5040/6"},
     {},
     {},
     {},
     {},
     "2:5040/6"},
    {"status nodes are read against the primary address alone",
     "2:5020/1",
     "2:5020/1",
     false,
     {"2:5030/10", "11"},
     {"7"},
     {"11", "5030/3"},
     {"4"},
     {"1:2/3", "4"},
     {"2:5030/10", "2:5030/11"},
     {"2:5020/7"},
     {"2:5020/11", "2:5030/3"},
     {"2:5020/4"},
     {"1:2/3", "2:5020/4"}, // not after 1:2/3
     "2:5030/11"},
    {"words of joined lines: a net change, a zone change, full words between",
     "2:400/10",
     "2:400/10",
     false,
     {"100", "2:410/1", "2", "410/7", "8", "1:123/4", "5", "2:400/9", "3"},
     {},
     {},
     {},
     {},
     {"2:400/100", "2:410/1", "2:410/2", "2:410/7", "2:410/8", "1:123/4", "1:123/5", "2:400/9",
      "2:400/3"},
     {},
     {},
     {},
     {},
     "2:400/3"},
    {"a -p address is the primary address, not the main address",
     "2:463/20",
     "2:5020/1",
     false,
     {"100", "2:5030/10", "11"},
     {},
     {"5"},
     {},
     {},
     {"2:463/100", "2:5030/10", "2:5030/11"},
     {},
     {"2:463/5"},
     {},
     {},
     "2:5030/11"},
    {"an empty Aka falls back to the main address",
     "",
     "2:5020/1",
     false,
     {"100", "2:5030/10", "11"},
     {},
     {"5"},
     {},
     {},
     {"2:5020/100", "2:5030/10", "2:5030/11"},
     {},
     {"2:5020/5"},
     {},
     {},
     "2:5030/11"},
    {"no address at all: each link read alone, a short one stays short (lines of the "
     "statement start again at the primary address, where nothing completes it)",
     "",
     "",
     false,
     {"100", "2:5030/10", "11"},
     {},
     {"5"},
     {},
     {},
     {"100", "2:5030/10", "11"},
     {},
     {"5"},
     {},
     {},
     ""},
    {"an area read before the first ADDRESS line has no main address to fall back on: each "
     "link read alone, a short one stays short",
     "",
     "2:5020/1",
     false,
     {"100", "2:5030/10", "11"},
     {},
     {"5"},
     {},
     {},
     {"100", "2:5030/10", "11"},
     {},
     {"5"},
     {},
     {},
     "",
     true},
    {"point-only words take the zone, net and node before them",
     "2:5020/1",
     "2:5020/1",
     false,
     {".1", "2:5030/10", ".2", "11.3"},
     {},
     {".1"},
     {},
     {},
     {"2:5020/1.1", "2:5030/10", "2:5030/10.2", "2:5030/11.3"},
     {},
     {"2:5020/1.1"},
     {},
     {},
     "2:5030/11"},
    {"a point 0 is dropped from the full form",
     "2:5020/1",
     "2:5020/1",
     false,
     {"2:5030/10.0", "11.0"},
     {},
     {},
     {},
     {},
     {"2:5030/10", "2:5030/11"},
     {},
     {},
     {},
     {},
     "2:5030/11"},
    {"ParmaTosser: a link with a read-only node's text is that node and leaves the chain",
     "2:5020/1",
     "2:5020/1",
     true,
     {"2:5030/10", "11", "12"},
     {"7", "2:5040/5"},
     {"11"},
     {},
     {},
     {"2:5030/10", "2:5020/11", "2:5030/12"},
     {"2:5020/7", "2:5040/5"},
     {"2:5020/11"},
     {},
     {},
     "2:5030/12"},
    {"the same words outside ParmaTosser mode: one chain",
     "2:5020/1",
     "2:5020/1",
     false,
     {"2:5030/10", "11", "12"},
     {"7", "2:5040/5"},
     {"11"},
     {},
     {},
     {"2:5030/10", "2:5030/11", "2:5030/12"},
     {"2:5020/7", "2:5040/5"},
     {"2:5020/11"},
     {},
     {},
     "2:5030/12"},
};

} // namespace

// ElementsAreArray compares length and order too, so a full list must match its written list word
// for word. ExpandShortNodes is checked below by that same index pairing.
TEST(FullLists, EachWordWithWhatItMeansWhereItStands) {
    for (const TNodeCase& c : NodeCases) {
        SCOPED_TRACE(c.What);
        const TFullLists full = FullLists(AreaOf(c), ContextOf(c));
        EXPECT_THAT(full.Links, ElementsAreArray(c.FullLinks));
        EXPECT_THAT(full.Passive, ElementsAreArray(c.FullPassive));
        EXPECT_THAT(full.ReadOnly, ElementsAreArray(c.FullReadOnly));
        EXPECT_THAT(full.Update, ElementsAreArray(c.FullUpdate));
        EXPECT_THAT(full.SeenBy, ElementsAreArray(c.FullSeenBy));
        EXPECT_EQ(Text(full.ChainEnd), c.ChainEnd);
    }
}

// Three things are held for each row: which words are rewritten, whether the return value tells of
// a real change, and that reading the area again gives the same full lists as before.
TEST(ExpandShortNodes, ShortWordsTakeTheirFullFormOthersKeepTheirText) {
    for (const TNodeCase& c : NodeCases) {
        SCOPED_TRACE(c.What);
        TArea a = AreaOf(c);
        const TNodeContext ctx = ContextOf(c);
        // Has to be read before the next call, which edits the area in place.
        const TFullLists before = FullLists(a, ctx);
        const bool changed = ExpandShortNodes(a, ctx);
        // Each word: its full form where it was written short, else its text.
        auto expected = [](const TStringList& written, const TStringList& full) {
            TStringList out;
            // Both lists run in parallel, so full must have at least as many words as written.
            for (size_t i = 0; i < written.size(); ++i) {
                // A word that already has its zone keeps its spelling, even where the full form
                // differs: 2:5030/10.0 stays as it is although its full form is 2:5030/10, while
                // 11.0 becomes 2:5030/11.
                out.push_back(IsShortNode(written[i]) ? full[i] : written[i]);
            }
            return out;
        };
        EXPECT_THAT(a.Links, ElementsAreArray(expected(c.Links, c.FullLinks)));
        EXPECT_THAT(a.ReadOnly, ElementsAreArray(expected(c.ReadOnly, c.FullReadOnly)));
        EXPECT_THAT(a.Update, ElementsAreArray(expected(c.Update, c.FullUpdate)));
        EXPECT_THAT(a.SeenBy, ElementsAreArray(expected(c.SeenBy, c.FullSeenBy)));
        // Passive links are "-y" words only in ParmaTosser mode; else SqaFix's, as written.
        EXPECT_THAT(a.Passive,
                    ElementsAreArray(c.Parma ? expected(c.Passive, c.FullPassive) : c.Passive));
        // The return value must be true exactly when some list differs from its written text.
        // Without any primary address the short words stay short, so nothing differs and it must
        // be false.
        EXPECT_EQ(changed, a.Links != c.Links || a.ReadOnly != c.ReadOnly || a.Update != c.Update ||
                               a.SeenBy != c.SeenBy || a.Passive != c.Passive);
        // The words mean what they meant.
        const TFullLists after = FullLists(a, ctx);
        // In ParmaTosser mode this also guards the match by text between a link and a read-only
        // node. Both are rewritten, 11 to 2:5020/11 in each list, so the link must still be read
        // as that node.
        EXPECT_EQ(after.Links, before.Links);
        EXPECT_EQ(after.ReadOnly, before.ReadOnly);
        EXPECT_EQ(after.Update, before.Update);
        EXPECT_EQ(after.SeenBy, before.SeenBy);
        EXPECT_EQ(after.Passive, before.Passive);
    }
}

// Once expanded, the words must not depend on the primary address any more. Passive is not
// compared, because outside ParmaTosser mode its short words are left as written and so follow the
// new address: 7 would move from 2:5020/7 to 3:777/7.
TEST(ExpandShortNodes, ExpandedWordsKeepTheirMeaningUnderAnotherPrimaryAddress) {
    for (const TNodeCase& c : NodeCases) {
        SCOPED_TRACE(c.What);
        // Skips the rows with neither an Aka nor a usable main address, where short words stay
        // short and the full lists still hold them.
        if (PrimaryAddress(AreaOf(c), ContextOf(c)).empty()) {
            continue; // nothing to expand against
        }
        TArea a = AreaOf(c);
        TNodeContext ctx = ContextOf(c);
        ExpandShortNodes(a, ctx);
        // The Aka and the main address are both replaced, so a word that still leaned on either
        // would come out in zone 3 and fail the comparison.
        a.Flags.Aka = "3:777/1";
        ctx.MainAddress = "3:777/1";
        const TFullLists moved = FullLists(a, ctx);
        EXPECT_THAT(moved.Links, ElementsAreArray(c.FullLinks));
        EXPECT_THAT(moved.ReadOnly, ElementsAreArray(c.FullReadOnly));
        EXPECT_THAT(moved.Update, ElementsAreArray(c.FullUpdate));
        EXPECT_THAT(moved.SeenBy, ElementsAreArray(c.FullSeenBy));
    }
}

TEST(ExpandShortNodes, NothingShortNothingChanged) {
    TArea a;
    a.Flags.Aka = "2:5020/1";
    // Full words, one with a point 0. Dropping that point would count as a change, so this also
    // proves that expansion does not normalise what it has no need to complete.
    a.Links = {"2:5030/10", "2:5030/11.0"};
    a.ReadOnly = {"2:5030/11"};
    a.Passive = {"7"}; // SqaFix's word outside ParmaTosser mode
    // A copy taken before the call, as the lists are compared with it afterwards.
    const TArea before = a;
    EXPECT_FALSE(ExpandShortNodes(a, TNodeContext{"2:5020/1", false}));
    EXPECT_EQ(a.Links, before.Links);
    EXPECT_EQ(a.ReadOnly, before.ReadOnly);
    EXPECT_EQ(a.Passive, before.Passive);
}

// One table serves three functions, which must give the same verdict. A point 0 equals no point,
// but 10.1 differs from 10.01, and a missing zone is not filled in, so 5030/10 is not 2:5030/10.
TEST(NormalAddress, CaseFoldedAndPointZeroDropped) {
    const struct {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"2:5030/10", "2:5030/10", true},
        {"2:5030/10.0", "2:5030/10", true},
        {"2:5030/10@fidonet", "2:5030/10@FidoNet", true},
        {"2:5030/10.1", "2:5030/10", false},
        {"2:5030/10.1", "2:5030/10.01", false},
        {"2:5030/1", "2:5030/10", false},
        {"2:5030/10", "1:5030/10", false},
        {"2:5030/10", "5030/10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " / " + c.B);
        EXPECT_EQ(SameAddress(c.A, c.B), c.Same);
        EXPECT_EQ(NormalAddress(c.A) == NormalAddress(c.B), c.Same);
        // The unrelated first entry makes the look-up go past a word that does not match before it
        // reaches the one in question.
        EXPECT_EQ(HoldsAddress({"1:1/1", c.A}, c.B), c.Same);
    }
}

// The zone alone decides: 5030/11.2 has net, node and point and is still short, while an @ part
// after a word with a zone does not make it short.
TEST(IsShortNode, AWordWithoutZoneIsShort) {
    const std::pair<const char*, bool> cases[] = {
        {"11", true},         {".1", true},           {"5030/11", true},     {"5030/11.2", true},
        {"2:5030/11", false}, {"2:5030/11.2", false}, {"2:5030/11@x", false}};
    for (const auto& [word, isShort] : cases) {
        EXPECT_EQ(IsShortNode(word), isShort) << word;
    }
}

// The steps build on one area, so their order matters. The flag is set while the Aka is still
// there, to show that the Aka is used regardless, and the Aka is cleared after that, to show that
// the main address is then not used.
TEST(PrimaryAddress, TheAreasAkaElseTheMainAddress) {
    TArea a;
    const TNodeContext ctx{"2:5020/1", false};
    EXPECT_EQ(PrimaryAddress(a, ctx), "2:5020/1");
    a.Flags.Aka = "2:463/20";
    EXPECT_EQ(PrimaryAddress(a, ctx), "2:463/20");
    EXPECT_EQ(FullFromPrimary(a, "5", ctx), "2:463/5");
    // Read before the first ADDRESS line: the Aka, or no address at all.
    a.BeforeMainAddress = 1;
    EXPECT_EQ(PrimaryAddress(a, ctx), "2:463/20");
    a.Flags.Aka.clear();
    EXPECT_EQ(PrimaryAddress(a, ctx), "");
    EXPECT_EQ(FullFromPrimary(a, "5", ctx), "5");
}

namespace {

// Words that parse oddly: point 0, letters in both cases, parts out of their order, empty
// parts, separators at the ends, a zero that may be a node or a point.
const char* const OddWords[] = {"",
                                "0",
                                ".0",
                                "2:5030/10",
                                "2:5030/10.0",
                                "2:5030/11.0",
                                "2:5030/11.5/0",
                                "12.0",
                                "2:5030/10.00",
                                "2:5030/10.",
                                "2:5030/10.1",
                                "2:5030/10@fidonet",
                                "2:5030/10@FidoNet",
                                "5030/2:10",
                                "2:10.5030/",
                                "2:5030/10.5/0",
                                "2:1:5030/10",
                                "2:/10",
                                "2:5030/",
                                "2:",
                                ":5030/10",
                                "5030/10",
                                "10",
                                "10.0",
                                ".1",
                                "/",
                                ":",
                                ".",
                                "a:b/c.d",
                                "A:B/C.D",
                                "2:5030/10.0.0",
                                "1:5030/10"};

// A random word of digits, separators and letters.
std::string RandomWord(uint32_t& seed) {
    // The doubled 0 and point come up twice as often as the other characters, which makes zero
    // parts and points frequent in the words.
    static const char Alphabet[] = "0012:/..aA5";
    auto next = [&](uint32_t below) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low bits of
        // such a generator repeat quickly, so they are shifted out before the remainder is taken.
        // From seed 7 the first step leaves 3429651764, shifted 13397077, and the remainder by 9
        // is 1: a word of one character. The bound must not be zero.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    std::string word;
    // Gives 0 to 8 characters, so empty words occur as well.
    const uint32_t size = next(9);
    for (uint32_t i = 0; i < size; ++i) {
        // The 1 taken off is the closing null of the literal, which must not end up in a word.
        word.push_back(Alphabet[next(sizeof(Alphabet) - 1)]);
    }
    return word;
}

} // namespace

// SameAddress compares two words directly, while NormalAddress builds a form for each; this holds
// them to one answer. The odd words are paired in both orders and with themselves, so a comparison
// that treats its two sides differently would show.
TEST(SameAddress, AgreesWithNormalAddressOnOddAndRandomWords) {
    for (const char* a : OddWords) {
        for (const char* b : OddWords) {
            SCOPED_TRACE(std::string(a) + " / " + b);
            EXPECT_EQ(SameAddress(a, b), NormalAddress(a) == NormalAddress(b));
        }
    }
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        const std::string a = RandomWord(seed);
        // Every other pair made alike, so that equal forms come up often.
        std::string b = RandomWord(seed);
        // Two unrelated random words are seldom equal, so without this nearly all pairs would test
        // the unequal answer. The expectation is still computed from the normal forms, so the pair
        // need not really be equal once a point 0 is added, for instance after a form that already
        // ends in a point.
        if (i % 2 == 0) {
            b = NormalAddress(a);
            if (i % 4 == 0 && !b.empty()) {
                b += ".0";
            }
        }
        SCOPED_TRACE(a + " / " + b);
        EXPECT_EQ(SameAddress(a, b), NormalAddress(a) == NormalAddress(b));
        EXPECT_EQ(HoldsAddress({a}, b), NormalAddress(a) == NormalAddress(b));
    }
}

// The look-ups that spare the full forms give what the full forms give: on every node case, and
// on random areas of odd and random words.
TEST(LinksHoldAddress, AgreesWithTheFullLists) {
    // The table rows come first and the random areas are appended, so a single loop checks both
    // kinds.
    std::vector<std::pair<TArea, TNodeContext>> areas;
    for (const TNodeCase& c : NodeCases) {
        areas.emplace_back(AreaOf(c), ContextOf(c));
    }
    uint32_t seed = 99;
    // Shares its seed with RandomWord, so the choices and the words come from one sequence. Adding
    // or removing a draw changes all the areas made after it.
    auto next = [&](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    auto word = [&]() -> std::string {
        return next(2) == 0 ? std::string(OddWords[next(std::size(OddWords))]) : RandomWord(seed);
    };
    // Gives 0 to 5 words, so that empty lists are covered too.
    auto list = [&] {
        TStringList out(next(6));
        for (std::string& w : out) {
            w = word();
        }
        return out;
    };
    for (int i = 0; i < 3000; ++i) {
        TArea a;
        a.Flags.Aka = next(3) == 0 ? std::string() : word();
        a.Links = list();
        a.Passive = list();
        a.ReadOnly = list();
        // Repeats one of the links as a read-only word in about half of the areas that have links,
        // because the ParmaTosser rule depends on equal text, which random lists would rarely
        // share. The check for an empty list also keeps a zero bound away from next.
        if (next(2) == 0 && !a.Links.empty()) {
            a.ReadOnly.push_back(a.Links[next(static_cast<uint32_t>(a.Links.size()))]);
        }
        a.Update = list();
        a.SeenBy = list();
        areas.emplace_back(a, TNodeContext{next(2) == 0 ? "2:5020/1" : word(), next(2) == 0});
    }
    for (const auto& [area, ctx] : areas) {
        const TFullLists full = FullLists(area, ctx);
        // The candidates mix addresses the area holds, odd words it mostly does not hold, and the
        // links as written and in normal form, so both answers are tried.
        std::vector<std::string> candidates = full.Links;
        candidates.insert(candidates.end(), full.Passive.begin(), full.Passive.end());
        for (const char* w : OddWords) {
            candidates.push_back(w);
        }
        for (const std::string& w : area.Links) {
            candidates.push_back(w);
            candidates.push_back(NormalAddress(w));
        }
        for (const std::string& candidate : candidates) {
            SCOPED_TRACE(candidate);
            // The look-up covers links and passive links together, so the expected answer joins
            // both full lists.
            EXPECT_EQ(LinksHoldAddress(area, candidate, ctx),
                      HoldsAddress(full.Links, candidate) || HoldsAddress(full.Passive, candidate));
            // ToFullAddress moves the reference it is given, so each candidate starts from a new
            // copy of the chain end. With the chain ending at 2:5040/6, an appended 10 means
            // 2:5040/10.
            TFtnAddr end = full.ChainEnd;
            EXPECT_EQ(AppendedLinkMeaning(area, candidate, ctx), ToFullAddress(end, candidate));
        }
        // Checked in one direction: where no short nodes are reported, expansion must change
        // nothing. The converse does not hold, as short words without a primary address stay as
        // they are.
        if (!HasShortNodes(area, ctx)) {
            TArea copy = area;
            EXPECT_FALSE(ExpandShortNodes(copy, ctx));
        }
    }
}

// The two readers of one statement line: the tosser and the area manager.
TEST(ReadLineBothWays, TheTwoRulesOfShortNodeWords) {
    struct TCase {
        const char* Name;
        std::vector<std::string_view> Words; // after the path
        // The tosser starts from this address and the manager from Main. On a continuation line
        // with primary 2:5020/77 and main 2:400/10, the word 5 is 2:5020/5 to the one and 2:400/5
        // to the other.
        std::string Primary;                 // as the line begins
        std::string Main;
        // Both lists have an entry for each plain word. A word after the manager has stopped
        // stands in its list as an empty string, which keeps the two lists in step.
        std::vector<std::string> Tosser, Manager; // of the plain words, in order
        // Index in Words of the option word that stops the manager, or -1 if it reads the whole
        // line.
        int StopsAt;
        std::string PrimaryAfter;
    };
    // In the first row -u1:123/3822 moves the manager's reference into zone 1, so 5020/1232
    // becomes 1:5020/1232 for it, while the tosser skips status words and stays in zone 2. A -p
    // word moves both readers and is also the one kind here that changes the primary address left
    // for later lines.
    const TCase cases[] = {
        {"status words in another zone move only the manager's reference",
         {"-$", "-u1:123/3822", "-+1:123/324", "5020/1232"},
         "2:5020/10",
         "2:5020/10",
         {"2:5020/1232"},
         {"1:5020/1232"},
         -1,
         "2:5020/10"},
        {"-x moves the manager's reference",
         {"-$", "-x5020/3", "100"},
         "2:400/10",
         "2:400/10",
         {"2:400/100"},
         {"2:5020/100"},
         -1,
         "2:400/10"},
        {"a continuation line of an area with -p",
         {"5"},
         "2:5020/77",
         "2:400/10",
         {"2:5020/5"},
         {"2:400/5"},
         -1,
         "2:5020/77"},
        {"-p first: both start there",
         {"-p2:5020/77", "5", "6"},
         "2:400/10",
         "2:400/10",
         {"2:5020/5", "2:5020/6"},
         {"2:5020/5", "2:5020/6"},
         -1,
         "2:5020/77"},
        {"-p then -x",
         {"-p2:5020/77", "-x1:1/1", "5"},
         "2:400/10",
         "2:400/10",
         {"2:5020/5"},
         {"1:1/5"},
         -1,
         "2:5020/77"},
        {"point addresses",
         {"-x.3", "200.1", ".2"},
         "2:400/10",
         "2:400/10",
         {"2:400/200.1", "2:400/200.2"},
         {"2:400/200.1", "2:400/200.2"},
         -1,
         "2:400/10"},
        {"a status word written in full form changes the manager's zone",
         {"-x1:123/4", "2:400/5", "6"},
         "2:400/10",
         "2:400/10",
         {"2:400/5", "2:400/6"},
         {"2:400/5", "2:400/6"},
         -1,
         "2:400/10"},
        {"an option word after a link stops the manager",
         {"2:400/5", "-x6", "7"},
         "2:400/10",
         "2:400/10",
         {"2:400/5", "2:400/7"},
         {"2:400/5", ""},
         1,
         "2:400/10"},
        {"a continuation line without -p",
         {"5", "6"},
         "2:400/10",
         "2:400/10",
         {"2:400/5", "2:400/6"},
         {"2:400/5", "2:400/6"},
         -1,
         "2:400/10"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The call updates this in place, so it gets a copy of the row's value and the result is
        // compared at the end.
        std::string primary = c.Primary;
        const TLineReadings r = ReadLineBothWays(c.Words, primary, c.Main);
        std::vector<std::string> tosser, manager;
        for (const auto& link : r.Links) {
            // Option words also come back among the links, so they are left out to match the
            // expected lists.
            if (link.Plain) {
                tosser.push_back(link.Tosser);
                manager.push_back(link.Manager);
            }
        }
        EXPECT_EQ(tosser, c.Tosser);
        EXPECT_EQ(manager, c.Manager);
        EXPECT_EQ(r.StopsAt, c.StopsAt);
        EXPECT_EQ(primary, c.PrimaryAfter);
    }
}

namespace {

// References that complete oddly: no address at all, parts missing, parts that are no number,
// digit counts that must stay ("050"), a point that a reference never carries.
const char* const OddReferences[] = {
    "",        "2:5020/1",   "2:5020/1.5", "2:050/01",   "02:5020/1",
    "5020/1",  "1",          "2:5020",     "2:",         "abc",
    "2:abc/1", "2:5020/x",   "x:5020/1",   "2:123456/1", "2:65535/65535",
    "3:1/0",   "2:5020/1@f", "/",          ".5"};

} // namespace

// The full forms made once per word and the parts of the reference it lacks are the ones
// ToFullAddress makes (with their normal forms, and whether the word is written short), and
// move the reference as it does, whatever reference comes next: one
// cache over every pair of odd and random words and references, in an order that comes back to
// a word with another reference.
TEST(TFullFormCache, GivesWhatToFullAddressGivesAndMovesTheReferenceAlike) {
    std::vector<std::string> words(std::begin(OddWords), std::end(OddWords));
    // Adds leading zeros, points of 0 and the numbers on both sides of the 16-bit limit, 65535 and
    // 65536, where a form put together from numbers could differ from one that keeps the text.
    for (const char* w : {"050", "2:5020/01", "10.00", ".0", "5020/1.0", "0:0/0", "65535", "65536",
                          "2:5020/1.0", "1/1", "00001"}) {
        words.emplace_back(w);
    }
    uint32_t seed = 5;
    for (int i = 0; i < 300; ++i) {
        words.push_back(RandomWord(seed));
    }
    std::vector<TAddrRef> refs;
    for (const char* r : OddReferences) {
        refs.push_back(AddrRefOf(r));
    }
    // One cache for all references on purpose: a form stored for a word under one reference must
    // not be handed out under another that completes it differently.
    TFullFormCache cache;
    // The second round asks for the same pairs of word and reference again, so answers for words
    // met before are compared as well as first answers.
    for (int round = 0; round < 2; ++round) {
        for (const TAddrRef& start : refs) {
            // A chain over all the words from each reference: the reference each word meets is
            // the one the words before it left.
            TAddrRef expected = start;
            // Two copies of the reference, one moved by ToFullAddress and one by the cache. They
            // must be equal after each word.
            TAddrRef got = start;
            for (const std::string& word : words) {
                SCOPED_TRACE(word);
                const std::string full = ToFullAddress(expected, TNodeWord(word));
                const TFullFormCache::TFullForm& form = cache.Full(got, TNodeWord(word));
                EXPECT_EQ(form.Word.str(), full);
                EXPECT_EQ(form.Normal.str(), NormalAddress(full));
                EXPECT_EQ(form.WrittenShort, IsShortNode(word));
                EXPECT_TRUE(got == expected);
                got = expected; // the next word from the same place either way
                // Asks for the same word again straight away, this time from the start of the
                // chain, so the cache meets it under two references in a row.
                TAddrRef alone = start;
                TAddrRef aloneGot = start;
                EXPECT_EQ(cache.Full(aloneGot, TNodeWord(word)).Word.str(),
                          ToFullAddress(alone, TNodeWord(word)));
                EXPECT_TRUE(aloneGot == alone);
            }
        }
    }
    // The loops over a whole list: a chain, and each word from the reference alone.
    const TNodeList list(words);
    for (const TAddrRef& start : refs) {
        // The loops write through a plain pointer, so the room for one form per word has to be
        // there beforehand.
        std::vector<TFullFormCache::TFullForm> chained(list.size());
        std::vector<TFullFormCache::TFullForm> alone(list.size());
        TFullFormCache::TRef chain = TFullFormCache::RefOf(start);
        cache.Chain(chain, list.data(), list.size(), chained.data());
        // The reference is not carried from word to word here, unlike in Chain, so it may be a
        // temporary.
        cache.EachFrom(TFullFormCache::RefOf(start), list.data(), list.size(), alone.data());
        TAddrRef expected = start;
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(list[i].str());
            // Made anew for each word, while expected outside the loop is moved on by it. That is
            // the difference between reading alone and reading as a chain.
            TAddrRef from = start;
            EXPECT_EQ(chained[i].Word.str(), ToFullAddress(expected, list[i]));
            EXPECT_EQ(chained[i].Normal.str(), NormalAddress(chained[i].Word.view()));
            // Tells whether the completed form still lacks a zone, as when the reference is empty
            // and 11 stays 11. WrittenShort, by contrast, is about the word as it was given.
            EXPECT_EQ(chained[i].FullShort, IsShortNode(chained[i].Word.view()));
            EXPECT_EQ(alone[i].Word.str(), ToFullAddress(from, list[i]));
            EXPECT_EQ(alone[i].WrittenShort, IsShortNode(list[i].view()));
        }
        // By now the loop has moved expected over the whole list, so this compares the ends of the
        // two chains.
        EXPECT_TRUE(TFullFormCache::ToAddrRef(chain) == expected);
        // The same forms handed over one by one, and the loops stop where they are told to.
        for (const bool chainIt : {true, false}) {
            std::vector<std::string> visited;
            // Stops in the middle, so that both going on and stopping are seen. With 343 words
            // this is index 171, and 172 forms are visited, since the word at which the visitor
            // says stop has been handed over already.
            const size_t stopAt = list.size() / 2;
            auto visit = [&](size_t i, const TFullFormCache::TFullForm& form) {
                // Checked before the form is stored, so it proves that the visits come in order
                // with no word skipped or repeated.
                EXPECT_EQ(i, visited.size());
                visited.push_back(form.Word.str());
                const TFullFormCache::TFullForm& want = chainIt ? chained[i] : alone[i];
                EXPECT_TRUE(form.Word == want.Word && form.Normal == want.Normal &&
                            form.WrittenShort == want.WrittenShort &&
                            form.FullShort == want.FullShort)
                    << list[i].str();
                return i != stopAt;
            };
            // A new reference, because Chain has already moved the earlier one to the end of the
            // list.
            TFullFormCache::TRef visitChain = TFullFormCache::RefOf(start);
            const bool all = chainIt ? cache.VisitChain(visitChain, list.data(), list.size(), visit)
                                     : cache.VisitEachFrom(TFullFormCache::RefOf(start),
                                                           list.data(), list.size(), visit);
            EXPECT_FALSE(all);
            EXPECT_EQ(visited.size(), stopAt + 1);
        }
        // A visitor that does not stop must give true and leave the reference where the plain
        // chain left it.
        TFullFormCache::TRef whole = TFullFormCache::RefOf(start);
        EXPECT_TRUE(
            cache.VisitChain(whole, list.data(), list.size(),
                             [](size_t, const TFullFormCache::TFullForm&) { return true; }));
        EXPECT_TRUE(TFullFormCache::ToAddrRef(whole) == expected);
    }
}
