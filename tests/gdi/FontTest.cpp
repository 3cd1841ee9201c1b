// The dialog font that cannot be opened: the reason the system gives, and an error the program
// can report and end on, not an abort.

#include "gdi/Font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Puts every descriptor number from the lowest free one up out of reach.
void OpenNoMoreFiles()
{
    const int lowest = ::open("/dev/null", O_RDONLY);
    ::close(lowest);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(lowest);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        std::exit(3);
}

TEST(Font, WhenNoFileCanBeOpenedTheDialogFontSaysWhy)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks need file descriptors (a pipe to test memory)";
#endif
    EXPECT_EXIT(
        {
            OpenNoMoreFiles();
            try {
                gdi::Font::Dialog();
            } catch (const gdi::FontError& error) {
                std::fputs(error.what(), stderr);
                std::exit(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^cannot load the dialog font: .*DejaVuSans.ttf: Too many open files$");
}

}  // namespace
