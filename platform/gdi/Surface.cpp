/*
 * Keeps a surface's pixels in one block through PixelAllocator. On Linux builds without the
 * address sanitizer, blocks of 64 kB or more come from an anonymous private mapping with its pages
 * already present, and smaller ones come from operator new. FreePixels picks its route from the
 * byte count alone, so it must be given the size that was allocated. Resize builds a whole new
 * block and copies the overlap into it before it replaces the old one.
 */
#include "gdi/Surface.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZORBO_MAP_PIXELS 0  // the address checker guards only what its own allocator hands out
#elif defined(__linux__)
#define ZORBO_MAP_PIXELS 1
#else
#define ZORBO_MAP_PIXELS 0
#endif

namespace gdi {
#if ZORBO_MAP_PIXELS
namespace {

// Below this, the allocator's own free lists serve better than the kernel.
constexpr std::size_t kMappedBytes = 64 * 1024;

}  // namespace
#endif

void* AllocatePixels(std::size_t bytes)
{
#if ZORBO_MAP_PIXELS
    if (bytes >= kMappedBytes) {
        // MAP_POPULATE has the kernel fault the pages in during this call. A failed mapping is
        // turned into bad_alloc, as operator new would report it.
        void* pixels = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (pixels == MAP_FAILED)
            throw std::bad_alloc();
        return pixels;
    }
#endif
    return ::operator new(bytes);
}

void FreePixels(void* pixels, std::size_t bytes) noexcept
{
#if ZORBO_MAP_PIXELS
    if (bytes >= kMappedBytes) {
        ::munmap(pixels, bytes);
        return;
    }
#endif
    ::operator delete(pixels, bytes);
}

Surface::Surface(int width, int height, std::uint32_t fill)
{
    Resize(width, height, fill);
}

void Surface::Resize(int width, int height, std::uint32_t fill)
{
    assert(width >= 0 && height >= 0);
    std::vector<std::uint32_t, PixelAllocator<std::uint32_t>> pixels(static_cast<std::size_t>(width) * height, fill);
    const int keepW = std::min(width, m_width);
    const int keepH = std::min(height, m_height);
    // Row reads the old m_width and asserts against the old m_height, so this copy must run before
    // they are replaced below. Example: 4×3 resized to 2×5 keeps 2×3, and row y lands at offset
    // y×2.
    for (int y = 0; y < keepH; ++y)
        std::copy_n(Row(y), keepW, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
}

void Surface::Fill(std::uint32_t pixel)
{
    std::fill(m_pixels.begin(), m_pixels.end(), pixel);
}

std::uint32_t Surface::Pixel(int x, int y) const
{
    assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
    return Row(y)[x];
}

std::uint32_t* Surface::Row(int y)
{
    assert(y >= 0 && y < m_height);
    return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_width;
}

const std::uint32_t* Surface::Row(int y) const
{
    assert(y >= 0 && y < m_height);
    return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_width;
}

}  // namespace gdi
