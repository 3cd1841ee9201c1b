// The trace written where Linux cannot take it: a FIFO, a full device.

#include "os/Process.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FIFO as the trace: with no reader the open must not wait for one, and a reader that stops
// reading must not hold up the program's one thread for ever. Each case runs in a child that an
// alarm ends, so that a hang fails the test instead of stalling it.
TEST(LibraryTrace, AFifoNeverStallsTheProgram)
{
    tvx::ResetLibrary();
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("zorbo-trace-fifo-" + std::to_string(::getpid()))).string();
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(5);
            tvx::Trace trace(fifo, 0);
            std::exit(trace.Enabled() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "tvx: cannot open the trace file .*: nothing reads from this FIFO");

    const int reader = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a reader that never reads
    ASSERT_GE(reader, 0);
    EXPECT_EXIT(
        {
            ::alarm(5);
            tvx::Trace trace(fifo, 0);
            for (int i = 0; i < 10000 && trace.Enabled(); ++i)
                tvx::Trace::Line(trace, "line").Text("padding", std::string(100, 'x'));
            std::exit(trace.Enabled() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "tvx: writing the trace failed: its reader has stopped reading");
    ::close(reader);
    ::unlink(fifo.c_str());
}

// A line that cannot be written is said once; the trace stops, and the library remembers it for
// the program's exit code until it is reset.
TEST(LibraryTrace, AFailedWriteIsSaidOnceAndRemembered)
{
    tvx::ResetLibrary();
    std::vector<std::string> said;
    tvx::SetMessageSink([&](const std::string& line) { said.push_back(line); });
    os::SetEnvironment("TVX_TRACE", "/dev/full");
    for (int i = 0; i < 3; ++i)
        tvx::Trace::Line(tvx::TheTrace(), "line").Number("i", i);
    EXPECT_FALSE(tvx::TheTrace().Enabled());
    EXPECT_TRUE(tvx::TraceFailed());
    EXPECT_EQ(said, std::vector<std::string>{"tvx: writing the trace failed: No space left on device"});
    os::UnsetEnvironment("TVX_TRACE");
    tvx::ResetLibrary();
    EXPECT_FALSE(tvx::TraceFailed());
}

}  // namespace
