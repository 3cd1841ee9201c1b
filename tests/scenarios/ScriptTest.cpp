// Reading scenario scripts: what is accepted and the line and reason for what is not.

#include "Script.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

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

// The copy of the project the runner makes must go to a directory of its own: one planted at a
// name it might choose, as a link to another directory, must not lead it to write there.
TEST(ScriptRun, ProjectCopyIgnoresAPlantedDirectory)
{
    const fs::path work = fs::temp_directory_path() / ("zorbo-script-test-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "victim");
    std::ofstream(work / "victim" / "zorbo.tvp") << "precious\n";
    std::ofstream(work / "run.zs") << "device mouse\nproject " ZORBO_SOURCE_DIR "/zorbo.tvp\nstart\nkey Escape\n";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The name the runner once derived from its process id, which exec keeps.
        const fs::path planted = fs::temp_directory_path() / ("zorbo-script-" + std::to_string(::getpid()));
        if (::symlink((work / "victim").c_str(), planted.c_str()) != 0)
            ::_exit(100);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::execl(ZORBO_SCRIPT, ZORBO_SCRIPT, (work / "run.zs").c_str(), static_cast<char*>(nullptr));
        ::_exit(101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::remove(fs::temp_directory_path() / ("zorbo-script-" + std::to_string(child)));

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::stringstream kept;
    kept << std::ifstream(work / "victim" / "zorbo.tvp").rdbuf();
    EXPECT_EQ(kept.str(), "precious\n");
    fs::remove_all(work);
}

struct Outcome {
    int code = -1;
    std::string errors;
};

// zorbo-script run on `argument`, its standard output dropped.
Outcome RunScript(const fs::path& argument, const fs::path& work)
{
    const fs::path errors = work / "stderr";
    const std::string command = "'" ZORBO_SCRIPT "' '" + argument.string() + "' >/dev/null 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// A snapshot that cannot be written is said on its line and fails the run; the script goes on.
TEST(ScriptRun, AFailedSnapshotFailsTheRun)
{
    const fs::path work = fs::temp_directory_path() / ("zorbo-snapshot-test-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const struct {
        fs::path target;
        int code;
        std::string said;
    } cases[] = {
        {work / "shot.png", 0, ""},
        {work, 1, "line 3: cannot open " + work.string() + " for writing: Is a directory"},
        {work / "missing" / "shot.png", 1, "for writing: No such file or directory"},
        {work / "full.png", 1, "No space left on device"},
    };
    // Through a link, so that a regression loses the link rather than the device.
    fs::create_symlink("/dev/full", work / "full.png");
    for (const auto& c : cases) {
        std::ofstream(work / "run.zs") << "device mouse\nstart\nsnapshot \"" << c.target.string() << "\"\nprint\n";
        const Outcome outcome = RunScript(work / "run.zs", work);
        EXPECT_EQ(outcome.code, c.code) << c.target << ": " << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.said), std::string::npos) << c.target << ": " << outcome.errors;
    }
    EXPECT_TRUE(fs::is_symlink(work / "full.png"));
    fs::remove_all(work);
}

TEST(ScriptRun, AFolderIsNoScript)
{
    const fs::path work = fs::temp_directory_path() / ("zorbo-folder-test-" + std::to_string(::getpid()));
    fs::create_directories(work / "scripts");
    const Outcome outcome = RunScript(work / "scripts", work);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.errors, "zorbo-script: cannot read " + (work / "scripts").string() + ": Is a directory\n");
    fs::remove_all(work);
}

}  // namespace
