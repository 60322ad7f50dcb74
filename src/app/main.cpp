// The program: one main window over the node's Squish and SqaFix area definitions.
#include "ui/program.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TProgram program;
    return program.Run();
}
