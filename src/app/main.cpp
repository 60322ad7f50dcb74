// The program: one main window over the node's Squish and SqaFix area definitions.
#include "platform/memory.h"
#include "ui/program.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Answer(const TCommandLine& line) {
    std::fputs(line.Output.c_str(), *line.ExitCode == 0 ? stdout : stderr);
    return *line.ExitCode;
}

} // namespace

int main(int argc, char** argv) {
    UseLargePagesForTheHeap();
    // --help and --version are answered before Qt starts, so they need no display.
    const TCommandLine early =
        ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc), false);
    if (early.ExitCode) {
        return Answer(early);
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out of argc and argv; every word left must be ours.
    const TCommandLine line =
        ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc), true);
    if (line.ExitCode) {
        return Answer(line);
    }
    TProgram program(line.Options);
    return program.Run();
}
