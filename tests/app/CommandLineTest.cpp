// Zorbo's command line: what each form asks for, the one line that says what is wrong with it,
// and --help as each system has it.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using commandline::Action;

TEST(CommandLine, EachFormAsksForItsAction)
{
    const struct {
        std::vector<std::string_view> arguments;
        Action action;
    } cases[] = {
        {{}, Action::Run},
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--devices"}, Action::ListDevices},
        {{"--redline=7000", "--telemetry", "outgauge"}, Action::Run},
    };
    for (const auto& c : cases) {
        const commandline::CommandLine line = commandline::Parse(c.arguments);
        EXPECT_EQ(line.action, c.action) << line.error;
    }
    const commandline::CommandLine game = commandline::Parse({"--telemetry", "forza:5300", "--redline", "7200"});
    ASSERT_TRUE(game.telemetry);
    EXPECT_EQ(game.telemetry->port, 5300);
    EXPECT_EQ(game.redline, 7200.0);
}

// An option whose value is missing is said as missing, rather than taking the next option as its
// value; text from the command line reaches the terminal escaped.
TEST(CommandLine, WhatIsWrongIsOneLine)
{
    const std::string source = "--telemetry needs a source, such as outgauge, forza:5300 or codemasters:127.0.0.1:20777";
    const std::string redline = "--redline needs the car's redline in RPM, such as 7500";
    const struct {
        std::vector<std::string_view> arguments;
        std::string error;
    } cases[] = {
        {{"--telemetry"}, source},
        {{"--telemetry", "--redline", "5000"}, source},
        {{"--telemetry", "-h"}, source},
        {{"--redline", "--telemetry", "outgauge"}, redline},
        {{"--telemetry", "outgauge", "--redline"}, redline},
        {{"--telemetry", "forza", "--telemetry", "outgauge"}, "--telemetry is given twice"},
        {{"--bogus"}, "unknown option \"--bogus\" (zorbo --help lists the options)"},
        {{"--\x1B]0;owned\a"}, "unknown option \"--\\x1B]0;owned\\x07\" (zorbo --help lists the options)"},
        {{"--help", "\xFF\n\"x\""}, "unknown option \"\\xFF\\n\\\"x\\\"\" (zorbo --help lists the options)"},
    };
    for (const auto& c : cases) {
        const commandline::CommandLine line = commandline::Parse(c.arguments);
        EXPECT_EQ(line.action, Action::Wrong) << c.error;
        EXPECT_EQ(line.error, c.error);
    }
    // Given with '=', it is the value, and it is no source.
    EXPECT_EQ(commandline::Parse({"--telemetry=--redline"}).error.rfind("--telemetry: \"--redline\" is not", 0), 0u);
    const std::string huge(100000, 'x');
    EXPECT_LT(commandline::Parse({huge}).error.size(), 500u);
}

// Each system's --help speaks of its own desktop and its own path separator.
TEST(CommandLine, HelpSpeaksOfItsOwnSystem)
{
    const std::string linux = commandline::HelpText(os::System::Linux);
    const std::string windows = commandline::HelpText(os::System::Windows);
    for (const std::string& help : {linux, windows}) {
        EXPECT_EQ(help.rfind("Usage: zorbo [--telemetry SOURCE [--redline RPM] | --devices | --help | -h | --version]\n", 0), 0u);
        EXPECT_NE(help.find("TVX_TRACE=FILE"), std::string::npos);
    }
    EXPECT_NE(linux.find("TVX_PROJECT_PATH=DIR[:DIR...]"), std::string::npos);
    EXPECT_NE(linux.find("Xft.dpi"), std::string::npos);
    EXPECT_NE(linux.find("TVX_SYSFS_ROOT"), std::string::npos);
    EXPECT_NE(windows.find("TVX_PROJECT_PATH=DIR[;DIR...]"), std::string::npos);
    for (const char* foreign : {"X11", "X server", "Xft", "/sys", "SYSFS", "X shared memory", "DISPLAY", "WAYLAND", ":DIR"})
        EXPECT_EQ(windows.find(foreign), std::string::npos) << foreign;
}

}  // namespace
