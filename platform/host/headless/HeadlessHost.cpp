/*
 * Keeps each window in a map keyed by an id from a counter that only grows, so a destroyed id is
 * not handed out again; calls on an unknown id do nothing. Present and SetIcon copy the rows out
 * of the borrowed images, dropping any stride padding, so that tests can read them later.
 * NextEvent hands out queued input first, then moves the still clock to a pending wait or to the
 * deadline, and only then asks the feeder for more.
 */
#include "host/headless/HeadlessHost.h"

#include <algorithm>

namespace host {

WindowId HeadlessHost::CreateWindow(const std::string& title, int width, int height, const WindowRole& role)
{
    WindowId id = ++m_lastWindow;
    Window& window = m_windows[id];
    window.title = title;
    window.role = role;
    window.width = width;
    window.height = height;
    return id;
}

void HeadlessHost::DestroyWindow(WindowId window)
{
    m_windows.erase(window);
}

void HeadlessHost::SetTitle(WindowId window, const std::string& title)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.title = title;
}

void HeadlessHost::SetIcon(WindowId window, const std::vector<Image>& sizes)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    Window& w = it->second;
    w.icons.clear();
    for (const Image& icon : sizes) {
        Picture& picture = w.icons.emplace_back(Picture{icon.width, icon.height, {}});
        for (int y = 0; y < icon.height; ++y)
            picture.pixels.insert(picture.pixels.end(), icon.pixels + y * icon.stride,
                                  icon.pixels + y * icon.stride + icon.width);
    }
}

void HeadlessHost::Resize(WindowId window, int width, int height)
{
    if (auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.width = width;
        it->second.height = height;
    }
}

void HeadlessHost::Show(WindowId window, bool visible)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.visible = visible;
}

void HeadlessHost::Raise(WindowId window)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        ++it->second.raised;
}

void HeadlessHost::Minimize(WindowId window)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.minimized = true;
}

void HeadlessHost::Present(WindowId window, const Image& image, const std::vector<Rect>&)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    Window& w = it->second;
    w.width = image.width;
    w.height = image.height;
    // The stored size follows the image rather than Resize, and the changed rectangles are
    // ignored: the whole image is copied each time.
    w.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels + y * image.stride, image.width, w.pixels.begin() + y * image.width);
    ++presents;
}

const HeadlessHost::Window* HeadlessHost::Find(WindowId window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

void HeadlessHost::WaitFor(std::uint64_t ms)
{
    // Waits add up: at clock 0, WaitFor(10) twice sets the target to 20. A target already behind
    // the clock counts from now.
    m_waitUntilMs = std::max(m_waitUntilMs, m_nowMs) + ms;
}

std::optional<InputEvent> HeadlessHost::NextEvent(std::optional<std::uint64_t> deadlineMs)
{
    for (;;) {
        if (!m_queue.empty()) {
            InputEvent event = m_queue.front();
            m_queue.pop_front();
            return event;
        }
        if (deadlineMs && *deadlineMs <= m_nowMs)
            return std::nullopt;
        if (m_waitUntilMs > m_nowMs) {
            // Example: with the clock at 0, a wait until 50 and a deadline of 30, the clock stops
            // at 30 and nothing is returned. A later call with deadline 100 moves the clock to 50
            // and loops on.
            if (deadlineMs && *deadlineMs <= m_waitUntilMs) {
                m_nowMs = *deadlineMs;
                return std::nullopt;
            }
            m_nowMs = m_waitUntilMs;
            continue;
        }
        // After each feeding the caller looks at what it has to do (a posted message, a paint)
        // before input is taken: a wake-up without input.
        if (m_feeder && m_feeder())
            return std::nullopt;
        // With no feeder, or one that has nothing more to give, input ends for good.
        return InputEvent{InputEvent::Kind::End};
    }
}

}  // namespace host
