// Running scenario scripts as Linux runs programs: a planted link, a failed snapshot, output that
// cannot be written, a script that cannot be read.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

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
    std::string output;
    std::string errors;
};

// zorbo-script run on `argument` with `environment` ("NAME=VALUE ..."), its standard output
// written to `output` (in `work` unless given). A run that waits for ever ends after a minute.
Outcome RunScript(const fs::path& argument, const fs::path& work, const std::string& environment = "",
                  fs::path output = {})
{
    if (output.empty())
        output = work / "stdout";
    const fs::path errors = work / "stderr";
    const std::string command = "env " + environment + " timeout 60 '" ZORBO_SCRIPT "' '" + argument.string() + "' >'" +
                                output.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    const auto read = [](const fs::path& path) {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fs::is_regular_file(output) ? read(output) : "",
            read(errors)};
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
        {work / "full.png", 1, "for writing: it is a device, not a regular file"},
        {work / "fifo.png", 1, "for writing: it is a FIFO, not a regular file"},
        {work / "loop.png", 1, "for writing: Too many levels of symbolic links"},
        {work / "\x1B[2J\xFF" / "shot.png", 1, "cannot open " + work.string() + "/\\x1B[2J\\xFF/shot.png for writing"},
    };
    // Through a link, so that a regression loses the link rather than the device.
    fs::create_symlink("/dev/full", work / "full.png");
    ASSERT_EQ(::mkfifo((work / "fifo.png").c_str(), 0600), 0);
    fs::create_symlink("loop.png", work / "loop.png");
    for (const auto& c : cases) {
        std::ofstream(work / "run.zs") << "device mouse\nstart\nsnapshot \"" << c.target.string() << "\"\nprint\n";
        const Outcome outcome = RunScript(work / "run.zs", work);
        EXPECT_EQ(outcome.code, c.code) << c.target << ": " << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.said), std::string::npos) << c.target << ": " << outcome.errors;
    }
    EXPECT_TRUE(fs::is_symlink(work / "full.png"));
    EXPECT_TRUE(fs::is_fifo(work / "fifo.png"));
    EXPECT_TRUE(fs::is_symlink(work / "loop.png"));
    fs::remove_all(work);
}

// Output that cannot be written, standard output or the trace, is said in one line and fails the
// run; the run itself goes on to its end, the device driven and released as ever.
TEST(ScriptRun, OutputThatCannotBeWrittenFailsTheRun)
{
    const fs::path work = fs::temp_directory_path() / ("zorbo-output-test-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "run.zs") << "device mouse\nproject " ZORBO_SOURCE_DIR
                                      "/zorbo.tvp\nstart\nclick ignition\nwait 100\nprint\nclick kill\nkey Escape\n";

    const Outcome printed = RunScript(work / "run.zs", work, "TVX_TRACE='" + (work / "trace").string() + "'", "/dev/full");
    EXPECT_EQ(printed.code, 1);
    EXPECT_EQ(printed.errors, "zorbo-script: cannot write to standard output: No space left on device\n");
    std::stringstream trace;
    trace << std::ifstream(work / "trace").rdbuf();
    EXPECT_NE(trace.str().find(" release"), std::string::npos) << trace.str();

    const Outcome traced = RunScript(work / "run.zs", work, "TVX_TRACE=/dev/full");
    EXPECT_EQ(traced.code, 1);
    EXPECT_EQ(traced.errors, "tvx: writing the trace failed: No space left on device\n");
    EXPECT_NE(traced.output.find("state t="), std::string::npos) << traced.output;
    fs::remove_all(work);
}

TEST(ScriptRun, AScriptThatCannotBeReadIsSaid)
{
    const fs::path work = fs::temp_directory_path() / ("zorbo-folder-test-" + std::to_string(::getpid()));
    fs::create_directories(work / "scripts");
    const struct {
        fs::path script;
        std::string said;
    } cases[] = {
        {work / "scripts", work.string() + "/scripts: Is a directory"},
        {work / "\x1B]0;owned\a.zs", work.string() + "/\\x1B]0;owned\\x07.zs: No such file or directory"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunScript(c.script, work);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.errors, "zorbo-script: cannot read " + c.said + "\n");
    }
    fs::remove_all(work);
}

}  // namespace
