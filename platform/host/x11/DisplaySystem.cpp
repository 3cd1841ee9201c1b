// X beneath SDL's windows: the pointer, images and waits on Zorbo's own connection to the X server
// and SDL's, the desktop's hints, and the connection's own errors. On another display (Wayland)
// only the preparation is X's; the rest is SDL's.

#include "host/sdl/DisplaySystem.h"

#include "host/x11/X11Connection.h"
#include "host/x11/X11Desktop.h"
#include "host/x11/X11Images.h"
#include "host/x11/X11Pointer.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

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

// The launcher's startup-notification id, taken out of the environment so that a program
// started from Zorbo does not take it for its own; empty when there is none.
std::string TakeStartupId()
{
    std::string id;
    if (const char* value = std::getenv("DESKTOP_STARTUP_ID"); value && *value)
        id = value;
    unsetenv("DESKTOP_STARTUP_ID");
    return id;
}

class X11DisplaySystem final : public DisplaySystem {
public:
    ~X11DisplaySystem() override;

    bool Prepare(std::string& error) override;
    bool Retry(int attempt, std::string& why) override;
    const char* HowToRun() const override;

    int Open(const char* driver) override;
    void Begin(std::function<void(const std::string& why)> lost) override;
    void DisplayLost() override { m_lost = true; }

    std::string Resources() const override { return m_pointer ? m_pointer->Resources() : std::string(); }
    std::optional<std::optional<Point>> Pointer() override;

    void WindowMade(WindowId id, SDL_Window* window, const WindowRole& role, SDL_Window* owner) override;
    void WindowGone(WindowId id) override;
    bool SetIcon(WindowId id, const std::vector<Image>& sizes) override;
    void Showing(WindowId id, WindowRole::Kind kind) override;
    void Shown(WindowRole::Kind kind) override;
    bool DestroyedFromOutside() const override { return m_destroyedFromOutside != 0; }

    bool ShowsImages() const override { return m_images != nullptr; }
    bool Present(WindowId id, const Image& image, const std::vector<Rect>& changed) override;
    void FirstFrameShown() override;

    std::optional<bool> Wait(int wakeFd, const std::uint64_t* restUs) override;
    bool BeforePump() override;

private:
    static int FilterEvent(void* system, SDL_Event* event);
    unsigned long XWindowOf(WindowId window) const;  // 0 when not on X
    void SetPendingIcons();

    bool m_begun = false;
    bool m_lost = false;
    bool m_x11Driver = false;  // SDL shows the windows on an X server
    std::unique_ptr<X11Pointer> m_pointer;  // the X connection for the pointer, when the display is X11
    std::unique_ptr<X11Images> m_images;    // images shown on that connection, when it can
    std::string m_startupId;  // the launcher's startup sequence, until a window ends it
    // The pointer as read since the last wait or input (nothing inside: the server did not answer).
    std::optional<std::optional<Point>> m_pointerRead;
    std::map<unsigned long, std::vector<Image>> m_pendingIcons;  // icons set once the first frame is shown
    std::pair<const std::uint32_t*, std::vector<long>> m_iconData;  // the last icon as _NET_WM_ICON holds it
    bool m_firstFrameShown = false;
    void* m_xDisplay = nullptr;     // SDL's own X connection, once a window exists
    bool m_xReadable = true;        // the last wait saw data on it, not yet read by SDL
    unsigned long m_requestAtPump = 0;  // its next request's number when SDL last read it
    std::map<unsigned long, WindowId> m_xWindows;  // our live X windows
    unsigned long m_destroyedFromOutside = 0;     // an X window of ours another program destroyed
};

X11DisplaySystem::~X11DisplaySystem()
{
    if (!m_begun)
        return;
    // Ended without a window shown: the launcher need not wait for one.
    if (!m_startupId.empty() && !m_lost && m_pointer)
        EndX11Startup(m_pointer->Connection(), m_startupId);
    SDL_SetEventFilter(nullptr, nullptr);
    InstallX11ErrorHandlers(nullptr);
    m_images.reset();
    m_pointer.reset();
}

const char* X11DisplaySystem::HowToRun() const
{
    return "run Zorbo in a desktop session, or under a virtual X server: xvfb-run zorbo";
}

bool X11DisplaySystem::Prepare(std::string& error)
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

bool X11DisplaySystem::Retry(int attempt, std::string& why)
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

int X11DisplaySystem::Open(const char* driver)
{
    m_x11Driver = driver && std::strcmp(driver, "x11") == 0;
    if (m_x11Driver)
        m_pointer = X11Pointer::Open();
    return m_pointer ? m_pointer->Depth() : 0;
}

void X11DisplaySystem::Begin(std::function<void(const std::string& why)> lost)
{
    m_begun = true;
    // The launcher's startup sequence ends with the first window; a program started from Zorbo
    // must not take it for its own.
    if (std::string id = TakeStartupId(); m_x11Driver)
        m_startupId = std::move(id);
    if (!m_x11Driver)
        return;
    if (m_pointer)
        m_images = X11Images::Open(m_pointer->Connection());
    // A request naming one of our windows refused for want of it: another program destroyed
    // the window, and its DestroyNotify is on the way.
    InstallX11ErrorHandlers(std::move(lost), [this](unsigned long window) {
        if (!m_xWindows.contains(window))
            return false;
        m_destroyedFromOutside = window;
        return true;
    });
    // X events come as SDL_SYSWMEVENT only to the filter, which looks for windows of ours that
    // another program destroyed, and drops them all.
    SDL_SetEventFilter(FilterEvent, this);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

int X11DisplaySystem::FilterEvent(void* system, SDL_Event* event)
{
    if (event->type != SDL_SYSWMEVENT)
        return 1;
    auto* self = static_cast<X11DisplaySystem*>(system);
    if (const unsigned long destroyed = DestroyedX11Window(*event); destroyed && self->m_xWindows.contains(destroyed))
        self->m_destroyedFromOutside = destroyed;
    return 0;
}

std::optional<std::optional<Point>> X11DisplaySystem::Pointer()
{
    if (!m_pointer)
        return std::nullopt;
    // Read once per wake-up: the two engine timers that fall due together both ask, a few
    // microseconds apart, and input read since then asks again.
    if (!m_pointerRead) {
        unsigned int sequence = 0;
        m_pointerRead = m_pointer->Query(sequence);
        if (m_images)
            m_images->Answered(sequence);
    }
    return m_pointerRead;
}

unsigned long X11DisplaySystem::XWindowOf(WindowId window) const
{
    for (const auto& [xWindow, id] : m_xWindows)
        if (id == window)
            return xWindow;
    return 0;
}

void X11DisplaySystem::WindowMade(WindowId id, SDL_Window* window, const WindowRole& role, SDL_Window*)
{
    if (unsigned long xWindow = 0; X11WindowOf(window, m_xDisplay, xWindow)) {
        m_xWindows[xWindow] = id;
        PrepareX11Window(m_xDisplay, xWindow, role.kind, XWindowOf(role.owner), role.background);
    }
}

void X11DisplaySystem::WindowGone(WindowId id)
{
    if (const unsigned long xWindow = XWindowOf(id); xWindow && m_images)
        m_images->Forget(xWindow);
    m_pendingIcons.erase(XWindowOf(id));
    std::erase_if(m_xWindows, [id](const auto& entry) { return entry.second == id; });
}

bool X11DisplaySystem::SetIcon(WindowId id, const std::vector<Image>& sizes)
{
    // SDL offers the desktop one size; X takes them all. Preparing the largest takes a tenth of
    // the time to the first frame, so until then they wait.
    const unsigned long xWindow = XWindowOf(id);
    if (!xWindow || !m_xDisplay)
        return false;
    m_pendingIcons[xWindow] = sizes;
    if (m_firstFrameShown)
        SetPendingIcons();
    return true;
}

void X11DisplaySystem::SetPendingIcons()
{
    for (const auto& [xWindow, sizes] : std::exchange(m_pendingIcons, {})) {
        // Every window shows the program's icon: it is prepared once.
        if (m_iconData.first != sizes.front().pixels)
            m_iconData = {sizes.front().pixels, X11IconData(sizes)};
        SetX11Icon(m_xDisplay, xWindow, m_iconData.second);
    }
}

void X11DisplaySystem::Showing(WindowId id, WindowRole::Kind kind)
{
    // The first window the user asked for ends the launcher's startup sequence.
    const bool ends = !m_startupId.empty() && kind != WindowRole::Kind::Menu;
    if (const unsigned long xWindow = XWindowOf(id); ends && xWindow)
        SetX11StartupId(m_xDisplay, xWindow, m_startupId);
}

void X11DisplaySystem::Shown(WindowRole::Kind kind)
{
    if (!m_startupId.empty() && kind != WindowRole::Kind::Menu && m_pointer) {
        EndX11Startup(m_pointer->Connection(), m_startupId);
        m_startupId.clear();
    }
}

bool X11DisplaySystem::Present(WindowId id, const Image& image, const std::vector<Rect>& changed)
{
    const unsigned long xWindow = XWindowOf(id);
    return xWindow && m_images->Put(xWindow, image.width, image.height, image, changed);
}

void X11DisplaySystem::FirstFrameShown()
{
    m_firstFrameShown = true;
    SetPendingIcons();
}

std::optional<bool> X11DisplaySystem::Wait(int wakeFd, const std::uint64_t* restUs)
{
    if (!m_x11Driver)
        return std::nullopt;
    // On X the wait is on the connection itself rather than in SDL_WaitEventTimeout: SDL wakes
    // its own wait by sending an X message to its newest window over a second connection, and
    // that message can reach the server after the window is gone (a menu just closed), which
    // the server refuses. Before the first window there is no input to wait for, only signals.
    // Events may wait in Xlib's queue, unseen by a wait on the descriptor, only when something
    // was asked of the server since SDL last read the connection (its answer is read with
    // whatever came before it); only then is the connection read before the wait.
    m_pointerRead.reset();
    if (m_xDisplay && XEventsMayWait(m_xDisplay, m_requestAtPump) && X11EventsWaiting(m_xDisplay)) {
        m_xReadable = true;
        return false;
    }
    const X11Wake wake = WaitOnX11(m_xDisplay, wakeFd, restUs);
    if (wake.readable)
        m_xReadable = true;
    return wake.woken;
}

bool X11DisplaySystem::BeforePump()
{
    // SDL reads the X connection (several reads, each ending in "nothing more") whenever it is
    // pumped; on X that is needed only when the connection has something to read or may have
    // read something into Xlib's queue. Its joysticks are updated by their own users.
    if (m_x11Driver && m_xDisplay && !m_xReadable && !XEventsMayWait(m_xDisplay, m_requestAtPump))
        return false;
    m_xReadable = false;
    m_pointerRead.reset();
    if (m_xDisplay)
        m_requestAtPump = X11NextRequest(m_xDisplay);
    return true;
}

}  // namespace

std::unique_ptr<DisplaySystem> DisplaySystem::Make()
{
    return std::make_unique<X11DisplaySystem>();
}

}  // namespace host
