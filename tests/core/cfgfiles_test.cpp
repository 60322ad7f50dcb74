#include "config/cfgfiles.h"
#include "platform/errors.h"
#include "platform/fileops.h"

#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// One line as handed out, with where it came from.
struct TGot {
    std::string File; // name relative to the test folder
    int Line;
    std::string Text;
    bool operator==(const TGot& o) const {
        return File == o.File && Line == o.Line && Text == o.Text;
    }
};

std::ostream& operator<<(std::ostream& os, const TGot& g) {
    return os << g.File << ":" << g.Line << " [" << g.Text << "]";
}

std::string Relative(const TTempDir& dir, const std::string& path) {
    std::string prefix = dir.Path() + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

std::vector<TGot> ReadAll(TCfgFiles& cfg, const TTempDir& dir) {
    std::vector<TGot> got;
    std::string line;
    while (cfg.ReadLine(line)) {
        got.push_back({Relative(dir, cfg.CurrentFile), cfg.CurrentLine, line});
    }
    EXPECT_TRUE(cfg.Finished);
    EXPECT_EQ(line, "");
    EXPECT_FALSE(cfg.ReadLine(line)); // stays finished
    return got;
}

std::vector<std::string> FilesOf(const std::vector<TGot>& got) {
    std::vector<std::string> files;
    for (const TGot& g : got) {
        if (files.empty() || files.back() != g.File) {
            files.push_back(g.File);
        }
    }
    return files;
}

// Every entry of a folder (recursively), relative, with its content.
[[maybe_unused]] std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), dir).string()] = ReadFileBytes(e.path().string());
        }
    }
    return files;
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST(CfgFilesRead, LinesThatMatterWithTheirPlace) {
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "; a comment\r\n"
                                             "\r\n"
                                             "   \r\n"
                                             "   ; not a comment: starts with blanks\r\n"
                                             "EchoArea A path 1 2 ; trailing\r\n"
                                             "INCLUDE\r\n"
                                             "%percent is no comment here\r\n"
                                             "last line without end");
    TCfgFiles cfg(main, 0, 1, ".bak");
    EXPECT_EQ(cfg.CurrentFile, main);
    auto got = ReadAll(cfg, dir);
    EXPECT_THAT(got, ElementsAre(TGot{"main.cfg", 3, "   "},
                                 TGot{"main.cfg", 4, "   ; not a comment: starts with blanks"},
                                 TGot{"main.cfg", 5, "EchoArea A path 1 2 ; trailing"},
                                 TGot{"main.cfg", 6, "INCLUDE"},
                                 TGot{"main.cfg", 7, "%percent is no comment here"},
                                 TGot{"main.cfg", 8, "last line without end"}));
    Twords w;
    EXPECT_EQ(SplitWords("   ", " \t", w, false), -1); // the blank line holds no word
}

TEST(CfgFilesRead, EveryLineEndKind) {
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "a\r\nb\nc\rd\r\r\ne\n\rf");
    TCfgFiles cfg(main, 0, 1, ".bak");
    cfg.SkipEmptyLines = false;
    auto got = ReadAll(cfg, dir);
    EXPECT_THAT(got, ElementsAre(TGot{"main.cfg", 1, "a"}, TGot{"main.cfg", 2, "b"},
                                 TGot{"main.cfg", 3, "c"}, TGot{"main.cfg", 4, "d"},
                                 TGot{"main.cfg", 5, ""}, TGot{"main.cfg", 6, "e"},
                                 TGot{"main.cfg", 7, ""}, TGot{"main.cfg", 8, "f"}));
}

TEST(CfgFilesRead, SwitchesChangeWhatIsReturned) {
    struct TCase {
        const char* Name;
        bool SkipEmpty, SkipComment, SkipInclude, IgnoreIncludes;
        std::string CommentChars;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {"initial settings",
         true,
         true,
         false,
         false,
         ";",
         {"% sqafix comment", "include inc.cfg", "x", "from include"}},
        {"empty lines returned",
         false,
         true,
         false,
         false,
         ";",
         {"", "% sqafix comment", "include inc.cfg", "x", "from include"}},
        {"comment lines returned",
         true,
         false,
         false,
         false,
         ";",
         {"; squish comment", "% sqafix comment", "include inc.cfg", "x", "from include"}},
        {"two comment characters",
         true,
         true,
         false,
         false,
         "%;",
         {"include inc.cfg", "x", "from include"}},
        {"include lines skipped once queued",
         true,
         true,
         true,
         false,
         ";",
         {"% sqafix comment", "x", "from include"}},
        {"includes ignored",
         true,
         true,
         true,
         true,
         ";",
         {"% sqafix comment", "include inc.cfg", "x"}},
    };
    TTempDir dir;
    std::string main =
        dir.Write("main.cfg", "; squish comment\n\n% sqafix comment\ninclude inc.cfg\nx\n");
    dir.Write("inc.cfg", "from include\n");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCfgFiles cfg(main, 0, 1, ".bak");
        cfg.SkipEmptyLines = c.SkipEmpty;
        cfg.SkipCommentLines = c.SkipComment;
        cfg.SkipIncludeLines = c.SkipInclude;
        cfg.IgnoreIncludes = c.IgnoreIncludes;
        cfg.CommentChars = c.CommentChars;
        std::vector<std::string> got;
        std::string line;
        while (cfg.ReadLine(line)) {
            got.push_back(line);
        }
        EXPECT_EQ(got, c.Expected);
    }
}

TEST(CfgFilesRead, IncludeRecognition) {
    struct TCase {
        const char* Name;
        std::string Line;
        bool KeepQuotes;
        std::string FromInclude; // the line read after the include line; "" for none
    };
    const TCase cases[] = {
        {"upper case", "INCLUDE inc.cfg", false, "from include"},
        {"lower case", "include inc.cfg", false, "from include"},
        {"leading blanks and a tab", "  \tInClUdE\tinc.cfg", false, "from include"},
        {"keyword alone", "include", false, ""},
        {"keyword alone with blanks after", "include   ", false, ""},
        {"longer keyword", "includes inc.cfg", false, ""},
        {"other statement naming the file", "EchoArea inc.cfg", false, ""},
        {"quoted name, quotes dropped", "include \"inc.cfg\"", false, "from include"},
        {"quoted name, quotes kept belong to the name", "include \"inc.cfg\"", true, "quoted name"},
        {"quoted keyword", "\"include\" inc.cfg", false, "from include"},
        {"quote inside the keyword", "inc\"lude\" inc.cfg", false, "from include"},
    };
    TTempDir dir;
    dir.Write("inc.cfg", "from include\n");
    dir.Write("\"inc.cfg\"", "quoted name\n");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string main = dir.Write("main.cfg", c.Line + "\n");
        TCfgFiles cfg(main, 0, 1, ".bak");
        cfg.KeepQuotes = c.KeepQuotes;
        std::vector<std::string> got;
        std::string line;
        while (cfg.ReadLine(line)) {
            got.push_back(line);
        }
        std::vector<std::string> expected{c.Line}; // the include line itself is returned
        if (!c.FromInclude.empty()) {
            expected.push_back(c.FromInclude);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(CfgFilesRead, OrderOfIncludesFifoAndLifo) {
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "m1\ninclude a.cfg\nm2\ninclude b.cfg\nm3\n");
    dir.Write("a.cfg", "a1\ninclude c.cfg\n");
    dir.Write("b.cfg", "b1\n");
    dir.Write("c.cfg", "c1\n");
    {
        TCfgFiles cfg(main, 0, 1, ".bak");
        EXPECT_THAT(FilesOf(ReadAll(cfg, dir)), ElementsAre("main.cfg", "a.cfg", "b.cfg", "c.cfg"));
    }
    {
        TCfgFiles cfg(main, 0, 1, ".bak");
        cfg.IncludeFifo = false;
        // Last in, first out: after main, b (named last); then a, which queues c.
        EXPECT_THAT(FilesOf(ReadAll(cfg, dir)), ElementsAre("main.cfg", "b.cfg", "a.cfg", "c.cfg"));
    }
}

TEST(CfgFilesRead, IncludeWithoutFolderIsLookedUpBesideTheMainFile) {
    TTempDir dir;
    std::string main = dir.Write("etc/main.cfg", "include " + dir.File("other/b.cfg") + "\n");
    dir.Write("other/b.cfg", "b1\ninclude c.cfg\n");
    dir.Write("other/c.cfg", "wrong c\n");
    dir.Write("etc/c.cfg", "right c\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    auto got = ReadAll(cfg, dir);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], (TGot{"etc/c.cfg", 1, "right c"}));

    // Without IncludeRelative the name is taken as it stands (from the working folder).
    ASSERT_FALSE(fs::exists("c.cfg"));
    TCfgFiles plain(main, 0, 1, ".bak");
    plain.IncludeRelative = false;
    std::vector<std::string> lines;
    std::string line;
    try {
        while (plain.ReadLine(line)) {
            lines.push_back(line);
        }
        ADD_FAILURE() << "c.cfg was not looked up in the working folder";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, "c.cfg");
    }
    EXPECT_EQ(lines.size(), 3u);
}

TEST(CfgFilesRead, FolderPartWithBackslashOrColonIsKept) {
    // Names with any folder separator are not prefixed with the main file's folder.
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "include sub\\x.cfg\ninclude d:x.cfg\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    std::string line;
    cfg.ReadLine(line);
    cfg.ReadLine(line);
    try {
        cfg.ReadLine(line);
        ADD_FAILURE() << "sub\\x.cfg should not exist";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, "sub\\x.cfg");
    }
}

TEST(CfgFilesRead, FileNamedTwiceOrInALoopIsReadOnce) {
    TTempDir dir;
    // Named twice, by itself under another spelling, through a link, and in a loop.
    std::string main = dir.Write("main.cfg", "m\ninclude a.cfg\ninclude a.cfg\ninclude " +
                                                 dir.Path() + "/./main.cfg\ninclude link.cfg\n");
    dir.Write("a.cfg", "a\ninclude b.cfg\n");
    dir.Write("b.cfg", "b\ninclude a.cfg\ninclude main.cfg\n");
    ASSERT_EQ(::symlink("b.cfg", dir.File("link.cfg").c_str()), 0);
    TCfgFiles cfg(main, 0, 1, ".bak");
    cfg.IncludeRelative = true;
    std::vector<std::string> lines;
    std::string line;
    while (cfg.ReadLine(line)) {
        if (line.find("include") == std::string::npos) {
            lines.push_back(line);
        }
    }
    EXPECT_THAT(lines, ElementsAre("m", "a", "b"));
}

TEST(CfgFilesRead, MissingFiles) {
    TTempDir dir;
    try {
        TCfgFiles cfg(dir.File("none.cfg"), 0, 1, ".bak");
        ADD_FAILURE() << "no error for a missing main file";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, dir.File("none.cfg"));
        EXPECT_THAT(e.Reason, HasSubstr("No such file or directory"));
    }

    // A missing include is reported when its turn comes, after the files before it.
    std::string main = dir.Write("main.cfg", "m\ninclude gone.cfg\ninclude a.cfg\n");
    dir.Write("a.cfg", "a\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    cfg.IncludeFifo = false; // a.cfg comes first
    std::vector<std::string> lines;
    std::string line;
    try {
        while (cfg.ReadLine(line)) {
            lines.push_back(line);
        }
        ADD_FAILURE() << "no error for a missing include file";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, dir.File("gone.cfg"));
        EXPECT_THAT(e.Reason, HasSubstr("No such file or directory"));
    }
    EXPECT_THAT(lines, ElementsAre("m", "include gone.cfg", "include a.cfg", "a"));
    EXPECT_TRUE(cfg.Finished);
    EXPECT_FALSE(cfg.ReadLine(line));
}

TEST(CfgFilesRead, UpperCaseWordsAndQuotesReachTheIncludeSplit) {
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "Include \"my areas.cfg\" extra\n");
    dir.Write("my areas.cfg", "x\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    cfg.UpperCaseWords = true;
    std::string line;
    ASSERT_TRUE(cfg.ReadLine(line));
    EXPECT_EQ(cfg.Words.Last, 2);
    EXPECT_EQ(cfg.Words.Word(0), "INCLUDE");
    EXPECT_EQ(cfg.Words.Word(1), "my areas.cfg"); // quoted: never upper-cased
    EXPECT_EQ(cfg.Words.Word(2), "EXTRA");
    ASSERT_TRUE(cfg.ReadLine(line));
    EXPECT_EQ(line, "x");
}

TEST(CfgFilesRead, EmptyFilesAndReadModeIgnoresWrites) {
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "include empty.cfg\n");
    dir.Write("empty.cfg", "");
    TCfgFiles cfg(main, 0, 1, ".bak");
    std::string line;
    ASSERT_TRUE(cfg.ReadLine(line));
    cfg.WriteLine("ignored");
    cfg.CopyLine();
    EXPECT_FALSE(cfg.ReadLine(line));
    EXPECT_TRUE(cfg.Outputs().empty());
    EXPECT_EQ(ReadFileBytes(main), "include empty.cfg\n");
}

} // namespace
