/*
 * Holds an Xlib connection of its own, separate from SDL's, and answers three questions from it:
 * where the pointer is on the default root window, the default screen's depth, and the server's
 * resource string.
 */
#include "host/sdl/X11Pointer.h"

#include "host/sdl/X11Connection.h"

#include <X11/Xlib.h>

namespace host {

std::unique_ptr<X11Pointer> X11Pointer::Open()
{
    Display* display = nullptr;
    // The lambda stores each attempt's result, so if every attempt fails `display` stays null and
    // Open returns null.
    RetryWhileServerResets([&display] { return (display = XOpenDisplay(nullptr)) != nullptr; });
    return display ? std::unique_ptr<X11Pointer>(new X11Pointer(display)) : nullptr;
}

X11Pointer::~X11Pointer()
{
    XCloseDisplay(static_cast<Display*>(m_display));
}

std::optional<Point> X11Pointer::Query() const
{
    auto* display = static_cast<Display*>(m_display);
    ::Window root, child;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    // Xlib answers false when the pointer is on another screen than this root, which gives no
    // position.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask))
        return std::nullopt;
    return Point{rootX, rootY};
}

int X11Pointer::Depth() const
{
    auto* display = static_cast<Display*>(m_display);
    return DefaultDepth(display, DefaultScreen(display));
}

std::string X11Pointer::Resources() const
{
    const char* resources = XResourceManagerString(static_cast<Display*>(m_display));
    // Null when the server holds no resources, which becomes an empty string.
    return resources ? resources : "";
}

}  // namespace host
