#include "host/sdl/SdlHost.h"

#include "host/sdl/X11Pointer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

int KeyFor(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    switch (key) {
    case SDLK_BACKSPACE: return kKeyBack;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_END: return kKeyEnd;
    case SDLK_HOME: return kKeyHome;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_F1: return 0x70;
    case SDLK_F4: return kKeyF4;
    default: return 0;
    }
}

std::optional<InputEvent> Translate(const SDL_Event& e)
{
    using Kind = InputEvent::Kind;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT)
            return std::nullopt;
        InputEvent event{e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp, e.button.windowID};
        event.x = e.button.x;
        event.y = e.button.y;
        event.button = e.button.button == SDL_BUTTON_LEFT ? 1 : 3;
        return event;
    }
    case SDL_MOUSEMOTION: {
        InputEvent event{Kind::MouseMove, e.motion.windowID};
        event.x = e.motion.x;
        event.y = e.motion.y;
        return event;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int key = KeyFor(e.key.keysym.sym);
        if (!key)
            return std::nullopt;
        InputEvent event{e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, e.key.windowID};
        event.key = key;
        event.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        event.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        return event;
    }
    case SDL_QUIT:  // SIGINT or SIGTERM: end as if every window's close box was used
        return InputEvent{InputEvent::Kind::End};
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return InputEvent{Kind::Close, e.window.windowID};
        case SDL_WINDOWEVENT_MINIMIZED: return InputEvent{Kind::Minimize, e.window.windowID};
        case SDL_WINDOWEVENT_RESTORED: return InputEvent{Kind::Restore, e.window.windowID};
        case SDL_WINDOWEVENT_EXPOSED: return InputEvent{Kind::Expose, e.window.windowID};
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

}  // namespace

SdlHost::SdlHost() = default;

std::unique_ptr<SdlHost> SdlHost::Open(std::string& error)
{
    constexpr const char* kHowToRun = "run Zorbo in a desktop session, or under a virtual X server: "
                                      "xvfb-run ./scripts/run";
    // Present through the window surface (X shared memory, only the rectangles that changed),
    // and let the loop's own Poll refresh joysticks so that waiting stays a real sleep.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Closing a window is the framework's business; SDL_QUIT then means a signal only.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        error = std::string("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); ") + kHowToRun;
        return nullptr;
    }
    // Zorbo takes no text input, so the X input method needs no compose table; reading the
    // locale's table is a tenth of the time to the first frame.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Only X is there to try; asking Wayland as well would only add its own complaint.
    if (!set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display could be opened (") + SDL_GetError() + "); " + kHowToRun;
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (set("SDL_VIDEODRIVER"))
            error = std::string("the video driver \"") + driver + "\" shows nothing; unset SDL_VIDEODRIVER and run "
                    "Zorbo on a display (or under xvfb-run)";
        else
            error = std::string("no display could be opened (DISPLAY=") + (set("DISPLAY") ? std::getenv("DISPLAY") : "") +
                    ", WAYLAND_DISPLAY=" + (set("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "") + "); " +
                    kHowToRun;
        return nullptr;
    }
    std::unique_ptr<SdlHost> host(new SdlHost);
    host->m_openedMs = SDL_GetTicks64();
    if (driver && std::strcmp(driver, "x11") == 0)
        host->m_x11 = X11Pointer::Open();
    return host;
}

SdlHost::~SdlHost()
{
    m_x11.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint64_t SdlHost::NowUs() const
{
    const auto since = std::chrono::steady_clock::now() - m_epoch;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

std::uint64_t SdlHost::NowMs() const
{
    return NowUs() / 1000;
}

std::optional<Point> SdlHost::PointerPosition() const
{
    SDL_Rect primary;
    if (SDL_GetDisplayBounds(0, &primary) != 0)
        return std::nullopt;
    if (m_x11) {
        std::optional<Point> p = m_x11->Query();
        if (!p)
            return std::nullopt;
        return Point{p->x - primary.x, p->y - primary.y};
    }
    // Elsewhere (Wayland) the pointer is known only over our own windows.
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    return Point{x - primary.x, y - primary.y};
}

int SdlHost::PrimaryScreenHeight() const
{
    SDL_Rect primary;
    return SDL_GetDisplayBounds(0, &primary) == 0 ? primary.h : 0;
}

WindowId SdlHost::CreateWindow(const std::string& title, int width, int height)
{
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(width, 1), std::max(height, 1), SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_Log("zorbo: cannot create a window: %s", SDL_GetError());
        return 0;
    }
    return SDL_GetWindowID(window);
}

void SdlHost::DestroyWindow(WindowId window)
{
    m_surfaces.erase(window);
    if (SDL_Window* w = SDL_GetWindowFromID(window))
        SDL_DestroyWindow(w);
}

void SdlHost::SetTitle(WindowId window, const std::string& title)
{
    if (SDL_Window* w = SDL_GetWindowFromID(window))
        SDL_SetWindowTitle(w, title.c_str());
}

void SdlHost::SetIcon(WindowId window, const Image& icon)
{
    SDL_Window* w = SDL_GetWindowFromID(window);
    if (!w || !icon.pixels)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels), icon.width,
                                                              icon.height, 32, icon.stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(w, surface);
    SDL_FreeSurface(surface);
}

void SdlHost::Resize(WindowId window, int width, int height)
{
    if (SDL_Window* w = SDL_GetWindowFromID(window))
        SDL_SetWindowSize(w, std::max(width, 1), std::max(height, 1));
}

void SdlHost::Show(WindowId window, bool visible)
{
    SDL_Window* w = SDL_GetWindowFromID(window);
    if (!w)
        return;
    if (visible)
        SDL_ShowWindow(w);
    else
        SDL_HideWindow(w);
}

void SdlHost::Raise(WindowId window)
{
    if (SDL_Window* w = SDL_GetWindowFromID(window))
        SDL_RaiseWindow(w);
}

void SdlHost::Minimize(WindowId window)
{
    if (SDL_Window* w = SDL_GetWindowFromID(window))
        SDL_MinimizeWindow(w);
}

void SdlHost::Present(WindowId window, const Image& image, const std::vector<Rect>& changed)
{
    SDL_Window* w = SDL_GetWindowFromID(window);
    if (!w)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (!surface)
        return;
    const int width = std::min(image.width, surface->w);
    const int height = std::min(image.height, surface->h);
    const int bytesPerPixel = surface->format->BytesPerPixel;
    // A window surface that SDL made anew (the window was resized) holds nothing yet.
    std::vector<Rect> whole;
    if (std::exchange(m_surfaces[window], surface) != surface) {
        whole.push_back({0, 0, width, height});
    }
    std::vector<SDL_Rect> rects;
    for (const Rect& r : whole.empty() ? changed : whole) {
        SDL_Rect rect{std::max(r.left, 0), std::max(r.top, 0), 0, 0};
        rect.w = std::min(r.right, width) - rect.x;
        rect.h = std::min(r.bottom, height) - rect.y;
        if (rect.w <= 0 || rect.h <= 0)
            continue;
        const std::uint32_t* from = image.pixels + static_cast<std::ptrdiff_t>(rect.y) * image.stride + rect.x;
        auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(rect.x) * bytesPerPixel;
        if (SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_XRGB8888, from, image.stride * 4,
                              surface->format->format, to, surface->pitch) == 0)
            rects.push_back(rect);
    }
    if (rects.empty())
        return;
    SDL_UpdateWindowSurfaceRects(w, rects.data(), static_cast<int>(rects.size()));
    if (!m_firstFrameMs) {
        m_firstFrameMs = std::max<std::uint64_t>(SDL_GetTicks64() - m_openedMs, 1);
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        m_firstFrameWallMs = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    }
}

std::optional<InputEvent> SdlHost::NextEvent(std::optional<std::uint64_t> deadlineMs)
{
    for (;;) {
        SDL_Event event;
        int got;
        if (!deadlineMs) {
            got = SDL_WaitEvent(&event);
        } else {
            const std::uint64_t now = NowUs();
            const std::uint64_t due = *deadlineMs * 1000;
            if (due <= now) {
                got = SDL_PollEvent(&event);
                if (!got)
                    return std::nullopt;
            } else if (due - now >= 1000) {
                // SDL waits in whole milliseconds and may wake up to one early: the rest of
                // the wait is left to the next turn.
                const std::uint64_t waitMs = std::min<std::uint64_t>((due - now) / 1000, 1 << 30);
                got = SDL_WaitEventTimeout(&event, static_cast<int>(waitMs));
            } else {
                // Less than a millisecond to go: look at the input once, then sleep the rest.
                got = SDL_PollEvent(&event);
                if (!got) {
                    std::this_thread::sleep_for(std::chrono::microseconds(due - now));
                    continue;
                }
            }
        }
        if (!got) {
            if (!deadlineMs)
                return std::nullopt;
            continue;
        }
        if (auto translated = Translate(event))
            return translated;
        if (deadlineMs && NowUs() >= *deadlineMs * 1000 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return std::nullopt;
    }
}

}  // namespace host
