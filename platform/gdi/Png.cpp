// libpng's simplified API keeps its setjmp/longjmp inside libpng, so no jump ever crosses a
// C++ frame of ours; errors come back as a flag and a message in the png_image.
#include "gdi/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace gdi {
namespace {

png_image NewImage()
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

std::string OpenError(const std::string& path, const char* what, int err)
{
    return "cannot open " + path + " for " + what + ": " + std::strerror(err);
}

// Where a picture goes. A regular file (or nothing yet) is replaced by renaming a finished
// temporary file over it, so a failed write leaves it as it was; a link keeps pointing at the
// picture, as the file it names is the one replaced. Anything else (a device, a pipe) cannot be
// renamed over and is written in place.
struct Target {
    std::string path;
    bool replace = true;
    mode_t mode = 0;  // of the file replaced: the picture keeps it
};

std::optional<Target> ResolveTarget(const std::string& path, int& err)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return Target{path, true, static_cast<mode_t>(0666 & ~mask)};
    }
    if (!S_ISREG(st.st_mode))
        return Target{path, false, 0};
    // Renaming would replace even a file we may not write: refuse as opening it would.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error || ::access(path.c_str(), W_OK) != 0) {
        err = error ? error.value() : errno;
        return std::nullopt;
    }
    return Target{real.string(), true, static_cast<mode_t>(st.st_mode & 07777)};
}

// A new file beside `target`, open for writing; its name in `temporary`.
std::FILE* OpenBeside(const Target& target, std::string& temporary)
{
    const std::filesystem::path at(target.path);
    const std::filesystem::path dir = at.has_parent_path() ? at.parent_path() : std::filesystem::path(".");
    temporary = (dir / ("." + at.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fchmod(fd, target.mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        const int err = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = err;
    }
    return file;
}

}  // namespace

PngWrite WritePng(const Surface& surface, const std::string& path, bool withAlpha)
{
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

    int err = 0;
    const std::optional<Target> target = ResolveTarget(path, err);
    if (!target)
        return {false, OpenError(path, "writing", err)};
    std::string temporary;
    std::FILE* file = target->replace ? OpenBeside(*target, temporary) : std::fopen(path.c_str(), "wb");
    if (!file)
        return {false, OpenError(path, "writing", errno)};
    png_image image = NewImage();
    image.width = static_cast<png_uint_32>(surface.Width());
    image.height = static_cast<png_uint_32>(surface.Height());
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
    const std::string message = written ? "" : image.message;
    png_image_free(&image);
    const bool closed = std::fclose(file) == 0;
    const int closeErr = errno;
    if (written && closed && (temporary.empty() || std::rename(temporary.c_str(), target->path.c_str()) == 0))
        return {true, {}};
    std::string why = !written ? message : closed ? std::string("cannot rename into place: ") + std::strerror(errno)
                                                  : std::string("close failed: ") + std::strerror(closeErr);
    // Only the program's own temporary file goes; what was at the path stays as it was.
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    return {false, "cannot write PNG " + path + ": " + why};
}

PngRead ReadPng(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {std::nullopt, OpenError(path, "reading", errno)};
    png_image image = NewImage();
    std::vector<png_byte> rgb;
    bool ok = png_image_begin_read_from_stdio(&image, file) != 0;
    if (ok) {
        image.format = PNG_FORMAT_RGB;
        rgb.assign(PNG_IMAGE_SIZE(image), 0);
        ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    const std::string message = image.message;
    png_image_free(&image);
    std::fclose(file);
    if (!ok)
        return {std::nullopt, "cannot read PNG " + path + ": " + message};

    Surface surface(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_byte* p = rgb.data();
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x, p += 3)
            surface.Row(y)[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return {std::move(surface), {}};
}

}  // namespace gdi
