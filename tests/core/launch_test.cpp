#include "platform/launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

TEST(EditorCommand, ProgramOptionsAndTheWholePath) {
    struct {
        const char* Editor;
        const char* Path;
        std::vector<std::string> Command;
    } cases[] = {
        {"mcedit", "/fido/squish.cfg", {"mcedit", "/fido/squish.cfg"}},
        // The setting may carry options of its own.
        {"xterm -e mcedit", "/fido/squish.cfg", {"xterm", "-e", "mcedit", "/fido/squish.cfg"}},
        {"  gvim\t-R  ", "sqafix.cfg", {"gvim", "-R", "sqafix.cfg"}},
        // A path with a blank in it is one file, so it stays one argument.
        {"mcedit", "/home/fido/my node/squish.cfg", {"mcedit", "/home/fido/my node/squish.cfg"}},
        // Quotes mean nothing here; no shell sees the words.
        {"ed;rm", "$(x) `y`", {"ed;rm", "$(x) `y`"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Editor) + " | " + c.Path);
        EXPECT_EQ(EditorCommand(c.Editor, c.Path), c.Command);
    }
}

TEST(EditorCommand, NoProgramWithoutAWordInTheSetting) {
    for (const char* editor : {"", " ", "\t \t"}) {
        SCOPED_TRACE(editor);
        EXPECT_THAT(EditorCommand(editor, "/fido/squish.cfg"), IsEmpty());
    }
    EXPECT_THAT(EditorCommand("vi", ""), ElementsAre("vi", ""));
}
