/*
 * Tests the drawing context and its pens and brushes: stock objects are shared fixed instances, a
 * new context starts with the black pen and white brush, each selection returns what it replaces,
 * an object may not be deleted or destroyed while selected, and a context that ends lets go of
 * what it holds. The recorder tests check that once Record is given a log, each call is stored
 * with the pen and brush colours in force after it, and that entries print on one readable line.
 */
#include "gdi/CDC.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Null pen and brush report black yet draw nothing; each stock index maps to one shared object,
// which SelectStockObject puts in place.
TEST(StockObjects, AreFixedObjectsOfTheirKindAndColour)
{
    const struct {
        int index;
        CGdiObject::Kind kind;
        COLORREF color;
        bool drawsNothing;
    } cases[] = {
        {WHITE_BRUSH, CGdiObject::Kind::Brush, RGB(255, 255, 255), false},
        {LTGRAY_BRUSH, CGdiObject::Kind::Brush, RGB(192, 192, 192), false},
        {GRAY_BRUSH, CGdiObject::Kind::Brush, RGB(128, 128, 128), false},
        {DKGRAY_BRUSH, CGdiObject::Kind::Brush, RGB(64, 64, 64), false},
        {BLACK_BRUSH, CGdiObject::Kind::Brush, RGB(0, 0, 0), false},
        {NULL_BRUSH, CGdiObject::Kind::Brush, RGB(0, 0, 0), true},
        {WHITE_PEN, CGdiObject::Kind::Pen, RGB(255, 255, 255), false},
        {BLACK_PEN, CGdiObject::Kind::Pen, RGB(0, 0, 0), false},
        {NULL_PEN, CGdiObject::Kind::Pen, RGB(0, 0, 0), true},
    };
    gdi::Surface s(1, 1);
    CDC dc(s);
    for (const auto& c : cases) {
        dc.SelectStockObject(c.index);
        if (c.kind == CGdiObject::Kind::Pen) {
            CPen* pen = dc.GetCurrentPen();
            EXPECT_EQ(pen, CPen::Stock(c.index));
            EXPECT_EQ(pen->Color(), c.color) << c.index;
            EXPECT_EQ(pen->DrawsNothing(), c.drawsNothing) << c.index;
        } else {
            CBrush* brush = dc.GetCurrentBrush();
            EXPECT_EQ(brush, CBrush::Stock(c.index));
            EXPECT_EQ(brush->Color(), c.color) << c.index;
            EXPECT_EQ(brush->DrawsNothing(), c.drawsNothing) << c.index;
        }
        // StockIndex maps a stock object back to the index it came from.
        EXPECT_EQ(CPen::Stock(BLACK_PEN)->StockIndex(), BLACK_PEN);
    }
}

TEST(CDC, StartsWithTheBlackPenAndTheWhiteBrush)
{
    // The surface starts green so both pixels checked below prove drawing happened.
    gdi::Surface s(3, 3, 0x00FF00);
    CDC dc(s);
    EXPECT_EQ(dc.GetCurrentPen(), CPen::Stock(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentBrush(), CBrush::Stock(WHITE_BRUSH));
    // The 3 by 3 rectangle is outlined with the black pen at (0,0) and filled with the white brush
    // at its middle (1,1).
    dc.Rectangle(0, 0, 3, 3);
    EXPECT_EQ(s.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(s.Pixel(1, 1), 0xFFFFFFu);
}

TEST(CDC, SelectingReturnsWhatWasSelectedBefore)
{
    gdi::Surface s(1, 1);
    CDC dc(s);
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));

    EXPECT_EQ(dc.SelectObject(&pen), CPen::Stock(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(&brush), CBrush::Stock(WHITE_BRUSH));
    // Selecting a stock object also hands back what it replaces, here our own pen.
    EXPECT_EQ(dc.SelectStockObject(NULL_PEN), &pen);
    EXPECT_EQ(dc.SelectStockObject(BLACK_BRUSH), &brush);
    EXPECT_EQ(dc.SelectObject(&brush), CBrush::Stock(BLACK_BRUSH));
    // SelectObject takes a stock pen as well; what comes back is the null pen selected just
    // before.
    EXPECT_EQ(dc.SelectObject(CPen::Stock(WHITE_PEN)), CPen::Stock(NULL_PEN));
    EXPECT_EQ(dc.SelectStockObject(WHITE_BRUSH), &brush);

    // The pen was replaced by the null pen, so it can be deleted once; a second delete reports
    // FALSE.
    EXPECT_EQ(pen.DeleteObject(), TRUE) << "no longer selected";
    EXPECT_EQ(pen.DeleteObject(), FALSE) << "already deleted";
}

TEST(CDC, DestroyingASelectedPenIsAProgrammingMistake)
{
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out";
#else
    // The threadsafe style runs each death test in a freshly started copy of the test binary
    // instead of a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            gdi::Surface s(1, 1);
            CDC dc(s);
            CPen pen(PS_SOLID, 1, 0);
            dc.SelectObject(&pen);
            pen.DeleteObject();
        },
        "still selected");
    // Destroying a selected brush trips the same check as deleting a selected pen.
    EXPECT_DEATH(
        {
            gdi::Surface s(1, 1);
            CDC dc(s);
            auto brush = std::make_unique<CBrush>(RGB(0, 0, 0));
            dc.SelectObject(brush.get());
            brush.reset();
        },
        "still selected");
#endif
}

TEST(CDC, ADrawingContextThatEndsLetsGoOfItsObjects)
{
    CPen pen(PS_SOLID, 1, 0);
    {
        gdi::Surface s(1, 1);
        CDC dc(s);
        // Left selected when the context goes out of scope; the delete below succeeds only because
        // the context let go of it.
        dc.SelectObject(&pen);
    }
    EXPECT_EQ(pen.DeleteObject(), TRUE);
}

TEST(Recorder, LogsEachCallWithItsPointsAndTheCurrentColours)
{
    gdi::Surface s(20, 20);
    std::vector<gdi::DrawCall> log;
    CDC dc(s);
    // Drawn before recording starts, so it is not logged.
    dc.FillSolidRect(0, 0, 5, 5, RGB(9, 9, 9));  // before recording
    dc.Record(&log);
    CPen pen(PS_SOLID, 1, RGB(128, 0, 0));
    CBrush brush(RGB(0, 128, 0));
    dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    dc.SelectObject(&brush);
    dc.SelectObject(&pen);
    dc.Pie(RECT{1, 2, 19, 30}, POINT{19, 10}, POINT{12, 3});
    dc.SelectStockObject(BLACK_BRUSH);
    dc.SelectStockObject(NULL_PEN);
    dc.MoveTo(1, 1);
    dc.LineTo(4, 5);
    dc.Rectangle(2, 3, 4, 5);
    dc.SetPixel(7, 8, RGB(1, 2, 3));
    // The icon's logged rectangle is its position plus its 2 by 1 size: (3,4)-(5,5).
    dc.DrawIcon(3, 4, gdi::Icon{2, 1, {0, 0}});
    dc.SelectObject(CPen::Stock(BLACK_PEN));
    // Recording stops; the SetPixel after it is not logged.
    dc.Record(nullptr);
    dc.SetPixel(0, 0, 0);

    using gdi::DrawOp;
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    const COLORREF red = RGB(128, 0, 0), green = RGB(0, 128, 0);
    // Each entry carries the colours in force after the call: the first shows the starting black
    // pen and white brush, selections show the new pair, and after NULL_PEN the pen is empty.
    // MoveTo adds no entry; its point becomes LineTo's from. A stock pen selected through
    // SelectObject is logged as SelectPen with its stock index.
    const std::vector<gdi::DrawCall> expected{
        {.op = DrawOp::FillSolidRect, .rect = {0, 0, 20, 20}, .color = black, .pen = black, .brush = white},
        {.op = DrawOp::SelectBrush, .pen = black, .brush = green},
        {.op = DrawOp::SelectPen, .pen = red, .brush = green},
        {.op = DrawOp::Pie, .rect = {1, 2, 19, 30}, .from = {19, 10}, .to = {12, 3}, .pen = red, .brush = green},
        {.op = DrawOp::SelectStock, .pen = red, .brush = black, .stock = BLACK_BRUSH},
        {.op = DrawOp::SelectStock, .pen = std::nullopt, .brush = black, .stock = NULL_PEN},
        {.op = DrawOp::LineTo, .from = {1, 1}, .to = {4, 5}, .brush = black},
        {.op = DrawOp::Rectangle, .rect = {2, 3, 4, 5}, .brush = black},
        {.op = DrawOp::SetPixel, .from = {7, 8}, .color = RGB(1, 2, 3), .brush = black},
        {.op = DrawOp::DrawIcon, .rect = {3, 4, 5, 5}, .brush = black},
        {.op = DrawOp::SelectPen, .pen = black, .brush = black, .stock = BLACK_PEN},
    };
    EXPECT_EQ(log, expected);
}

TEST(Recorder, PrintsEntriesForPeople)
{
    // A missing pen or brush prints as null, a colour as RGB(r,g,b).
    const struct {
        gdi::DrawCall call;
        const char* text;
    } cases[] = {
        {{.op = gdi::DrawOp::Pie, .rect = {10, 21, 270, 281}, .from = {270, 150}, .to = {222, 52},
          .pen = RGB(128, 0, 0), .brush = RGB(128, 0, 0)},
         "Pie (10,21)-(270,281) from (270,150) to (222,52) | pen RGB(128,0,0) brush RGB(128,0,0)"},
        {{.op = gdi::DrawOp::SelectStock, .pen = std::nullopt, .brush = RGB(0, 0, 0), .stock = 8},
         "SelectStockObject stock 8 | pen null brush RGB(0,0,0)"},
        {{.op = gdi::DrawOp::FillSolidRect, .rect = {0, 0, 2, 3}, .color = RGB(1, 2, 3)},
         "FillSolidRect (0,0)-(2,3) RGB(1,2,3) | pen null brush null"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << c.call;
        EXPECT_EQ(out.str(), c.text);
    }
}

}  // namespace
