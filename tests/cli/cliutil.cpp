/*
 * Runs the morvane-cli executable in a child process and loads the same kind of folder through the
 * core in this process, so that tests can compare the results. RunCliIn forks, enters the folder
 * in the child only, and collects the exit code and the output by way of files. TCoreNode instead
 * moves the working directory of the whole test process and puts it back when destroyed, so nested
 * objects must end in the reverse order of their creation.
 */
#include "cliutil.h"

#include "areas/views.h"
#include "config/diff.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

TCliRun RunCliIn(const std::string& dir, const std::vector<std::string>& args,
                 const std::optional<std::string>& ttyInput, const TEnvChanges& env,
                 const std::string& stdoutFile) {
    TTempDir outDir; // outside dir, so that the output files are no part of the node
    const std::string outFile = stdoutFile.empty() ? outDir.File("out") : stdoutFile;
    const std::string errFile = outDir.File("err");
    // Put in first, so that an entry of env with the same name replaces it, also with nullopt.
    TEnvChanges changes{{"XDG_CONFIG_HOME", outDir.File("no-config")}};
    for (const auto& [name, value] : env) {
        changes[name] = value;
    }
    int master = -1, slave = -1;
    if (ttyInput && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        for (const auto& [name, value] : changes) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        const int in = ttyInput ? slave : open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(MORVANE_CLI));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(MORVANE_CLI, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and print a second time.
        _exit(127);
    }
    if (ttyInput) {
        close(slave);
        // The line discipline keeps the answer until the tool reads it.
        if (write(master, ttyInput->data(), ttyInput->size()) !=
            static_cast<ssize_t>(ttyInput->size())) {
            ADD_FAILURE() << "cannot write to the terminal";
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (master >= 0) {
        // Not before the wait: closing the master hangs up the terminal of a tool that is still
        // running.
        close(master);
    }
    TCliRun run;
    // A run ended by a signal gives -1, which no exit code can equal.
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = stdoutFile.empty() ? ReadFileBytes(outFile) : std::string();
    run.Err = ReadFileBytes(errFile);
    return run;
}

bool TerminalAvailable() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    close(master);
    close(slave);
    return true;
}

void CopyFixture(const std::string& name, const std::string& dest) {
    fs::copy(fs::path(MORVANE_CLI_DATA) / name, dest, fs::copy_options::recursive);
}

TSnapshot Snapshot(const std::string& dir) {
    TSnapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            // Paths are relative, so snapshots of two folders compare equal when their files do;
            // empty folders leave no trace.
            files[fs::relative(entry.path(), dir).string()] = ReadFileBytes(entry.path().string());
        }
    }
    return files;
}

TCoreNode::TCoreNode(const std::string& dir) : OldDir(fs::current_path().string()) {
    fs::current_path(dir);
    Host.OnShowAll = [this] {
        ShowAll(D);
        SortViewList(D);
    };
    EXPECT_TRUE(LoadSettings(Settings, Host));
    ReadSquishConfig(D, Settings, Host);
    if (Settings.SqaFixPresent) {
        ReadSqaFixConfig(D, Settings, Host);
    }
    ShowAll(D);
    UpdateOrphans(D, Settings);
}

TCoreNode::~TCoreNode() {
    fs::current_path(OldDir);
}

void TCoreNode::Select(const TMask& mask) {
    ApplyMask(D, mask, TMaskAction::Mark);
}

void TCoreNode::SaveAll() {
    // One Yes for each of the two saves, set anew on each call; without SqaFix the second save is
    // not made.
    Host.Answers = {true, true};
    EXPECT_EQ(SaveSquishConfig(D, Settings, Host), TSaveResult::Saved);
    if (Settings.SqaFixInUse()) {
        EXPECT_EQ(SaveSqaFixConfig(D, Settings, Host), TSaveResult::Saved);
    }
    EXPECT_TRUE(Host.Errors.empty());
}

std::string TCoreNode::PreviewDiff() {
    std::string diff = DiffOutputs(PreviewSquishConfig(D, Settings).Outputs);
    if (Settings.SqaFixInUse()) {
        diff += DiffOutputs(PreviewSqaFixConfig(D, Settings).Outputs);
    }
    return diff;
}
