#include "areas/nodeword.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Handles are equal exactly when texts are: letter case, blanks and a point 0 all count.
TEST(NodeWord, EqualHandlesAreEqualTexts) {
    const struct {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"2:5020/1", "2:5020/1", true},
        {"2:5020/1", "2:5020/1.0", false},
        {"5020/1", "2:5020/1", false},
        {"ab", "AB", false},
        {"", "", true},
        {"1", "1 ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TNodeWord(c.A) == TNodeWord(c.B), c.Same) << c.A << " / " << c.B;
        EXPECT_EQ(TNodeWord(c.A).str(), c.A);
    }
    EXPECT_TRUE(TNodeWord().empty());
    EXPECT_TRUE(TNodeWord("").empty());
    EXPECT_EQ(TNodeWord(""), TNodeWord());
}

// A word's key is built from its first bytes in several ways, by its size: texts of every size
// up to three keys long that differ in one byte only, at any place, or in their size alone
// (a trailing NUL byte too), get handles of their own, and each gives back its text.
TEST(NodeWord, TextsThatDifferInOneByteAtAnyPlace) {
    std::vector<std::string> texts;
    for (size_t size = 0; size <= 25; ++size) {
        const std::string base = std::string("2:5020/1234.5678-ABCDEFGHIJKLMN").substr(0, size);
        texts.push_back(base);
        texts.push_back(base + '\0');
        for (size_t at = 0; at < size; ++at) {
            for (const char c : {'\0', 'x', '\xff'}) {
                std::string other = base;
                other[at] = c;
                texts.push_back(other);
            }
        }
    }
    std::vector<TNodeWord> words;
    for (const std::string& t : texts) {
        words.emplace_back(t);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(words[i].str(), texts[i]) << i;
        EXPECT_EQ(TNodeWord(texts[i]), words[i]) << i;
        for (size_t j = 0; j < i; ++j) {
            ASSERT_EQ(words[i] == words[j], texts[i] == texts[j]) << i << " " << j;
        }
    }
}

// Many long words with the same first eight bytes, the same size and the same last bytes,
// differing in the middle only: wherever two of them meet on the way to a slot, their middle
// bytes tell them apart.
TEST(NodeWord, LongWordsThatDifferInTheMiddleOnly) {
    std::vector<std::string> texts;
    for (int i = 0; i < 300000; ++i) {
        std::string middle = std::to_string(10000000 + i); // eight digits
        texts.push_back("2:5020/1" + middle + "@fidonet");
    }
    std::vector<TNodeWord> words(texts.begin(), texts.end());
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(words[i].str(), texts[i]) << i;
    }
}

// A text held by one word stays where it is while a great many other words are entered (the
// table grows many times over).
TEST(NodeWord, TextsStayPutWhileTheTableGrows) {
    const TNodeWord first("2:463/84");
    const std::string* text = &first.str();
    std::vector<TNodeWord> words;
    for (int i = 0; i < 200000; ++i) {
        words.emplace_back("1:" + std::to_string(i) + "/" + std::to_string(i % 7));
    }
    EXPECT_EQ(&first.str(), text);
    EXPECT_EQ(*text, "2:463/84");
    for (int i = 0; i < 200000; i += 997) {
        EXPECT_EQ(words[static_cast<size_t>(i)].str(),
                  "1:" + std::to_string(i) + "/" + std::to_string(i % 7));
        EXPECT_EQ(TNodeWord("1:" + std::to_string(i) + "/" + std::to_string(i % 7)),
                  words[static_cast<size_t>(i)]);
    }
}

// The text and the parse of a word from one look-up are the word's own, in every chunk of the
// table: addresses in each form and words that are none.
TEST(NodeWord, PartsAreTheTextAndItsParse) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        const std::string forms[] = {"7:" + n + "/1", n + "/2", n, "." + n, "x" + n, n + ".0"};
        texts.push_back(forms[i % std::size(forms)]);
    }
    std::vector<TNodeWord> words(texts.begin(), texts.end());
    for (size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const TNodeWord::TParts parts = words[i].Parts();
        EXPECT_EQ(parts.Text, texts[i]);
        EXPECT_EQ(parts.Text.data(), words[i].str().data());
        const TAddrWord parsed = ParseAddressWord(texts[i]);
        EXPECT_EQ(parts.Address.WellFormed, parsed.WellFormed);
        EXPECT_EQ(parts.Address.Zone, parsed.Zone);
        EXPECT_EQ(parts.Address.Net, parsed.Net);
        EXPECT_EQ(parts.Address.Node, parsed.Node);
        EXPECT_EQ(parts.Address.Point, parsed.Point);
        EXPECT_EQ(&parts.Address, &words[i].Address());
    }
}

TEST(NodeWord, ComparesWithEverySpellingOfAText) {
    const TNodeWord w("463/84");
    const std::string s = "463/84";
    const std::string_view v = s;
    EXPECT_TRUE(w == "463/84" && "463/84" == w && w == s && s == w && w == v && v == w);
    EXPECT_TRUE(w != "463/85" && w != std::string("84"));
    EXPECT_EQ("-x" + w, "-x463/84");
    EXPECT_LT(TNodeWord("10"), TNodeWord("9")); // by text, as a list of texts sorts
}

TEST(NodeList, ComparesWithAListOfTexts) {
    const TNodeList list = std::vector<std::string>{"2:5020/1", "2", "3.1"};
    EXPECT_EQ(list, (std::vector<std::string>{"2:5020/1", "2", "3.1"}));
    EXPECT_NE(list, (std::vector<std::string>{"2:5020/1", "2"}));
    EXPECT_NE(list, (std::vector<std::string>{"2:5020/1", "2", "3.2"}));
    EXPECT_EQ(NodeTexts(list), (std::vector<std::string>{"2:5020/1", "2", "3.1"}));
    TNodeList edited = list;
    edited[1] = "4";
    EXPECT_EQ(edited, (std::vector<std::string>{"2:5020/1", "4", "3.1"}));
    EXPECT_EQ(list[1], "2"); // a copy is a list of its own
}

// Shared by threads, the table gives one handle a text whatever thread enters it first, and
// every text read back is its own, while new words fill new chunks of the table under the
// threads that read the old ones.
TEST(SharedNodeWords, ThreadsEnteringTheSameWordsGetTheSameHandles) {
    std::vector<std::string> texts;
    for (int i = 0; i < 6000; ++i) {
        texts.push_back("2:" + std::to_string(7000 + i % 50) + "/" + std::to_string(i) + ".1");
    }
    std::vector<TNodeWord> before;
    for (size_t i = 0; i < texts.size(); i += 3) {
        before.emplace_back(texts[i]); // a third held already
    }
    constexpr size_t threadCount = 6;
    std::vector<std::vector<TNodeWord>> got(threadCount);
    {
        const TSharedNodeWords shared;
        std::vector<std::thread> threads;
        for (size_t t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                // Each thread in another order (steps prime to the count), reading the words
                // held as it goes.
                static constexpr size_t steps[threadCount] = {1, 7, 11, 13, 17, 19};
                got[t].resize(texts.size());
                for (size_t k = 0; k < texts.size(); ++k) {
                    const size_t i = (k * steps[t] + t * 997) % texts.size();
                    got[t][i] = TNodeWord(texts[i]);
                    EXPECT_EQ(before[k % before.size()].str(), texts[(k % before.size()) * 3]);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t t = 0; t < threadCount; ++t) {
            ASSERT_EQ(got[t][i], got[0][i]) << texts[i];
        }
        EXPECT_EQ(got[0][i].str(), texts[i]);
        EXPECT_TRUE(got[0][i].Address().WellFormed) << texts[i];
        EXPECT_EQ(TNodeWord(texts[i]), got[0][i]);
    }
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(before[k], got[0][k * 3]);
    }
}

} // namespace

// Frozen, the table is read from several threads at once and enters nothing: a word held is
// found, a new text is refused (TNodeWordMissing) and left out, so that once the table thaws
// it gets the handle it would have had without the refusals.
TEST(FrozenNodeWords, FindsHeldWordsAndEntersNone) {
    std::vector<TNodeWord> held;
    for (int i = 0; i < 3000; ++i) {
        held.emplace_back("2:7400/" + std::to_string(i));
    }
    const uint32_t last = TNodeWord("2:7401/frozen probe").Handle();
    constexpr size_t threadCount = 5;
    std::vector<size_t> found(threadCount), refused(threadCount);
    {
        const TFrozenNodeWords frozen;
        std::vector<std::thread> threads;
        for (size_t t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 6000; ++i) {
                    const std::string text = "2:7400/" + std::to_string((i * 7 + t) % 6000);
                    try {
                        const TNodeWord w(text);
                        found[t] += w.str() == text && w == held[(i * 7 + t) % 6000] ? 1 : 0;
                    } catch (const TNodeWordMissing&) {
                        ++refused[t];
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_THROW(TNodeWord("2:7402/1"), TNodeWordMissing);
        EXPECT_EQ(TNodeWord(""), TNodeWord()); // the empty word is no entry
        {
            // Shared inside frozen stays frozen.
            const TSharedNodeWords shared;
            EXPECT_THROW(TNodeWord("2:7402/2"), TNodeWordMissing);
        }
    }
    for (size_t t = 0; t < threadCount; ++t) {
        EXPECT_EQ(found[t], 3000u);
        EXPECT_EQ(refused[t], 3000u);
    }
    // Thawed: the refused texts were never entered.
    EXPECT_EQ(TNodeWord("2:7402/1").Handle(), last + 1);
    EXPECT_EQ(TNodeWord("2:7400/5999").Handle(), last + 2);
    EXPECT_EQ(TNodeWord("2:7400/17"), held[17]);
}
