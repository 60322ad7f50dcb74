// Helpers of the morvane-cli tests: running the executable in a folder, fixture copies, folder
// snapshots, and the same node loaded through the core for comparison.
#pragma once

#include "areas/datas.h"
#include "settings/settings.h"
#include "testutil.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct TCliRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Changes to the environment of a run: a value sets the variable, nullopt removes it.
using TEnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs morvane-cli with args in dir. Standard input is /dev/null, or a terminal that is
// given ttyInput when set. Unless env says otherwise, XDG_CONFIG_HOME names a folder of the
// run's own that does not exist, so that no settings of the user running the tests are read.
// stdoutFile: where its standard output goes instead of TCliRun::Out (such as /dev/full).
TCliRun RunCliIn(const std::string& dir, const std::vector<std::string>& args,
                 const std::optional<std::string>& ttyInput = std::nullopt,
                 const TEnvChanges& env = {}, const std::string& stdoutFile = {});

// True when a terminal can be opened for RunCliIn's ttyInput.
bool TerminalAvailable();

// Copies the fixture folder tests/data/cli/<name> into dest (which exists).
void CopyFixture(const std::string& name, const std::string& dest);

// Every regular file under dir (relative path -> bytes).
using TSnapshot = std::map<std::string, std::string>;
TSnapshot Snapshot(const std::string& dir);

// The node in dir read through the core as the tool reads it (working directory dir while the
// object lives): settings, Squish and SqaFix configurations, all areas rows, orphans computed.
class TCoreNode {
public:
    explicit TCoreNode(const std::string& dir);
    ~TCoreNode();
    TCoreNode(const TCoreNode&) = delete;
    TCoreNode& operator=(const TCoreNode&) = delete;

    // Marks the areas the mask selects.
    void Select(const TMask& mask);
    // "Save All" answered Yes: Squish, then SqaFix when in use.
    void SaveAll();
    // The unified diff of both sets as a save would write them now.
    std::string PreviewDiff();

    TSettings Settings;
    Datas D;
    TScriptedHost Host;

private:
    std::string OldDir;
};
