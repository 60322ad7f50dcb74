// The commands of morvane-cli, from the parsed command line to the exit code.
#pragma once

// Exit codes of the batch tool.
inline constexpr int ExitDone = 0;
inline constexpr int ExitUsage = 1;
inline constexpr int ExitConfig = 2;
inline constexpr int ExitNotWritten = 3;
inline constexpr int ExitFindings = 4;
inline constexpr int ExitNothingSelected = 5; // set or link: the selection matched no area

// Runs the tool on its command line; returns the exit code. Results go to standard output,
// errors and warnings to standard error.
int RunCli(int argc, char** argv);
