// Dialog units: pixels through the dialog font's base units, each value rounded on its own.

#include "Harness.h"

#include "gdi/Font.h"

#include <cmath>

namespace afxtest {
namespace {

constexpr UINT kDialog = 9950;

long Px(int units, int base, int per)
{
    // std::lround rounds halves away from zero. For example, 186 units at base 6 per 4 is 279, and
    // 3 units is 4.5, which becomes 5.
    return std::lround(static_cast<double>(units) * base / per);
}

TEST(DialogUnits, MapDialogRectRoundsEachValueOnItsOwn)
{
    gdi::BaseUnits base = gdi::DialogBaseUnits(gdi::Font::Dialog());
    ASSERT_GT(base.x, 0);
    ASSERT_GT(base.y, 0);
    struct Case {
        short x, y, cx, cy;
    } cases[] = {{0, 0, 186, 96}, {1, 1, 1, 1}, {7, 4, 50, 14}, {3, 5, 3, 5}, {10, 10, 21, 20}};
    for (const Case& c : cases) {
        // Each of x, y, cx and cy is converted on its own, and the right and bottom edges are left
        // or top plus the converted size. At base 6, {3, 5, 3, 5} gives left 5 and right 5 + 5 =
        // 10, while converting x + cx = 6 as a whole would give 9.
        RECT r = CDialog::MapDialogRect(c.x, c.y, c.cx, c.cy);
        long left = Px(c.x, base.x, 4);
        long top = Px(c.y, base.y, 8);
        EXPECT_EQ(r.left, left) << c.x;
        EXPECT_EQ(r.top, top) << c.y;
        EXPECT_EQ(r.right, left + Px(c.cx, base.x, 4)) << c.cx;
        EXPECT_EQ(r.bottom, top + Px(c.cy, base.y, 8)) << c.cy;
    }
    RECT big = CDialog::MapDialogRect(0, 0, 186, 96);
    // 186 × 6 / 4 = 279 and 96 × 13 / 8 = 156, so the checks below require the classic size
    // exactly when the font's base units are 6 × 13, and only then.
    bool classicSize = big.right == 279 && big.bottom == 156;
    EXPECT_EQ(classicSize, base.x == 6 && base.y == 13) << "base units " << base.x << " x " << base.y;
}

class DialogUnitsTest : public AfxTest {};

TEST_F(DialogUnitsTest, TemplatesBecomeWindowsOfTheMappedSizes)
{
    // The fields are class, id, text, x, y, cx, cy, style and extended style; only this item has
    // the client edge.
    afx::DialogItemTemplate edged{"Static", 9952, "", 5, 30, 40, 20, WS_VISIBLE | SS_BLACKFRAME, WS_EX_CLIENTEDGE};
    // The dialog itself is 200 × 110 dialog units; the first item's rectangle is the classic 186 ×
    // 96 at (7, 4).
    RegisterTemplate(kDialog, {{"Static", 9951, "", 7, 4, 186, 96, WS_VISIBLE | SS_BLACKFRAME}, edged}, 200, 110);
    LogDialog d(kDialog);
    Run(d, {[&] {
        // The client area must have the mapped size of the whole template, measured from 0, 0.
        RECT expected = CDialog::MapDialogRect(0, 0, 200, 110);
        RECT client;
        d.GetClientRect(&client);
        EXPECT_EQ(client.right, expected.right);
        EXPECT_EQ(client.bottom, expected.bottom);

        RECT r;
        d.GetDlgItem(9951)->GetWindowRect(&r);
        // A child's window rectangle is compared directly with the mapped template rectangle, in
        // the dialog's client pixels.
        expected = CDialog::MapDialogRect(7, 4, 186, 96);
        EXPECT_EQ(r.left, expected.left);
        EXPECT_EQ(r.top, expected.top);
        EXPECT_EQ(r.right, expected.right);
        EXPECT_EQ(r.bottom, expected.bottom);

        // A sunken client edge takes two pixels on each side.
        d.GetDlgItem(9952)->GetWindowRect(&r);
        d.GetDlgItem(9952)->GetClientRect(&client);
        // The 4 is the two edge pixels on each side, in each direction.
        EXPECT_EQ(client.right, r.right - r.left - 4);
        EXPECT_EQ(client.bottom, r.bottom - r.top - 4);
    }});
}

}  // namespace
}  // namespace afxtest
