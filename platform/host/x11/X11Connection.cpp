/*
 * Replaces Xlib's process-ending handlers with ones that keep the program running. A refused
 * request is counted and printed only the first time. A lost connection hands one line of
 * explanation to a stored callback and then exits with code 1. The callbacks live in file-scope
 * globals that InstallX11ErrorHandlers sets, so until it runs the handlers can only print. The
 * other functions wrap Xlib and SDL calls on an untyped display pointer, retry opening while the
 * server resets, and poll the connection's descriptor beside a wake descriptor.
 */
#include "host/x11/X11Connection.h"

#include "text/Printable.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include <poll.h>

namespace host {

namespace {

// OnXConnectionLost takes this with std::exchange, which also empties it, so a lost-connection
// callback runs at most once.
std::function<void(const std::string&)> g_lost;
std::function<bool(unsigned long)> g_gone;
// Counts every error that `g_gone` does not excuse, not only the one that gets printed.
int g_errors = 0;

std::string RequestName(Display* display, int major)
{
    // When the database has no entry, Xlib copies in the default, which is the decimal code
    // itself, so an unknown request still prints as its number.
    char name[128] = "";
    const std::string code = std::to_string(major);
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), code.c_str(), name, sizeof name);
    return name;
}

int OnXError(Display* display, XErrorEvent* error)
{
    // Requests race with other clients: a window another program or the window manager has
    // just destroyed may still be addressed. Such a refusal harms nothing that follows.
    const bool noWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (noWindow && g_gone && g_gone(error->resourceid))
        return 0;
    if (g_errors++ == 0) {
        char text[128] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "zorbo: the X server refused a request (%s in %s, resource 0x%lx); going on\n", text,
                     RequestName(display, error->request_code).c_str(), error->resourceid);
    }
    // Xlib ignores the return value; returning instead of exiting is what lets the program go on.
    return 0;
}

int OnXConnectionLost(Display* display)
{
    // Memory that ran out while the connection read or wrote ends it as surely as a server that
    // went away, and is said as memory run out is said anywhere else. errno is read first, before
    // anything here can change it.
    const bool noMemory =
        errno == ENOMEM || xcb_connection_has_error(XGetXCBConnection(display)) == XCB_CONN_CLOSED_MEM_INSUFFICIENT;
    std::string why = "out of memory";  // short enough to need no allocation
    try {
        if (!noMemory) {
            const char* name = DisplayString(display);
            why = std::string("the connection to the X server ") + (name && *name ? name : "") +
                  " was lost (the server ended, or another program closed the connection)";
        }
        // Emptying g_lost before the call means a callback that fails on the connection again
        // comes back here with nothing to call and goes straight to the exit.
        if (auto lost = std::exchange(g_lost, nullptr))
            lost(why);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    std::fprintf(stderr, "zorbo: %s\n", why.c_str());
    // std::_Exit skips stdio's own flushing at exit, so every stream is flushed here first.
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void InstallX11ErrorHandlers(std::function<void(const std::string& why)> lost,
                             std::function<bool(unsigned long window)> gone)
{
    g_lost = std::move(lost);
    g_gone = std::move(gone);
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXConnectionLost);
}

int X11ErrorCount()
{
    return g_errors;
}

bool RetryWhileServerResets(const std::function<bool()>& open)
{
    constexpr int kTries = 8;  // waits 10 ms, then twice as long each time: 1.27 s in all
    for (int attempt = 0;; ++attempt) {
        // Cleared so that an errno left over from earlier cannot pass for a reset when `open`
        // fails without setting errno.
        errno = 0;
        if (open())
            return true;
        // Only a reset or EAGAIN is retried, and only up to kTries attempts. Example: ECONNRESET
        // on the eighth try returns false with no further sleep.
        if ((errno != ECONNRESET && errno != EAGAIN) || attempt + 1 == kTries)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 << attempt));
    }
}

std::string WhyX11CannotConnect()
{
    Display* display = nullptr;
    int why = 0;
    RetryWhileServerResets([&] {
        display = XOpenDisplay(nullptr);
        // Read right after XOpenDisplay, so the reason reported comes from the last attempt.
        why = errno;
        return display != nullptr;
    });
    // The probe connection is closed at once; callers only need to know that one can be made.
    if (display) {
        XCloseDisplay(display);
        return {};
    }
    const char* name = std::getenv("DISPLAY");
    std::string line = "the X server " + text::Printable(name ? name : "") + " did not accept a connection";
    // When XOpenDisplay left errno at 0, the line carries no system reason.
    if (why != 0)
        line += std::string(": ") + std::strerror(why);
    return line;
}

int X11ConnectionFd(void* display)
{
    return ConnectionNumber(static_cast<Display*>(display));
}

unsigned long X11NextRequest(void* display)
{
    return XNextRequest(static_cast<Display*>(display));
}

bool XEventsMayWait(void* display, unsigned long since)
{
    auto* d = static_cast<Display*>(display);
    // A changed request number means requests went out after `since`, and reading their replies
    // may have queued events. QueuedAlready looks at the queue without reading or flushing
    // anything.
    return XNextRequest(d) != since || XEventsQueued(d, QueuedAlready) > 0;
}

bool X11EventsWaiting(void* display)
{
    // QueuedAfterFlush writes out buffered requests and reads what has arrived. This finds events
    // Xlib has already taken off the socket, which a poll on the descriptor would not see.
    return XEventsQueued(static_cast<Display*>(display), QueuedAfterFlush) > 0;
}

bool X11WindowOf(SDL_Window* window, void*& display, unsigned long& xWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Fails both when SDL cannot report the window's system info and when the window runs on a
    // video backend other than X11.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

unsigned long DestroyedX11Window(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify ? x.xdestroywindow.window : 0;
}

X11Wake WaitOnX11(void* display, int wakeFd, const std::uint64_t* restUs)
{
    // A null display puts -1 in the second slot, and poll ignores negative descriptors, so only
    // wakeFd is watched.
    pollfd waits[2] = {{wakeFd, POLLIN, 0}, {display ? X11ConnectionFd(display) : -1, POLLIN, 0}};
    timespec timeout{};
    if (restUs)
        timeout = {static_cast<time_t>(*restUs / 1000000), static_cast<long>(*restUs % 1000000 * 1000)};
    X11Wake wake;
    // A timeout or a failed or interrupted ppoll leaves both flags false.
    if (::ppoll(waits, 2, restUs ? &timeout : nullptr, nullptr) > 0) {
        wake.woken = (waits[0].revents & POLLIN) != 0;
        // Any revents on the connection counts, so a hang-up or error there is reported as
        // readable too.
        wake.readable = waits[1].revents != 0;
    }
    return wake;
}

}  // namespace host
