/*
 * Checks the menu's layout, hit-testing and drawing for a five-entry menu with one separator and
 * one disabled item. MenuLayout gives item rectangles measured from the menu's top-left;
 * MenuItemAt hit-tests against those rectangles, and DrawMenu draws at an origin it is given.
 */
#include "afx/look/Menu.h"
#include "afx/look/Palette.h"

#include <gtest/gtest.h>

namespace {

const std::vector<look::MenuItemLook> kSystemMenu{
    {.text = "&Move"},
    {.text = "&Close\tAlt+F4"},
    {.separator = true},
    {.text = "&About Zorbo..."},
    {.text = "&Restore", .enabled = false},
};

TEST(MenuLayout, StacksItemsAndSeparatorsInsideTheBorder)
{
    const look::MenuGeometry g = look::MenuLayout(kSystemMenu);
    // A 3-pixel border, 18-pixel items and an 8-pixel separator: 3, 21, 39, then 39 + 8 = 47 and
    // 47 + 18 = 65, so the height is 65 + 18 + 3 = 86.
    const LONG tops[] = {3, 21, 39, 47, 65};
    ASSERT_EQ(g.items.size(), 5u);
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        EXPECT_EQ(g.items[i].top, tops[i]) << i;
        EXPECT_EQ(g.items[i].left, 3);
        EXPECT_EQ(g.items[i].right, g.width - 3);
    }
    EXPECT_EQ(g.height, 65 + 18 + 3);

    const gdi::Font& f = gdi::Font::Dialog();
    // The shortcut column starts after the border, an 18-pixel margin and the widest item text.
    // The width may add at most 18 pixels each for the gap and the right margin.
    EXPECT_GE(g.shortcutLeft, 3 + 18 + f.TextWidth("About Zorbo..."));
    EXPECT_GE(g.width - 3, g.shortcutLeft + f.TextWidth("Alt+F4"));
    EXPECT_LE(g.width, 3 + 18 + f.TextWidth("About Zorbo...") + 18 + f.TextWidth("Alt+F4") + 18 + 3);
}

TEST(MenuItemAt, FindsItemsButNotSeparatorsOrTheBorder)
{
    const look::MenuGeometry g = look::MenuLayout(kSystemMenu);
    const struct {
        int y;
        int item;
    } cases[] = {
        {-5, -1}, {0, -1}, {2, -1}, {3, 0}, {20, 0}, {21, 1}, {38, 1}, {39, -1}, {46, -1},
        {47, 3},  {65, 4}, {82, 4}, {83, -1}, {500, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look::MenuItemAt(g, c.y), c.item) << c.y;
    // A menu with no items hits nothing.
    EXPECT_EQ(look::MenuItemAt(look::MenuLayout({}), 3), -1);
}

TEST(DrawMenu, HighlightsOneItemAndEtchesSeparators)
{
    const look::MenuGeometry g = look::MenuLayout(kSystemMenu);
    // A distinct background colour shows that nothing is drawn past the menu's right edge.
    gdi::Surface s(g.width + 20, g.height + 20, 0x123456);
    CDC dc(s);
    look::DrawMenu(dc, {10, 10, 0, 0}, kSystemMenu, 3);
    const auto at = [&](int x, int y) { return gdi::ColorFromPixel(s.Pixel(x + 10, y + 10)); };

    EXPECT_EQ(at(0, 0), look::Highlight());
    EXPECT_EQ(at(g.width - 1, g.height - 1), look::DarkShadow());
    EXPECT_EQ(gdi::ColorFromPixel(s.Pixel(g.width + 10, 5)), RGB(0x12, 0x34, 0x56)) << "nothing beyond";

    const RECT& about = g.items[3];
    EXPECT_EQ(at(about.left, about.top), look::SelectedFace());
    EXPECT_EQ(at(about.right - 1, about.bottom - 1), look::SelectedFace());
    int white = 0;
    for (LONG y = about.top; y < about.bottom; ++y)
        for (LONG x = about.left; x < about.right; ++x)
            white += at(x, y) == look::SelectedText();
    EXPECT_GT(white, 20) << "white text on the selection";

    const RECT& sep = g.items[2];
    // The separator is etched as a shadow row at its fourth row and a highlight row below it.
    EXPECT_EQ(at(sep.left + 5, sep.top + 3), look::Shadow());
    EXPECT_EQ(at(sep.left + 5, sep.top + 4), look::Highlight());
    EXPECT_EQ(at(g.items[0].left, g.items[0].top), look::MenuFace());
}

}  // namespace
