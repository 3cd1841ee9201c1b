#pragma once
// The host on a real display, through SDL2: windows presented through their window surfaces,
// keyboard and mouse. Where the system beneath SDL has ways of its own (the true pointer
// position, images and waits on X), its DisplaySystem takes those parts.

#include "host/Host.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

namespace host {

class DisplaySystem;

class SdlHost final : public Host {
public:
    // Opens the display; null, with `error` saying what is missing, when there is none.
    static std::unique_ptr<SdlHost> Open(std::string& error);
    ~SdlHost() override;

    std::uint64_t NowMs() const override;
    std::uint64_t NowUs() const;
    std::optional<Point> PointerPosition() const override;
    int PrimaryScreenHeight() const override;

    WindowId CreateWindow(const std::string& title, int width, int height, const WindowRole& role) override;
    void DestroyWindow(WindowId window) override;
    void SetTitle(WindowId window, const std::string& title) override;
    void SetIcon(WindowId window, const std::vector<Image>& sizes) override;
    void Resize(WindowId window, int width, int height) override;
    void Show(WindowId window, bool visible) override;
    void Raise(WindowId window) override;
    void Minimize(WindowId window) override;
    void Present(WindowId window, const Image& image, const std::vector<Rect>& changed) override;
    std::optional<InputEvent> NextEvent(std::optional<std::uint64_t> deadlineMs) override;

    // Called once when the display is gone (the X server ended, or killed this client) or another
    // program destroyed one of the windows, with one line saying so; from then on the host draws
    // nothing and asks the display nothing. It must not return: the program ends with code 1.
    void OnDisplayLost(std::function<void(const std::string& why)> lost) { m_onLost = std::move(lost); }

    // The X server's resources (RESOURCE_MANAGER, as xrdb sets them), "name:\tvalue" lines;
    // empty when there are none or the display is not an X server.
    std::string XResources() const;
    // The scale the desktop asks of programs (1.0 at 96 dots an inch), where it says so other
    // than through X resources; 0 otherwise.
    double DesktopScale() const;

    // Called once, when the first image has been put on the screen.
    void OnFirstFrame(std::function<void()> shown) { m_onFirstFrame = std::move(shown); }

    // Milliseconds from the host's opening to the first image on screen; 0 until then.
    std::uint64_t FirstFrameMs() const { return m_firstFrameMs; }
    // When the first frame reached the screen, in milliseconds since the epoch; 0 before.
    std::uint64_t FirstFrameWallMs() const { return m_firstFrameWallMs; }

private:
    explicit SdlHost(std::unique_ptr<DisplaySystem> system);
    [[noreturn]] void Lost(const std::string& why);
    SDL_Window* Find(WindowId window) const;
    // Shows the image through the display system; false when SDL must show it.
    bool PresentBySystem(SDL_Window* w, WindowId window, const Image& image, const std::vector<Rect>& changed);
    void FirstFrameShown();
    // Waits until input may have come, a signal asked the program to end, or the deadline (µs on
    // the host's clock) has passed.
    void Wait(std::optional<std::uint64_t> dueUs);
    // Lets SDL read its connection and queue its events, when anything may have come.
    void Pump();

    // A window larger than the screen is shown scaled down to fit, title bar and all; its
    // client pixels are the framework's times `scale`.
    struct Fit {
        double scale = 1.0;
        std::vector<std::uint32_t> pixels;  // the scaled client image
    };
    std::map<WindowId, Fit> m_fits;
    std::map<WindowId, WindowRole::Kind> m_kinds;
    std::unique_ptr<DisplaySystem> m_system;
    std::uint64_t m_openedMs = 0;
    std::function<void()> m_onFirstFrame;
    std::uint64_t m_firstFrameMs = 0;
    std::uint64_t m_firstFrameWallMs = 0;
    // The host's clock: milliseconds since the display opened, read with microseconds so that a
    // wait ends on its deadline rather than up to a millisecond after it.
    std::chrono::steady_clock::time_point m_epoch = std::chrono::steady_clock::now();
    std::map<WindowId, SDL_Surface*> m_surfaces;  // each window's surface at its last Present
    std::function<void(const std::string&)> m_onLost;
    bool m_lost = false;            // the display is gone: nothing more is asked of it
    bool m_ended = false;           // a signal or SDL_QUIT asked the program to end
};

}  // namespace host
