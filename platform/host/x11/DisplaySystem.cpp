#include "host/sdl/DisplaySystem.h"

#include "host/x11/X11Connection.h"
#include "host/x11/X11Desktop.h"

#include <SDL.h>

#include <cstdlib>

namespace host {
namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Only X is asked about when neither Wayland nor a driver of SDL's own is named.
bool OnlyX11()
{
    return IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER");
}

}  // namespace

const char* HowToRun()
{
    return "run Zorbo in a desktop session, or under a virtual X server: xvfb-run zorbo";
}

bool PrepareDisplay(std::string& error)
{
    // A dialog is no game that needs the compositor out of its way.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Native Wayland names the program by its desktop entry, as WM_CLASS does on X.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER")) {
        error = std::string("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); ") + HowToRun();
        return false;
    }
    // SDL's start talks to the X server long before the host's own handlers are installed: a
    // connection lost meanwhile (the server gone, memory run out) is Zorbo's one line too, not
    // Xlib's report.
    InstallX11ErrorHandlers(nullptr);
    // Zorbo takes no text input, so the X input method needs no compose table; reading the
    // locale's table is a tenth of the time to the first frame.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // SDL's video connects to the session bus for an input method (IBus, Fcitx) only. With no
    // session bus named, D-Bus would fork a dbus-launch to look for one or start one: a quarter
    // of the time to the first frame, for text input that Zorbo does not take.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // Only X is there to try; asking Wayland as well would only add its own complaint.
    if (!IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return true;
}

bool RetryDisplay(int attempt, std::string& why)
{
    // SDL says only "x11 not available" when it cannot connect; ask Xlib why, and try again
    // when the server answers after all (it drops new connections while it resets itself).
    if (!OnlyX11())
        return false;
    const std::string problem = WhyX11CannotConnect();
    if (problem.empty() && attempt < 3)
        return true;
    if (!problem.empty())
        why = problem;
    return false;
}

std::string TakeStartupId()
{
    std::string id;
    if (const char* value = std::getenv("DESKTOP_STARTUP_ID"); value && *value)
        id = value;
    unsetenv("DESKTOP_STARTUP_ID");
    return id;
}

double DesktopScale()
{
    return 0;  // X says it through its resources (Xft.dpi), which the host reads
}

void PrepareWindow(SDL_Window*, WindowRole::Kind, SDL_Window*)
{
    // X is told through PrepareX11Window, which needs the X window itself.
}

}  // namespace host
