/*
 * Checks that text::Printable passes valid UTF-8 through and escapes terminal controls, C1 codes,
 * line separators and malformed bytes. It also checks that a byte limit never splits a character
 * or an escape and marks the cut with a three-byte ellipsis. Quoted adds quotes around the same
 * escaping, and CutAtCharacter cuts at the limit without any marker.
 */
#include "text/Printable.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(Printable, EscapesWhatCouldActOnATerminalAndKeepsValidText)
{
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"Logitech G29 Driving Force Racing Wheel", "Logitech G29 Driving Force Racing Wheel"},
        {"Lenkrad \u00dcberrollb\u00fcgel", "Lenkrad \u00dcberrollb\u00fcgel"},
        {"\u65b9\u5411\u76d8 \u30cf\u30f3\u30c9\u30eb \U0001F3CE \u00a0\u20ac", "\u65b9\u5411\u76d8 \u30cf\u30f3\u30c9\u30eb \U0001F3CE \u00a0\u20ac"},
        {"C:\\wheel", "C:\\wheel"},
        {"Pad\x1b]0;owned\x07", "Pad\\x1B]0;owned\\x07"},          // retitles the terminal
        {"\x1b[2J\x1b[H", "\\x1B[2J\\x1B[H"},                       // clears it
        {"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
        {"del\x7f nul"s + '\0', "del\\x7F nul\\x00"},
        {"\xc2\x85" "and\xc2\x9b" "2J", "\\u0085and\\u009B2J"},   // C1: NEL, CSI
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},     // line, paragraph separators
        {"\xff\xfe", "\\xFF\\xFE"},
        {"\x80" "a\xbf", "\\x80a\\xBF"},                           // stray continuation bytes
        {"\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF"},     // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},              // beyond U+10FFFF
        {"\xe2\x82" "A", "\\xE2\\x82A"},                           // cut short, then ASCII
        {"end\xf0\x9f\x8f", "end\\xF0\\x9F\\x8F"},                 // cut short at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::Printable(c.value), c.shown) << c.shown;
}

TEST(Printable, ALongValueIsCutBeforeAWholeCharacterOrEscape)
{
    struct Case {
        std::string value;
        std::size_t maxBytes;
        std::string shown;
    };
    // The marker takes three bytes of the limit. At 7, a, é and € need 9 bytes, so 4 remain: a
    // plus é fit in 3, € does not, giving "aé…". "ab\x1b" fits 6 exactly as ab plus the 4-byte
    // escape, but adding c forces the cut to "ab…".
    const Case cases[] = {
        {"abcdef", 6, "abcdef"},                            // fits exactly: no marker
        {"abcdefg", 6, "abc\u2026"},
        {"a\u00e9\u20ac\u6f22", 7, "a\u00e9\u2026"},        // 1, 2, 3, 3 bytes
        {"a\u00e9\u20ac\u6f22", 9, "a\u00e9\u20ac\u6f22"},
        {"ab\x1b", 6, "ab\\x1B"},
        {"ab\x1b" "c", 6, "ab\u2026"},                      // the escape is not split either
        {"\xff\xff", 5, "\u2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::Printable(c.value, c.maxBytes), c.shown) << c.shown;
        EXPECT_LE(text::Printable(c.value, c.maxBytes).size(), c.maxBytes);
    }

    // 100,000 escape bytes expand to four characters each. The default kShownBytes cut ends with
    // the marker within 8 bytes of the limit, while kUnlimited keeps all 400,000.
    const std::string huge(100'000, '\x1b');
    const std::string shown = text::Printable(huge);
    EXPECT_LE(shown.size(), text::kShownBytes);
    EXPECT_GT(shown.size(), text::kShownBytes - 8);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    EXPECT_EQ(text::Printable(huge, text::kUnlimited).size(), 4 * huge.size());

    // Any name a device can store is shown whole.
    std::string longest;
    // Three-byte characters are added while the total stays within 259 bytes, stopping at 258
    // bytes (86 characters), which the default limit must keep whole.
    while (longest.size() + 3 <= 259)
        longest += "\u6f22";
    EXPECT_EQ(text::Printable(longest), longest);
}

TEST(Printable, QuotedEscapesItsQuotesAndBackslashes)
{
    // Inner quotes and backslashes gain a backslash, and controls are escaped as in Printable.
    EXPECT_EQ(text::Quoted("say \"hi\" \\o/\n"), R"("say \"hi\" \\o/\n")");
    EXPECT_EQ(text::Quoted("\u00dcber"), "\"\u00dcber\"");
    // The limit applies to the text inside the quotes: 6 gives "abc" plus the marker, and the two
    // quotes come on top.
    EXPECT_EQ(text::Quoted("abcdefg", 6), "\"abc\u2026\"");
}

TEST(CutAtCharacter, NeverEndsInsideACharacter)
{
    struct Case {
        std::string value;
        std::size_t maxBytes;
        std::string cut;
    };
    // Bytes that cannot start a complete character count as one byte each. So "a\xe2\x82" cut at 2
    // keeps the lone lead byte, while two 4-byte characters cut at 7 keep only the first.
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},
        {"a\u20ac", 3, "a"},
        {"a\u20ac", 4, "a\u20ac"},
        {"\U0001F3CE\U0001F3CE", 7, "\U0001F3CE"},
        {"a\xff\xfe", 2, "a\xff"},           // bytes that are not UTF-8 stand alone
        {"a\xe2\x82", 2, "a\xe2"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::CutAtCharacter(c.value, c.maxBytes), c.cut) << c.value << " at " << c.maxBytes;
}

}  // namespace
