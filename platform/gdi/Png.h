#pragma once
// PNG snapshots of surfaces: 8-bit RGB files.

#include "gdi/Surface.h"

#include <optional>
#include <string>

namespace gdi {

struct PngWrite {
    bool ok = false;
    std::string error;  // on failure: the path and what went wrong
};

struct PngRead {
    std::optional<Surface> surface;  // set on success
    std::string error;               // on failure: the path and what went wrong
};

// With `withAlpha`, the top byte of each pixel is its opacity (as icons hold them).
PngWrite WritePng(const Surface& surface, const std::string& path, bool withAlpha = false);
// Any PNG; transparency is composited onto black.
PngRead ReadPng(const std::string& path);

}  // namespace gdi
