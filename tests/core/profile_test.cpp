/*
 * Drives TProfile both as a text in memory and as a file. The read and write tests build it from a
 * string and compare Text() byte for byte, so a change to a line nobody asked for shows up. The
 * file tests load, write and save inside a TTempDir, then read the bytes back and count the
 * folder's entries to find leftovers. Failures come from file operations made to fail, a file size
 * limit and permission bits; after a save that throws, the old content must still be there.
 */
#include "platform/profile.h"

#include "platform/errors.h"
#include "platform/fileops.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TReadCase {
    const char* Name;
    std::string Text;
    const char* Section;
    const char* Key;
    // Empty for a key that is not found, which is kept apart from a key present with an empty
    // value.
    std::optional<std::string> Expected;
};

TEST(ProfileRead, ValuesByTheRules) {
    const std::string longValue(3000, 'x');
    // Blanks are cut first, then one pair of equal quotes, so the blanks inside " .mv " survive,
    // while "a" b does not end in a quote and keeps both. The search stops at the first section of
    // a name: B, which stands only in the second [m], is not found.
    const TReadCase cases[] = {
        {"names ignore letter case", "[FILES]\r\nSQUISHCONFIG=a\r\n", "Files", "squishconfig", "a"},
        {"blanks around key and value", "[Files]\r\n  Key \t=  \tvalue here \t\r\n", "Files", "Key",
         "value here"},
        {"blanks around the section name", "  [ Files ]  \r\nKey=v\r\n", "files", "key", "v"},
        {"double quotes dropped", "[M]\nExt=\" .mv \"\n", "M", "Ext", " .mv "},
        {"single quotes dropped", "[M]\nExt='.bak'\n", "M", "Ext", ".bak"},
        {"only one pair of quotes dropped", "[M]\nExt=\"\"x\"\"\n", "M", "Ext", "\"x\""},
        {"quotes that do not pair stay", "[M]\nExt=\"x'\n", "M", "Ext", "\"x'"},
        {"a lone quote stays", "[M]\nExt=\"\n", "M", "Ext", "\""},
        {"quote inside the value stays", "[M]\nCmd=\"a\" b\n", "M", "Cmd", "\"a\" b"},
        {"empty value is present", "[M]\nExt=\n", "M", "Ext", ""},
        {"equals sign inside the value", "[M]\nA=b=c\n", "M", "A", "b=c"},
        {"missing key", "[M]\nA=1\n", "M", "B", std::nullopt},
        {"missing section", "[M]\nA=1\n", "Files", "A", std::nullopt},
        {"key of another section", "[Files]\nA=1\n[Misc]\nB=2\n", "Misc", "A", std::nullopt},
        {"key before every section", "A=1\n[Misc]\nB=2\n", "Misc", "A", std::nullopt},
        {"commented key", "[M]\n;A=1\n", "M", "A", std::nullopt},
        {"line without equals sign", "[M]\nA\n", "M", "A", std::nullopt},
        {"first of two keys", "[M]\nA=1\nA=2\n", "M", "A", "1"},
        {"first of two sections", "[M]\nA=1\n[m]\nA=2\nB=3\n", "M", "B", std::nullopt},
        {"last line without line end", "[M]\nA=1", "M", "A", "1"},
        {"lines ending in CR alone", "[M]\rA=1\rB=2\r", "M", "B", "2"},
        {"value cut at 2047 characters", "[M]\nA=" + longValue + "\n", "M", "A",
         std::string(2047, 'x')},
        {"8-bit text kept", "[M]\nA=\xE0\xAF\xA8\n", "M", "A", "\xE0\xAF\xA8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TProfile profile(c.Text);
        EXPECT_EQ(profile.ReadValue(c.Section, c.Key), c.Expected);
        EXPECT_EQ(profile.Text(), c.Text) << "reading changes nothing";
    }
}

struct TIntegerCase {
    const char* Text;
    bool Ok;
    int32_t Value;
};

TEST(ProfileRead, IntegersDecimalOrHexadecimal) {
    // Hexadecimal covers all 32 bits, so 0xFFFFFFFF becomes -1, while decimal 2147483648 is out of
    // range. A sign goes with decimal only: -0x10 is refused.
    const TIntegerCase cases[] = {
        {"1", true, 1},           {"2", true, 2},
        {"-1", true, -1},         {"+3", true, 3},
        {"0x10", true, 16},       {"0X1f", true, 31},
        {"0", true, 0},           {"0x0", true, 0},
        {"0xFFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
        {"yes", false, 0},        {"true", false, 0},
        {"", false, 0},           {"0x", false, 0},
        {"0xG", false, 0},        {"12abc", false, 0},
        {"2147483648", false, 0}, {"0x100000000", false, 0},
        {"-0x10", false, 0},      {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // 77 is no case's value, so it shows both that a refusal leaves the output alone and,
        // below, that ReadInteger fell back on its default.
        int32_t value = 77;
        EXPECT_EQ(ParseProfileInteger(c.Text, value), c.Ok);
        EXPECT_EQ(value, c.Ok ? c.Value : 77);
        // Through a file, where the default stands in for a text that is no integer.
        const TProfile profile("[M]\r\nN= " + std::string(c.Text) + " \r\n");
        EXPECT_EQ(profile.ReadInteger("M", "N", 77), c.Ok ? c.Value : 77);
        // Any integer but 0 is true. Both defaults are tried, as a refused text such as yes must
        // give back the default, whichever it is.
        EXPECT_EQ(profile.ReadBool("M", "N", true), c.Ok ? c.Value != 0 : true);
        EXPECT_EQ(profile.ReadBool("M", "N", false), c.Ok ? c.Value != 0 : false);
    }
    const TProfile empty;
    EXPECT_EQ(empty.ReadInteger("M", "N", -5), -5);
    EXPECT_EQ(empty.ReadString("M", "N", "dflt"), "dflt");
    // An empty value that is present wins over the default, which stands in for a missing key
    // only.
    EXPECT_EQ(TProfile("[M]\nN=\n").ReadString("M", "N", "dflt"), "");
}

struct TWrite {
    const char* Section;
    const char* Key;
    std::string Value;
};

struct TWriteCase {
    const char* Name;
    std::string Before;
    // Applied in order to one profile, so a later write meets the section an earlier one has just
    // added.
    std::vector<TWrite> Writes;
    std::string After;
};

TEST(ProfileWrite, ReplacesAddsAndKeepsTheRest) {
    // New lines take the line end of the first line: [Files] ending in LF gives C=3 an LF although
    // B=2 before it ends in CR. An empty text, or CR alone, gives CR LF. A last line without an
    // end gets one when a line is added after it, but not when only its value is replaced. A new
    // section is set off by a blank line unless the text is empty or already ends in one.
    const TWriteCase cases[] = {
        {"value replaced in place, spelling and blanks kept",
         "; top\r\n[files]\r\nsquishconfig = old value\r\nOther=1\r\n",
         {{"Files", "SquishConfig", "new"}},
         "; top\r\n[files]\r\nsquishconfig = new\r\nOther=1\r\n"},
        {"quoted value replaced without quotes",
         "[M]\r\nExt=\".mv\"\r\n",
         {{"M", "Ext", ".bak"}},
         "[M]\r\nExt=.bak\r\n"},
        {"missing key after the last line of its section, before the blank line",
         "[Files]\r\nA=1\r\n; note\r\n\r\n[Misc]\r\nB=2\r\n",
         {{"Files", "C", "3"}},
         "[Files]\r\nA=1\r\n; note\r\nC=3\r\n\r\n[Misc]\r\nB=2\r\n"},
        {"missing key in an empty section",
         "[Files]\r\n[Misc]\r\n",
         {{"Files", "A", "1"}},
         "[Files]\r\nA=1\r\n[Misc]\r\n"},
        {"missing section at the end after a blank line",
         "[Files]\r\nA=1\r\n",
         {{"Misc", "B", "2"}, {"Misc", "C", "3"}},
         "[Files]\r\nA=1\r\n\r\n[Misc]\r\nB=2\r\nC=3\r\n"},
        {"missing section after a file ending in a blank line",
         "[Files]\r\nA=1\r\n\r\n",
         {{"Misc", "B", "2"}},
         "[Files]\r\nA=1\r\n\r\n[Misc]\r\nB=2\r\n"},
        {"last line without line end gets the file's",
         "[Files]\nA=1",
         {{"Files", "B", "2"}},
         "[Files]\nA=1\nB=2\n"},
        {"last line without line end, value replaced",
         "[Files]\nA=1",
         {{"Files", "A", "9"}},
         "[Files]\nA=9"},
        {"LF file gets LF lines",
         "[Files]\nA=1\n",
         {{"Files", "B", "2"}, {"Misc", "C", "3"}},
         "[Files]\nA=1\nB=2\n\n[Misc]\nC=3\n"},
        {"line ends of the first line decide, others kept",
         "[Files]\nA=1\r\nB=2\r",
         {{"Files", "A", "5"}, {"Files", "C", "3"}},
         "[Files]\nA=5\r\nB=2\rC=3\n"},
        {"CR alone counts as CR LF for new lines",
         "[Files]\rA=1\r",
         {{"Files", "B", "2"}},
         "[Files]\rA=1\rB=2\r\n"},
        {"empty profile is written with CR LF",
         "",
         {{"Files", "A", "1"}, {"Misc", "B", "2"}},
         "[Files]\r\nA=1\r\n\r\n[Misc]\r\nB=2\r\n"},
        {"only the first of two keys is replaced",
         "[M]\r\nA=1\r\nA=2\r\n",
         {{"M", "A", "3"}},
         "[M]\r\nA=3\r\nA=2\r\n"},
        {"commented key is not replaced",
         "[M]\r\n;A=1\r\n",
         {{"M", "A", "3"}},
         "[M]\r\n;A=1\r\nA=3\r\n"},
        {"key before every section is not replaced",
         "A=1\r\n[M]\r\n",
         {{"M", "A", "3"}},
         "A=1\r\n[M]\r\nA=3\r\n"},
        {"same value leaves the bytes as they were",
         "[M]\r\nA = 1 \t\r\n",
         {{"M", "A", "1"}},
         "[M]\r\nA = 1\r\n"},
        {"8-bit bytes, tabs and odd lines kept",
         "\xEF\xBB\xBFjunk\r\n[M]\r\n\tx\xE0\r\n",
         {{"M", "A", "\xE0"}},
         "\xEF\xBB\xBFjunk\r\n[M]\r\n\tx\xE0\r\nA=\xE0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TProfile profile(c.Before);
        for (const auto& w : c.Writes) {
            profile.WriteString(w.Section, w.Key, w.Value);
            // Holds because the values have no outer blanks and no paired quotes, which reading
            // would drop.
            EXPECT_EQ(profile.ReadValue(w.Section, w.Key), w.Value);
        }
        EXPECT_EQ(profile.Text(), c.After);
    }
}

TEST(ProfileWrite, IntegersAndBooleansAsDigits) {
    TProfile profile;
    profile.WriteBool("M", "On", true);
    profile.WriteBool("M", "Off", false);
    // Written as a difference because 2147483648 alone does not fit an int, so negating it would
    // give a wider type.
    profile.WriteInteger("M", "N", -2147483647 - 1);
    EXPECT_EQ(profile.Text(), "[M]\r\nOn=1\r\nOff=0\r\nN=-2147483648\r\n");
}

TEST(ProfileWrite, RefusesWhatWouldChangeTheFileStructure) {
    struct TBad {
        const char* Name;
        std::string Section;
        std::string Key;
        std::string Value;
    };
    // Written out, such texts would read back as something else: the LF before y=1 would make it a
    // line of its own, and the key A=B would become key A with the value B=1. The NUL case gives
    // its length, as the string would otherwise end at the NUL.
    const TBad cases[] = {
        {"LF in a value", "M", "A", "x\ny=1"},
        {"CR in a value", "M", "A", "x\r"},
        {"NUL in a value", "M", "A", std::string("x\0y", 3)},
        {"equals sign in a key", "M", "A=B", "1"},
        {"bracket in a section", "M]x", "A", "1"},
        {"empty key", "M", "", "1"},
        {"empty section", "", "A", "1"},
        {"key that reads as a comment", "M", ";A", "1"},
        {"key that reads as a section", "M", "[A", "1"},
        {"blank around a key", "M", " A", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string before = "[M]\r\nA=0\r\n";
        // A refusal has to come before the first change to the text, hence a fresh profile for
        // each case and the comparison with before.
        TProfile profile(before);
        EXPECT_THROW(profile.WriteString(c.Section, c.Key, c.Value), std::invalid_argument);
        EXPECT_EQ(profile.Text(), before);
    }
}

TEST(ProfileFile, LoadAndSaveKeepTheBytes) {
    TTempDir dir;
    const std::string text = "; kept\r\n[Files]\r\nA = 1\r\n\r\n[Other]\r\nX=\"y\"\r\n";
    const std::string path = dir.Write("p.ini", text);
    TProfile profile;
    ASSERT_TRUE(profile.Load(path));
    EXPECT_EQ(profile.Text(), text);
    EXPECT_EQ(profile.ReadValue("other", "x"), "y");
    profile.WriteString("Files", "A", "2");
    profile.Save(path);
    EXPECT_EQ(ReadFileBytes(path), "; kept\r\n[Files]\r\nA = 2\r\n\r\n[Other]\r\nX=\"y\"\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(ProfileFile, MissingFileReadsEmptyAndIsCreated) {
    TTempDir dir;
    TProfile profile("[Old]\r\nA=1\r\n");
    EXPECT_FALSE(profile.Load(dir.File("none.ini")));
    EXPECT_EQ(profile.Text(), "") << "a failed load leaves nothing of before";
    // A missing folder counts as a missing file when loading and gives a plain false; saving into
    // one throws, as FolderOrUnreadableFileIsAnError checks.
    EXPECT_FALSE(profile.Load(dir.File("no-folder/none.ini")));
    profile.WriteString("Files", "A", "1");
    profile.Save(dir.File("new.ini"));
    EXPECT_EQ(ReadFileBytes(dir.File("new.ini")), "[Files]\r\nA=1\r\n");
}

TEST(ProfileFile, SaveKeepsPermissionBitsAndFollowsLinks) {
    TTempDir dir;
    const std::string target = dir.Write("real.ini", "[M]\nA=1\n");
    // 0640 differs from the 0644 a new file commonly gets under umask 022, so finding it after the
    // save shows the mode was carried over.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    fs::create_symlink("real.ini", dir.File("link.ini"));
    TProfile profile;
    ASSERT_TRUE(profile.Load(dir.File("link.ini")));
    profile.WriteString("M", "A", "2");
    profile.Save(dir.File("link.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini"))) << "the link stays a link";
    EXPECT_EQ(ReadFileBytes(target), "[M]\nA=2\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A link whose file does not exist yet: the file is created where the link points.
    fs::create_directory(dir.File("etc"));
    fs::create_symlink("etc/later.ini", dir.File("dangling.ini"));
    // The file behind the link is missing, so Load gives false and empties the profile. The A=2 of
    // before must not turn up in the new file, which holds B alone, with CR LF.
    EXPECT_FALSE(profile.Load(dir.File("dangling.ini")));
    profile.WriteString("M", "B", "1");
    profile.Save(dir.File("dangling.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.ini")));
    EXPECT_EQ(ReadFileBytes(dir.File("etc/later.ini")), "[M]\r\nB=1\r\n");
}

TEST(ProfileFile, FolderOrUnreadableFileIsAnError) {
    TTempDir dir;
    fs::create_directory(dir.File("sub.ini"));
    TProfile profile;
    // Load throws here instead of returning false, so a caller cannot take a folder for a profile
    // that is yet to be created.
    EXPECT_THROW(profile.Load(dir.File("sub.ini")), TIoError);
    profile.WriteString("M", "A", "1");
    EXPECT_THROW(profile.Save(dir.File("sub.ini")), TIoError);
    EXPECT_TRUE(fs::is_directory(dir.File("sub.ini")));
    EXPECT_THROW(profile.Save(dir.File("no-folder/x.ini")), TIoError);
}

// Only these may fail without failing the save: keeping another user's ownership, and the
// folder flush after the new file is in place.
bool MayFailQuietly(const std::string& operation) {
    // With position 0, rfind can match only at the start, so these are prefix tests and whatever
    // follows the operation's name in the log is ignored.
    return operation.rfind("SetOwner", 0) == 0 || operation.rfind("SyncDir", 0) == 0;
}

// Saves once to count the file operations, then once for each n from 1 to that count with the n-th
// one failing, so a step added to Save is covered without a change here.
TEST(ProfileFile, EveryFailingOperationLeavesTheOldFileOrTheNewOne) {
    TTempDir dir;
    const std::string before = "[M]\r\nA=1\r\n";
    const std::string after = "[M]\r\nA=2\r\n";
    TProfile profile(before);
    profile.WriteString("M", "A", "2");
    TRealFileOps real;
    TFaultyFileOps counter(real);
    profile.Save(dir.Write("p.ini", before), &counter);
    ASSERT_GE(counter.Count, 8);
    for (int n = 1; n <= counter.Count; ++n) {
        // Puts the old content back, since a round whose failure was passed over has left the new
        // one.
        const std::string path = dir.Write("p.ini", before);
        TFaultyFileOps faulty(real, n);
        bool saved = true;
        try {
            profile.Save(path, &faulty);
        } catch (const TIoError& e) {
            saved = false;
            EXPECT_EQ(e.FileName, path);
        }
        ASSERT_TRUE(faulty.Failed);
        const std::string failed = faulty.Log[static_cast<size_t>(n - 1)];
        SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + failed);
        EXPECT_EQ(saved, MayFailQuietly(failed));
        // Outcome and content must agree: a save that returned has left the whole new text, one
        // that threw the whole old text, and nothing in between is allowed.
        EXPECT_EQ(ReadFileBytes(path), saved ? after : before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
            << "no temporary file is left behind";
    }
    // The first operation of a load fails: an error on a file that exists is thrown, not returned
    // as false the way a missing file is.
    TFaultyFileOps failRead(real, 1);
    EXPECT_THROW(profile.Load(dir.File("p.ini"), &failRead), TIoError);
}

TEST(ProfileFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TTempDir dir;
    const std::string before = "[M]\r\nA=1\r\n";
    const std::string path = dir.Write("p.ini", before);
    TProfile profile(before);
    // With 100 letters the text grows from 10 to 109 bytes, so the old content would fit the limit
    // of 16 set below and the new one does not.
    profile.WriteString("M", "A", std::string(100, 'z'));
    {
        TFileSizeLimit limit(16);
        EXPECT_THROW(profile.Save(path), TIoError);
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(ProfileFile, ReadOnlyFolderLeavesTheOldFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    TTempDir dir;
    const std::string before = "[M]\r\nA=1\r\n";
    const std::string path = dir.Write("p.ini", before);
    // A folder without write permission takes no new entry and no rename, so Save has to fail with
    // the old file still in place.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    TProfile profile(before);
    profile.WriteString("M", "A", "2");
    EXPECT_THROW(profile.Save(path), TIoError);
    EXPECT_EQ(ReadFileBytes(path), before);
}

} // namespace
