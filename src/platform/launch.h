// Starting an outside program: the command of the outside editor on a configuration file.
#pragma once

#include <string>
#include <vector>

// The program and arguments that open path in the outside editor: the editor setting split at
// blanks and tabs (its first word the program, the others options of its own, such as
// "xterm -e mcedit"), then path as one argument, blanks and all. Nothing goes through a shell.
// Empty when the setting holds no word.
std::vector<std::string> EditorCommand(const std::string& editor, const std::string& path);
