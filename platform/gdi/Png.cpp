// libpng's simplified API keeps its setjmp/longjmp inside libpng, so no jump ever crosses a
// C++ frame of ours; errors come back as a flag and a message in the png_image.
#include "gdi/Png.h"

#include "os/Files.h"
#include "text/Printable.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace gdi {
namespace {

// Zeroed with the version set, as libpng's simplified API requires before a begin_read or write
// call.
png_image NewImage()
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

// err is the errno taken right after the failed fopen, before any other call can change it.
std::string OpenError(const std::string& path, const char* what, int err)
{
    return "cannot open " + text::Printable(path) + " for " + what + ": " + std::strerror(err);
}

}  // namespace

PngWrite WritePng(const Surface& surface, const std::string& path, bool withAlpha)
{
    // Packed bytes R, G, B (then A with withAlpha), row after row with no padding: 0x80FF2010
    // becomes FF 20 10, plus 80 with alpha.
    std::vector<png_byte> rgb;
    rgb.reserve(static_cast<std::size_t>(surface.Width()) * surface.Height() * (withAlpha ? 4 : 3));
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            const std::uint32_t p = surface.Row(y)[x];
            rgb.push_back(static_cast<png_byte>(p >> 16));
            rgb.push_back(static_cast<png_byte>(p >> 8));
            rgb.push_back(static_cast<png_byte>(p));
            if (withAlpha)
                rgb.push_back(static_cast<png_byte>(p >> 24));
        }
    }

    // Written beside the file and renamed over it: a failed write leaves what was there.
    std::string why;
    std::unique_ptr<os::FileReplacement> file = os::FileReplacement::Begin(path, why);
    if (!file)
        return {false, "cannot open " + text::Printable(path) + " for writing: " + why};
    png_image image = NewImage();
    image.width = static_cast<png_uint_32>(surface.Width());
    image.height = static_cast<png_uint_32>(surface.Height());
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Row stride 0 means packed rows, as built above; no colormap is passed.
    const bool written = png_image_write_to_stdio(&image, file->Stream(), 0, rgb.data(), 0, nullptr) != 0;
    if (!written)
        why = image.message;
    png_image_free(&image);
    if (written && file->Commit(why))
        return {true, {}};
    return {false, "cannot write PNG " + text::Printable(path) + ": " + why};
}

PngRead ReadPng(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {std::nullopt, OpenError(path, "reading", errno)};
    png_image image = NewImage();
    std::vector<png_byte> rgb;
    // The format is set only after begin_read has read the header, so finish_read converts
    // whatever the file holds into three 8-bit channels, in a buffer sized by PNG_IMAGE_SIZE.
    bool ok = png_image_begin_read_from_stdio(&image, file) != 0;
    if (ok) {
        image.format = PNG_FORMAT_RGB;
        rgb.assign(PNG_IMAGE_SIZE(image), 0);
        ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    // Copied out before freeing; the reader and the file are both released on every path past the
    // open.
    const std::string message = image.message;
    png_image_free(&image);
    std::fclose(file);
    if (!ok)
        return {std::nullopt, "cannot read PNG " + text::Printable(path) + ": " + message};

    Surface surface(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_byte* p = rgb.data();
    for (int y = 0; y < surface.Height(); ++y) {
        // p walks the packed buffer three bytes a pixel; the top byte of each surface pixel stays
        // 0.
        for (int x = 0; x < surface.Width(); ++x, p += 3)
            surface.Row(y)[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return {std::move(surface), {}};
}

}  // namespace gdi
