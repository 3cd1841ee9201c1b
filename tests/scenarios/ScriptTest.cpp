// Reading scenario scripts: what is accepted and the line and reason for what is not.

#include "Script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScriptParse, SplitsSetupFromRunAndReadsArguments)
{
    script::ParseResult parsed = script::Parse("# a comment\n"
                                               "device joystick \"Stick \\\"FF\\\" 3000\"  # trailing comment\n"
                                               "screen 600\n"
                                               "\n"
                                               "start\n"
                                               "syscommand 0x1F\n"
                                               "key alt+x\n"
                                               "wait 110\n");
    ASSERT_TRUE(parsed.script) << parsed.error;
    const script::Script& s = *parsed.script;
    ASSERT_EQ(s.setup.size(), 2u);
    EXPECT_EQ(s.setup[0].args[1], "Stick \"FF\" 3000");
    EXPECT_EQ(s.setup[1].number, 600);
    ASSERT_EQ(s.run.size(), 3u);
    EXPECT_EQ(s.run[0].number, 31);
    EXPECT_EQ(s.run[0].line, 6);
    EXPECT_EQ(s.run[2].number, 110);
}

// Each bad text must give no script, the 1-based line of its first fault, and the exact message.
// Bytes such as 0x1B, 0x07 and 0xFF in the input come back written as \xNN. fault takes different
// arguments before and after start, as its two usage messages show.
TEST(ScriptParse, RefusesWhatItCannotRead)
{
    struct Case {
        const char* text;
        int line;
        const char* error;
    } cases[] = {
        {"start\njump\n", 2, "unknown command \"jump\""},
        {"click ignition\nstart\n", 1, "\"click\" belongs after start"},
        {"start\ndevice mouse\n", 2, "\"device\" belongs before start"},
        {"start\nstart\n", 2, "the application is already started"},
        {"device mouse\n", 1, "the script never starts the application (no \"start\")"},
        {"device joystick \"open\nstart\n", 1, "a quoted text is not closed"},
        {"device kind x\nstart\n", 1, "the kind must be a number, not \"x\""},
        {"start\nslider 501\n", 2, "the slider position must be 0..500, not 501"},
        {"start\nstick -101\n", 2, "the stick's Y must be -100..100, not -101"},
        {"start\nwait -1\n", 2, "the wait must be 0..86400000, not -1"},
        {"start\nkey F13\n", 2, "unknown key \"F13\""},
        {"start\njump\x1B[2J\n", 2, "unknown command \"jump\\x1B[2J\""},
        {"start\nkey \"\x1B]0;owned\x07\"\n", 2, "unknown key \"\\x1B]0;owned\\x07\""},
        {"start\nwait 1\xFF\n", 2, "the wait must be a number, not \"1\\xFF\""},
        {"start\nclick horn\n", 2, "usage: click ignition|kill|exit"},
        {"fault state-lost\nstart\n", 1, "usage: fault axis-x|axis-y|effect-create|effect-start"},
        {"start\nfault axis-x\n", 2, "usage: fault state-lost|state-error|clear"},
        {"start\nprint now\n", 2, "usage: print"},
    };
    for (const Case& c : cases) {
        script::ParseResult parsed = script::Parse(c.text);
        EXPECT_FALSE(parsed.script) << c.text;
        EXPECT_EQ(parsed.errorLine, c.line) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
}

}  // namespace
