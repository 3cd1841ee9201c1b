// wsprintf writes no further than the caller's buffer, and never beyond the 1024 characters
// Windows' own stops at.

#include "afx/WinUser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wsprintf, StopsAtTheEndOfTheCallersBuffer)
{
    // Two char arrays side by side in one struct, so a write past the 16 bytes of title would show
    // up as changed bytes in after, which is filled with '#' first.
    struct {
        char title[16];
        char after[32];
    } memory;
    std::string(sizeof memory.after, '#').copy(memory.after, sizeof memory.after);
    const std::string name(40, 'n');

    // "Zorbo - " is 8 characters and the name 40, so 48 in all; 16 bytes hold 15 characters and
    // the terminator, which leaves 7 n's and a return of 15.
    EXPECT_EQ(wsprintf(memory.title, "Zorbo - %s", name.c_str()), 15);
    EXPECT_EQ(std::string(memory.title), "Zorbo - nnnnnnn");
    EXPECT_EQ(std::string(memory.after, sizeof memory.after), std::string(sizeof memory.after, '#'));
}

TEST(Wsprintf, WritesAtMost1023CharactersAndTheTerminator)
{
    // The buffer is far larger than 1024, so only the 1024-character limit can be what stops the
    // 1500-character name.
    static char big[2048];
    const std::string name(1500, 'n');
    EXPECT_EQ(wsprintf(big, "%s", name.c_str()), 1023);
    EXPECT_EQ(std::string(big), name.substr(0, 1023));

    char title[268];
    EXPECT_EQ(wsprintf(title, "Zorbo - %s", "Pad"), 11);
    EXPECT_STREQ(title, "Zorbo - Pad");
}

}  // namespace
