#pragma once
// A host with nothing on screen, for tests and scripts. Its clock stands still until input
// asks it to move (WaitFor) or a timer deadline is waited for; its windows live in memory;
// its input comes from a queue that a feeder refills when it runs dry.

#include "host/Host.h"

#include <deque>
#include <functional>
#include <map>

namespace host {

class HeadlessHost final : public Host {
public:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // width × height
    };
    struct Window {
        std::string title;
        WindowRole role;
        int width = 0;
        int height = 0;
        bool visible = false;
        bool minimized = false;
        int raised = 0;  // how often it was raised
        std::vector<std::uint32_t> pixels;  // the last image presented, width × height
        std::vector<Picture> icons;  // every size given, in the order given
    };

    std::uint64_t NowMs() const override { return m_nowMs; }
    std::optional<Point> PointerPosition() const override { return m_pointer; }
    int PrimaryScreenHeight() const override { return m_screenHeight; }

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

    // The clock.
    void Advance(std::uint64_t ms) { m_nowMs += ms; }
    // Before the next input is taken the clock moves on by `ms`, firing due timers on the way.
    void WaitFor(std::uint64_t ms);

    // The pointer and the screen.
    void MovePointer(int x, int y) { m_pointer = Point{x, y}; }
    void LosePointer() { m_pointer.reset(); }  // as on a display that cannot tell where it is
    void SetPrimaryScreenHeight(int height) { m_screenHeight = height; }

    // Input. The feeder is asked for more whenever input is needed and none is queued or
    // waited for; it queues some (or waits) and returns true, or returns false when it has no more.
    // NextEvent returns nothing after each feeding, so that what the feeder caused is handled
    // before the next input.
    void Push(const InputEvent& event) { m_queue.push_back(event); }
    void SetFeeder(std::function<bool()> feeder) { m_feeder = std::move(feeder); }

    // The windows, alive now, by id (ids grow with creation).
    const std::map<WindowId, Window>& Windows() const { return m_windows; }
    const Window* Find(WindowId window) const;
    int presents = 0;  // how many images were presented

private:
    std::uint64_t m_nowMs = 0;
    std::uint64_t m_waitUntilMs = 0;
    std::optional<Point> m_pointer = Point{0, 0};
    int m_screenHeight = 768;
    std::deque<InputEvent> m_queue;
    std::function<bool()> m_feeder;
    std::map<WindowId, Window> m_windows;
    WindowId m_lastWindow = 0;
};

}  // namespace host
