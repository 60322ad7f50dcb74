/*
 * Cuts the editor setting into words and adds the file's path as the last argument.
 */
#include "platform/launch.h"

std::vector<std::string> EditorCommand(const std::string& editor, const std::string& path) {
    std::vector<std::string> command;
    std::string word;
    for (const char c : editor) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) {
                command.push_back(word);
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        command.push_back(word);
    }
    // Without this check, a blank setting would make the path itself the program.
    if (!command.empty()) {
        command.push_back(path);
    }
    return command;
}
