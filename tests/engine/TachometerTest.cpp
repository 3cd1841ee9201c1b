// The tachometer in a stand-in dialog whose gauge frame is a real surface: the drawing calls are
// recorded, and the pixels checked where the calls cannot say it.

#include "engine/Tachometer.h"
#include "gdi/Png.h"

#include <gmock/gmock.h>

#include <climits>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Every surface pixel starts in this colour, so any pixel still holding it lies where the gauge
// never drew; the tests look for it to find drawing outside the client area.
constexpr COLORREF kOutside = RGB(1, 2, 3);  // the window around the frame's client area
// Client coordinates are shifted by this much onto the surface, which is 4 pixels wider and taller
// than the client (284 by 160 for 280 by 156), leaving a 2-pixel margin on each side.
constexpr POINT kClientOrigin{2, 2};         // inside the frame's sunken edge

// Plays the gauge's window: it hands out drawing contexts on one shared surface, logs every call
// into calls, and counts contexts not yet given back; width and height are the client size
// GetClientRect reports, and a larger client needs a larger surface, as the pixel test builds.
struct GaugeFrame {
    int width = 280;
    int height = 156;
    gdi::Surface surface{284, 160, gdi::PixelFromColor(kOutside)};
    std::vector<gdi::DrawCall> calls;
    bool refuseDC = false;
    int openDCs = 0;

    CDC* GetDC()
    {
        // Set by tests to make GetDC fail, so the tachometer has to step its angle without
        // drawing.
        if (refuseDC)
            return nullptr;
        // Balanced by ReleaseDC; tests expect 0 after drawing to show every context was given
        // back.
        ++openDCs;
        auto* dc = new CDC(surface, kClientOrigin, width, height);
        // The log outlives each context, so calls from successive updates pile up until a test
        // clears them.
        dc->Record(&calls);
        return dc;
    }
    int ReleaseDC(CDC* dc)
    {
        --openDCs;
        // Contexts are owned here: made with new in GetDC and deleted only on release.
        delete dc;
        return 1;
    }
    void GetClientRect(RECT* rect) const { *rect = {0, 0, width, height}; }

    // Reads a client-area pixel; client (0,0) is surface pixel (2,2).
    COLORREF At(POINT p) const { return gdi::ColorFromPixel(surface.Pixel(p.x + kClientOrigin.x, p.y + kClientOrigin.y)); }
};

// The dialog passes itself as the template argument, so Tachometer works on this class's members:
// it fills m_ptRedline, steps m_nGaugeAngle and finds the frame through GetDlgItem.
class GaugeDlg : public Tachometer<GaugeDlg> {
public:
    static constexpr int kGaugeId = 77;  // not the main dialog's: the tachometer takes it from here
    // Starts off the gauge so tests can see the background or first update set it, to (223,52) at
    // 280 by 156.
    POINT m_ptRedline{-1, -1};
    // The gauge starts at 0 degrees, the left end.
    int m_nGaugeAngle = 0;
    GaugeFrame frame;

    GaugeFrame* GetDlgItem(int id)
    {
        // Any other control id fails the test, though the frame is still returned.
        EXPECT_EQ(id, kGaugeId);
        return &frame;
    }
};

// Prints a colour as "r,g,b", e.g. "0,128,0"; the optional is read without a check, so it is only
// handed calls that carry that colour, and int{} keeps each byte from printing as a character.
std::string Colour(std::optional<COLORREF> c)
{
    std::ostringstream out;
    out << int{GetRValue(*c)} << "," << int{GetGValue(*c)} << "," << int{GetBValue(*c)};
    return out.str();
}

// The calls in short: "pen 0,255,0", "brush ...", "stock 4", "fill", "pie (x,y) (x,y)" for the
// zone rectangle, "hub" for the hub's exact Pie.
std::vector<std::string> Script(const std::vector<gdi::DrawCall>& calls)
{
    std::vector<std::string> script;
    for (const gdi::DrawCall& c : calls) {
        switch (c.op) {
        case gdi::DrawOp::SelectPen: script.push_back("pen " + Colour(c.pen)); break;
        case gdi::DrawOp::SelectBrush: script.push_back("brush " + Colour(c.brush)); break;
        case gdi::DrawOp::SelectStock: script.push_back("stock " + std::to_string(c.stock)); break;
        // Every fill must cover the whole 280 by 156 client, which ties Script to the default
        // frame size.
        case gdi::DrawOp::FillSolidRect:
            EXPECT_EQ(c.rect.right, 280);
            EXPECT_EQ(c.rect.bottom, 156);
            script.push_back("fill " + Colour(c.color));
            break;
        case gdi::DrawOp::Pie:
            // The hub is the small pie on (135,146)-(145,156) running from (145,150) to (135,150);
            // any other pie must use the zone square (10,21)-(270,281), so only its two endpoints
            // go into the script.
            if (c.rect.left == 135 && c.rect.top == 146 && c.rect.right == 145 && c.rect.bottom == 156 &&
                c.from.x == 145 && c.from.y == 150 && c.to.x == 135 && c.to.y == 150) {
                script.push_back("hub");
            } else {
                EXPECT_EQ(c.rect.left, 10);
                EXPECT_EQ(c.rect.top, 21);
                EXPECT_EQ(c.rect.right, 270);
                EXPECT_EQ(c.rect.bottom, 281);
                script.push_back("pie (" + std::to_string(c.from.x) + "," + std::to_string(c.from.y) + ") (" +
                                 std::to_string(c.to.x) + "," + std::to_string(c.to.y) + ")");
            }
            break;
        // Any other operation becomes an entry no expected script holds, so the comparison fails
        // with the call printed.
        default: script.push_back("unexpected " + gdi::ToString(c));
        }
    }
    return script;
}

// Every background and every update ends with these three entries, even an update that moves
// nothing.
const std::vector<std::string> kHub{"stock 4", "stock 7", "hub"};

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One update's script: the lit (pen first) or unlit wedges, then the hub.
std::vector<std::string> Lit(const std::vector<std::pair<const char*, std::string>>& wedges)
{
    // Each wedge becomes pen, brush, pie in one colour; the background selects brush before pen,
    // so its script is written out by hand.
    std::vector<std::string> script;
    for (const auto& [colour, pie] : wedges) {
        script.push_back(std::string("pen ") + colour);
        script.push_back(std::string("brush ") + colour);
        script.push_back(pie);
    }
    return Then(script, kHub);
}

// Lit colours are full intensity, unlit ones half, for both zones.
constexpr const char* kLitGreen = "0,255,0";
constexpr const char* kLitRed = "255,0,0";
constexpr const char* kUnlitGreen = "0,128,0";
constexpr const char* kUnlitRed = "128,0,0";

TEST(GaugeGeometry, WorkedExample)
{
    // At 280 by 156, cx 140 is half the width, cy 151 lies 5 above the bottom, and the zone is the
    // square cx±r, cy±r with r 130, giving (10,21)-(270,281); both ends sit one row above the
    // centre, at y 150.
    gauge::Geometry g = gauge::GeometryFor(280, 156);
    EXPECT_EQ(g.cx, 140);
    EXPECT_EQ(g.cy, 151);
    EXPECT_EQ(g.r, 130);
    EXPECT_EQ(g.zone.left, 10);
    EXPECT_EQ(g.zone.top, 21);
    EXPECT_EQ(g.zone.right, 270);
    EXPECT_EQ(g.zone.bottom, 281);
    EXPECT_EQ(g.leftEnd.x, 10);
    EXPECT_EQ(g.leftEnd.y, 150);
    EXPECT_EQ(g.rightEnd.x, 270);
    EXPECT_EQ(g.rightEnd.y, 150);
    EXPECT_EQ(g.hub.left, 135);
    EXPECT_EQ(g.hub.bottom, 156);
    // The redline point equals the update's rim point for 130 degrees in the next test.
    POINT q = gauge::RimPoint(g, gauge::kRedlineRadians, false);
    EXPECT_EQ(q.x, 223);
    EXPECT_EQ(q.y, 52);
    EXPECT_EQ(gauge::GeometryFor(281, 156).zone.right, 270) << "an odd width ends one pixel short of W - 10";
}

TEST(GaugeGeometry, RimPointsOfTheUpdate)
{
    gauge::Geometry g = gauge::GeometryFor(280, 156);
    struct Row {
        int angle;
        POINT p;
    } rows[] = {{0, {10, 148}},   {1, {11, 149}},   {15, {15, 118}},  {18, {17, 111}},
                {30, {28, 87}},   {90, {140, 21}},  {120, {204, 39}}, {125, {214, 45}},
                {130, {223, 52}}, {135, {231, 60}}, {140, {239, 68}}, {180, {270, 148}}};
    // Rows 0 and 180 land at y 148 rather than the centre's 151, while 90 reaches the zone's top
    // (140,21) unchanged, so the update's points are lifted near the ends.
    for (const Row& r : rows) {
        POINT p = gauge::RimPoint(g, r.angle * gauge::kRadiansPerDegree, true);
        EXPECT_EQ(p.x, r.p.x) << r.angle;
        EXPECT_EQ(p.y, r.p.y) << r.angle;
    }
    EXPECT_EQ(gauge::RimPoint(g, 0.0, false).y, 151) << "the background has no lift";
}

TEST(GaugeGeometry, AngleSteps)
{
    // A step rises by at most 15 and falls by at most 5, and stays within 0 to 180: 50 toward 44
    // gives 45, 170 toward 400 gives 180, 3 toward -50 gives 0, and the INT_MAX and INT_MIN
    // targets still give 15 and 175.
    std::tuple<int, int, int> cases[] = {{0, 14, 14},     {0, 16, 15},   {50, 46, 46},   {50, 44, 45},
                                         {170, 400, 180}, {180, 400, 180}, {3, -50, 0},  {0, -50, 0},
                                         {90, 90, 90},    {0, INT_MAX, 15}, {180, INT_MIN, 175}};
    for (auto [angle, target, result] : cases)
        EXPECT_EQ(gauge::StepAngle(angle, target), result) << angle << " -> " << target;
}

class TachometerTest : public ::testing::Test {
protected:
    // Runs updates toward `target` and returns the script of each.
    std::vector<std::vector<std::string>> Updates(int target, int count)
    {
        std::vector<std::vector<std::string>> scripts;
        for (int i = 0; i < count; ++i) {
            // Cleared before each update so each script holds that update's calls alone.
            dlg.frame.calls.clear();
            dlg.UpdateGauge(target);
            scripts.push_back(Script(dlg.frame.calls));
        }
        return scripts;
    }

    void SavePng(const char* name)
    {
        // The PNG is for looking at; a failed write fails the test.
        auto written = gdi::WritePng(dlg.frame.surface, std::string(ENGINE_TEST_OUTPUT_DIR "/") + name);
        EXPECT_TRUE(written.ok) << written.error;
    }

    GaugeDlg dlg;
};

TEST_F(TachometerTest, BackgroundFillsBlackDrawsBothZonesUnlitThenTheHub)
{
    dlg.DrawGaugeBackground();
    // Black fill, then the red zone unlit from the right end to (222,52), one pixel short of the
    // redline point, then the green zone unlit from the redline point (223,52) to the left end.
    EXPECT_THAT(Script(dlg.frame.calls),
                ElementsAreArray(Then({"fill 0,0,0", std::string("brush ") + kUnlitRed, std::string("pen ") + kUnlitRed,
                                       "pie (270,150) (222,52)", std::string("brush ") + kUnlitGreen,
                                       std::string("pen ") + kUnlitGreen, "pie (223,52) (10,150)"},
                                      kHub)));
    // The background keeps the redline point for later updates.
    EXPECT_EQ(dlg.m_ptRedline.x, 223);
    EXPECT_EQ(dlg.m_ptRedline.y, 52);
    EXPECT_EQ(dlg.frame.openDCs, 0);
    SavePng("gauge-background.png");
}

TEST_F(TachometerTest, FromStartUpTheGaugeClimbsTo18AndThenHolds)
{
    dlg.DrawGaugeBackground();
    // From 0 the first step reaches 15 and the second stops at the target 18; each lights green
    // from the new rim point to the left end, and the third, with nothing to move, draws only the
    // hub.
    auto scripts = Updates(18, 3);
    EXPECT_THAT(scripts[0], ElementsAreArray(Lit({{kLitGreen, "pie (15,118) (10,150)"}})));
    EXPECT_THAT(scripts[1], ElementsAreArray(Lit({{kLitGreen, "pie (17,111) (10,150)"}})));
    EXPECT_THAT(scripts[2], ElementsAreArray(kHub));
    EXPECT_EQ(dlg.m_nGaugeAngle, 18);
}

TEST_F(TachometerTest, RisingAcrossTheRedlineLightsRedThenAllTheGreen)
{
    dlg.DrawGaugeBackground();
    // Set directly, so nothing is drawn for 120 itself; the steps are then 135 and 140, both past
    // the redline at 130.
    dlg.m_nGaugeAngle = 120;
    auto scripts = Updates(140, 2);
    // Above the redline two wedges are lit: red from the rim point back to the redline point, then
    // all of green.
    EXPECT_THAT(scripts[0], ElementsAreArray(Lit({{kLitRed, "pie (231,60) (223,52)"}, {kLitGreen, "pie (223,52) (10,150)"}})));
    EXPECT_THAT(scripts[1], ElementsAreArray(Lit({{kLitRed, "pie (239,68) (223,52)"}, {kLitGreen, "pie (223,52) (10,150)"}})));
    SavePng("gauge-lit-140.png");

    // The whole sector up to 140 degrees is lit, the rest unlit, the hub black.
    gauge::Geometry g = gauge::GeometryFor(280, 156);
    // Samples at radius 100 every 4 degrees from 2: up to 126 must be lit green, 130 and 134 lit
    // red, 146 and above unlit red; 138 and 142 sit beside the 140 edge and are compared with
    // themselves.
    for (int degrees = 2; degrees <= 178; degrees += 4) {
        double a = degrees * gauge::kRadiansPerDegree;
        POINT p{g.cx - static_cast<int>(100 * std::cos(a)), g.cy - static_cast<int>(100 * std::sin(a))};
        COLORREF expected = degrees < 128 ? RGB(0, 255, 0) : degrees < 138 ? RGB(255, 0, 0)
                          : degrees > 142 ? RGB(128, 0, 0) : dlg.frame.At(p);
        EXPECT_EQ(dlg.frame.At(p), expected) << degrees << " degrees";
    }
    EXPECT_EQ(dlg.frame.At({140, 148}), RGB(0, 0, 0)) << "the hub";
}

TEST_F(TachometerTest, FallingFrom140RepaintsOnlyUnlitSectorsDownTo18)
{
    dlg.DrawGaugeBackground();
    dlg.m_nGaugeAngle = 120;
    Updates(140, 2);
    // 26 updates: 135 and 130, then 125 down to 20 by fives (scripts 2 to 23), 18 at 24, and at 25
    // nothing moves.
    auto scripts = Updates(18, 26);
    // Falling repaints unlit from the right end down to the new angle; at 135 only red is touched.
    EXPECT_THAT(scripts[0], ElementsAreArray(Lit({{kUnlitRed, "pie (270,150) (231,60)"}})));
    EXPECT_THAT(scripts[1], ElementsAreArray(Lit({{kUnlitRed, "pie (270,150) (223,52)"}}))) << "P equals Q at 130";
    // Once below the redline the whole red zone is repainted unlit, and green from the redline
    // point down to the new rim point, here for 125.
    EXPECT_THAT(scripts[2], ElementsAreArray(Lit({{kUnlitRed, "pie (270,150) (222,52)"}, {kUnlitGreen, "pie (223,52) (214,45)"}})));
    // 125, 120, ... 20 by fives, then 18, then nothing but the hub.
    EXPECT_THAT(scripts[23], ElementsAreArray(Lit({{kUnlitRed, "pie (270,150) (222,52)"}, {kUnlitGreen, "pie (223,52) (18,107)"}})));
    EXPECT_THAT(scripts[24], ElementsAreArray(Lit({{kUnlitRed, "pie (270,150) (222,52)"}, {kUnlitGreen, "pie (223,52) (17,111)"}})));
    EXPECT_THAT(scripts[25], ElementsAreArray(kHub));
    EXPECT_EQ(dlg.m_nGaugeAngle, 18);

    // The lit part below 18 degrees is kept; above it everything is unlit again.
    gauge::Geometry g = gauge::GeometryFor(280, 156);
    // Falling never repaints below the new angle, so what was lit from 0 to 18 stays bright green.
    for (int degrees : {4, 10, 14}) {
        double a = degrees * gauge::kRadiansPerDegree;
        EXPECT_EQ(dlg.frame.At({g.cx - static_cast<int>(100 * std::cos(a)), g.cy - static_cast<int>(100 * std::sin(a))}),
                  RGB(0, 255, 0)) << degrees;
    }
    // (140,60) lies in green's span and (250,120) in red's; both are back to half intensity.
    EXPECT_EQ(dlg.frame.At({140, 60}), RGB(0, 128, 0));
    EXPECT_EQ(dlg.frame.At({250, 120}), RGB(128, 0, 0));
    SavePng("gauge-fallen-18.png");
}

TEST_F(TachometerTest, ReachingTheRedlineExactlyLightsOnlyTheGreen)
{
    dlg.DrawGaugeBackground();
    // One rise of 15 lands exactly on the redline at 130.
    dlg.m_nGaugeAngle = 115;
    auto scripts = Updates(130, 1);
    // At 130 itself red is not lit, only green.
    EXPECT_THAT(scripts[0], ElementsAreArray(Lit({{kLitGreen, "pie (223,52) (10,150)"}})));
}

TEST_F(TachometerTest, TargetsBeyondTheEndsKeepRepaintingTheEnd)
{
    dlg.DrawGaugeBackground();
    // 175 steps to 180 and then stays there.
    dlg.m_nGaugeAngle = 175;
    auto scripts = Updates(250, 3);
    EXPECT_EQ(dlg.m_nGaugeAngle, 180);
    // Unlike a gauge resting on its target, each update still repaints, and the lifted right end
    // (270,148) starts the red wedge.
    for (const auto& script : scripts)
        EXPECT_THAT(script, ElementsAreArray(Lit({{kLitRed, "pie (270,148) (223,52)"}, {kLitGreen, "pie (223,52) (10,150)"}})));

    dlg.m_nGaugeAngle = 3;
    // 3 falls to 0 and stays; each update repaints everything unlit down to the lifted left end
    // (10,148).
    scripts = Updates(-40, 3);
    EXPECT_EQ(dlg.m_nGaugeAngle, 0);
    for (const auto& script : scripts)
        EXPECT_THAT(script, ElementsAreArray(Lit({{kUnlitRed, "pie (270,150) (222,52)"}, {kUnlitGreen, "pie (223,52) (10,148)"}})));
}

TEST_F(TachometerTest, NothingIsDrawnOutsideTheClientArea)
{
    dlg.DrawGaugeBackground();
    // 180, then 20 swings between 400 and -400, drive the gauge to both ends and back.
    dlg.UpdateGauge(180);
    for (int i = 0; i < 20; ++i)
        dlg.UpdateGauge(i % 2 ? 400 : -400);
    const gdi::Surface& s = dlg.frame.surface;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            // The client rectangle on the surface spans x 2 to 281 and y 2 to 157; only pixels
            // outside it are checked.
            bool inside = x >= 2 && x < 282 && y >= 2 && y < 158;
            if (!inside) {
                // ASSERT stops at the first stray pixel, so a failure reports one position rather
                // than thousands.
                ASSERT_EQ(gdi::ColorFromPixel(s.Pixel(x, y)), kOutside) << x << "," << y;
            }
        }
}

TEST_F(TachometerTest, WithoutADrawingContextTheAngleStillSteps)
{
    // Every GetDC now returns null.
    dlg.frame.refuseDC = true;
    dlg.DrawGaugeBackground();
    dlg.UpdateGauge(100);
    // The step from 0 to 15 is kept though nothing is drawn.
    EXPECT_EQ(dlg.m_nGaugeAngle, 15);
    // The redline point is worked out even without a context.
    EXPECT_EQ(dlg.m_ptRedline.x, 223);
    EXPECT_THAT(dlg.frame.calls, IsEmpty());
}

TEST_F(TachometerTest, TheObserverIsToldEachAngleTheGaugeStepsTo)
{
    std::vector<int> told;
    dlg.TellGaugeAngle([&](int angle) { told.push_back(angle); });
    dlg.frame.refuseDC = true;  // told whether or not anything is drawn
    Updates(40, 4);
    Updates(30, 3);
    // Toward 40 the angle goes 15, 30, 40, 40 and toward 30 it goes 35, 30, 30: the observer hears
    // each change but not an update that leaves the angle where it was.
    EXPECT_THAT(told, ElementsAre(15, 30, 40, 35, 30));
}

TEST_F(TachometerTest, AFrameTooSmallForARadiusDrawsNothing)
{
    // As width 22 gives r 1 below, these widths leave no radius; neither call draws or leaves a
    // context open, yet the angle still steps.
    for (int width : {21, 20, 1, 0}) {
        GaugeDlg small;
        small.frame.width = width;
        small.frame.height = 4;
        small.DrawGaugeBackground();
        small.UpdateGauge(100);
        EXPECT_EQ(small.m_nGaugeAngle, 15);
        EXPECT_THAT(small.frame.calls, IsEmpty()) << width;
        EXPECT_EQ(small.frame.openDCs, 0);
    }
    GaugeDlg smallest;
    smallest.frame.width = 22;  // R = 1
    smallest.DrawGaugeBackground();
    // The smallest keeps the default height 156.
    EXPECT_FALSE(smallest.frame.calls.empty());
}

TEST_F(TachometerTest, AnUpdateBeforeAnyBackgroundUsesTheRedlineTheBackgroundWould)
{
    // With no background drawn, the update works out the redline point itself and stores it as the
    // background would.
    dlg.UpdateGauge(140);
    EXPECT_EQ(dlg.m_ptRedline.x, 223);
    EXPECT_EQ(dlg.m_ptRedline.y, 52);
    // The first step from 0 is 15, below the redline, so only green is lit.
    EXPECT_THAT(Script(dlg.frame.calls), ElementsAreArray(Lit({{kLitGreen, "pie (15,118) (10,150)"}})));
}


// Gauges drawn by the platform's own GDI, each after a background drawing and runs of updates:
// the same sequence on a client of the same size gives the same picture, pixel for pixel.
TEST(TachometerPixels, MatchPlatformRenderings)
{
    struct Run {
        int target;
        int count;
    };
    struct Case {
        const char* file;
        int width;
        int height;
        std::vector<Run> runs;
    } cases[] = {
        {"gauge-120x70-bg-then-6x-update-90.png", 120, 70, {{90, 6}}},
        {"gauge-199x111-bg-12x-update-140-then-37x-update-19.png", 199, 111, {{140, 12}, {19, 37}}},
        {"gauge-280x156-bg-then-12x-update-140.png", 280, 156, {{140, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The reference images are kept in the source tree and must match the client's size
        // exactly.
        gdi::PngRead reference = gdi::ReadPng(std::string(ZORBO_SOURCE_DIR "/tests/engine/data/gdi/") + c.file);
        ASSERT_TRUE(reference.surface) << reference.error;
        ASSERT_EQ(reference.surface->Width(), c.width);
        ASSERT_EQ(reference.surface->Height(), c.height);

        GaugeDlg dlg;
        dlg.frame.width = c.width;
        dlg.frame.height = c.height;
        // The surface is rebuilt with the same 2-pixel margin on each side for the case's size.
        dlg.frame.surface = gdi::Surface(c.width + 4, c.height + 4, gdi::PixelFromColor(kOutside));
        dlg.DrawGaugeBackground();
        for (const Run& run : c.runs)
            for (int i = 0; i < run.count; ++i)
                dlg.UpdateGauge(run.target);

        // Our client area alone, copied so a mismatch can be written out beside the reference.
        gdi::Surface drawn(c.width, c.height);
        int differing = 0;
        std::ostringstream first;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const COLORREF ours = dlg.frame.At({x, y});
                const COLORREF theirs = gdi::ColorFromPixel(reference.surface->Pixel(x, y));
                drawn.Row(y)[x] = gdi::PixelFromColor(ours);
                if (ours == theirs)
                    continue;
                // Only the first 8 differing pixels are listed, ours before the reference's
                // colour.
                if (++differing <= 8)
                    first << " (" << x << "," << y << ") " << Colour(ours) << " for " << Colour(theirs);
            }
        EXPECT_EQ(differing, 0) << "pixels differ, first:" << first.str();
        // On a mismatch our picture goes to the test output directory under "drawn-" plus the
        // reference's name.
        if (differing)
            gdi::WritePng(drawn, std::string(ENGINE_TEST_OUTPUT_DIR "/drawn-") + c.file);
    }
}

}  // namespace
