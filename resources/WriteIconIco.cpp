// Writes icon 128 as a Windows .ico at each size given, for the programs' icon resource: bitmaps
// up to 128 pixels, PNG above, where a bitmap would be a quarter of a megabyte.

#include "resources/IconFile.h"
#include "resources/ZorboIcon.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace {

// Unpacks each ARGB word into R, G, B, A bytes, then encodes with libpng's simplified API in two
// passes: one for an upper bound on the size, one into a buffer of that size, which is then
// trimmed to the bytes used.
std::optional<std::vector<std::uint8_t>> EncodePng(const gdi::Icon& icon)
{
    std::vector<std::uint8_t> rgba;
    rgba.reserve(icon.argb.size() * 4);
    for (const std::uint32_t pixel : icon.argb)
        for (const int shift : {16, 8, 0, 24})
            rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));

    // The simplified API wants a zeroed struct with the version set before width, height and
    // format.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(icon.width);
    image.height = static_cast<png_uint_32>(icon.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "write-icon-ico: PNG of %d pixels: %s\n", icon.width, image.message);
        return std::nullopt;
    }
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "write-icon-ico: PNG of %d pixels: %s\n", icon.width, image.message);
        return std::nullopt;
    }
    png.resize(size);
    return png;
}

}  // namespace

// A non-numeric size becomes 0 through atoi and fails the range check; with no sizes the usage
// also covers a missing output path, so argv[1] exists below.
int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int arg = 2; arg < argc; ++arg)
        sizes.push_back(std::atoi(argv[arg]));
    bool valid = !sizes.empty();
    for (const int size : sizes)
        valid = valid && size >= 1 && size <= 256;
    if (!valid) {
        std::fprintf(stderr, "usage: write-icon-ico FILE.ico SIZE... (each 1..256)\n");
        return 2;
    }

    std::vector<resources::IconFileImage> images;
    // Images keep the command line's order, which becomes the directory's order.
    for (const int size : sizes) {
        const gdi::Icon icon = resources::RenderZorboIconArgb(size);
        if (size <= 128) {
            images.push_back(resources::IconFileBitmap(icon));
            continue;
        }
        std::optional<std::vector<std::uint8_t>> png = EncodePng(icon);
        // Returns before the output file is opened, so no partial icon is written.
        if (!png)
            return 1;
        images.push_back(resources::IconFilePng(size, size, std::move(*png)));
    }
    const std::vector<std::uint8_t> bytes = resources::EncodeIconFile(images);
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close, so it catches a file that could not be opened as well as a failed
    // write.
    if (!file) {
        std::fprintf(stderr, "write-icon-ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
