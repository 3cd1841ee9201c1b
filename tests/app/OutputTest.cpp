// What zorbo prints reaching a full device: one line that says so, and exit code 1.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ZorboOutput, AFullDeviceFailsWhatPrints)
{
    // The process id in the name keeps runs of the test from sharing one error file.
    const fs::path errors = fs::temp_directory_path() / ("zorbo-output-" + std::to_string(::getpid()));
    for (const char* option : {"--help", "--version", "--devices"}) {
        // Standard output goes to /dev/full, so every write to it fails with ENOSPC, and standard
        // error is caught in the file; ZORBO is a string macro joined to the literals around it.
        const std::string command = std::string("env -u DISPLAY TVX_DEVICE=none '" ZORBO "' ") + option +
                                    " >/dev/full 2>'" + errors.string() + "'";
        const int status = std::system(command.c_str());
        std::stringstream said;
        said << std::ifstream(errors).rdbuf();
        // std::system returns a wait status, so WIFEXITED and WEXITSTATUS unpack the exit code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << ": status " << status;
        EXPECT_EQ(said.str(), "zorbo: cannot write to standard output: No space left on device\n") << option;
    }
    fs::remove(errors);
}

}  // namespace
