/*
 * Runs the configuration reader over small sets of files written into temporary folders and
 * compares the lines, their places, the bytes on disk, the backups and the errors with what is
 * expected. A typical test sets the reader's switches between construction and the first ReadLine,
 * then loops on ReadLine, which moves on to the queued include files by itself. In rewrite mode
 * the loop answers a line with CopyLine, WriteLine or neither, which drops it, and the files are
 * replaced only once ReadLine has found the end of the whole set. File operations can be passed
 * in, so that tests count, refuse or fail single ones. The last tests check the compare-only
 * preview against the full one.
 */
#include "config/cfgfiles.h"
#include "gen/generator.h"
#include "platform/errors.h"
#include "platform/fileops.h"

#include "testutil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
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
    // Text alone would not do: a line with the right text but a wrong number or a wrong file must
    // count as a mismatch, so the three fields are compared together.
    bool operator==(const TGot& o) const {
        return File == o.File && Line == o.Line && Text == o.Text;
    }
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of TGot. With it a failed comparison prints main.cfg:3 [text] in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const TGot& g) {
    return os << g.File << ":" << g.Line << " [" << g.Text << "]";
}

// The slash belongs to the prefix, so a folder whose name merely begins like the test folder's is
// not cut. A path outside the test folder comes back whole, which makes a wrong file visible in
// the failure message.
std::string Relative(const TTempDir& dir, const std::string& path) {
    std::string prefix = dir.Path() + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// Collects lines until ReadLine returns false, and then checks the end state too: Finished is set,
// the string is emptied and a further call still returns false. The place is read right after each
// call, because CurrentFile and CurrentLine describe the line just handed out.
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

// Only neighbouring repeats are folded, so a file that was left and entered again would show up
// twice. A file that gave no line does not appear at all.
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
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    // The map is keyed by relative path, which makes two snapshots comparable whatever order the
    // directory iterator yields. Empty folders leave no trace in it.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // This test follows symbolic links: a link to a file is listed under its own name with the
        // content of its target.
        if (e.is_regular_file()) {
            files[e.path().lexically_relative(dir).string()] = ReadFileBytes(e.path().string());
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
    // The second argument selects reading (0) or rewriting (1), the third the way backup names are
    // formed, the fourth the backup extension. Only the first two arguments matter to a pass that
    // just reads.
    TCfgFiles cfg(main, 0, 1, ".bak");
    // CurrentFile already names the main file before the first line is read.
    EXPECT_EQ(cfg.CurrentFile, main);
    auto got = ReadAll(cfg, dir);
    EXPECT_THAT(got, ElementsAre(TGot{"main.cfg", 3, "   "},
                                 TGot{"main.cfg", 4, "   ; not a comment: starts with blanks"},
                                 TGot{"main.cfg", 5, "EchoArea A path 1 2 ; trailing"},
                                 TGot{"main.cfg", 6, "INCLUDE"},
                                 TGot{"main.cfg", 7, "%percent is no comment here"},
                                 TGot{"main.cfg", 8, "last line without end"}));
    // SplitWords returns the index of the last word, not a count: three words give 2 and none
    // gives -1.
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

// Read mode on the real file system reads in blocks; through any other file operations each
// file is read whole. With blocks of every small size, so that every line end (CR LF split
// between two blocks, a CR ending a block, a line longer than the buffer) meets a block's end,
// the lines, their files and numbers are those of the whole reading, the views and the copies
// alike.
TEST(CfgFilesRead, BlocksOfAnySizeGiveTheLinesOfTheWholeFile) {
    TTempDir dir;
    std::string main = dir.Write(
        "main.cfg", "a\r\nb\nc\rd\r\r\ne\n\rf\r\n; comment\r\n\r\nInclude inc.cfg\r\n" +
                        std::string(40, 'x') + " long\r\n\r\r\n\n\nInclude empty.cfg\r\ntail\r");
    dir.Write("inc.cfg", std::string("one\0two\r\n", 9) + "\n\rthree\r\n\r\nlast");
    dir.Write("empty.cfg", "");
    TRealFileOps real;
    TFaultyFileOps passThrough(real); // other file operations: each file read whole
    TCfgFiles whole(main, 0, 1, ".bak", &passThrough);
    whole.SkipEmptyLines = false;
    const std::vector<TGot> expected = ReadAll(whole, dir);
    // main.cfg has 18 lines, one of them a comment, which leaves 17. inc.cfg adds 6 and empty.cfg
    // none, which makes 23. The count guards the reference itself, since the block readings below
    // are judged only against it.
    ASSERT_EQ(expected.size(), 23u);
    EXPECT_EQ(expected.back(), (TGot{"inc.cfg", 6, "last"}));
    for (size_t block : {1, 2, 3, 4, 5, 7, 8, 13, 64, 4096}) {
        SCOPED_TRACE(block);
        TCfgFiles copies(main, 0, 1, ".bak");
        copies.SkipEmptyLines = false;
        copies.ReadBlockSize = block;
        EXPECT_EQ(ReadAll(copies, dir), expected);
        // The same reading again through the string_view overload of ReadLine. Each view is copied
        // into a string before the next call, so the comparison does not depend on how long a view
        // stays valid.
        TCfgFiles views(main, 0, 1, ".bak");
        views.SkipEmptyLines = false;
        views.ReadBlockSize = block;
        std::vector<TGot> got;
        std::string_view line;
        while (views.ReadLine(line)) {
            got.push_back({Relative(dir, views.CurrentFile), views.CurrentLine, std::string(line)});
        }
        // At the end the view is emptied as the string is, so a caller that looks at it after the
        // loop does not see the last line again.
        EXPECT_TRUE(line.empty());
        EXPECT_EQ(got, expected);
    }
}

TEST(CfgFilesRead, SwitchesChangeWhatIsReturned) {
    // The four flags and the comment characters go straight into the reader's members of the same
    // meaning. Expected lists texts only, with the include file's line last when the include was
    // followed.
    struct TCase {
        const char* Name;
        bool SkipEmpty, SkipComment, SkipInclude, IgnoreIncludes;
        std::string CommentChars;
        std::vector<std::string> Expected;
    };
    // The rows differ from the first by one setting, apart from the last. SkipInclude hides the
    // include line but its file is still read. In the last row IgnoreIncludes wins over
    // SkipInclude: the line is then an ordinary one, so it is returned and inc.cfg is not read.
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
    // One pair of files serves all the rows, since a reader in read mode changes nothing on disk.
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

// What counts as an include line is judged by its effect: the line itself is returned in these
// cases, and a second line appears only if the file it names was queued.
TEST(CfgFilesRead, IncludeRecognition) {
    struct TCase {
        const char* Name;
        std::string Line;
        bool KeepQuotes;
        std::string FromInclude; // the line read after the include line; "" for none
    };
    // The first word must equal the keyword in any letter case, so includes does not match, and a
    // keyword with no second word names no file. Quotes are dropped before the comparison, even
    // inside a word: inc"lude" is read as include.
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
    // A file whose name really contains the quotes. With KeepQuotes the second word stays
    // "inc.cfg" with its quotes and leads here, while without it the plain inc.cfg is read, so the
    // text returned tells which name was used.
    dir.Write("\"inc.cfg\"", "quoted name\n");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Overwrites the main file for each row, and the two include files stay as they are.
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
    // main.cfg is read to its end before an include is opened, so it queues a and b. First in,
    // first out then takes a, which queues c behind b: the order is main, a, b, c.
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
    // b.cfg is named by its full path and lies in another folder than the main file. It names
    // c.cfg without a folder, and both folders hold a c.cfg, so the text read shows which folder
    // was searched.
    std::string main = dir.Write("etc/main.cfg", "include " + dir.File("other/b.cfg") + "\n");
    dir.Write("other/b.cfg", "b1\ninclude c.cfg\n");
    dir.Write("other/c.cfg", "wrong c\n");
    dir.Write("etc/c.cfg", "right c\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    auto got = ReadAll(cfg, dir);
    // The four lines are the main file's include line, b1, the line include c.cfg and the one line
    // of the c.cfg beside the main file.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], (TGot{"etc/c.cfg", 1, "right c"}));

    // Without IncludeRelative the name is taken as it stands (from the working folder).
    ASSERT_FALSE(fs::exists("c.cfg"));
    TCfgFiles plain(main, 0, 1, ".bak");
    // The same files again, but now the bare name goes to the file system unchanged. The check
    // above makes sure that no c.cfg lies in the working folder, so the opening has to fail.
    plain.IncludeRelative = false;
    std::vector<std::string> lines;
    std::string line;
    try {
        while (plain.ReadLine(line)) {
            lines.push_back(line);
        }
        ADD_FAILURE() << "c.cfg was not looked up in the working folder";
    } catch (const TIoError& e) {
        // The bare name in the error proves that no folder was put in front of it.
        EXPECT_EQ(e.FileName, "c.cfg");
    }
    // The failure comes only when c.cfg has its turn, so the include line of the main file, b1 and
    // include c.cfg have been handed out before it.
    EXPECT_EQ(lines.size(), 3u);
}

TEST(CfgFilesRead, FolderPartWithBackslashOrColonIsKept) {
    // Names with any folder separator are not prefixed with the main file's folder.
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "include sub\\x.cfg\ninclude d:x.cfg\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    std::string line;
    // These two calls return the include lines themselves and queue the files they name. The third
    // call has to open the first file queued, sub\x.cfg, and fails there.
    cfg.ReadLine(line);
    cfg.ReadLine(line);
    try {
        cfg.ReadLine(line);
        ADD_FAILURE() << "sub\\x.cfg should not exist";
    } catch (const TIoError& e) {
        // The name must come back as it was written. With the test folder in front of it, the
        // backslash would not have been taken as a folder separator.
        EXPECT_EQ(e.FileName, "sub\\x.cfg");
    }
}

TEST(CfgFilesRead, FileNamedTwiceOrInALoopIsReadOnce) {
    TTempDir dir;
    // Named twice, by itself under another spelling, through a link, and in a loop.
    std::string main = dir.Write("main.cfg", "m\ninclude a.cfg\ninclude a.cfg\ninclude " +
                                                 dir.Path() + "/./main.cfg\ninclude link.cfg\n");
    // By the time this file names b.cfg, main.cfg has already named link.cfg, which leads to the
    // same file. The two names must be seen as one file, or the line b would come twice.
    dir.Write("a.cfg", "a\ninclude b.cfg\n");
    dir.Write("b.cfg", "b\ninclude a.cfg\ninclude main.cfg\n");
    // The link's target is given relative to the folder of the link, so it resolves inside the
    // test folder whatever the working folder is.
    ASSERT_EQ(::symlink("b.cfg", dir.File("link.cfg").c_str()), 0);
    TCfgFiles cfg(main, 0, 1, ".bak");
    cfg.IncludeRelative = true;
    std::vector<std::string> lines;
    std::string line;
    while (cfg.ReadLine(line)) {
        // The include lines are left out of the list, so that it holds one marker line per file
        // read, and a file read twice would show as a repeated letter.
        if (line.find("include") == std::string::npos) {
            lines.push_back(line);
        }
    }
    EXPECT_THAT(lines, ElementsAre("m", "a", "b"));
}

TEST(CfgFilesRead, MissingFiles) {
    TTempDir dir;
    try {
        // For the main file the constructor itself throws, before a ReadLine.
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
    // Last in, first out puts a.cfg ahead of gone.cfg, although gone.cfg is named first. Its line
    // a must therefore be handed out before the error.
    cfg.IncludeFifo = false; // a.cfg comes first
    std::vector<std::string> lines;
    std::string line;
    try {
        while (cfg.ReadLine(line)) {
            lines.push_back(line);
        }
        ADD_FAILURE() << "no error for a missing include file";
    } catch (const TIoError& e) {
        // The error bears the name with the main file's folder in front, since the bare gone.cfg
        // was looked up there.
        EXPECT_EQ(e.FileName, dir.File("gone.cfg"));
        EXPECT_THAT(e.Reason, HasSubstr("No such file or directory"));
    }
    EXPECT_THAT(lines, ElementsAre("m", "include gone.cfg", "include a.cfg", "a"));
    // An error ends the reading: a caller that catches it and calls ReadLine again gets false and
    // no second exception.
    EXPECT_TRUE(cfg.Finished);
    EXPECT_FALSE(cfg.ReadLine(line));
}

// The lines of a file as the reader must split them: CR LF, LF or CR end a line, a last line
// needs no end. Written byte by byte, as simply as it can be, to judge the reader by.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            // Looks one byte ahead and swallows the LF of a CR LF, so the pair ends one line. In
            // CR CR LF the first CR finds no LF behind it and ends a line alone, and the second
            // takes the LF with it.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            lines.push_back(line);
            line.clear();
        } else {
            line += bytes[i];
        }
    }
    // Bytes after the last line end form a line of their own, but a file that ends in a line end
    // gets no empty line after it: "a\n" gives one line, and an empty file gives none.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Every shape of line ends, with lines of every length around the widths the reader searches
// at once (so that an end falls on every place of them), read in every way the reader has:
// whole in rewrite mode (each kind of preview, the lines copied back byte for byte), whole
// through other file operations, and in blocks of many sizes (a CR LF split between blocks, a
// CR that ends a block). Each gives the lines of the reference splitting, numbered from 1.
TEST(CfgFilesRead, LineEndShapesReadEveryWay) {
    // Each shape is a name for the failure trace and the exact bytes of the file. The fixed ones
    // cover pure, mixed and missing line ends, and the loop below adds two long ones for each kind
    // of end.
    std::vector<std::pair<std::string, std::string>> shapes = {
        {"CR LF", "one\r\ntwo\r\n\r\nthree\r\n"},
        {"LF", "one\ntwo\n\nthree\n"},
        {"CR alone", "one\rtwo\r\rthree\r"},
        {"mixed", "a\r\nb\nc\rd\r\r\ne\n\rf\n\n\r\r\n"},
        {"last line without an end", "one\r\ntwo"},
        {"empty file", ""},
        {"a line end alone", "\r\n"},
        {"a CR alone", "\r"},
        {"no line end at all", std::string(100, 'n')},
        {"bytes that are no line end", std::string("a\0b\x0b\x0c\x85z\r\n", 10) + "\xff\xfe\n"},
    };
    // Lines of 0 to 70 bytes, each with each end, the ends falling on every offset.
    for (const char* end : {"\n", "\r", "\r\n"}) {
        // Lengths that grow by one move the line ends over the offsets: with LF they stand at
        // bytes 0, 2, 5, 9 and so on. The letter changes with the length, so a line that is cut or
        // joined at the wrong place differs in content too.
        std::string bytes;
        for (size_t n = 0; n <= 70; ++n) {
            bytes += std::string(n, static_cast<char>('a' + n % 26)) + end;
        }
        // Tells the ends apart by their characters. For the single CR end[1] is the terminating
        // NUL and so false, while for CR LF it is the LF.
        shapes.emplace_back(std::string("lines of every length ending in ") + (end[0] == '\n' ? "LF"
                                                                               : end[1] ? "CR LF"
                                                                                        : "CR"),
                            bytes);
        // Cuts off only the last end, so the file stops with a line of 70 characters and no end,
        // and still has 71 lines.
        shapes.emplace_back("the same without its last end",
                            bytes.substr(0, bytes.size() - std::strlen(end)));
    }
    TTempDir dir;
    TRealFileOps real;
    TFaultyFileOps passThrough(real);
    // Reads a file with the skipping and the includes switched off, so that each line of it must
    // come out and the numbers can be checked without gaps. CopyLine is called in every mode:
    // under a preview it builds the new content, and in read mode it has no effect.
    const auto readAll = [](TCfgFiles& cfg) {
        cfg.SkipEmptyLines = false;
        cfg.SkipCommentLines = false;
        cfg.IgnoreIncludes = true;
        std::vector<std::string> lines;
        std::string_view line;
        int number = 0;
        while (cfg.ReadLine(line)) {
            EXPECT_EQ(cfg.CurrentLine, ++number);
            lines.emplace_back(line);
            cfg.CopyLine();
        }
        return lines;
    };
    for (const auto& [name, bytes] : shapes) {
        SCOPED_TRACE(name);
        const std::string file = dir.Write("shape.cfg", bytes);
        const std::vector<std::string> expected = LinesOf(bytes);
        for (const TPreviewKind kind : {TPreviewKind::Full, TPreviewKind::CompareOnly}) {
            TCfgFiles cfg(file, 1, 1, ".bak");
            // Under a preview the new content is only held or compared, so shape.cfg stays the
            // same for the readings that follow.
            cfg.Preview = true;
            cfg.PreviewKind = kind;
            EXPECT_EQ(readAll(cfg), expected);
            ASSERT_EQ(cfg.Outputs().size(), 1u);
            EXPECT_FALSE(cfg.Outputs()[0].Rewritten()); // every line copied: the same bytes
            // The compare-only kind keeps no content, so only the full kind can be checked byte
            // for byte. The other is judged by Rewritten alone.
            if (kind == TPreviewKind::Full) {
                EXPECT_EQ(cfg.Outputs()[0].NewContent, bytes);
            }
        }
        {
            TCfgFiles cfg(file, 0, 1, ".bak", &passThrough);
            EXPECT_EQ(readAll(cfg), expected);
        }
        // The small sizes put block ends at many places inside lines and line ends. At the other
        // extreme 64 * 1024 takes any of these files in one block, the longest being 2485 letters
        // and 71 ends of two bytes, 2627 bytes.
        for (size_t block : {1, 2, 3, 15, 16, 17, 31, 32, 33, 64 * 1024}) {
            SCOPED_TRACE(block);
            TCfgFiles cfg(file, 0, 1, ".bak");
            cfg.ReadBlockSize = block;
            EXPECT_EQ(readAll(cfg), expected);
        }
    }
}

// Include lines are told apart with the delimiters, comment characters and keyword the
// reader is given, bytes above 127 among them, however the line begins.
TEST(CfgFilesRead, IncludeLinesWithOtherDelimitersCommentsAndKeyword) {
    struct TCase {
        const char* Name;
        std::string Line;
        std::string Delimiters, CommentChars, Keyword;
        std::string FromInclude; // the line read after it; "" for none
    };
    // A byte above 127 is negative where char is signed. A lookup by character value that forgot
    // this would miss it, so it is tried both as a delimiter and as a comment character.
    const std::string high = "\xb0";
    // FromInclude has three meanings here. A text is the line expected from inc.cfg, an empty
    // string means that the line is returned but names no include, and "none" means that the line
    // is skipped as a comment. The last row shows that the comment test comes before the keyword
    // test: with i as a comment character, include inc.cfg is not followed.
    const TCase cases[] = {
        {"a comma among the delimiters", ",include,inc.cfg", " \t,", ";", "INCLUDE",
         "from include"},
        {"the comma no delimiter", ",include inc.cfg", " \t", ";", "INCLUDE", ""},
        {"a delimiter above 127", high + "include" + high + "inc.cfg", " " + high, ";", "INCLUDE",
         "from include"},
        {"a keyword of small letters", "SUBFILE inc.cfg", " \t", ";", "subfile", "from include"},
        {"the keyword's first letter only", "s inc.cfg", " \t", ";", "subfile", ""},
        {"another first letter", "xinclude inc.cfg", " \t", ";", "INCLUDE", ""},
        {"a comment character above 127, the line skipped", high + "include inc.cfg", " \t",
         ";" + high, "INCLUDE", "none"},
        {"a comment character that is the keyword's first letter", "include inc.cfg", " \t", "i",
         "INCLUDE", "none"},
    };
    TTempDir dir;
    dir.Write("inc.cfg", "from include\n");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The line last shows that reading goes on after the tested line. It is expected ahead of
        // the include's line, because the main file is finished first.
        const std::string main = dir.Write("main.cfg", c.Line + "\nlast\n");
        TCfgFiles cfg(main, 0, 1, ".bak");
        cfg.Delimiters = c.Delimiters;
        cfg.CommentChars = c.CommentChars;
        // The comparison ignores case on both sides: subfile given as the keyword matches SUBFILE
        // in the file, as INCLUDE matches include.
        cfg.IncludeKeyword = c.Keyword;
        std::vector<std::string> got;
        std::string line;
        while (cfg.ReadLine(line)) {
            got.push_back(line);
        }
        std::vector<std::string> expected;
        // A line taken as a comment is not handed out, so only last remains of the main file and
        // nothing of inc.cfg.
        if (c.FromInclude != "none") {
            expected.push_back(c.Line); // the include line itself is returned
        }
        expected.push_back("last");
        if (!c.FromInclude.empty() && c.FromInclude != "none") {
            expected.push_back(c.FromInclude);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(CfgFilesRead, UpperCaseWordsAndQuotesReachTheIncludeSplit) {
    TTempDir dir;
    // The quotes hold a name with a blank in it together as one word. The third word is there to
    // show that anything after the name is ignored.
    std::string main = dir.Write("main.cfg", "Include \"my areas.cfg\" extra\n");
    dir.Write("my areas.cfg", "x\n");
    TCfgFiles cfg(main, 0, 1, ".bak");
    cfg.UpperCaseWords = true;
    std::string line;
    ASSERT_TRUE(cfg.ReadLine(line));
    // Last is the index of the last word, so 2 stands for three words.
    EXPECT_EQ(cfg.Words.Last, 2);
    EXPECT_EQ(cfg.Words.Word(0), "INCLUDE");
    EXPECT_EQ(cfg.Words.Word(1), "my areas.cfg"); // quoted: never upper-cased
    EXPECT_EQ(cfg.Words.Word(2), "EXTRA");
    // If the quoted name had been put into capitals, this call would look for MY AREAS.CFG and
    // fail where file names are told apart by case.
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
    // In read mode both writing calls are accepted and do nothing, so one loop can serve for
    // reading and for rewriting.
    cfg.WriteLine("ignored");
    cfg.CopyLine();
    // empty.cfg is opened and gives no line, so this one call passes over it and reports the end.
    EXPECT_FALSE(cfg.ReadLine(line));
    EXPECT_TRUE(cfg.Outputs().empty());
    EXPECT_EQ(ReadFileBytes(main), "include empty.cfg\n");
}

// ---------------------------------------------------------------------------------------------
// Rewriting

const std::string FixtureSet = std::string(MORVANE_TEST_DATA) + "/cfgfiles/set";

// The three-file set of the fixture as it stands, and as the writer below rewrites it.
const std::map<std::string, std::string> OldSet = {
    {"SQUISH.CFG", "; Squish main configuration\r\nAddress 2:5020/1\r\n\r\n   \r\n"
                   "Include areas.cfg\r\nEchoArea OLD.AREA c:\\msg\\old 2:5020/2\r\n"
                   ";Include links.cfg (commented out)\r\nInclude links.cfg\r\n"
                   "NetArea NETMAIL c:\\msg\\net\r\n"},
    {"areas.cfg", "; areas\n\nEchoArea A1 path 1 2\nEchoArea DROP path\n% percent line\n"
                  "   ; indented\n"},
    {"links.cfg", "; links\r\nEchoArea L1 path 3\r\n\r\nEchoArea L2 path 4"},
};
// Differs from the old set in four places: OLD.AREA gets 2:5020/3, A1 gets 3, DROP is gone and L1A
// is new. The written lines take the line end of their own file, LF in areas.cfg and CR LF in the
// others. The last line of links.cfg keeps its missing end.
const std::map<std::string, std::string> NewSet = {
    {"SQUISH.CFG", "; Squish main configuration\r\nAddress 2:5020/1\r\n\r\n   \r\n"
                   "Include areas.cfg\r\nEchoArea OLD.AREA c:\\msg\\old 2:5020/2 2:5020/3\r\n"
                   ";Include links.cfg (commented out)\r\nInclude links.cfg\r\n"
                   "NetArea NETMAIL c:\\msg\\net\r\n"},
    {"areas.cfg", "; areas\n\nEchoArea A1 path 1 2 3\n% percent line\n   ; indented\n"},
    {"links.cfg", "; links\r\nEchoArea L1 path 3\r\nEchoArea L1A path\r\n\r\nEchoArea L2 path 4"},
};
// The text differs from every file of the set, so a test can tell whether the older backup was
// kept or replaced.
const std::string StaleBackup = "stale backup of an earlier save\r\n";

// A fresh copy of the fixture set, with an older backup of the main file beside it.
void CopySet(const TTempDir& dir) {
    for (const auto& [name, content] : OldSet) {
        std::string copied = ReadFileBytes(FixtureSet + "/" + name);
        // Checks the files on disk against the bytes in the source, so that line ends changed in
        // the fixture show up here and not as puzzling failures later. An ASSERT may stand only in
        // a function that returns void, and it leaves this function, not the calling test.
        ASSERT_EQ(copied, content) << "fixture " << name;
        dir.Write(name, copied);
    }
    dir.Write("SQUISH.mv", StaleBackup);
    // These permissions are set so that the tests can see whether a replaced file and its backup
    // keep them.
    ASSERT_EQ(::chmod(dir.File("areas.cfg").c_str(), 0640), 0);
}

// A pass of the kind the writers make: one statement changed, one dropped, one added, every
// other line copied as it stands.
std::vector<TCfgFiles::TOutput> RewriteSet(const std::string& main, uint8_t backupMode,
                                           TFileOps* ops = nullptr, bool preview = false,
                                           const std::string& backupExt = ".mv") {
    TCfgFiles cfg(main, 1, backupMode, backupExt, ops);
    // Has to be set before the first ReadLine, since from then on a pass without preview puts new
    // content on disk.
    cfg.Preview = preview;
    std::string line;
    // The loop must run until ReadLine returns false, because that last call is what replaces the
    // files. Leaving it earlier leaves the set as it was.
    while (cfg.ReadLine(line)) {
        // rfind with position 0 can match only at the start, which makes it a test for a prefix.
        if (line.rfind("EchoArea OLD.AREA", 0) == 0) {
            cfg.WriteLine(line + " 2:5020/3");
        } else if (line == "EchoArea A1 path 1 2") {
            // The text is passed without a line end, and WriteLine adds the one that belongs to
            // the current file.
            cfg.WriteLine(line + " 3");
        } else if (line.rfind("EchoArea DROP", 0) == 0) {
            // left out
        } else if (line == "EchoArea L1 path 3") {
            // The order of the two calls is the order in the new file: the L1 line first, then the
            // added statement.
            cfg.CopyLine();
            cfg.WriteLine("EchoArea L1A path");
        } else {
            cfg.CopyLine();
        }
    }
    return cfg.Outputs();
}

// The mask keeps the permission bits with the set-user, set-group and sticky bits, and drops the
// file type, so the result can be compared with a plain 0640.
uint32_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(CfgFilesRewrite, EveryByteOfEveryNewFileAndBackup) {
    struct TCase {
        uint8_t Mode;
        std::map<std::string, std::string> BackupOf; // file -> backup name
    };
    // Mode 1 puts the backup extension in place of the file's own, so SQUISH.CFG gives SQUISH.mv.
    // Mode 0 appends it, which gives SQUISH.CFG.mv.
    const TCase cases[] = {
        {1, {{"SQUISH.CFG", "SQUISH.mv"}, {"areas.cfg", "areas.mv"}, {"links.cfg", "links.mv"}}},
        {0,
         {{"SQUISH.CFG", "SQUISH.CFG.mv"},
          {"areas.cfg", "areas.cfg.mv"},
          {"links.cfg", "links.cfg.mv"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("backup mode " + std::to_string(c.Mode));
        TTempDir dir;
        CopySet(dir);
        auto outputs = RewriteSet(dir.File("SQUISH.CFG"), c.Mode);

        std::map<std::string, std::string> expected = NewSet;
        for (const auto& [file, backup] : c.BackupOf) {
            // In mode 1 this takes the place of the older SQUISH.mv: the backup must then hold the
            // content from just before this pass.
            expected[backup] = OldSet.at(file);
        }
        if (c.Mode == 0) {
            expected["SQUISH.mv"] = StaleBackup; // not this mode's name: left alone
        }
        EXPECT_EQ(Snapshot(dir.Path()), expected); // nothing else: no temporary file left
        // The file is replaced by a newly created one, so the permissions survive only if they are
        // carried over.
        EXPECT_EQ(ModeOf(dir.File("areas.cfg")), 0640u);
        EXPECT_EQ(ModeOf(dir.File("SQUISH.CFG")), ModeOf(FixtureSet + "/SQUISH.CFG"));

        ASSERT_EQ(outputs.size(), 3u);
        // The outputs stand in the order the files were read, the main file first and then the
        // includes in the order they were named.
        const char* order[] = {"SQUISH.CFG", "areas.cfg", "links.cfg"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(outputs[i].FileName, dir.File(order[i]));
            EXPECT_EQ(outputs[i].OldContent, OldSet.at(order[i]));
            EXPECT_EQ(outputs[i].NewContent, NewSet.at(order[i]));
        }
    }
}

TEST(CfgFilesRewrite, PreviewTouchesNothing) {
    TTempDir dir;
    CopySet(dir);
    auto before = Snapshot(dir.Path());
    // With true for the preview the same pass is made, but what would be written is found only in
    // the outputs.
    auto outputs = RewriteSet(dir.File("SQUISH.CFG"), 1, nullptr, true);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[1].OldContent, OldSet.at("areas.cfg"));
    EXPECT_EQ(outputs[1].NewContent, NewSet.at("areas.cfg"));
    EXPECT_EQ(outputs[2].NewContent, NewSet.at("links.cfg"));
}

TEST(CfgFilesRewrite, LineEndsOfWrittenLines) {
    struct TCase {
        const char* Name;
        std::string Main;    // the main file
        std::string Include; // inc.cfg, named by the main file's last line
        std::string NewInclude;
        std::string Drop;    // a line of either file left out, not copied ("" none)
        std::string NewMain; // the main file after the pass ("" unchanged)
    };
    // The line end for WriteLine is chosen once for a file and does not follow the line before. In
    // the first row a ends in LF, so W gets LF even behind b, which was copied with its CR LF. A
    // file with CR alone gets CR LF for the lines written.
    const TCase cases[] = {
        // The first line decides; lines copied keep their own ends.
        {"LF file", "include inc.cfg\r\n", "a\nb\r\n", "a\nW\nb\r\nW\n", "", ""},
        {"CR LF file", "include inc.cfg\n", "a\r\nb\n", "a\r\nW\r\nb\nW\r\n", "", ""},
        {"CR file", "include inc.cfg\r\n", "a\rb\r", "a\rW\r\nb\rW\r\n", "", ""},
        {"file without line end takes the main file's", "include inc.cfg\n", "a", "a\nW\n", "", ""},
        {"and CR LF when the main has none either", "include inc.cfg", "a", "a\r\nW\r\n", "", ""},
        {"empty file", "include inc.cfg\n", "", "", "", ""},
        // The first line of the new file decides: the next reading finds the same line end,
        // so a second pass writes the same bytes.
        {"first line left out, the next ends in CR LF", "include inc.cfg\n", "a\nb\r\nc\n",
         "b\r\nW\r\nc\nW\r\n", "a", ""},
        {"first line left out, the next (an empty line, copied) ends in LF", "include inc.cfg\n",
         "a\r\n\nc\r\n", "\nc\r\nW\n", "a", ""},
        {"first line left out, the next has no line end", "include inc.cfg\n", "a\nb", "b\nW\n",
         "a", ""},
        {"the main file's first line left out: an include without line ends takes the next",
         "x\r\ninclude inc.cfg\n", "a", "a\nW\n", "x", "include inc.cfg\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::string main = dir.Write("main.cfg", c.Main);
        dir.Write("inc.cfg", c.Include);
        TCfgFiles cfg(main, 1, 1, ".mv");
        std::string line;
        while (cfg.ReadLine(line)) {
            // The loop passes over the line without copying or writing it, which is how a caller
            // drops a line. The name is compared in both files, so the last row can drop a line of
            // the main file.
            if (!c.Drop.empty() && line == c.Drop) {
                continue;
            }
            cfg.CopyLine();
            // W is added behind the lines of the include only. The main file can therefore change
            // by a dropped line and by nothing else.
            if (cfg.CurrentFile != main) {
                cfg.WriteLine("W");
            }
        }
        const std::string newMain = c.NewMain.empty() ? c.Main : c.NewMain;
        // The files are read back while the reader still exists, which shows that the last
        // ReadLine has saved them and not the destructor.
        EXPECT_EQ(ReadFileBytes(dir.File("main.cfg")), newMain);
        EXPECT_EQ(ReadFileBytes(dir.File("inc.cfg")), c.NewInclude);
        // A file whose bytes stay as they were gets no backup.
        EXPECT_EQ(FileExists(dir.File("main.mv")), newMain != c.Main);
        if (c.NewInclude == c.Include) {
            EXPECT_FALSE(FileExists(dir.File("inc.mv")));
        } else {
            EXPECT_EQ(ReadFileBytes(dir.File("inc.mv")), c.Include);
        }
    }
}

TEST(CfgFilesRewrite, SkippedLinesCopiedOrLeftOut) {
    struct TCase {
        const char* Name;
        bool CopyEmpty, CopyComment, SkipInclude;
        std::string Expected;
    };
    const std::string text = "; c\r\n\r\ninclude inc.cfg\r\nx\r\n";
    // The caller copies just the lines it is handed, so what becomes of the skipped ones is
    // decided by the reader's own switches. Without CopyEmptyLines the second line vanishes from
    // the new file, and without CopyCommentLines the first.
    const TCase cases[] = {
        {"both copied", true, true, false, text},
        {"empty lines left out", false, true, false, "; c\r\ninclude inc.cfg\r\nx\r\n"},
        {"comment lines left out", true, false, false, "\r\ninclude inc.cfg\r\nx\r\n"},
        // An include line the caller never sees is kept, or the include would be lost.
        {"skipped include line kept", true, true, true, text},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::string main = dir.Write("main.cfg", text);
        // No row changes this file, since its one line is copied. It therefore must have no
        // backup, even where the main file gets one.
        dir.Write("inc.cfg", "i\n");
        TCfgFiles cfg(main, 1, 1, ".mv");
        cfg.CopyEmptyLines = c.CopyEmpty;
        cfg.CopyCommentLines = c.CopyComment;
        cfg.SkipIncludeLines = c.SkipInclude;
        std::string line;
        while (cfg.ReadLine(line)) {
            cfg.CopyLine();
        }
        EXPECT_EQ(ReadFileBytes(main), c.Expected);
        if (c.Expected == text) {
            EXPECT_FALSE(FileExists(dir.File("main.mv")));
        } else {
            EXPECT_EQ(ReadFileBytes(dir.File("main.mv")), text);
        }
        EXPECT_EQ(ReadFileBytes(dir.File("inc.cfg")), "i\n");
        EXPECT_FALSE(FileExists(dir.File("inc.mv")));
    }
}

// Whatever the bytes, a pass that copies every line gives the file back unchanged, and the
// lines handed out are the text between the line ends.
TEST(CfgFilesRewrite, CopyingEveryLineGivesAnyFileBackByteForByte) {
    // Mostly bytes with a meaning to the reader, so that short strings are rich in comments, blank
    // lines and odd line ends, together with a NUL and a byte above 127.
    const char alphabet[] = {'a', ' ', ';', '\r', '\n', '\0', '\t', '\xff'};
    // The fixed start makes each run draw the same 300 files, so a failure can be repeated.
    uint64_t state = 99;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the high bits, because the low bits of such a generator repeat after short
        // periods, and the draws below use small remainders.
        return static_cast<unsigned>(state >> 33);
    };
    TTempDir dir;
    for (int round = 0; round < 300; ++round) {
        std::string content;
        size_t len = next() % 40;
        for (size_t i = 0; i < len; ++i) {
            content.push_back(alphabet[next() % sizeof alphabet]);
        }
        SCOPED_TRACE(::testing::PrintToString(content));
        std::string main = dir.Write("main.cfg", content);
        TCfgFiles cfg(main, 1, 1, ".mv");
        // Nothing is written to disk, so the check is made on the outputs alone.
        cfg.Preview = true;
        cfg.IgnoreIncludes = true;
        cfg.SkipEmptyLines = next() % 2;
        cfg.SkipCommentLines = next() % 2;
        std::string line;
        std::string joined;
        while (cfg.ReadLine(line)) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            joined += line;
            cfg.CopyLine();
        }
        ASSERT_EQ(cfg.Outputs().size(), 1u);
        // This must hold with the skipping on as well: the lines the caller never saw are then
        // copied by the reader.
        EXPECT_EQ(cfg.Outputs()[0].NewContent, content);
        EXPECT_EQ(cfg.Outputs()[0].OldContent, content);
        // Only when no line was skipped do the lines handed out make up the whole text. Joined,
        // they must equal the content without its CR and LF bytes.
        if (!cfg.SkipEmptyLines && !cfg.SkipCommentLines) {
            std::string text = content;
            text.erase(std::remove_if(text.begin(), text.end(),
                                      [](char c) { return c == '\r' || c == '\n'; }),
                       text.end());
            EXPECT_EQ(joined, text);
        }
    }
}

TEST(CfgFilesRewrite, WritingAfterALastLineWithoutEndStartsANewLine) {
    TTempDir dir;
    std::string main = dir.Write("main.cfg", "a\nb");
    TCfgFiles cfg(main, 1, 1, ".mv");
    std::string line;
    while (cfg.ReadLine(line)) {
        cfg.CopyLine();
        // b was copied without a line end, as it stands in the file. WriteLine must close it
        // before it adds c, or the new file would end in bc.
        if (line == "b") {
            cfg.WriteLine("c");
        }
    }
    EXPECT_EQ(ReadFileBytes(main), "a\nb\nc\n");
}

TEST(CfgFilesRewrite, FileIncludedTwiceIsRewrittenOnce) {
    TTempDir dir;
    // a.cfg is named twice and the main file names itself. Each of them must be read and saved
    // once, or the second saving would make the backup from content already changed.
    std::string main = dir.Write("main.cfg", "include a.cfg\ninclude a.cfg\ninclude main.cfg\n");
    dir.Write("a.cfg", "x\n");
    TCfgFiles cfg(main, 1, 1, ".mv");
    std::string line;
    int xs = 0;
    while (cfg.ReadLine(line)) {
        if (line == "x") {
            ++xs;
            cfg.WriteLine("x changed");
        } else {
            cfg.CopyLine();
        }
    }
    EXPECT_EQ(xs, 1);
    // One output for main.cfg and one for a.cfg, although three include lines were read.
    EXPECT_EQ(cfg.Outputs().size(), 2u);
    EXPECT_EQ(ReadFileBytes(dir.File("a.cfg")), "x changed\n");
    EXPECT_EQ(ReadFileBytes(dir.File("a.mv")), "x\n"); // the old content, not the new
    EXPECT_EQ(ReadFileBytes(main), "include a.cfg\ninclude a.cfg\ninclude main.cfg\n");
}

TEST(CfgFilesRewrite, ThroughASymbolicLinkTheTargetIsWritten) {
    TTempDir dir;
    dir.Write("real/squish.cfg", "a\n");
    ASSERT_EQ(::symlink("real/squish.cfg", dir.File("squish.cfg").c_str()), 0);
    {
        TCfgFiles cfg(dir.File("squish.cfg"), 1, 1, ".mv");
        std::string line;
        while (cfg.ReadLine(line)) {
            cfg.WriteLine("b");
        }
    }
    // Replacing the path as given would put a plain file where the link stood. The link survives
    // only if the new content is put at the path it leads to.
    EXPECT_TRUE(fs::is_symlink(dir.File("squish.cfg")));
    EXPECT_EQ(ReadFileBytes(dir.File("real/squish.cfg")), "b\n");
    // The backup goes beside the real file and not beside the link.
    EXPECT_EQ(ReadFileBytes(dir.File("real/squish.mv")), "a\n");
    EXPECT_EQ(Snapshot(dir.Path()).size(), 3u); // the link's target, its backup, the link
}

TEST(CfgFilesRewrite, BackupNames) {
    struct TCase {
        std::string File;
        uint8_t Mode;
        std::string Ext;
        std::string Backup;
    };
    // A dot counts as the start of an extension only after the last slash, backslash or colon. In
    // /etc/fido.d/squish the dot belongs to the folder, so .mv is appended in mode 1 as well. Of
    // several dots in a name only the last part is replaced: a.b.cfg gives a.b.mv.
    const TCase cases[] = {
        {"C:\\FIDO\\SQUISH.CFG", 1, ".mv", "C:\\FIDO\\SQUISH.mv"},
        {"C:\\FIDO\\SQUISH.CFG", 0, ".mv", "C:\\FIDO\\SQUISH.CFG.mv"},
        {"/etc/fido/squish", 1, ".mv", "/etc/fido/squish.mv"},
        {"/etc/fido.d/squish", 1, ".mv", "/etc/fido.d/squish.mv"},
        {"C:\\FIDO.D\\SQUISH", 1, ".bak", "C:\\FIDO.D\\SQUISH.bak"},
        {"D:SQUISH.CFG", 1, ".bak", "D:SQUISH.bak"},
        {"a.b.cfg", 1, ".mv", "a.b.mv"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        // The name is worked out from the text alone, so paths of another system can be checked
        // without such files.
        EXPECT_EQ(TCfgFiles::BackupName(c.File, c.Mode, c.Ext), c.Backup);
    }
}

TEST(CfgFilesRewrite, BackupNameThatCannotWorkIsRefusedBeforeAnythingIsTouched) {
    struct TCase {
        const char* Name;
        std::string Main;
        std::vector<std::string> Includes;
        uint8_t Mode;
        std::string Ext;
        std::string Refused; // the file named in the error
        std::string Why;
    };
    // Each row would make a backup fall on a file of the set or on another backup. squish.cfg with
    // .cfg put in its place is the file itself, squish.cfg with .old appended is the include
    // squish.cfg.old, and b.cfg and b.ini both lead to b.mv. In the last row the error names the
    // file that comes second.
    const TCase cases[] = {
        {"empty extension appended", "squish.cfg", {}, 0, "", "squish.cfg", "extension is empty"},
        {"own extension replaced",
         "squish.cfg",
         {},
         1,
         ".cfg",
         "squish.cfg",
         "already is the backup extension"},
        {"an include file with the backup extension",
         "squish.ini",
         {"b.cfg"},
         1,
         ".cfg",
         "b.cfg",
         "already is the backup extension"},
        {"an include file bears the main file's backup name",
         "squish.cfg",
         {"squish.cfg.old"},
         0,
         ".old",
         "squish.cfg.old",
         "its name is the backup name of"},
        {"two files with one backup name",
         "squish.cfg",
         {"b.cfg", "b.ini"},
         1,
         ".mv",
         "b.ini",
         "would also be the backup of"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        std::string text;
        for (const std::string& inc : c.Includes) {
            text += "include " + inc + "\n";
            dir.Write(inc, "in " + inc + "\n");
        }
        dir.Write(c.Main, text + "x\n");
        auto before = Snapshot(dir.Path());
        try {
            // A whole pass is asked for and must end in an error, after which the snapshot shows
            // that no file was replaced and no backup or temporary file stays.
            RewriteSet(dir.File(c.Main), c.Mode, nullptr, false, c.Ext);
            ADD_FAILURE() << "not refused";
        } catch (const TIoError& e) {
            EXPECT_EQ(e.FileName, dir.File(c.Refused));
            EXPECT_THAT(e.Reason, HasSubstr(c.Why));
        }
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

TEST(CfgFilesRewrite, MissingIncludeLeavesEverythingAsItWas) {
    TTempDir dir;
    CopySet(dir);
    // The missing name stands at the end of the last file, so the error comes when the other files
    // have been read and their new content made. The CR LF in front closes the old last line,
    // which has no end.
    dir.Write("links.cfg", OldSet.at("links.cfg") + "\r\ninclude gone.cfg\r\n");
    auto before = Snapshot(dir.Path());
    // The files are replaced only after the whole set has been read, so an error this late still
    // leaves the earlier ones alone.
    EXPECT_THROW(RewriteSet(dir.File("SQUISH.CFG"), 1), TIoError);
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST(CfgFilesRewrite, UnfinishedRewriteLeavesNoTemporaryFile) {
    TTempDir dir;
    CopySet(dir);
    auto before = Snapshot(dir.Path());
    {
        TCfgFiles cfg(dir.File("SQUISH.CFG"), 1, 1, ".mv");
        std::string line;
        // Into the second file: the first one's new content is on disk by now.
        while (cfg.ReadLine(line) && cfg.CurrentFile == dir.File("SQUISH.CFG")) {
            // Each line is changed, so the new content of the first file differs from the old.
            cfg.WriteLine("changed " + line);
        }
        // More entries than before means that the new content lies in a file of its own beside the
        // set. It shows that there is something to clean up, without which the last check would
        // prove nothing.
        EXPECT_GT(Snapshot(dir.Path()).size(), before.size());
    }
    // The reader has gone out of scope without reaching the end, and its destructor has removed
    // the new files and left the originals.
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST(CfgFilesRewrite, FileChangedByAnotherProgramMeanwhileIsNotOverwritten) {
    TTempDir dir;
    CopySet(dir);
    auto expected = Snapshot(dir.Path());
    TCfgFiles cfg(dir.File("SQUISH.CFG"), 1, 1, ".mv");
    std::string line;
    try {
        while (cfg.ReadLine(line)) {
            cfg.CopyLine();
            // links.cfg is the last file, so areas.cfg has been read by now and is not yet saved.
            // The second condition makes the edit happen once, at the first line of links.cfg.
            if (cfg.CurrentFile == dir.File("links.cfg") && expected["areas.cfg"] != "edited\n") {
                expected["areas.cfg"] = "edited\n"; // already read: its save must not go on
                dir.Write("areas.cfg", expected["areas.cfg"]);
            }
        }
        ADD_FAILURE() << "no error";
    } catch (const TIoError& e) {
        EXPECT_EQ(e.FileName, dir.File("areas.cfg"));
        EXPECT_THAT(e.Reason, HasSubstr("changed by another program"));
    }
    // Only the edit of the other program is found. SQUISH.CFG and the older backup are as they
    // were too, so the failed check of one file keeps the rest of the set from being changed.
    EXPECT_EQ(Snapshot(dir.Path()), expected);
}

// A file system without hard links: the backup is a copy.
class TNoLinkOps : public TRealFileOps {
public:
    // The operations return an error number, or 0 on success. Only Link is refused here, and the
    // others work on the real file system.
    int Link(const std::string&, const std::string&) override { return EPERM; }
};

TEST(CfgFilesRewrite, WithoutHardLinksTheBackupIsACopy) {
    TTempDir dir;
    CopySet(dir);
    TNoLinkOps ops;
    RewriteSet(dir.File("SQUISH.CFG"), 1, &ops);
    auto expected = NewSet;
    expected["SQUISH.mv"] = OldSet.at("SQUISH.CFG");
    expected["areas.mv"] = OldSet.at("areas.cfg");
    expected["links.mv"] = OldSet.at("links.cfg");
    EXPECT_EQ(Snapshot(dir.Path()), expected);
    // A hard link shares the permissions of the original, but a copy is a new file, so 0640 must
    // have been set on it.
    EXPECT_EQ(ModeOf(dir.File("areas.mv")), 0640u);
}

// A file system that ignores letter case, as far as the backup of SQUISH.MV is concerned.
class TCaseBlindOps : public TRealFileOps {
public:
    // Answers a question about SQUISH.mv with the data of SQUISH.MV, as a file system blind to
    // case would. The last 9 characters are compared and the last 2 replaced, and other paths pass
    // through unchanged.
    int Stat(const std::string& path, TFileStat& st) override {
        std::string p = path;
        if (p.size() >= 9 && p.compare(p.size() - 9, 9, "SQUISH.mv") == 0) {
            p.replace(p.size() - 2, 2, "MV");
        }
        return TRealFileOps::Stat(p, st);
    }
};

TEST(CfgFilesRewrite, BackupNameThatIsTheFileItselfInAnotherCaseIsRefused) {
    TTempDir dir;
    // .MV and .mv differ as text, so a plain comparison of the extensions does not catch this. The
    // clash shows only when Stat finds that the backup name already leads to the file itself.
    std::string main = dir.Write("SQUISH.MV", "EchoArea A1 path 1 2\n");
    TCaseBlindOps ops;
    try {
        RewriteSet(main, 1, &ops);
        ADD_FAILURE() << "not refused";
    } catch (const TIoError& e) {
        EXPECT_THAT(e.Reason, HasSubstr("only in letter case"));
    }
    EXPECT_EQ(Snapshot(dir.Path()),
              (std::map<std::string, std::string>{{"SQUISH.MV", "EchoArea A1 path 1 2\n"}}));
}

TEST(CfgFilesRewrite, FolderThatAllowsNoNewFileIsReportedAsSuch) {
    TTempDir dir;
    std::string main = dir.Write("squish.cfg", "EchoArea A1 path 1 2\n");
    TRealFileOps real;
    // The count of 3 depends on the order in which a pass calls the file operations. A new
    // operation before the creation would shift it, and the check of the log below would then
    // fail.
    TFaultyFileOps ops(real, 3, EACCES); // RealPath, ReadFile, then the new file's creation
    try {
        RewriteSet(main, 1, &ops);
        ADD_FAILURE() << "no error";
    } catch (const TIoError& e) {
        // The error names the configuration file the user knows, not the new file whose creation
        // failed.
        EXPECT_EQ(e.FileName, main);
        EXPECT_THAT(e.Reason, HasSubstr("Permission denied"));
        EXPECT_THAT(e.Reason, HasSubstr("folder must allow creating files"));
    }
    ASSERT_GE(ops.Log.size(), 3u);
    // The log counts from 0, so entry 2 is the third operation, the one made to fail.
    EXPECT_EQ(ops.Log[2].rfind("CreateExclusive", 0), 0u);
    EXPECT_EQ(Snapshot(dir.Path()),
              (std::map<std::string, std::string>{{"squish.cfg", "EchoArea A1 path 1 2\n"}}));
}

// Every single file operation of a whole rewrite made to fail in turn: the error is raised and
// the set is exactly as before (old backups either kept or holding the previous original),
// with no temporary file left.
TEST(CfgFilesRewrite, FailureOfAnyOperationLeavesTheSetWhole) {
    struct TCase {
        const char* Name;
        bool NoLinks;
        int Errno;
    };
    const TCase cases[] = {
        {"hard links, I/O error", false, EIO},
        {"hard links, disk full", false, ENOSPC},
        {"backups by copy, I/O error", true, EIO},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRealFileOps real;
        TNoLinkOps noLinks;
        TFileOps& base = c.NoLinks ? static_cast<TFileOps&>(noLinks) : real;
        int count = 0;
        {
            TTempDir dir;
            CopySet(dir);
            // Without a number of its own to fail at, this wrapper only counts. The result sets
            // the range of the loop below, so an operation added to the rewriting is tested
            // without a change here.
            TFaultyFileOps counting(base);
            RewriteSet(dir.File("SQUISH.CFG"), 1, &counting);
            count = counting.Count;
            ASSERT_EQ(ReadFileBytes(dir.File("areas.cfg")), NewSet.at("areas.cfg"));
        }
        // Guards against an empty proof: with a very small count the loop would hardly run and the
        // test would still pass.
        ASSERT_GT(count, 20);
        for (int n = 1; n <= count; ++n) {
            TTempDir dir;
            CopySet(dir);
            // The folder and the wrapper are new in each round, so operation n meets the same
            // state as in the counting pass.
            TFaultyFileOps faulty(base, n, c.Errno);
            std::string failed;
            try {
                RewriteSet(dir.File("SQUISH.CFG"), 1, &faulty);
            } catch (const TIoError& e) {
                failed = e.what();
            }
            std::string trace = "operation " + std::to_string(n) + ": " + faulty.Log[n - 1];
            SCOPED_TRACE(trace);
            ASSERT_TRUE(faulty.Failed);
            ASSERT_FALSE(failed.empty()) << "no error raised";
            // The text of the error that was set off must reach the caller, whatever the cleaning
            // up did afterwards.
            EXPECT_THAT(failed, HasSubstr(ErrnoText(c.Errno)));
            auto after = Snapshot(dir.Path());
            for (const auto& [name, content] : OldSet) {
                EXPECT_EQ(after[name], content) << name;
            }
            // The main file had a backup before the pass, so its backup must exist at any time:
            // the older one if the failure came before its replacement, the content of SQUISH.CFG
            // if after.
            EXPECT_TRUE(after.count("SQUISH.mv") &&
                        (after["SQUISH.mv"] == StaleBackup ||
                         after["SQUISH.mv"] == OldSet.at("SQUISH.CFG")));
            for (const char* b : {"areas", "links"}) {
                std::string backup = std::string(b) + ".mv";
                // These two had no backup before, so it is either missing or holds the complete
                // old content. Half a copy would fail here.
                EXPECT_TRUE(after.count(backup) == 0 ||
                            after[backup] == OldSet.at(std::string(b) + ".cfg"))
                    << backup;
            }
            // Any other name in the folder would be a temporary file that was not removed.
            for (const auto& [name, content] : after) {
                EXPECT_TRUE(OldSet.count(name) || name == "SQUISH.mv" || name == "areas.mv" ||
                            name == "links.mv")
                    << "left behind: " << name;
            }
            EXPECT_EQ(ModeOf(dir.File("areas.cfg")), 0640u);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A large generated node

TEST(CfgFilesGenerated, SameOptionsGiveTheSameBytes) {
    TTempDir a, b;
    TGenOptions o;
    o.EchoAreas = 300;
    o.Seed = 7;
    TGenResult ra = GenerateConfigSet(a.Path(), o);
    TGenResult rb = GenerateConfigSet(b.Path(), o);
    auto sa = Snapshot(a.Path());
    auto sb = Snapshot(b.Path());
    sa.erase("mvsetup.ini"); // names the folder
    sb.erase("mvsetup.ini");
    EXPECT_EQ(sa, sb);
    // The total counts the settings file as well, which holds a path in the folder, so the
    // equality also rests on the two temporary paths having the same length.
    EXPECT_EQ(ra.TotalBytes, rb.TotalBytes);
    o.Seed = 8;
    TTempDir c;
    GenerateConfigSet(c.Path(), o);
    // Only the seed differs from the first set, so a difference shows that it has an effect on the
    // files.
    EXPECT_NE(ReadFileBytes(c.File("echo1.cfg")), sa["echo1.cfg"]);

    uint64_t bytes = 0;
    for (const auto& [name, content] : Snapshot(a.Path())) {
        bytes += content.size();
    }
    EXPECT_EQ(ra.TotalBytes, bytes); // both sets and the settings file
    EXPECT_THAT(ReadFileBytes(ra.SettingsFile),
                HasSubstr("SquishConfig=" + ra.SquishConfig + "\r\n"));
}

TEST(CfgFilesGenerated, ReadInTheOrderTheGeneratorGivesAndCopiedByteForByte) {
    TTempDir dir;
    TGenOptions o;
    o.EchoAreas = 2000;
    o.LinksPerArea = 12;
    o.IncludeFiles = 5;
    o.ContinueEvery = 10;
    o.MixLineEnds = true;
    TGenResult set = GenerateConfigSet(dir.Path(), o);
    // The main file and the five includes asked for above.
    ASSERT_EQ(set.SquishFiles.size(), 6u);
    ASSERT_EQ(set.EchoTags.size(), 2000u);

    auto before = Snapshot(dir.Path());
    std::vector<std::string> files;
    std::vector<std::string> tags;
    {
        // A real rewrite and not a preview, so the checks after the loop look at files that could
        // have been replaced.
        TCfgFiles cfg(set.SquishConfig, 1, 1, ".mv");
        std::string line;
        Twords w;
        while (cfg.ReadLine(line)) {
            if (files.empty() || files.back() != cfg.CurrentFile) {
                files.push_back(cfg.CurrentFile);
            }
            // A result of 1 or more means at least two words, so Word(1) exists. An area continued
            // over several statements names its tag again on each, so only a tag that differs from
            // the last one is added.
            if (SplitWords(line, " \t", w, true, true) >= 1 && w.Word(0) == "ECHOAREA" &&
                (tags.empty() || tags.back() != w.Word(1))) {
                tags.push_back(w.Word(1));
            }
            cfg.CopyLine();
        }
    }
    EXPECT_EQ(files, set.SquishFiles);
    EXPECT_EQ(tags, set.EchoTags); // continuation statements directly follow their first line
    for (const std::string& f : set.SquishFiles) {
        std::string name = Relative(dir, f);
        EXPECT_EQ(ReadFileBytes(f), before[name]) << name;
        // Nothing changed: nothing written, no backup made.
        EXPECT_FALSE(FileExists(TCfgFiles::BackupName(f, 1, ".mv"))) << name;
    }
}

// A folder where no file can be made: the files in it may not be written.
class TReadOnlyFolderOps : public TRealFileOps {
public:
    // Reading in the folder works as usual, but making, linking, renaming or removing a file in it
    // is refused. This works for a test run by root as well, whom folder permissions do not stop.
    explicit TReadOnlyFolderOps(std::string folder) : Folder(std::move(folder)) {}
    int CreateExclusive(const std::string& path, uint32_t mode, int& fd) override {
        return In(path) ? EACCES : TRealFileOps::CreateExclusive(path, mode, fd);
    }
    int Link(const std::string& from, const std::string& to) override {
        // Only the place of the new name counts, since making a hard link changes the folder it is
        // put in and not the one the file is taken from.
        return In(to) ? EACCES : TRealFileOps::Link(from, to);
    }
    int Rename(const std::string& from, const std::string& to) override {
        // A rename takes an entry out of one folder and puts it into another, so either of them
        // can forbid it.
        return In(to) || In(from) ? EACCES : TRealFileOps::Rename(from, to);
    }
    int Remove(const std::string& path) override {
        return In(path) ? EACCES : TRealFileOps::Remove(path);
    }

private:
    // The slash is added so that with the folder inc a path such as inc2/a.cfg or inc.cfg is not
    // taken as lying in it.
    bool In(const std::string& path) const { return path.rfind(Folder + "/", 0) == 0; }
    std::string Folder;
};

TEST(CfgFilesRewrite, FilesWhoseBytesStayAreNeitherWrittenNorBackedUp) {
    TTempDir dir;
    fs::create_directory(dir.File("inc"));
    const std::string main =
        dir.Write("squish.cfg", "EchoArea A1 path 1 2\ninclude " + dir.File("inc/a.cfg") + "\n");
    dir.Write("inc/a.cfg", "EchoArea B path 1\n");
    // The backup of the include from an earlier change: it must stay the copy of that one.
    dir.Write("inc/a.mv", "EchoArea B path 0\n");
    const auto before = Snapshot(dir.Path());
    const std::string includeLine = "include " + dir.File("inc/a.cfg") + "\n";
    // One expectation serves both passes, since the second must leave the set as the first made
    // it.
    auto expected = before;
    expected["squish.cfg"] = "EchoArea A1 path 1 2 3\n" + includeLine;
    expected["squish.mv"] = before.at("squish.cfg");
    // The second pass finds nothing to change: no file is written, and the backup of the first
    // change is not replaced by a copy of the file as it is now.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        TReadOnlyFolderOps ops(dir.File("inc"));
        const auto outputs = RewriteSet(main, 1, &ops);
        ASSERT_EQ(outputs.size(), 2u);
        // RewriteSet changes the line EchoArea A1 path 1 2 only when it stands there exactly.
        // After the first pass it ends in 1 2 3, so the second pass copies it and finds nothing to
        // change.
        EXPECT_EQ(outputs[0].Rewritten(), pass == 1);
        // The include lies in the closed folder. The pass succeeds only because an unchanged file
        // needs neither a new file nor a backup there.
        EXPECT_FALSE(outputs[1].Rewritten());
        EXPECT_EQ(Snapshot(dir.Path()), expected);
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// A preview that only compares

// What a pass does with a line.
enum class TDo { Copy, WriteSame, WriteOther, Drop };

// A preview pass over the set of main: each line handled as what says (by the line and its
// place), and at the end of each file whose name ends in appendTo the line appended.
std::vector<TCfgFiles::TOutput> PreviewPass(const std::string& main, TPreviewKind kind,
                                            const std::function<TDo(const std::string&)>& what,
                                            const std::string& appendTo = "",
                                            bool skipLines = true) {
    TCfgFiles cfg(main, 1, 1, ".mv");
    cfg.Preview = true;
    cfg.PreviewKind = kind;
    cfg.SkipEmptyLines = skipLines;
    cfg.SkipCommentLines = skipLines;
    // Called at the end of each file, while CurrentFile still names it and WriteLine still goes
    // into it. It holds references to cfg and appendTo, which is sound because the reading ends
    // inside this function.
    cfg.AtFileEnd = [&] {
        const std::string& file = cfg.CurrentFile;
        // The length is tested first, because the subtraction would wrap around for a file name
        // shorter than appendTo.
        if (!appendTo.empty() && file.size() >= appendTo.size() &&
            file.compare(file.size() - appendTo.size(), appendTo.size(), appendTo) == 0) {
            cfg.WriteLine("EchoArea NEW path");
        }
    };
    std::string line;
    while (cfg.ReadLine(line)) {
        switch (what(line)) {
        case TDo::Copy:
            cfg.CopyLine();
            break;
        case TDo::WriteSame:
            cfg.WriteLine(line);
            break;
        case TDo::WriteOther:
            // Keeps the length and changes only the last character: EchoArea A path 1 2 becomes
            // EchoArea A path 1 #. The sizes then agree, so the change can be found only by
            // looking at the bytes. An empty line has no character to replace and becomes x.
            cfg.WriteLine(line.empty() ? "x" : line.substr(0, line.size() - 1) + "#");
            break;
        case TDo::Drop:
            break;
        }
    }
    return cfg.TakeOutputs();
}

// The compare-only preview tells of every file what the full one tells, and keeps nothing.
void ExpectSameAnswers(const std::vector<TCfgFiles::TOutput>& full,
                       const std::vector<TCfgFiles::TOutput>& compared) {
    // The loop uses one index for both lists, so a difference in length has to stop the comparison
    // here.
    ASSERT_EQ(compared.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(full[i].FileName);
        EXPECT_EQ(compared[i].FileName, full[i].FileName);
        EXPECT_FALSE(full[i].CompareOnly);
        EXPECT_TRUE(compared[i].CompareOnly);
        EXPECT_EQ(compared[i].Rewritten(), full[i].Rewritten());
        // Both contents must stay empty even for a file that changes, so a caller has to rely on
        // Rewritten and not compare the two strings.
        EXPECT_EQ(compared[i].OldContent, "");
        EXPECT_EQ(compared[i].NewContent, "");
    }
}

TEST(CfgFilesCompareOnly, AnswersWhetherEachFileChangesAsTheFullPreview) {
    struct TCase {
        const char* Name;
        std::string Main, Include; // the main file names inc.cfg on its first line
        std::function<TDo(const std::string&)> What;
        std::string AppendTo;        // the files a line is appended to at their end
        std::vector<bool> Rewritten; // main, include
    };
    const std::string main = "include inc.cfg\nEchoArea A path 1 2\nEchoArea B path 3\n";
    const std::string crlf = "EchoArea C path 1\r\n; comment\r\nEchoArea D path 2\r\n";
    auto copy = [](const std::string&) { return TDo::Copy; };
    // Copies the line that begins with i, the include line, and writes the others again. The
    // written ends equal the ones in the files, so the bytes stay the same.
    auto same = [](const std::string& l) { return l[0] == 'i' ? TDo::Copy : TDo::WriteSame; };
    // Builds a rule that treats one text in a given way and copies the rest. The text is captured
    // by value, because the rule lives on in the table after this call has returned.
    auto on = [](const std::string& text, TDo then) {
        return [text, then](const std::string& l) { return l == text ? then : TDo::Copy; };
    };
    // Equal text does not mean equal bytes. A last line without an end that is written again gains
    // an LF, so its file changes. In the last row E ends in LF, but the first line ends in CR LF,
    // so the written E gets CR LF and the file changes too.
    const TCase cases[] = {
        {"every line copied", main, crlf, copy, "", {false, false}},
        {"every line written again as it stands", main, crlf, same, "", {false, false}},
        {"a line of the same length written anew",
         main,
         crlf,
         on("EchoArea A path 1 2", TDo::WriteOther),
         "",
         {true, false}},
        {"the include's first line written anew",
         main,
         crlf,
         on("EchoArea C path 1", TDo::WriteOther),
         "",
         {false, true}},
        {"a line appended at the end only", main, crlf, copy, "inc.cfg", {false, true}},
        {"the last line left out: the file only shrinks",
         main,
         crlf,
         on("EchoArea B path 3", TDo::Drop),
         "",
         {true, false}},
        {"the first line left out",
         main,
         crlf,
         on("EchoArea C path 1", TDo::Drop),
         "",
         {false, true}},
        {"a last line without its end copied",
         main,
         "EchoArea C path 1\nEchoArea D path 2",
         copy,
         "",
         {false, false}},
        {"a last line without its end written again",
         main,
         "EchoArea C path 1\nEchoArea D path 2",
         on("EchoArea D path 2", TDo::WriteSame),
         "",
         {false, true}},
        {"a line appended after a last line without its end",
         main,
         "EchoArea C path 1\nEchoArea D path 2",
         copy,
         "inc.cfg",
         {false, true}},
        {"an empty include", main, "", copy, "", {false, false}},
        {"a line appended to an empty include", main, "", copy, "inc.cfg", {false, true}},
        {"a line of the same bytes and another end",
         main,
         "EchoArea C path 1\r\nE\n",
         on("E", TDo::WriteSame),
         "",
         {false, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string file = dir.Write("main.cfg", c.Main);
        dir.Write("inc.cfg", c.Include);
        // Both kinds run over the same files on disk, which is possible because a preview leaves
        // them as they are.
        const auto full = PreviewPass(file, TPreviewKind::Full, c.What, c.AppendTo);
        const auto compared = PreviewPass(file, TPreviewKind::CompareOnly, c.What, c.AppendTo);
        ASSERT_EQ(full.size(), 2u);
        // The full preview is checked against the table first. The comparison of the two kinds
        // alone would also pass if both gave the same wrong answer.
        EXPECT_EQ(full[0].Rewritten(), c.Rewritten[0]);
        EXPECT_EQ(full[1].Rewritten(), c.Rewritten[1]);
        ExpectSameAnswers(full, compared);
    }
}

// Drawn bytes and drawn passes: the two kinds always give the same answer.
TEST(CfgFilesCompareOnly, DrawnFilesAndPassesGiveTheSameAnswers) {
    // LF stands twice, so it is drawn in two of eight cases and the files break into many short
    // lines.
    const char alphabet[] = {'a', 'b', ' ', ';', '\r', '\n', '\n', '\t'};
    std::mt19937 rng(4242);
    TTempDir dir;
    int changed = 0;
    int unchanged = 0;
    for (int round = 0; round < 400; ++round) {
        // The include line comes first and whole, so inc.cfg belongs to the set in each round and
        // both files are judged.
        std::string main = "include inc.cfg\n";
        std::string include;
        for (std::string* text : {&main, &include}) {
            // The length, 0 to 59, is drawn once at the start of the loop. Length 0 gives an empty
            // include in some rounds.
            for (size_t n = rng() % 60; n > 0; --n) {
                text->push_back(alphabet[rng() % sizeof alphabet]);
            }
        }
        SCOPED_TRACE(::testing::PrintToString(main) + " " + ::testing::PrintToString(include));
        const std::string file = dir.Write("main.cfg", main);
        dir.Write("inc.cfg", include);
        // Most lines copied, so that some passes change nothing.
        const unsigned seed = rng();
        const int mode = static_cast<int>(rng() % 4);
        const std::string appendTo = rng() % 5 == 0 ? "inc.cfg" : "";
        const bool skipLines = rng() % 2 == 0;
        auto pass = [&](TPreviewKind kind) {
            std::mt19937 draws(seed);
            return PreviewPass(
                file, kind,
                [&](const std::string& line) {
                    // The include line is not dropped or altered, and it uses up no draw. Of the
                    // other lines five in six take the usual treatment, which is writing the line
                    // again in one round of four and copying it in the rest.
                    if (line.rfind("include", 0) == 0 || draws() % 6 != 0) {
                        return mode == 0 ? TDo::WriteSame : TDo::Copy;
                    }
                    // Turns 0 to 3 into the four values of TDo in the order they are declared. A
                    // value added there would not be drawn until this number grows with it.
                    return static_cast<TDo>(draws() % 4);
                },
                appendTo, skipLines);
        };
        const auto full = pass(TPreviewKind::Full);
        ExpectSameAnswers(full, pass(TPreviewKind::CompareOnly));
        for (const auto& out : full) {
            // Counts the answers of the full preview, two files in each of 400 rounds, 800 in all.
            // If nearly all of them fell on one side, agreement between the two kinds would prove
            // little.
            ++(out.Rewritten() ? changed : unchanged);
        }
    }
    // Both answers were drawn often.
    EXPECT_GT(changed, 100);
    EXPECT_GT(unchanged, 100);
}

} // namespace
