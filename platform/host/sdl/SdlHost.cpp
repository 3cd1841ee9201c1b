#include "host/sdl/SdlHost.h"

#include "host/sdl/DisplaySystem.h"
#include "host/sdl/EndSignals.h"
#include "text/Printable.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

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
    case SDLK_F10: return kKeyF10;
    case SDLK_APPLICATION: return kKeyApps;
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
    case SDL_QUIT:  // the session is ending: end as if every window's close box was used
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

// Each pixel of the smaller image is the mean of the pixels of `image` it covers.
Image ScaleDown(const Image& image, int width, int height, std::vector<std::uint32_t>& pixels)
{
    width = std::clamp(width, 1, std::max(image.width, 1));
    height = std::clamp(height, 1, std::max(image.height, 1));
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const int top = y * image.height / height;
        const int bottom = std::max((y + 1) * image.height / height, top + 1);
        for (int x = 0; x < width; ++x) {
            const int left = x * image.width / width;
            const int right = std::max((x + 1) * image.width / width, left + 1);
            std::uint32_t r = 0, g = 0, b = 0;
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx) {
                    const std::uint32_t p = image.pixels[static_cast<std::ptrdiff_t>(sy) * image.stride + sx];
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            const std::uint32_t n = static_cast<std::uint32_t>((bottom - top) * (right - left));
            pixels[static_cast<std::size_t>(y) * width + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
    }
    return Image{width, height, width, pixels.data()};
}

}  // namespace

SdlHost::SdlHost(std::unique_ptr<DisplaySystem> system) : m_system(std::move(system)) {}

std::unique_ptr<SdlHost> SdlHost::Open(std::string& error)
{
    // Present through the window surface (X shared memory, only the rectangles that changed),
    // and let the loop's own Poll refresh joysticks so that waiting stays a real sleep.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Closing a window is the framework's business; SDL_QUIT then means a signal only.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that brings a window to the front also acts there, as on Windows: SDL would drop a
    // click that comes within 10 ms of the window's focus, which a window manager's
    // click-to-focus gives it along with the click itself.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    std::unique_ptr<DisplaySystem> system = DisplaySystem::Make();
    if (!system->Prepare(error))
        return nullptr;
    // The end signals are Zorbo's own (SDL's handlers only queue an event, and a wait that has
    // just begun would sleep through it); SIGHUP, the terminal closing, ends it as SIGTERM does.
    EndSignals::Install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int attempt = 0; SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0; ++attempt) {
        std::string why = SDL_GetError();
        if (system->Retry(attempt, why))
            continue;
        error = "no display could be opened (" + why + "); " + system->HowToRun();
        return nullptr;
    }
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (set("SDL_VIDEODRIVER"))
            error = std::string("the video driver \"") + driver + "\" shows nothing; unset SDL_VIDEODRIVER and run "
                    "Zorbo on a display (or under xvfb-run)";
        else
            error = "no display could be opened (DISPLAY=" + text::Printable(set("DISPLAY") ? std::getenv("DISPLAY") : "") +
                    ", WAYLAND_DISPLAY=" + text::Printable(set("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "") + "); " +
                    system->HowToRun();
        return nullptr;
    }
    // The window surface is converted from 32-bit colour: a palette display would show black.
    const int systemDepth = system->Open(driver);
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    const int depth = systemDepth ? systemDepth : static_cast<int>(SDL_BITSPERPIXEL(desktop.format));
    if (depth < 15 || SDL_ISPIXELFORMAT_INDEXED(desktop.format)) {
        error = "the display shows " + std::to_string(depth) +
                "-bit colour; Zorbo needs 15 bits or more (16, 24 or 32-bit colour): set the display's colour "
                "depth higher (for Xvfb: -screen 0 1024x768x24)";
        system.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<SdlHost> host(new SdlHost(std::move(system)));
    host->m_openedMs = SDL_GetTicks64();
    SdlHost* self = host.get();
    host->m_system->Begin([self](const std::string& why) { self->Lost(why); });
    return host;
}

SdlHost::~SdlHost()
{
    m_system.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlHost::Lost(const std::string& why)
{
    if (!m_lost) {
        m_lost = true;
        m_system->DisplayLost();
        if (m_onLost)
            m_onLost(why);
    }
    std::fprintf(stderr, "zorbo: %s\n", why.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

SDL_Window* SdlHost::Find(WindowId window) const
{
    return m_lost ? nullptr : SDL_GetWindowFromID(window);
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
    if (const std::optional<std::optional<Point>> read = m_system->Pointer()) {
        const std::optional<Point>& p = *read;
        if (!p)
            return std::nullopt;
        return Point{p->x - primary.x, p->y - primary.y};
    }
    // Elsewhere (Wayland) the pointer is known only over our own windows.
    int x, y;
    SDL_GetGlobalMouseState(&x, &y);
    return Point{x - primary.x, y - primary.y};
}

std::string SdlHost::XResources() const
{
    return m_system->Resources();
}

double SdlHost::DesktopScale() const
{
    return m_system->DesktopScale();
}

int SdlHost::PrimaryScreenHeight() const
{
    SDL_Rect primary;
    return SDL_GetDisplayBounds(0, &primary) == 0 ? primary.h : 0;
}

WindowId SdlHost::CreateWindow(const std::string& title, int width, int height, const WindowRole& role)
{
    if (m_lost)
        return 0;
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool menu = role.kind == WindowRole::Kind::Menu;
    // A window larger than the work area less the window manager's frame (a title bar above,
    // a border on the other sides) is scaled down to fit, so that its title and every button
    // can be reached.
    constexpr int kTitleBar = 32;
    constexpr int kBorder = 8;
    double scale = 1.0;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable;
    if (!menu && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 2 * kBorder &&
        usable.h > kTitleBar + kBorder && (width > usable.w - 2 * kBorder || height > usable.h - kTitleBar - kBorder)) {
        scale = std::min(static_cast<double>(usable.w - 2 * kBorder) / width,
                         static_cast<double>(usable.h - kTitleBar - kBorder) / height);
        x = usable.x;
        y = usable.y;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (menu) {
        // Over its owner at the place asked for (in the owner's pixels, which may be scaled),
        // kept on the screen.
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        const auto fit = m_fits.find(role.owner);
        const double ownerScale = fit == m_fits.end() ? 1.0 : fit->second.scale;
        x = static_cast<int>(role.at.x * ownerScale);
        y = static_cast<int>(role.at.y * ownerScale);
        if (SDL_Window* owner = Find(role.owner)) {
            int ownerX = 0, ownerY = 0;
            SDL_GetWindowPosition(owner, &ownerX, &ownerY);
            x += ownerX;
            y += ownerY;
        }
        if (SDL_Rect screen; SDL_GetDisplayBounds(0, &screen) == 0) {
            x = std::clamp(x, screen.x, std::max(screen.x, screen.x + screen.w - width));
            y = std::clamp(y, screen.y, std::max(screen.y, screen.y + screen.h - height));
        }
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, std::max(static_cast<int>(width * scale), 1),
                                          std::max(static_cast<int>(height * scale), 1), flags);
    if (!window) {
        // Memory run out ends the program, said once by whoever catches it.
        if (std::string_view(SDL_GetError()) == "Out of memory")
            throw std::bad_alloc();
        // A dialog that cannot be shown cannot be used or closed: end as when the display is lost,
        // releasing the device on the way.
        Lost(std::string("cannot create a window: ") + SDL_GetError());
    }
    const WindowId id = SDL_GetWindowID(window);
    if (scale < 1.0)
        m_fits[id].scale = scale;
    m_kinds[id] = role.kind;
    m_system->WindowMade(id, window, role, Find(role.owner));
    return id;
}

void SdlHost::DestroyWindow(WindowId window)
{
    m_surfaces.erase(window);
    m_fits.erase(window);
    m_kinds.erase(window);
    m_system->WindowGone(window);
    if (SDL_Window* w = Find(window))
        SDL_DestroyWindow(w);
}

void SdlHost::SetTitle(WindowId window, const std::string& title)
{
    if (SDL_Window* w = Find(window))
        SDL_SetWindowTitle(w, title.c_str());
}

void SdlHost::SetIcon(WindowId window, const std::vector<Image>& sizes)
{
    SDL_Window* w = Find(window);
    // A menu shows no icon anywhere.
    if (!w || sizes.empty() || m_kinds[window] == WindowRole::Kind::Menu)
        return;
    if (m_system->SetIcon(window, sizes))
        return;
    // SDL offers the desktop one size, the nearest to what a title bar shows.
    const Image& icon = *std::min_element(sizes.begin(), sizes.end(), [](const Image& a, const Image& b) {
        return std::abs(a.width - 32) < std::abs(b.width - 32);
    });
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels), icon.width,
                                                              icon.height, 32, icon.stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(w, surface);
    SDL_FreeSurface(surface);
}

void SdlHost::Resize(WindowId window, int width, int height)
{
    const auto fit = m_fits.find(window);
    const double scale = fit == m_fits.end() ? 1.0 : fit->second.scale;
    if (SDL_Window* w = Find(window))
        SDL_SetWindowSize(w, std::max(static_cast<int>(width * scale), 1), std::max(static_cast<int>(height * scale), 1));
}

void SdlHost::Show(WindowId window, bool visible)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    if (!visible)
        return SDL_HideWindow(w);
    const WindowRole::Kind kind = m_kinds[window];
    m_system->Showing(window, kind);
    SDL_ShowWindow(w);
    m_system->Shown(kind);
}

void SdlHost::Raise(WindowId window)
{
    if (SDL_Window* w = Find(window))
        SDL_RaiseWindow(w);
}

void SdlHost::Minimize(WindowId window)
{
    if (SDL_Window* w = Find(window))
        SDL_MinimizeWindow(w);
}

void SdlHost::Present(WindowId window, const Image& image, const std::vector<Rect>& changed)
{
    SDL_Window* w = Find(window);
    if (!w)
        return;
    if (m_system->ShowsImages() && PresentBySystem(w, window, image, changed))
        return FirstFrameShown();
    SDL_Surface* surface = SDL_GetWindowSurface(w);
    if (!surface)
        return;
    // A window scaled to fit the screen shows its whole image scaled down, each time.
    const auto fit = m_fits.find(window);
    const Image& shown = fit == m_fits.end() ? image : ScaleDown(image, surface->w, surface->h, fit->second.pixels);
    const int width = std::min(shown.width, surface->w);
    const int height = std::min(shown.height, surface->h);
    const int bytesPerPixel = surface->format->BytesPerPixel;
    // A window surface that SDL made anew (the window was resized) holds nothing yet.
    std::vector<Rect> whole;
    if (std::exchange(m_surfaces[window], surface) != surface || fit != m_fits.end()) {
        whole.push_back({0, 0, width, height});
    }
    std::vector<SDL_Rect> rects;
    for (const Rect& r : whole.empty() ? changed : whole) {
        SDL_Rect rect{std::max(r.left, 0), std::max(r.top, 0), 0, 0};
        rect.w = std::min(r.right, width) - rect.x;
        rect.h = std::min(r.bottom, height) - rect.y;
        if (rect.w <= 0 || rect.h <= 0)
            continue;
        const std::uint32_t* from = shown.pixels + static_cast<std::ptrdiff_t>(rect.y) * shown.stride + rect.x;
        auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(rect.x) * bytesPerPixel;
        if (SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_XRGB8888, from, shown.stride * 4,
                              surface->format->format, to, surface->pitch) == 0)
            rects.push_back(rect);
    }
    if (rects.empty())
        return;
    SDL_UpdateWindowSurfaceRects(w, rects.data(), static_cast<int>(rects.size()));
    FirstFrameShown();
}

bool SdlHost::PresentBySystem(SDL_Window* w, WindowId window, const Image& image, const std::vector<Rect>& changed)
{
    // Once a window has SDL's surface it stays with it.
    if (m_surfaces.contains(window))
        return false;
    const auto fit = m_fits.find(window);
    if (fit == m_fits.end())
        return m_system->Present(window, image, changed);
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    const Image& shown = ScaleDown(image, width, height, fit->second.pixels);
    return m_system->Present(window, shown, {{0, 0, shown.width, shown.height}});
}

void SdlHost::FirstFrameShown()
{
    if (m_firstFrameMs)
        return;
    m_firstFrameMs = std::max<std::uint64_t>(SDL_GetTicks64() - m_openedMs, 1);
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    m_firstFrameWallMs = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    m_system->FirstFrameShown();
    if (m_onFirstFrame)
        std::exchange(m_onFirstFrame, nullptr)();
}

std::optional<InputEvent> SdlHost::NextEvent(std::optional<std::uint64_t> deadlineMs)
{
    const std::optional<std::uint64_t> dueUs = deadlineMs ? std::optional(*deadlineMs * 1000) : std::nullopt;
    for (;;) {
        // Once asked to end, nothing else is reported: a message box open at start-up closes,
        // and so does every window after it.
        if (m_ended || EndSignals::Requested()) {
            m_ended = true;
            return InputEvent{InputEvent::Kind::End};
        }
        SDL_Event event;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
            Pump();
            if (m_system->DestroyedFromOutside())
                Lost("another program destroyed Zorbo's window");
            if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
                if (dueUs && NowUs() >= *dueUs)
                    return std::nullopt;
                Wait(dueUs);
                continue;
            }
        }
        if (event.type == SDL_QUIT)
            m_ended = true;
        std::optional<InputEvent> translated = Translate(event);
        if (!translated)
            continue;
        if (const auto fit = m_fits.find(translated->window); fit != m_fits.end()) {
            translated->x = static_cast<int>(std::lround(translated->x / fit->second.scale));
            translated->y = static_cast<int>(std::lround(translated->y / fit->second.scale));
        }
        return translated;
    }
}

void SdlHost::Wait(std::optional<std::uint64_t> dueUs)
{
    std::uint64_t restUs = 0;
    if (dueUs) {
        const std::uint64_t now = NowUs();
        restUs = *dueUs > now ? *dueUs - now : 0;
    }
    if (const std::optional<bool> woken = m_system->Wait(EndSignals::WakeFd(), dueUs ? &restUs : nullptr)) {
        if (*woken)
            EndSignals::Drain();
        return;
    }
    // SDL's own wait; it waits in whole milliseconds, so the last one is slept.
    if (!dueUs)
        SDL_WaitEventTimeout(nullptr, -1);
    else if (restUs >= 1000)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint64_t>(restUs / 1000, 1 << 30)));
    else
        SDL_Delay(restUs > 0 ? 1 : 0);
}

void SdlHost::Pump()
{
    // Its joysticks are updated by their own users.
    if (m_system->BeforePump())
        SDL_PumpEvents();
}

}  // namespace host
