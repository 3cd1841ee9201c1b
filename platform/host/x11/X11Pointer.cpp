#include "host/x11/X11Pointer.h"

#include "host/x11/X11Connection.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace host {

std::unique_ptr<X11Pointer> X11Pointer::Open()
{
    Display* display = nullptr;
    RetryWhileServerResets([&display] { return (display = XOpenDisplay(nullptr)) != nullptr; });
    return display ? std::unique_ptr<X11Pointer>(new X11Pointer(display)) : nullptr;
}

X11Pointer::~X11Pointer()
{
    XCloseDisplay(static_cast<Display*>(m_display));
}

std::optional<Point> X11Pointer::Query(unsigned int& sequence) const
{
    // Through XCB: one write and one read. Xlib would also look for events after the answer,
    // a read more each time, and this connection asks for none.
    auto* display = static_cast<Display*>(m_display);
    xcb_connection_t* c = XGetXCBConnection(display);
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, static_cast<xcb_window_t>(DefaultRootWindow(display)));
    sequence = cookie.sequence;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, cookie, nullptr);
    // What the server sends unasked (a keyboard mapping changed) or refused (an image for a
    // window just destroyed) is of no use here: let it go without reading any further.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c))
        std::free(event);
    if (!reply)
        return std::nullopt;
    const Point p{reply->root_x, reply->root_y};
    std::free(reply);
    return p;
}

int X11Pointer::Depth() const
{
    auto* display = static_cast<Display*>(m_display);
    return DefaultDepth(display, DefaultScreen(display));
}

std::string X11Pointer::Resources() const
{
    const char* resources = XResourceManagerString(static_cast<Display*>(m_display));
    return resources ? resources : "";
}

}  // namespace host
