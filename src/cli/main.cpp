// morvane-cli: the message areas of a Squish (and SqaFix) node, maintained without a window.
#include "cli/commands.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
    UseLargePagesForTheHeap();
    return RunCli(argc, argv);
}
