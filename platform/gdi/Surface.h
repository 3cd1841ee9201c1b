#pragma once
// A window's or control's persistent picture: 32-bit pixels 0x00RRGGBB, row by row with no
// padding, so the host can hand the rows to SDL as they are.

#include <cstdint>
#include <vector>

namespace gdi {

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, std::uint32_t fill = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Keeps the pixels that still fit (top-left anchored); new pixels get `fill`.
    void Resize(int width, int height, std::uint32_t fill = 0);
    void Fill(std::uint32_t pixel);

    std::uint32_t Pixel(int x, int y) const;
    std::uint32_t* Row(int y);
    const std::uint32_t* Row(int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace gdi
