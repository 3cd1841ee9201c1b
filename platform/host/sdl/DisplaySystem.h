#pragma once
// What the SDL host asks of the system beneath SDL: host/x11 answers on Linux, host/windows on
// Windows. Before SDL's video starts the system prepares it; once it runs, the host tells the
// system of each window and lets it read the pointer, show images and wait where it has a way of
// its own. Each default is SDL's own way, for a system (or a display) that has none.

#include "host/Host.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace host {

class DisplaySystem {
public:
    // This build's system.
    static std::unique_ptr<DisplaySystem> Make();
    virtual ~DisplaySystem() = default;

    // Before SDL's video starts: the hints and environment the system's display wants. False,
    // with a one-line reason ending in how to run Zorbo, when there is plainly no display to open.
    virtual bool Prepare(std::string& error) = 0;
    // SDL's video did not start, saying `why`: true to try again (`attempt` counts from 0);
    // otherwise `why` holds the best reason known.
    virtual bool Retry(int, std::string&) { return false; }
    // How to run Zorbo when no display could be opened.
    virtual const char* HowToRun() const = 0;
    // The scale the desktop asks of programs (1.0 at 96 dots an inch); 0 when it does not say so
    // other than through Resources().
    virtual double DesktopScale() const { return 0; }

    // SDL's video runs, on its `driver`: the system opens what it reads the display with. The
    // screen's bits per pixel as it reads them; 0 to take SDL's word.
    virtual int Open(const char* /*driver*/) { return 0; }
    // The display is taken: `lost` ends the program with one line saying why (it does not
    // return) when the display goes away.
    virtual void Begin(std::function<void(const std::string& why)>) {}
    // The host has lost the display: nothing more is asked of it.
    virtual void DisplayLost() {}

    // The display's resources as xrdb leaves them on X ("name:\tvalue" lines); empty elsewhere.
    virtual std::string Resources() const { return {}; }
    // The pointer on the whole screen, when the system reads it itself (nothing inside: the
    // display did not answer); nothing when SDL's is to be taken.
    virtual std::optional<std::optional<Point>> Pointer() { return std::nullopt; }

    // A window SDL has just made, before it is first shown (`owner` null for none): what the
    // desktop must be told of it that SDL does not tell it.
    virtual void WindowMade(WindowId, SDL_Window*, const WindowRole&, SDL_Window* /*owner*/) {}
    virtual void WindowGone(WindowId) {}
    // True when the system gives the window its icon itself.
    virtual bool SetIcon(WindowId, const std::vector<Image>&) { return false; }
    // Just before and just after SDL shows a window.
    virtual void Showing(WindowId, WindowRole::Kind) {}
    virtual void Shown(WindowRole::Kind) {}
    // Whether another program destroyed one of our windows.
    virtual bool DestroyedFromOutside() const { return false; }

    // Whether the system may show windows' images itself; then Present shows the `changed`
    // rectangles of `image` in the window, whose size is the image's, or says false and leaves
    // it to SDL.
    virtual bool ShowsImages() const { return false; }
    virtual bool Present(WindowId, const Image&, const std::vector<Rect>&) { return false; }
    // The first image is on the screen.
    virtual void FirstFrameShown() {}

    // Waits until input may have come, `wakeFd` is readable, or `restUs` (when given) has
    // passed, and says whether `wakeFd` was; nothing when SDL's own wait is to be used.
    virtual std::optional<bool> Wait(int /*wakeFd*/, const std::uint64_t* /*restUs*/) { return std::nullopt; }
    // Before SDL reads its events: false when nothing can have come for it to read.
    virtual bool BeforePump() { return true; }
};

}  // namespace host
