// Running scenario scripts as Linux runs programs: a planted link, a failed snapshot, a folder.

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
