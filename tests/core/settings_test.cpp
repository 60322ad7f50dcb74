/*
 * Checks loading and saving of the program's settings in an ini file, by the values held
 * afterwards, the bytes on disk and the calls a recording host receives. The load tests write a
 * small file to a temporary folder, run LoadSettings over settings that may already hold values,
 * and compare the result as text made by Describe. The save tests compare the whole file or its
 * start, then often load it back. Failures are provoked by bad values, missing or blocked paths, a
 * file size limit and a file operations object that fails at a chosen step. After a failed save
 * the old content must still be there, with no temporary file beside it.
 */
#include "settings/settings.h"

#include "platform/errors.h"
#include "platform/fileops.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every field, one per line, so a difference shows by name.
std::string Describe(const TSettings& s) {
    // Comparing one text instead of two structs lets EXPECT_EQ print a line by line difference.
    // Booleans come out as 1 or 0. A value that contained a line break would still compare
    // correctly, but would spread over two lines of the output.
    const Tconfig& c = s.Config;
    std::ostringstream o;
    o << "SqaFixConfig=" << c.SqaFixConfig << "\nSquishConfig=" << c.SquishConfig
      << "\nExternalEditor=" << c.ExternalEditor
      << "\nParmaTosserCompatible=" << c.ParmaTosserCompatible
      << "\nConvertDefaultAreaFlags=" << c.ConvertDefaultAreaFlags
      << "\nCalculateOrphanedEchoes=" << c.CalculateOrphanedEchoes
      << "\nConvertShortAddressesToFull=" << c.ConvertShortAddressesToFull
      << "\nConvertFullAddressesToShort=" << c.ConvertFullAddressesToShort
      << "\nSquishConfigMaxStringLength=" << c.SquishConfigMaxStringLength
      << "\nAddBackupExtension=" << c.AddBackupExtension
      << "\nBackupExtension=" << c.BackupExtension << "\nSqaFixPresent=" << s.SqaFixPresent
      << "\nOemCodePage=" << s.OemCodePage << "\nAnsiCodePage=" << s.AnsiCodePage << "\n";
    return o.str();
}

// One row of the table: Before and Expect both work on the same kind of object, so a row names
// just what differs from a new TSettings and what loading changes. A row with none for Expect says
// that loading must change nothing.
struct TLoadCase {
    const char* Name;
    std::string File;
    std::function<void(TSettings&)> Before; // the values held when loading starts
    std::function<void(TSettings&)> Expect; // applied to the values held before
};

TEST(LoadSettings, ReadsEachKeyByTheRules) {
    const auto none = [](TSettings&) {};
    const TLoadCase cases[] = {
        {"only the Squish configuration: every other setting keeps its default",
         "[Files]\r\nSquishConfig=C:\\Squish\\squish.cfg\r\n", none,
         [](TSettings& s) { s.Config.SquishConfig = "C:\\Squish\\squish.cfg"; }},
        {"every key",
         "[Files]\r\nSquishConfig=/fido/squish.cfg\r\nParmaTosserCompatible=1\r\n"
         "SqaFixPresent=1\r\nSqaFixConfig=/fido/sqafix.cfg\r\n"
         "ExternalEditor=/usr/bin/vi\r\n[Misc]\r\nConvertDefaultAreaFlags=1\r\n"
         "CalculateOrphanedEchoes=0\r\nConvertShortAddressesToFull=1\r\n"
         "ConvertFullAddressesToShort=1\r\nSquishConfigMaxStringLength=4000\r\n"
         "AddBackupExtension=1\r\nBackupExtension=.bak\r\n"
         "OemCodePage=KOI8-R\r\nAnsiCodePage=CP1252\r\n",
         none,
         [](TSettings& s) {
             // The values go by position, so a change in the order of Tconfig's fields breaks this
             // list. For example the lone false is the sixth value and answers
             // CalculateOrphanedEchoes=0 in the file, while 4000 answers
             // SquishConfigMaxStringLength.
             s.Config = {"/fido/sqafix.cfg",
                         "/fido/squish.cfg",
                         "/usr/bin/vi",
                         true,
                         true,
                         false,
                         true,
                         true,
                         4000,
                         true,
                         ".bak",
                         ""};
             s.SqaFixPresent = true;
             s.OemCodePage = "KOI8-R";
             s.AnsiCodePage = "CP1252";
         }},
        {"SqaFixPresent 0: the SqaFix path is not read",
         "[Files]\r\nSqaFixPresent=0\r\nSqaFixConfig=C:\\SqaFix\\sqafix.cfg\r\n", none, none},
        {"SqaFixPresent held true and missing: the SqaFix path is read",
         "[Files]\r\nSqaFixConfig=/fido/sqafix.cfg\r\n",
         [](TSettings& s) { s.SqaFixPresent = true; },
         [](TSettings& s) { s.Config.SqaFixConfig = "/fido/sqafix.cfg"; }},
        {"SqaFixPresent held true, read 0: the path held stays",
         "[Files]\r\nSqaFixPresent=0\r\nSqaFixConfig=/fido/sqafix.cfg\r\n",
         [](TSettings& s) {
             // The flag read from the file decides, not the one held: it is held true, the file
             // says 0, so the path in the file is ignored. The path held is not cleared either, it
             // stays "held".
             s.SqaFixPresent = true;
             s.Config.SqaFixConfig = "held";
         },
         [](TSettings& s) { s.SqaFixPresent = false; }},
        {"ParmaTosser mode without SqaFix is taken as it is",
         "[Files]\r\nParmaTosserCompatible=1\r\nSqaFixPresent=0\r\n", none,
         [](TSettings& s) { s.Config.ParmaTosserCompatible = true; }},
        {"names in any letter case, LF line ends",
         "[FILES]\nsquishCONFIG=x.cfg\n[misc]\nbackupextension=.old\n", none,
         [](TSettings& s) {
             s.Config.SquishConfig = "x.cfg";
             s.Config.BackupExtension = ".old";
         }},
        {"backup extension with blanks around", "[Misc]\r\nBackupExtension=  .bak \t\r\n", none,
         [](TSettings& s) { s.Config.BackupExtension = ".bak"; }},
        {"backup extension in double quotes", "[Misc]\r\nBackupExtension=\".b k\"\r\n", none,
         [](TSettings& s) { s.Config.BackupExtension = ".b k"; }},
        {"backup extension in single quotes", "[Misc]\r\nBackupExtension='.bk'\r\n", none,
         [](TSettings& s) { s.Config.BackupExtension = ".bk"; }},
        {"empty backup extension is a value", "[Misc]\r\nBackupExtension=\r\n", none,
         [](TSettings& s) { s.Config.BackupExtension = ""; }},
        {"line limit 256 read as it is", "[Misc]\r\nSquishConfigMaxStringLength=256\r\n", none,
         [](TSettings& s) { s.Config.SquishConfigMaxStringLength = 256; }},
        {"line limit 257 read as it is", "[Misc]\r\nSquishConfigMaxStringLength=257\r\n", none,
         [](TSettings& s) { s.Config.SquishConfigMaxStringLength = 257; }},
        {"negative line limit in quotes, blanks around",
         "[Misc]\r\nSquishConfigMaxStringLength= \"-5\" \r\n", none,
         [](TSettings& s) { s.Config.SquishConfigMaxStringLength = -5; }},
        {"line limit missing: the value held stays", "[Misc]\r\n",
         [](TSettings& s) { s.Config.SquishConfigMaxStringLength = 77; }, none},
        {"values held are the defaults of missing keys", "[Misc]\r\nAddBackupExtension=1\r\n",
         [](TSettings& s) {
             // Both values differ from those of a new TSettings, where CalculateOrphanedEchoes is
             // true. The row would fail if a missing key fell back to the built-in default instead
             // of the value held before loading.
             s.Config.SquishConfig = "held.cfg";
             s.Config.CalculateOrphanedEchoes = false;
         },
         [](TSettings& s) { s.Config.AddBackupExtension = true; }},
        {"keys in the wrong section are not seen",
         "[Misc]\r\nSquishConfig=x.cfg\r\n[Files]\r\nBackupExtension=.x\r\n", none, none},
        {"empty code page keys keep the pages", "[Misc]\r\nOemCodePage=\r\nAnsiCodePage= \r\n",
         none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.Write("mvsetup.ini", c.File);
        TSettings settings;
        c.Before(settings);
        // The copy is taken after Before and ahead of loading, so Expect starts from the values
        // held. Taken later, it would already contain what LoadSettings did and the comparison
        // would prove nothing.
        TSettings expected = settings;
        c.Expect(expected);
        TScriptedHost host;
        EXPECT_TRUE(LoadSettings(settings, host, path));
        EXPECT_EQ(Describe(settings), Describe(expected));
        // The message is evaluated just when the check fails, so front() is not reached while
        // Calls is empty.
        EXPECT_TRUE(host.Calls.empty()) << host.Calls.front();
    }
}

// Text is put behind seven boolean keys at once, so each row checks that they all follow the same
// reading rule.
struct TBoolCase {
    const char* Text;
    int Expected; // 1 true, 0 false, -1 the default
};

// A boolean is true for a number other than zero, so 2 and -1 count as true. Hexadecimal with 0x
// or 0X is accepted, and blanks or quotes around the number are dropped. Text that is not a number
// as a whole, such as 1a, 0x or yes, leaves the default without a message.
TEST(LoadSettings, BooleansAreIntegers) {
    const TBoolCase cases[] = {
        {"1", 1},     {"2", 1},    {"-1", 1},    {"0x10", 1}, {" 0X1 ", 1}, {"0", 0},   {"0x0", 0},
        {"\"0\"", 0}, {"yes", -1}, {"true", -1}, {"", -1},    {"0x", -1},   {"1a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value '") + c.Text + "'");
        const std::string v = c.Text;
        const std::string file =
            "[Files]\r\nSqaFixPresent=" + v + "\r\nParmaTosserCompatible=" + v +
            "\r\n[Misc]\r\nConvertDefaultAreaFlags=" + v + "\r\nCalculateOrphanedEchoes=" + v +
            "\r\nConvertShortAddressesToFull=" + v + "\r\nConvertFullAddressesToShort=" + v +
            "\r\nAddBackupExtension=" + v + "\r\n";
        TTempDir dir;
        TSettings settings;
        TScriptedHost host;
        ASSERT_TRUE(LoadSettings(settings, host, dir.Write("mvsetup.ini", file)));
        TSettings expected;
        // For -1 the expected settings stay as constructed. CalculateOrphanedEchoes starts as true
        // and the other six as false, so a row expecting true and a row expecting false each
        // change at least one field, and neither can pass by doing nothing.
        if (c.Expected >= 0) {
            const bool b = c.Expected == 1;
            expected.SqaFixPresent = b;
            Tconfig& e = expected.Config;
            e.ParmaTosserCompatible = e.ConvertDefaultAreaFlags = e.CalculateOrphanedEchoes =
                e.ConvertShortAddressesToFull = e.ConvertFullAddressesToShort =
                    e.AddBackupExtension = b;
        }
        EXPECT_EQ(Describe(settings), Describe(expected));
    }
}

// The line limit is stricter than the booleans: a bad number is not replaced by a default but ends
// the program. Hexadecimal is refused here, although 0x10 is fine for a boolean. 2147483648 and
// -2147483649 lie one step outside the signed 32-bit range, and the message must quote the value
// as it stands in the file.
TEST(LoadSettings, BadLineLimitIsReportedAndEndsTheProgram) {
    const char* values[] = {"abc", "", "0x400", "2147483648", "-2147483649", "1 024", "10.5", "+"};
    for (const char* value : values) {
        SCOPED_TRACE(std::string("value '") + value + "'");
        TTempDir dir;
        const std::string path = dir.Write(
            "mvsetup.ini", std::string("[Misc]\r\nSquishConfigMaxStringLength=") + value + "\r\n");
        TSettings settings;
        TScriptedHost host;
        try {
            LoadSettings(settings, host, path);
            // Reached when LoadSettings returns instead of leaving by TProgramEnd. Without this
            // line a silently accepted value would get past the exit code check, since the catch
            // block would not run.
            ADD_FAILURE() << "the program goes on";
        } catch (const TProgramEnd& end) {
            EXPECT_EQ(end.ExitCode, 1);
        }
        // The count is asserted first because the next line indexes Errors[0]. More than one
        // message is a failure too.
        ASSERT_EQ(host.Errors.size(), 1u);
        EXPECT_EQ(host.Errors[0], std::string("'") + value + "' is not a valid integer value");
    }
    // The extremes of the range are numbers like any other.
    TTempDir dir;
    TSettings settings;
    TScriptedHost host;
    EXPECT_TRUE(LoadSettings(
        settings, host,
        dir.Write("mvsetup.ini", "[Misc]\r\nSquishConfigMaxStringLength=-2147483648\r\n")));
    // -2147483648 is the lowest value that still fits, one above the refused -2147483649 in the
    // list.
    EXPECT_EQ(settings.Config.SquishConfigMaxStringLength, INT32_MIN);
}

TEST(LoadSettings, MissingFileIsReportedAndChangesNothing) {
    TTempDir dir;
    TSettings settings;
    // Values that differ from the defaults are put in first, so a load that reset the settings
    // before noticing the missing file would show in the comparison below.
    settings.Config.SquishConfig = "held.cfg";
    settings.SqaFixPresent = true;
    const std::string before = Describe(settings);
    TScriptedHost host;
    EXPECT_FALSE(LoadSettings(settings, host, dir.File("mvsetup.ini")));
    // The message gives the file's name without its folder, unlike the message of a failed save,
    // which gives the path as passed. Comparing the whole list also shows that nothing else was
    // called on the host.
    EXPECT_EQ(host.Calls,
              std::vector<std::string>{"ShowError: Morvane config (mvsetup.ini) not found"});
    EXPECT_EQ(Describe(settings), before);
    EXPECT_FALSE(FileExists(dir.File("mvsetup.ini"))) << "loading creates nothing";
}

TEST(LoadSettings, UnknownCodePageIsReportedAndTheDefaultKept) {
    TTempDir dir;
    const std::string path =
        dir.Write("mvsetup.ini", "[Misc]\r\nOemCodePage=CP9999\r\nAnsiCodePage=KOI8-R\r\n"
                                 "BackupExtension=.b\r\n");
    TSettings settings;
    TScriptedHost host;
    // An unknown page is reported but does not stop loading: the result is true, and the two keys
    // after the bad one, AnsiCodePage and BackupExtension, still take effect.
    EXPECT_TRUE(LoadSettings(settings, host, path));
    EXPECT_EQ(settings.OemCodePage, "CP866");
    EXPECT_EQ(settings.AnsiCodePage, "KOI8-R");
    EXPECT_EQ(settings.Config.BackupExtension, ".b");
    ASSERT_EQ(host.Errors.size(), 1u);
    // The message must let the user find and understand the problem: the key, the refused page,
    // the page used instead and the file.
    for (const char* part : {"OemCodePage", "CP9999", "CP866", "mvsetup.ini"}) {
        EXPECT_NE(host.Errors[0].find(part), std::string::npos)
            << part << " missing in: " << host.Errors[0];
    }
}

TEST(LoadSettings, UnreadableFileIsAnInputOutputError) {
    TTempDir dir;
    // A folder under the file's name exists but cannot be read as a file. That is a different
    // outcome from a missing file: an exception, not a false result with a message. Reading a
    // folder fails for root as well, so this works under any user.
    fs::create_directory(dir.File("mvsetup.ini"));
    TSettings settings;
    TScriptedHost host;
    EXPECT_THROW(LoadSettings(settings, host, dir.File("mvsetup.ini")), TIoError);
}

TEST(SaveSettings, KeepsEveryOtherLineAndReplacesOnlyTheTwelveValues) {
    TTempDir dir;
    // The test data is copied into the temporary folder because SaveSettings rewrites the file in
    // place of the old one.
    const std::string path =
        dir.Write("mvsetup.ini", ReadFileBytes(MORVANE_TEST_DATA "/settings/kept.ini"));
    TSettings settings;
    TScriptedHost host;
    ASSERT_TRUE(LoadSettings(settings, host, path));
    EXPECT_EQ(settings.Config.SquishConfig, "C:\\Squish\\squish.cfg");
    EXPECT_EQ(settings.Config.SquishConfigMaxStringLength, 300);
    EXPECT_EQ(settings.OemCodePage, "KOI8-R");
    // The editor is the one setting changed between loading and saving. The byte comparison below
    // therefore covers comments, blank lines, unknown keys and line ends as well as values, and
    // kept.saved.ini has to be changed along with any change to the output format.
    settings.Config.ExternalEditor = "/usr/bin/joe";
    EXPECT_TRUE(SaveSettings(settings, host, path));
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(MORVANE_TEST_DATA "/settings/kept.saved.ini"));
}

TEST(SaveSettings, CreatesAMissingFileWithCrLf) {
    TTempDir dir;
    TSettings settings;
    settings.Config.SquishConfig = "C:\\Squish\\squish.cfg";
    settings.OemCodePage = "KOI8-R"; // never written
    TScriptedHost host;
    ASSERT_TRUE(SaveSettings(settings, host, dir.File("mvsetup.ini")));
    // The exact bytes fix the order of the keys, the blank line between the sections, CR LF and
    // booleans written as 0 or 1. SqaFixConfig is written even though SqaFixPresent is 0, and the
    // numbers and extension shown are the defaults of a new TSettings.
    EXPECT_EQ(ReadFileBytes(dir.File("mvsetup.ini")),
              "[Files]\r\nSquishConfig=C:\\Squish\\squish.cfg\r\nParmaTosserCompatible=0\r\n"
              "SqaFixPresent=0\r\nSqaFixConfig=\r\nExternalEditor=\r\n\r\n[Misc]\r\n"
              "ConvertDefaultAreaFlags=0\r\nCalculateOrphanedEchoes=1\r\n"
              "ConvertShortAddressesToFull=0\r\nConvertFullAddressesToShort=0\r\n"
              "SquishConfigMaxStringLength=1024\r\nAddBackupExtension=0\r\n"
              "BackupExtension=.mv\r\n");
}

TEST(SaveSettings, WhatIsSavedLoadsBackAndLfStaysLf) {
    TTempDir dir;
    const std::string path = dir.Write("mvsetup.ini", "; LF file\n[Files]\nSquishConfig=a\n");
    TSettings saved;
    // The values are picked to differ from the defaults and to be awkward: blanks inside a path
    // and a command, a negative limit, and an extension starting with byte E0, which is not valid
    // UTF-8 here and must come back unchanged.
    saved.Config = {"/fido/sqa fix.cfg",
                    "/fido/squish.cfg",
                    "/usr/bin/mcedit -b",
                    true,
                    true,
                    false,
                    true,
                    true,
                    -300,
                    true,
                    "\xE0.bak",
                    ""};
    // Needed for the round trip: with the flag at 0, loading would skip SqaFixConfig and the
    // loaded path would differ from the saved one.
    saved.SqaFixPresent = true;
    TScriptedHost host;
    ASSERT_TRUE(SaveSettings(saved, host, path));
    const std::string bytes = ReadFileBytes(path);
    // rfind with position 0 can match at the very start alone, so this means "begins with". The
    // comment line survives and the old value a is replaced where it stood.
    EXPECT_EQ(bytes.rfind("; LF file\n[Files]\nSquishConfig=/fido/squish.cfg\n", 0), 0u);
    // The Misc section is missing from the file and is added by the save, so this also checks that
    // added lines take the line ends of the existing file.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    TSettings loaded;
    ASSERT_TRUE(LoadSettings(loaded, host, path));
    EXPECT_EQ(Describe(loaded), Describe(saved));
    EXPECT_TRUE(host.Calls.empty());
}

TEST(SaveSettings, FailureIsReportedAndTheOldFileStays) {
    const std::string before = "; mine\r\n[Files]\r\nSquishConfig=old.cfg\r\n";
    // Prepare builds the scene and returns the path to save to, Change alters the settings just
    // before the save. Two rows start from an existing file, two from none.
    struct TFailCase {
        const char* Name;
        std::function<std::string(const TTempDir&)> Prepare; // returns the file to save into
        std::function<void(TSettings&)> Change;
        bool LimitFileSize = false;
    };
    const auto keep = [](TSettings&) {};
    // The editor value "vi\r\n[Files]" would, written as it stands, end its own line after vi and
    // begin a second [Files] header. The save has to refuse it and leave the file alone.
    const TFailCase cases[] = {
        {"the disk refuses the bytes",
         [&](const TTempDir& d) { return d.Write("mvsetup.ini", before); }, keep, true},
        {"a value that would break the file into lines",
         [&](const TTempDir& d) { return d.Write("mvsetup.ini", before); },
         [](TSettings& s) { s.Config.ExternalEditor = "vi\r\n[Files]"; }},
        {"the name is a folder",
         [](const TTempDir& d) {
             fs::create_directory(d.File("mvsetup.ini"));
             return d.File("mvsetup.ini");
         },
         keep},
        {"the folder does not exist", [](const TTempDir& d) { return d.File("none/mvsetup.ini"); },
         keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = c.Prepare(dir);
        TSettings settings;
        settings.Config.SquishConfig = "new.cfg";
        c.Change(settings);
        TScriptedHost host;
        bool ok;
        if (c.LimitFileSize) {
            // The block keeps the limit's lifetime to the save itself, so the checks and the next
            // rows are outside it. That is why ok is declared before the branch.
            TFileSizeLimit limit(8);
            ok = SaveSettings(settings, host, path);
        } else {
            ok = SaveSettings(settings, host, path);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(host.Calls, std::vector<std::string>{"ShowError: Unable to write to " + path});
        // The rows with a folder in the file's place or a missing parent folder have no old
        // content to compare.
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(ReadFileBytes(path), before);
        }
        // Counts the entries of the temporary folder: one where the file or the folder of that
        // name was there already, none where the parent folder is missing. In that last row it
        // also shows that the save does not create the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
                  fs::exists(path) ? 1 : 0)
            << "no temporary file is left behind";
    }
}

TEST(SaveSettings, EveryFailingFileOperationIsReportedAndLeavesOldOrNewFile) {
    TTempDir dir;
    const std::string before = "; mine\r\n[Files]\r\nSquishConfig=old.cfg\r\n";
    TSettings settings;
    settings.Config.SquishConfig = "new.cfg";
    TRealFileOps real;
    // This first save runs without a fault and serves to count the file operations and to obtain
    // the finished file. Each operation is then made to fail in turn, in a save of its own.
    TFaultyFileOps counter(real);
    TScriptedHost quiet;
    ASSERT_TRUE(SaveSettings(settings, quiet, dir.Write("mvsetup.ini", before), &counter));
    const std::string after = ReadFileBytes(dir.File("mvsetup.ini"));
    EXPECT_EQ(after.rfind("; mine\r\n[Files]\r\nSquishConfig=new.cfg\r\n", 0), 0u);
    // The read, the temporary file's writing and the rename all go through the seam.
    ASSERT_GE(counter.Count, 8);
    for (int n = 1; n <= counter.Count; ++n) {
        // The old content is put back each round, because a round whose fault is tolerated leaves
        // the new file behind.
        const std::string path = dir.Write("mvsetup.ini", before);
        TFaultyFileOps faulty(real, n);
        TScriptedHost host;
        const bool saved = SaveSettings(settings, host, path, &faulty);
        // Operations are numbered from 1 and Log from 0, so for n = 3 the entry is Log[2]. The log
        // includes the operation that failed.
        const std::string failed = faulty.Log[static_cast<size_t>(n - 1)];
        SCOPED_TRACE("failing operation " + std::to_string(n) + ": " + failed);
        // Failing to set the owner or to sync the folder does not count as a failed save: the
        // result is true, nothing is shown and the new content is in place. A fault in any other
        // operation must give false, one message and the old content.
        const bool quietly = failed.rfind("SetOwner", 0) == 0 || failed.rfind("SyncDir", 0) == 0;
        EXPECT_EQ(saved, quietly);
        EXPECT_EQ(host.Calls,
                  saved ? std::vector<std::string>{}
                        : std::vector<std::string>{"ShowError: Unable to write to " + path});
        EXPECT_EQ(ReadFileBytes(path), saved ? after : before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
}

TEST(SaveSettings, ReadOnlyFolderIsReportedAndTheOldFileStays) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    TTempDir dir;
    const std::string before = "[Files]\r\nSquishConfig=old.cfg\r\n";
    const std::string path = dir.Write("mvsetup.ini", before);
    // The folder loses its write permission while the file's own bits stay as they were. A save
    // that wrote straight into the file could still succeed; one that first creates a temporary
    // file beside it cannot, and must report that.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    TSettings settings;
    TScriptedHost host;
    EXPECT_FALSE(SaveSettings(settings, host, path));
    EXPECT_EQ(host.Errors, std::vector<std::string>{"Unable to write to " + path});
    EXPECT_EQ(ReadFileBytes(path), before);
}

} // namespace

// The template is written under a different rule from the twelve regular keys: an empty one is not
// added to a file that lacks the key, but a key already present is kept and given the empty value.
TEST(SaveSettings, AreaPathTemplateIsAnOptionalKey) {
    struct TCase {
        const char* Name;
        std::string Before;
        std::string Template; // the value held when saving
        std::string Line;     // the key's line after the save; empty: no such key
        bool InPlace;         // the line stands where it stood, right after [Files]
    };
    const std::string head = "[Files]\nSquishConfig=/fido/squish.cfg\n";
    // The blanks around the equals sign matter: the expected lines keep them, so just the value
    // after them may be replaced. A key the save adds itself is written without blanks.
    const std::string present =
        "[Files]\nAreaPathTemplate = /old/%t\nSquishConfig=/fido/squish.cfg\n";
    const TCase cases[] = {
        {"a file without the key gets none while it is empty", head, "", "", false},
        {"a template set is added to Files", head, "/msg/%t", "\nAreaPathTemplate=/msg/%t\n",
         false},
        {"a template present is replaced in its place", present, "C:\\Msg\\%t",
         "[Files]\nAreaPathTemplate = C:\\Msg\\%t\n", true},
        {"a template emptied stays present, empty", present, "", "[Files]\nAreaPathTemplate = \n",
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.Write("mvsetup.ini", c.Before);
        TSettings settings;
        TScriptedHost host;
        ASSERT_TRUE(LoadSettings(settings, host, path));
        // Set after loading, because loading would overwrite it: in the emptied row the file still
        // says /old/%t at that point.
        settings.Config.AreaPathTemplate = c.Template;
        ASSERT_TRUE(SaveSettings(settings, host, path));
        const std::string saved = ReadFileBytes(path);
        if (c.Line.empty()) {
            EXPECT_EQ(saved.find("AreaPathTemplate"), std::string::npos) << saved;
        } else if (c.InPlace) {
            // Comparing from the first byte pins the position: the key must still follow [Files]
            // directly, ahead of SquishConfig. A line removed and added again further down would
            // fail.
            EXPECT_EQ(saved.substr(0, c.Line.size()), c.Line);
        } else {
            // In the Files section, before the Misc section the save adds.
            EXPECT_NE(saved.find(c.Line), std::string::npos) << saved;
            // The starting file has no Misc section, so the header found here comes from the save.
            // A key placed after it would belong to the wrong section and would not be read back.
            EXPECT_LT(saved.find(c.Line), saved.find("[Misc]")) << saved;
        }
        TSettings loaded;
        ASSERT_TRUE(LoadSettings(loaded, host, path));
        // Loading back gives the same empty template whether the key is absent or present without
        // a value, so the two forms differ in the file alone.
        EXPECT_EQ(loaded.Config.AreaPathTemplate, c.Template);
    }
}
