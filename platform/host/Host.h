#pragma once
// The host beneath every platform layer: the clock, top-level windows on screen, input, the
// pointer and the screens. Layers reach the host only through Current().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Point {
    int x;
    int y;
};

struct Rect {
    int left, top, right, bottom;  // right and bottom excluded
};

// Pixels 0x00RRGGBB (or 0xAARRGGBB for icons), `stride` pixels a row; borrowed for one call.
struct Image {
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint32_t* pixels = nullptr;
};

using WindowId = std::uint32_t;

// What a top-level window is to the desktop, so that window managers treat it as one.
struct WindowRole {
    enum class Kind {
        Main,    // a window of its own: in the taskbar, placed by the window manager
        Dialog,  // modal to its owner: kept above it, out of the taskbar, never minimised alone
        Menu,    // a popup menu over its owner: undecorated, at `at`
    };
    Kind kind = Kind::Main;
    WindowId owner = 0;  // a dialog's or a menu's owner; 0 for none
    Point at{0, 0};      // a menu's top left in its owner's client pixels
    // 0xRRGGBB: what the window shows from the moment it is mapped until its first frame, as a
    // window's class brush would; the dialog's face rather than whatever lay beneath.
    std::uint32_t background = 0xC0C0C0;
};

// Virtual key codes, as the framework's keyboard messages carry them; letters and digits are
// their upper-case ASCII codes.
enum Key : int {
    kKeyBack = 0x08, kKeyTab = 0x09, kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeySpace = 0x20,
    kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24,
    kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28, kKeyApps = 0x5D, kKeyF4 = 0x73,
    kKeyF10 = 0x79,
};

struct InputEvent {
    enum class Kind {
        MouseDown,   // button 1 left, 3 right; x, y in the window's client pixels
        MouseUp,
        MouseMove,
        KeyDown,     // key, with the modifiers held
        KeyUp,
        Close,       // the window's close box
        Minimize,    // the window manager minimised or restored the window
        Restore,
        Expose,      // the window's pixels were lost and must be presented again
        End,         // no more input will come (a script has run out, or the program was told to quit)
    };
    Kind kind;
    WindowId window = 0;
    int x = 0;
    int y = 0;
    int button = 1;
    int key = 0;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

class Host {
public:
    virtual ~Host() = default;

    // Milliseconds on a monotonic clock. Only differences carry meaning.
    virtual std::uint64_t NowMs() const = 0;

    // The pointer in screen pixels, y 0 on the top row of the primary screen and growing
    // downward; nothing when the pointer cannot be read.
    virtual std::optional<Point> PointerPosition() const = 0;

    // The height of the primary screen in pixels; 0 when there is no screen.
    virtual int PrimaryScreenHeight() const = 0;

    // Top-level windows. A window starts hidden; its client area is width × height pixels.
    virtual WindowId CreateWindow(const std::string& title, int width, int height, const WindowRole& role) = 0;
    virtual void DestroyWindow(WindowId window) = 0;
    virtual void SetTitle(WindowId window, const std::string& title) = 0;
    // The same picture at each size it is drawn at; the desktop takes the one it needs. Unlike
    // other images the icon's pixels are a resource: they stay valid while the window lives.
    virtual void SetIcon(WindowId window, const std::vector<Image>& sizes) = 0;
    virtual void Resize(WindowId window, int width, int height) = 0;
    virtual void Show(WindowId window, bool visible) = 0;
    virtual void Raise(WindowId window) = 0;
    virtual void Minimize(WindowId window) = 0;
    // The window's whole client image; only the `changed` rectangles differ from the last one.
    virtual void Present(WindowId window, const Image& image, const std::vector<Rect>& changed) = 0;

    // The next input event, waiting for it until `deadlineMs` on the clock (or without end);
    // nothing when the deadline came first, or on a wake-up with nothing to report.
    virtual std::optional<InputEvent> NextEvent(std::optional<std::uint64_t> deadlineMs) = 0;
};

// The installed host, or, while none is installed, one that knows only the system's
// monotonic clock and has no screen.
Host& Current();

// Makes `host` current (not owned); nullptr goes back to the system clock.
void Install(Host* host);

// Installs a host for one scope and restores the previous one after it.
class ScopedHost {
public:
    explicit ScopedHost(Host& host);
    ~ScopedHost();
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Host* m_previous;
};

}  // namespace host
