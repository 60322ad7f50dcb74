// morvane-cli: the message areas of a Squish (and SqaFix) node, maintained without a window.
#include "cli/commands.h"

int main(int argc, char** argv) {
    return RunCli(argc, argv);
}
