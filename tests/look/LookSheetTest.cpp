#include "afx/look/Button.h"
#include "afx/look/Edges.h"
#include "afx/look/Icons.h"
#include "afx/look/Label.h"
#include "afx/look/Menu.h"
#include "afx/look/Palette.h"
#include "afx/look/Trackbar.h"
#include "gdi/Png.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gdi::ColorFromPixel;

// Every piece of the look on one face-coloured sheet, for people to judge:
// look-sheet.png in the test's build directory.
TEST(LookSheet, DrawsEveryPieceAndIsWrittenAsAPicture)
{
    gdi::Surface s(400, 300, gdi::PixelFromColor(look::Face()));
    CDC dc(s);
    look::FillFace(dc, {0, 0, 400, 300});

    const RECT normal{10, 10, 85, 33};
    const RECT preferred{95, 10, 170, 33};
    const RECT pressed{180, 10, 255, 33};
    const RECT disabled{265, 10, 340, 33};
    look::DrawButton(dc, normal, {.text = "&Ignition"});
    look::DrawButton(dc, preferred, {.text = "OK", .isDefault = true, .focused = true});
    look::DrawButton(dc, pressed, {.text = "&Pressed", .pressed = true});
    look::DrawButton(dc, disabled, {.text = "Engine &Kill", .enabled = false});

    look::DrawStaticText(dc, {10, 45, 190, 85}, "&Engine size: drag the slider to set how strongly it shakes.",
                         false, true);
    look::DrawStaticText(dc, {200, 45, 390, 60}, "Disabled && grey", false, false);

    const RECT frame{10, 95, 150, 175};
    const RECT inner = look::DrawSunkenEdge(dc, frame);
    dc.FillSolidRect(inner, RGB(0, 0, 0));
    look::DrawBlackFrame(dc, inner);

    look::DrawTrackbar(dc, {160, 100, 375, 124}, 0, 500, 250, true, true);
    look::DrawTrackbar(dc, {160, 135, 375, 159}, 0, 500, 0, false, false);

    const std::vector<look::MenuItemLook> menu{
        {.text = "&Move"}, {.text = "&Close\tAlt+F4"}, {.separator = true},
        {.text = "&About Zorbo..."}, {.text = "&Restore", .enabled = false}};
    look::DrawMenu(dc, {10, 185, 0, 0}, menu, 3);

    const gdi::Icon icon = look::ExclamationIcon();
    dc.DrawIcon(200, 190, icon);
    RECT message{242, 190, 390, 222};
    dc.DrawText("The joystick could not be found.", message, DT_LEFT | DT_WORDBREAK);

    const std::string path = std::string(LOOK_TEST_OUTPUT_DIR) + "/look-sheet.png";
    const gdi::PngWrite written = gdi::WritePng(s, path);
    ASSERT_TRUE(written.ok) << written.error;
}

}  // namespace
