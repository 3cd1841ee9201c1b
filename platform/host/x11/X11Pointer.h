#pragma once
// The pointer's true position on an X server, asked of the server itself: SDL's cached global
// pointer misses warps made by other programs. Kept apart so that Xlib's macros stay here.

#include "host/Host.h"

#include <memory>
#include <string>

namespace host {

class X11Pointer {
public:
    // Null when there is no X server to ask.
    static std::unique_ptr<X11Pointer> Open();
    ~X11Pointer();

    // On the whole X screen (all monitors); nothing when the server does not answer. `sequence`
    // gets the request's number: its answer follows everything sent before it on this connection.
    std::optional<Point> Query(unsigned int& sequence) const;
    // The Xlib connection, for the images shown on it (X11Images).
    void* Connection() const { return m_display; }
    // Bits per pixel of the default screen's colours.
    int Depth() const;
    // The server's resources as xrdb leaves them (RESOURCE_MANAGER): "name:\tvalue" lines;
    // empty when there are none.
    std::string Resources() const;

private:
    explicit X11Pointer(void* display) : m_display(display) {}
    void* m_display;
};

}  // namespace host
