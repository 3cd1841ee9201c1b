/*
 * Paints every piece once in SetUpTestSuite onto one shared 400 × 300 face sheet, and each test
 * reads that sheet from a different side. Each piece, redrawn alone, must match the sheet inside
 * its place and leave face outside it. Sampled pixels show edges and focus, the trackbar thumbs
 * sit at their positions, text has its state's colours, and the icon covers by alpha. The places
 * are the constants below, which both the drawing lambdas and the checks use, so a piece moves by
 * changing its constant. The PNG test needs LOOK_TEST_OUTPUT_DIR defined by the build.
 */
#include "afx/look/Button.h"
#include "afx/look/Edges.h"
#include "afx/look/Icons.h"
#include "afx/look/Label.h"
#include "afx/look/Menu.h"
#include "afx/look/Palette.h"
#include "afx/look/Trackbar.h"
#include "gdi/Png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using gdi::ColorFromPixel;

// Every piece of the look on one face-coloured sheet, drawn one after another on one context as
// a dialog paints its controls. The sheet is written as look-sheet.png in the test's build
// directory for people to judge; the tests judge it by where each piece lies and how it looks.
struct Piece {
    std::string name;
    RECT place;  // everything the piece draws lies in here
    std::function<void(CDC&)> draw;
};

// Index 2 is the separator, index 4 is disabled, and kSelected picks index 3 for the highlight.
const std::vector<look::MenuItemLook> kMenu{
    {.text = "&Move"}, {.text = "&Close\tAlt+F4"}, {.separator = true},
    {.text = "&About Zorbo..."}, {.text = "&Restore", .enabled = false}};
// DrawMenu is given only this origin (right and bottom 0) and sizes the menu itself, so MenuPlace
// and MenuItemPlace rerun MenuLayout to find where it lands.
constexpr POINT kMenuAt{10, 185};
constexpr int kSelected = 3;

const RECT kNormal{10, 10, 85, 33};
const RECT kPreferred{95, 10, 170, 33};
const RECT kPressed{180, 10, 255, 33};
const RECT kDisabled{265, 10, 340, 33};
const RECT kStatic{10, 45, 190, 85};
const RECT kGreyStatic{200, 45, 390, 60};
const RECT kFrame{10, 95, 150, 175};
const RECT kFocusedTrackbar{160, 100, 375, 124};
const RECT kIdleTrackbar{160, 135, 375, 159};
const RECT kIcon{200, 190, 232, 222};
const RECT kMessage{242, 190, 390, 222};

// MenuLayout measures from the menu's own top-left; adding kMenuAt gives sheet coordinates.
RECT MenuPlace()
{
    const look::MenuGeometry g = look::MenuLayout(kMenu);
    return {kMenuAt.x, kMenuAt.y, kMenuAt.x + g.width, kMenuAt.y + g.height};
}

RECT MenuItemPlace(int index)
{
    // .at() throws on an index past the last item rather than reading beyond the vector.
    const RECT r = look::MenuLayout(kMenu).items.at(static_cast<std::size_t>(index));
    return {r.left + kMenuAt.x, r.top + kMenuAt.y, r.right + kMenuAt.x, r.bottom + kMenuAt.y};
}

std::vector<Piece> Pieces()
{
    return {
        {"Ignition", kNormal, [](CDC& dc) { look::DrawButton(dc, kNormal, {.text = "&Ignition"}); }},
        {"OK", kPreferred,
         [](CDC& dc) { look::DrawButton(dc, kPreferred, {.text = "OK", .isDefault = true, .focused = true}); }},
        {"Pressed", kPressed, [](CDC& dc) { look::DrawButton(dc, kPressed, {.text = "&Pressed", .pressed = true}); }},
        {"Engine Kill", kDisabled,
         [](CDC& dc) { look::DrawButton(dc, kDisabled, {.text = "Engine &Kill", .enabled = false}); }},
        {"grey static", kGreyStatic,
         [](CDC& dc) { look::DrawStaticText(dc, kGreyStatic, "Disabled && grey", false, false); }},
        {"static", kStatic,
         [](CDC& dc) {
             // This text is long enough to wrap within 180 pixels; the text test expects two lines
             // here.
             look::DrawStaticText(dc, kStatic, "&Engine size: drag the slider to set how strongly it shakes.", false,
                                  true);
         }},
        {"frame", kFrame,
         [](CDC& dc) {
             // The sunken edge is drawn first, the inside it returns is filled black, and a black
             // frame goes on that, so every pixel inside the edge ends up black.
             const RECT inner = look::DrawSunkenEdge(dc, kFrame);
             dc.FillSolidRect(inner, RGB(0, 0, 0));
             look::DrawBlackFrame(dc, inner);
         }},
        {"focused trackbar", kFocusedTrackbar,
         [](CDC& dc) { look::DrawTrackbar(dc, kFocusedTrackbar, 0, 500, 250, true, true); }},
        {"idle trackbar", kIdleTrackbar,
         [](CDC& dc) { look::DrawTrackbar(dc, kIdleTrackbar, 0, 500, 0, false, false); }},
        {"menu", MenuPlace(), [](CDC& dc) { look::DrawMenu(dc, {kMenuAt.x, kMenuAt.y, 0, 0}, kMenu, kSelected); }},
        {"icon", kIcon, [](CDC& dc) { dc.DrawIcon(kIcon.left, kIcon.top, look::ExclamationIcon()); }},
        {"message", kMessage,
         [](CDC& dc) {
             // DrawText gets a local copy, so nothing it does with its rectangle argument can
             // reach kMessage. This piece sets no font or colour of its own, so it shows whatever
             // the earlier pieces left in the context.
             RECT message = kMessage;
             dc.DrawText("The joystick could not be found.", message, DT_LEFT | DT_WORDBREAK);
         }},
    };
}

// The surface starts as the face pixel and is then painted with FillFace over its whole area, so
// the background is exactly what FillFace produces.
gdi::Surface FaceSheet()
{
    gdi::Surface s(400, 300, gdi::PixelFromColor(look::Face()));
    CDC dc(s);
    look::FillFace(dc, {0, 0, 400, 300});
    return s;
}

// Half-open like RECT: the right column and bottom row are outside.
bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Anti-aliased text is seldom exactly its colour: a grey pixel is judged by its brightest channel.
int Brightness(std::uint32_t p)
{
    return static_cast<int>(std::max({p >> 16, (p >> 8) & 0xFF, p & 0xFF}));
}

// gtest runs SetUpTestSuite once before this suite's tests. Every test only reads s_sheet, so the
// tests do not depend on their order.
class LookSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_sheet = FaceSheet();
        CDC dc(s_sheet);
        for (const Piece& piece : Pieces())
            piece.draw(dc);
    }

    static COLORREF At(int x, int y) { return ColorFromPixel(s_sheet.Pixel(x, y)); }

    static gdi::Surface s_sheet;
};

gdi::Surface LookSheet::s_sheet;

TEST_F(LookSheet, IsWrittenAsAPicture)
{
    const std::string path = std::string(LOOK_TEST_OUTPUT_DIR) + "/look-sheet.png";
    const gdi::PngWrite written = gdi::WritePng(s_sheet, path);
    ASSERT_TRUE(written.ok) << written.error;
}

// Nothing spills out of its place, and no piece is changed by what the ones before it left in
// the context (text colour, background mode, font) or by being drawn among them.
TEST_F(LookSheet, EachPieceIsWhatItDrawsAloneAndTheRestIsFace)
{
    // Each piece is drawn alone on a fresh face sheet. Outside its place it must have left face,
    // compared as COLORREF. Inside, its raw pixels must equal the shared sheet's, so context state
    // left by earlier pieces cannot have changed it.
    const std::vector<Piece> pieces = Pieces();
    for (const Piece& piece : pieces) {
        gdi::Surface alone = FaceSheet();
        CDC dc(alone);
        piece.draw(dc);
        int outside = 0, differing = 0;
        for (int y = 0; y < alone.Height(); ++y)
            for (int x = 0; x < alone.Width(); ++x) {
                if (!Inside(piece.place, x, y))
                    outside += ColorFromPixel(alone.Pixel(x, y)) != look::Face();
                else
                    differing += alone.Pixel(x, y) != s_sheet.Pixel(x, y);
            }
        EXPECT_EQ(outside, 0) << piece.name << " drew outside its place";
        EXPECT_EQ(differing, 0) << piece.name << " differs on the sheet from itself drawn alone";
    }
    // Pixels outside every piece's place must still be face on the shared sheet.
    int stray = 0;
    for (int y = 0; y < s_sheet.Height(); ++y)
        for (int x = 0; x < s_sheet.Width(); ++x)
            if (std::none_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return Inside(p.place, x, y); }))
                stray += At(x, y) != look::Face();
    EXPECT_EQ(stray, 0) << "pixels between the pieces are not the face";
}

// The edges tell each piece's state: raised, default, pressed, sunken, focused.
TEST_F(LookSheet, EdgesAndFocusShowEachPiecesState)
{
    const RECT menu = MenuPlace();
    const RECT separator = MenuItemPlace(2);
    // The row above the separator's middle. In MenuTest the separator runs from 39 to 47 within
    // the menu; here that is 224–232, so (224 + 232) / 2 − 1 = 227, its fourth row, with the
    // highlight row below it.
    const int separatorRow = (separator.top + separator.bottom) / 2 - 1;
    const struct {
        const char* what;
        POINT at;
        COLORREF colour;
    } cases[] = {
        {"Ignition raised", {kNormal.left, kNormal.top}, look::Highlight()},
        {"Ignition raised", {kNormal.left + 1, kNormal.top + 1}, look::Light()},
        {"Ignition raised", {kNormal.right - 1, kNormal.bottom - 1}, look::DarkShadow()},
        {"OK's default outline", {kPreferred.left, kPreferred.top}, look::DarkShadow()},
        {"OK raised inside it", {kPreferred.left + 1, kPreferred.top + 1}, look::Highlight()},
        {"OK's focus dot", {kPreferred.left + 4, kPreferred.top + 4}, look::DarkShadow()},
        {"OK's focus gap", {kPreferred.left + 5, kPreferred.top + 4}, look::Face()},
        {"Pressed sunken", {kPressed.left, kPressed.top}, look::Shadow()},
        {"Pressed sunken", {kPressed.left + 1, kPressed.top + 1}, look::DarkShadow()},
        {"Pressed sunken", {kPressed.right - 1, kPressed.bottom - 1}, look::Highlight()},
        {"Engine Kill raised, no focus", {kDisabled.left, kDisabled.top}, look::Highlight()},
        {"Engine Kill raised, no focus", {kDisabled.left + 3, kDisabled.top + 3}, look::Face()},
        {"frame sunken", {kFrame.left, kFrame.top}, look::Shadow()},
        {"frame sunken", {kFrame.right - 1, kFrame.bottom - 1}, look::Highlight()},
        {"frame's inside", {(kFrame.left + kFrame.right) / 2, (kFrame.top + kFrame.bottom) / 2}, RGB(0, 0, 0)},
        {"trackbar's focus dot", {kFocusedTrackbar.left, kFocusedTrackbar.top}, look::DarkShadow()},
        {"trackbar's focus gap", {kFocusedTrackbar.left + 1, kFocusedTrackbar.top}, look::Face()},
        {"idle trackbar, no focus", {kIdleTrackbar.left, kIdleTrackbar.top}, look::Face()},
        {"menu raised", {menu.left, menu.top}, look::Highlight()},
        {"menu raised", {menu.right - 1, menu.bottom - 1}, look::DarkShadow()},
        {"menu's face", {menu.left + 3, menu.top + 3}, look::MenuFace()},
        {"separator's shadow", {separator.left + 3, separatorRow}, look::Shadow()},
        {"separator's light", {separator.left + 3, separatorRow + 1}, look::Highlight()},
        {"selected item", {MenuItemPlace(kSelected).left + 1, MenuItemPlace(kSelected).top + 1}, look::SelectedFace()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(c.at.x, c.at.y), c.colour) << c.what << " at " << c.at.x << "," << c.at.y;
}

// Above the channel only the thumb rises (the focus rectangle's dots lie on the client's edge):
// the middle of the columns inked there.
int ThumbCentre(const gdi::Surface& s, const RECT& client)
{
    int first = -1, last = -1;
    for (int x = client.left + 1; x < client.right - 1; ++x)
        for (int y = client.top + 1; y < client.top + 6; ++y)
            if (ColorFromPixel(s.Pixel(x, y)) != look::Face()) {
                first = first < 0 ? x : first;
                last = x;
            }
    return (first + last) / 2;
}

TEST_F(LookSheet, EachTrackbarsThumbStandsAtItsPosition)
{
    // Half way: the middle of the client. The minimum: the channel's left end, 8 pixels in,
    // and half the thumb's 11.
    EXPECT_NEAR(ThumbCentre(s_sheet, kFocusedTrackbar), (kFocusedTrackbar.left + kFocusedTrackbar.right) / 2, 1);
    // 160 + 8 + 5 = 173, with half of 11 truncated to 5.
    EXPECT_EQ(ThumbCentre(s_sheet, kIdleTrackbar), kIdleTrackbar.left + 8 + 5);
}

// Text: black and plain where enabled, grey over a white copy where disabled, white on the
// selection; inside its place and centred on a button.
TEST_F(LookSheet, EveryTextHasTheColoursOfItsState)
{
    enum class State { Enabled, Disabled, Selected };
    struct Text {
        const char* what;
        RECT area;
        State state;
        COLORREF ground = look::Face();
        RECT centredIn{};  // empty where the text is not centred
        int lines = 1;
    };
    // Button text is looked for 5 pixels inside the button and must be centred in the button less
    // its 2-pixel edge; the default button's outline makes that 3.
    const auto buttonText = [](const RECT& r) { return look::Deflated(r, 5); };
    const auto menuText = [](int item) { return look::Deflated(MenuItemPlace(item), 1); };
    const Text cases[] = {
        {"Ignition", buttonText(kNormal), State::Enabled, look::Face(), look::Deflated(kNormal, 2)},
        {"OK", buttonText(kPreferred), State::Enabled, look::Face(), look::Deflated(kPreferred, 3)},
        {"Engine Kill", buttonText(kDisabled), State::Disabled, look::Face(), look::Deflated(kDisabled, 2)},
        {"static", kStatic, State::Enabled, look::Face(), {}, 2},
        {"grey static", kGreyStatic, State::Disabled},
        {"Move", menuText(0), State::Enabled, look::MenuFace()},
        {"About Zorbo...", menuText(kSelected), State::Selected, look::SelectedFace()},
        {"Restore", menuText(4), State::Disabled, look::MenuFace()},
        {"message", kMessage, State::Enabled, look::Face(), {}, 2},
    };
    for (const Text& c : cases) {
        SCOPED_TRACE(c.what);
        const int ground = Brightness(gdi::PixelFromColor(c.ground));
        // The ink box starts inverted (left = area.right and so on), so the first non-ground pixel
        // sets it; if there is none it stays inverted and the ASSERT reports "no text".
        RECT ink{c.area.right, c.area.bottom, c.area.left, c.area.top};
        int darkest = 255, white = 0, lighter = 0;
        for (int y = c.area.top; y < c.area.bottom; ++y)
            for (int x = c.area.left; x < c.area.right; ++x) {
                const std::uint32_t p = s_sheet.Pixel(x, y);
                if (ColorFromPixel(p) == c.ground)
                    continue;
                ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                       std::max<LONG>(ink.bottom, y + 1)};
                darkest = std::min(darkest, Brightness(p));
                white += p == 0xFFFFFF;
                // Counts pixels brighter than the ground. Enabled text must have none, so any
                // light fringe or stray highlight fails.
                lighter += Brightness(p) > ground;
            }
        ASSERT_LT(ink.left, ink.right) << "no text";
        switch (c.state) {
        case State::Enabled:
            EXPECT_LT(darkest, 40) << "black";
            EXPECT_EQ(lighter, 0) << "nothing but the text's colour over the ground";
            break;
        case State::Disabled:
            // The darkest disabled ink must be exactly the grey text's brightness: nothing is
            // drawn darker than the grey.
            EXPECT_EQ(darkest, Brightness(gdi::PixelFromColor(look::GrayText()))) << "no darker than grey";
            EXPECT_GT(white, 5) << "embossed";
            break;
        case State::Selected:
            EXPECT_GT(white, 10);
            break;
        }
        // A line is 13 pixels high; ink taller than that is a second line.
        EXPECT_EQ((ink.bottom - ink.top) > 13 ? 2 : 1, c.lines) << "ink rows " << ink.top << ".." << ink.bottom;
        if (c.centredIn.right > c.centredIn.left) {
            // Sums are twice the centres, so a tolerance of 3 across and 4 down allows centres 1.5
            // and 2 pixels apart.
            EXPECT_NEAR(ink.left + ink.right, c.centredIn.left + c.centredIn.right, 3) << "centred across";
            EXPECT_NEAR(ink.top + ink.bottom, c.centredIn.top + c.centredIn.bottom, 4) << "centred down";
        }
    }
}

// Opaque icon pixels must appear on the sheet unchanged and fully transparent ones must show face;
// partly transparent edges are not checked. More than 200 opaque pixels keeps the check from
// passing on an empty icon.
TEST_F(LookSheet, TheIconCoversWhereItIsOpaqueAndShowsTheFaceAroundIt)
{
    const gdi::Icon icon = look::ExclamationIcon();
    int opaque = 0;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const std::uint32_t p = icon.At(x, y);
            const std::uint32_t there = s_sheet.Pixel(kIcon.left + x, kIcon.top + y);
            if (p >> 24 == 0xFF) {
                ++opaque;
                EXPECT_EQ(there, p & 0xFFFFFF) << x << "," << y;
            } else if (p >> 24 == 0) {
                EXPECT_EQ(ColorFromPixel(there), look::Face()) << x << "," << y;
            }
        }
    EXPECT_GT(opaque, 200);
}

}  // namespace
