// What one engine tick costs the dialog's two status lines: each static control fills its face
// and draws its text ("Y = 92", "Period = 5, Freq = 185"), as look::DrawStaticText does; and the
// same with the text blended over the face, as text over a picture is drawn.
//   build/tests/gdi/text_benchmark

#include "afx/look/Edges.h"
#include "afx/look/Label.h"
#include "engine/EngineModel.h"
#include "gdi/CDC.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A control's rectangle in dialog units, in the dialog's pixels.
RECT Mapped(int x, int y, int cx, int cy)
{
    const gdi::BaseUnits base = gdi::DialogBaseUnits(gdi::Font::Dialog());
    const auto px = [&](int du) { return static_cast<LONG>((du * base.x + 2) / 4); };
    const auto py = [&](int du) { return static_cast<LONG>((du * base.y + 4) / 8); };
    return {px(x), py(y), px(x) + px(cx), py(y) + py(cy)};
}

struct StatusLines {
    gdi::Surface dialog{480, 300, gdi::PixelFromColor(RGB(192, 192, 192))};
    RECT status = Mapped(7, 131, 113, 8);
    RECT frequency = Mapped(159, 130, 102, 9);
    std::vector<std::string> throttles;
    std::vector<std::string> frequencies;

    StatusLines()
    {
        // The throttle wandering near the top and the engine following it: a handful of texts,
        // each drawn many times.
        for (int n = 0; n < 8; ++n) {
            throttles.push_back("Y = " + std::to_string(92 + n));
            frequencies.push_back(engine::FrequencyText(5000 + 250 * static_cast<DWORD>(n)));
        }
    }

    // Out of line, so that callgrind can give the cost of one paint.
    [[gnu::noinline]] void Paint(const RECT& rect, const std::string& text, bool blended)
    {
        CDC dc(dialog, {rect.left, rect.top}, rect.right - rect.left, rect.bottom - rect.top);
        if (blended) {
            look::FillFace(dc, dc.GetClipBox());
            look::DrawLabel(dc, dc.GetClipBox(), text, DT_LEFT | DT_TOP | DT_WORDBREAK, true);
        } else {
            look::DrawStaticText(dc, dc.GetClipBox(), text, false, true);
        }
    }
};

void Ticks(benchmark::State& state, bool blended)
{
    StatusLines lines;
    std::size_t tick = 0;
    for (auto _ : state) {
        const std::size_t n = tick++ % lines.throttles.size();
        lines.Paint(lines.status, lines.throttles[n], blended);
        lines.Paint(lines.frequency, lines.frequencies[n], blended);
        benchmark::DoNotOptimize(lines.dialog.Row(0));
    }
}

void OneTick(benchmark::State& state)
{
    Ticks(state, false);
}
BENCHMARK(OneTick);

void OneTickBlended(benchmark::State& state)
{
    Ticks(state, true);
}
BENCHMARK(OneTickBlended);

}  // namespace

BENCHMARK_MAIN();
