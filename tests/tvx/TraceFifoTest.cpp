// The trace written into a FIFO, as Linux has them.

#include "tvx/Library.h"
#include "tvx/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
