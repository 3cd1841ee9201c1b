#include "resources/ZorboIcon.h"

#include "resources/ZorboIconScene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace resources {
namespace {

// The 6 × 6 × 6 colour cube first (so index 0 is black), then eight greys in each of the
// five gaps between the cube's own six greys.
std::array<std::uint32_t, 256> FixedPalette()
{
    std::array<std::uint32_t, 256> palette{};
    std::size_t n = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[n++] = static_cast<std::uint32_t>((r * 51) << 16 | (g * 51) << 8 | b * 51);
    for (int gap = 0; gap < 5; ++gap) {
        for (int j = 1; j <= 8; ++j) {
            const int v = gap * 51 + (j * 51 + 4) / 9;
            palette[n++] = static_cast<std::uint32_t>(v << 16 | v << 8 | v);
        }
    }
    return palette;
}

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

std::uint8_t Nearest(const std::array<std::uint32_t, 256>& palette, std::uint32_t colour)
{
    // Weights roughly follow how strongly the eye sees each primary.
    std::uint8_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = Channel(colour, 16) - Channel(palette[i], 16);
        const long dg = Channel(colour, 8) - Channel(palette[i], 8);
        const long db = Channel(colour, 0) - Channel(palette[i], 0);
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

struct Coverage {
    int covered = 0;  // samples that hit a layer
    int r = 0, g = 0, b = 0;

    // The mean colour of the samples that hit.
    std::uint32_t Colour() const
    {
        const auto mean = [this](int sum) {
            return static_cast<std::uint32_t>((sum + covered / 2) / covered);
        };
        return mean(r) << 16 | mean(g) << 8 | mean(b);
    }
};

// Samples pixel (x, y) at sub × sub points; `scale` takes a pixel to the layout's units.
Coverage Cover(const std::vector<icon::Layer>& layers, int x, int y, int sub, double scale)
{
    Coverage c;
    for (int sy = 0; sy < sub; ++sy) {
        for (int sx = 0; sx < sub; ++sx) {
            const double px = (x + (sx + 0.5) / sub) * scale;
            const double py = (y + (sy + 0.5) / sub) * scale;
            if (const auto colour = icon::SceneColourAt(layers, px, py)) {
                ++c.covered;
                c.r += Channel(*colour, 16);
                c.g += Channel(*colour, 8);
                c.b += Channel(*colour, 0);
            }
        }
    }
    return c;
}

// Every flat colour of the scene is a palette entry, so flat areas survive quantising exactly.
PalettedImage Render(const icon::Layout& layout, const std::array<std::uint32_t, 256>& palette)
{
    const int sub = layout.samples;
    const std::vector<icon::Layer> layers = icon::Scene(layout);
    const int n = layout.size;
    const auto pixels = static_cast<std::size_t>(n) * n;
    PalettedImage image{n, n, palette, std::vector<std::uint8_t>(pixels),
                        std::vector<bool>(pixels)};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const Coverage c = Cover(layers, x, y, sub, 1.0);
            const std::size_t at = static_cast<std::size_t>(y) * n + x;
            // A 1-bit mask: half covered or more is drawn; the colour is that of what covers
            // it, since the outlines already darken the edges.
            if (c.covered * 2 < sub * sub) {
                image.transparent[at] = true;
                image.indices[at] = 0;
                continue;
            }
            image.indices[at] = Nearest(palette, c.Colour());
        }
    }
    return image;
}

// The hand-placed layout nearest in size, larger on a tie: a small icon keeps the bolder
// shapes of a small layout, a large one the detail of the largest.
const icon::Layout& NearestLayout(int size)
{
    const icon::Layout* best = nullptr;
    for (const auto* layouts : {&icon::Layouts(), &icon::DesktopLayouts()})
        for (const icon::Layout& layout : *layouts)
            if (!best || std::abs(layout.size - size) < std::abs(best->size - size) ||
                (std::abs(layout.size - size) == std::abs(best->size - size) && layout.size > best->size))
                best = &layout;
    return *best;
}

}  // namespace

std::vector<PalettedImage> RenderZorboIconImages()
{
    const auto palette = FixedPalette();
    std::vector<PalettedImage> out;
    for (const icon::Layout& layout : icon::Layouts())
        out.push_back(Render(layout, palette));
    return out;
}

gdi::Icon RenderZorboIconArgb(int size)
{
    // 16 × 16 samples give coverage in 257 steps, as fine as 8-bit alpha, and take a few
    // seconds at 256 pixels: once a build.
    constexpr int kSub = 16;
    const icon::Layout& layout = NearestLayout(size);
    const std::vector<icon::Layer> layers = icon::Scene(layout);
    const double scale = static_cast<double>(layout.size) / size;
    gdi::Icon image{size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Coverage c = Cover(layers, x, y, kSub, scale);
            if (c.covered == 0)
                continue;
            const auto alpha = static_cast<std::uint32_t>((c.covered * 255 + kSub * kSub / 2) / (kSub * kSub));
            image.argb[static_cast<std::size_t>(y) * size + x] = alpha << 24 | c.Colour();
        }
    }
    return image;
}

gdi::Icon ToIcon(const PalettedImage& image)
{
    gdi::Icon icon{image.width, image.height, {}};
    icon.argb.resize(image.indices.size());
    for (std::size_t i = 0; i < image.indices.size(); ++i)
        icon.argb[i] = image.transparent[i] ? 0u : 0xFF000000u | image.palette[image.indices[i]];
    return icon;
}

}  // namespace resources
