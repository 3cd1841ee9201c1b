#pragma once
// What the desktop reads from a window on X before it maps it (ICCCM, EWMH, the freedesktop
// startup notification): its class, its kind, its owner, its icon, where it may be placed.
// Kept apart so that Xlib's macros stay here. `display` is an Xlib Display*.

#include "host/Host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The desktop entry's id. A window's WM_CLASS class is the same, and so is the entry's
// StartupWMClass: docks match a window to its entry by either.
inline constexpr const char* kDesktopId = "io.github.zorbo.Zorbo";
// WM_CLASS's instance name: the program's name, as X resources address it.
inline constexpr const char* kInstanceName = "zorbo";

// Sets a window's class and background (0xRRGGBB, which the server paints when it maps the
// window); leaves its position to the window manager (no user- or program-specified position);
// and, for a dialog, makes it modal and transient for `owner`, out of the taskbar, with no
// minimise or maximise button. Before the window is mapped.
void PrepareX11Window(void* display, unsigned long window, WindowRole::Kind kind, unsigned long owner,
                      std::uint32_t background);

// _NET_WM_ICON: every size, so that the desktop scales none of them up. The property's data is
// made apart from setting it, which takes a while for the largest sizes.
std::vector<long> X11IconData(const std::vector<Image>& sizes);
void SetX11Icon(void* display, unsigned long window, const std::vector<long>& data);

// The launcher's startup sequence: the window that ends it carries its id (before it is mapped),
// and once it is shown the sequence is ended with a "remove" message to the root window.
void SetX11StartupId(void* display, unsigned long window, const std::string& id);
void EndX11Startup(void* display, const std::string& id);

// The "remove" message as the startup notification protocol words it, value quoted when needed.
std::string StartupRemoveMessage(const std::string& id);

}  // namespace host
