// A save in which the n-th file operation fails, for every n: no byte of the set is lost, the
// error reaches the operator once, and the Changed marks stay.
#include "config/sqafixsave.h"
#include "config/squishsave.h"

#include "areas/datas.h"
#include "areas/views.h"
#include "config/cfgfiles.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "platform/fileops.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// The files of the node before the save: two configuration sets with include files, and an
// older backup of two of them.
const std::map<std::string, std::string> Before = {
    {"squish.cfg", "; main\r\nAddress 2:400/10\r\nInclude areas.inc\r\nInclude more.inc\r\n"
                   "EchoArea MAIN.AREA /msg/main -$m10 100 101\r\n"
                   "EchoArea MAIN.AREA /msg/main 102\r\n"},
    {"areas.inc", "EchoArea INC.AREA /msg/inc -$ 200\nEchoArea INC.KEPT /msg/kept 201\n"},
    {"more.inc", "; no area here\r\n"},
    {"sqafix.cfg", "% SqaFix\r\nEchoArea MAIN.AREA LOC \"Main\" 2:400/5\r\nInclude sqa.inc\r\n"},
    {"sqa.inc", "EchoArea INC.AREA LOC \"Inc\" -V\r\n"},
    {"squish.mv", "an older backup\r\n"},
    {"sqa.mv", "an older backup\r\n"},
};

// One node on disk and in memory, with edits waiting to be saved. The test builds a new one for
// each run, because a save changes both the files and the marks in D.
struct TNode {
    TNode() {
        for (const auto& [name, content] : Before) {
            Dir.Write(name, content);
        }
        // The settings must name the files before the two reads below, which fill D from them.
        Settings.Config.SquishConfig = Dir.File("squish.cfg");
        Settings.Config.SqaFixConfig = Dir.File("sqafix.cfg");
        Settings.SqaFixPresent = true;
        Settings.Config.ConvertShortAddressesToFull = true;
        Settings.Config.ConvertFullAddressesToShort = true;
        // The callback holds this, so a node must stay where it was built: a copy or a moved node
        // would still show the areas of the first one.
        Host.OnShowAll = [this] { ShowAll(D); };
        ReadSquishConfig(D, Settings, Host);
        ReadSqaFixConfig(D, Settings, Host);
        ShowAll(D);
        for (const auto& area : D.AreaList) {
            // INC.KEPT stays unedited as the control: its mark must still be 0 after a failed
            // save, while the marks of the others must still be 1.
            if (area->Name != "INC.KEPT") {
                area->Changed = 1;
                area->Flags.KeepMsgs = 77;
                area->Group = "NEW";
            }
        }
    }

    // Reads the folder directly, not through the TFileOps given to the save, so an injected
    // failure can't disturb the check. Backups and leftover temporary files are listed too.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Dir.Path())) {
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        }
        return files;
    }

    TTempDir Dir;
    TSettings Settings;
    TScriptedHost Host;
    Datas D;
};

// What differs between the two writers, so that one test body serves both.
struct TWriter {
    const char* Name;
    const char* What; // in the error message
    // The main file must come first: the test takes front() as the file the save has to change.
    std::vector<std::string> SetFiles;
    std::function<TSaveResult(TNode&, TFileOps*)> Save;
    std::function<TSavePreview(TNode&)> Preview;
    std::function<bool(const Datas&)> Flag;
};

const TWriter Writers[] = {
    {"Squish",
     "Squish Config not saved.",
     {"squish.cfg", "areas.inc", "more.inc"},
     [](TNode& n, TFileOps* ops) { return SaveSquishConfig(n.D, n.Settings, n.Host, ops); },
     [](TNode& n) { return PreviewSquishConfig(n.D, n.Settings); },
     [](const Datas& d) { return d.SquishSaved; }},
    {"SqaFix",
     "SqaFix Config not saved.",
     {"sqafix.cfg", "sqa.inc"},
     [](TNode& n, TFileOps* ops) { return SaveSqaFixConfig(n.D, n.Settings, n.Host, ops); },
     [](TNode& n) { return PreviewSqaFixConfig(n.D, n.Settings); },
     [](const Datas& d) { return d.SqaFixSaved; }},
};

std::string BackupOf(const std::string& name) {
    return TCfgFiles::BackupName(name, 1, ".mv");
}

// A first save with nothing failing counts the file operations; then the save is repeated once for
// each number from 1 to that count, with that operation failing.
TEST(SaveFailure, EveryFailingFileOperation) {
    TRealFileOps real;
    for (const TWriter& w : Writers) {
        SCOPED_TRACE(w.Name);
        // The operations of a save that succeeds, and what it writes.
        std::map<std::string, std::string> after;
        int count = 0;
        {
            TNode node;
            // The preview is taken before the save, while the edits are still pending. Its outputs
            // are keyed by bare file name, since each node has its own folder and full paths would
            // not match between runs.
            for (const auto& out : w.Preview(node).Outputs) {
                after[fs::path(out.FileName).filename().string()] = out.NewContent;
            }
            TFaultyFileOps counting(real);
            node.Host.Answers = {true};
            ASSERT_EQ(w.Save(node, &counting), TSaveResult::Saved);
            count = counting.Count;
            // Files that stay the same need an output as well, because the loop below looks up
            // every name of the set in after.
            ASSERT_EQ(after.size(), w.SetFiles.size());
            // The main file changes; the last include file holds no area and stays the same.
            ASSERT_NE(after.at(w.SetFiles.front()), Before.at(w.SetFiles.front()));
        }
        // With a count of 0 the loop below would try nothing and the test would pass.
        ASSERT_GT(count, 10);

        for (int n = 1; n <= count; ++n) {
            TNode node;
            TFaultyFileOps faulty(real, n);
            node.Host.Answers = {true};
            const TSaveResult result = w.Save(node, &faulty);
            // If the save ended before its n-th operation, nothing was injected and the checks
            // below would prove nothing.
            ASSERT_TRUE(faulty.Failed);
            // The log counts from 0 and n from 1: the first operation, n = 1, is entry 0.
            const std::string failed = faulty.Log.at(static_cast<size_t>(n - 1));
            SCOPED_TRACE("operation " + std::to_string(n) + ": " + failed);
            const std::map<std::string, std::string> files = node.Files();

            if (result == TSaveResult::Saved) {
                // Only an operation whose failure costs nothing may fail unnoticed.
                EXPECT_TRUE(failed.rfind("Remove", 0) == 0 || failed.rfind("SetOwner", 0) == 0);
                // The save counts as done, so the whole set must be new and each file, even an
                // unchanged one, must have its former content in its backup, in place of any older
                // backup.
                EXPECT_TRUE(node.Host.Errors.empty());
                for (const std::string& name : w.SetFiles) {
                    EXPECT_EQ(files.at(name), after.at(name)) << name;
                    EXPECT_EQ(files.at(BackupOf(name)), Before.at(name)) << name;
                }
                continue;
            }

            ASSERT_EQ(result, TSaveResult::Failed);
            // Shown once, with the file and the reason, after the info popup is hidden.
            ASSERT_EQ(node.Host.Errors.size(), 1u);
            const std::string& error = node.Host.Errors[0];
            EXPECT_EQ(error.rfind(w.What, 0), 0u) << error;
            EXPECT_NE(error.find(node.Dir.Path()), std::string::npos) << error;
            EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
            // Guards the index below: size() - 2 is unsigned and would wrap round with fewer than
            // two calls.
            ASSERT_GE(node.Host.Calls.size(), 2u);
            EXPECT_EQ(node.Host.Calls[node.Host.Calls.size() - 2], "HideInfo");
            EXPECT_FALSE(w.Flag(node.D));
            for (const auto& area : node.D.AreaList) {
                EXPECT_EQ(area->Changed, area->Name == "INC.KEPT" ? 0 : 1) << area->Name;
            }

            // Every file as it was; a backup either as it was or the old content itself.
            for (const auto& [name, content] : Before) {
                // The length test keeps size() - 3 from wrapping on short names. For "squish.mv",
                // 9 characters, substr(6) gives ".mv".
                const bool isBackup = name.size() > 3 && name.substr(name.size() - 3) == ".mv";
                if (!isBackup) {
                    // This covers the files of both sets, so a failing Squish save may not touch
                    // the SqaFix files either. A missing file makes at() throw, which also fails
                    // the test.
                    EXPECT_EQ(files.at(name), content) << name;
                }
            }
            for (const std::string& name : w.SetFiles) {
                auto backup = files.find(BackupOf(name));
                auto old = Before.find(BackupOf(name));
                // The failure may come before this backup was made. That is fine only if there was
                // none at the start.
                if (backup == files.end()) {
                    EXPECT_TRUE(old == Before.end())
                        << "the older backup of " << name << " is gone";
                    continue;
                }
                const bool asBefore = old != Before.end() && backup->second == old->second;
                // A backup cut short matches neither content and fails here.
                EXPECT_TRUE(asBefore || backup->second == Before.at(name)) << BackupOf(name);
            }
            // Nothing else is left behind, unless removing a temporary file was what failed.
            if (failed.rfind("Remove", 0) != 0) {
                // Collects the names that were not there before the save; the backups, already
                // checked above, are then taken out, and whatever remains is a leftover.
                std::set<std::string> names;
                for (const auto& [name, content] : files) {
                    if (Before.count(name) == 0) {
                        names.insert(name);
                    }
                }
                for (const std::string& name : w.SetFiles) {
                    names.erase(BackupOf(name));
                }
                // The message is built only when the check fails, so begin() is not dereferenced
                // on an empty set.
                EXPECT_TRUE(names.empty()) << *names.begin();
            }
        }
    }
}

} // namespace
