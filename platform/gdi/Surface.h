#pragma once
// A window's or control's persistent picture: 32-bit pixels 0x00RRGGBB, row by row with no
// padding, so the host can hand the rows to SDL as they are.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

// Where a surface keeps its pixels. A window's picture is hundreds of kilobytes of memory first
// touched at once, and a page fault for each 4 kB of it is a large share of the start-up on some
// machines: pictures of that size are mapped with their pages already present, in one request.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* pixels, std::size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept
    {
        return true;
    }
};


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
    std::vector<std::uint32_t, PixelAllocator<std::uint32_t>> m_pixels;
};

}  // namespace gdi
