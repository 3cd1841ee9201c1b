#include "host/Host.h"

#include <chrono>

namespace host {
namespace {

// Until a real host is installed: a clock, and no screen or input.
class SystemClockHost final : public Host {
public:
    std::uint64_t NowMs() const override
    {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    std::optional<Point> PointerPosition() const override { return std::nullopt; }
    int PrimaryScreenHeight() const override { return 0; }

    WindowId CreateWindow(const std::string&, int, int, const WindowRole&) override { return ++m_lastWindow; }
    void DestroyWindow(WindowId) override {}
    void SetTitle(WindowId, const std::string&) override {}
    void SetIcon(WindowId, const std::vector<Image>&) override {}
    void Resize(WindowId, int, int) override {}
    void Show(WindowId, bool) override {}
    void Raise(WindowId) override {}
    void Minimize(WindowId) override {}
    void Present(WindowId, const Image&, const std::vector<Rect>&) override {}

    // Nothing will ever arrive: windows opened here are ended as if their input ran out.
    std::optional<InputEvent> NextEvent(std::optional<std::uint64_t>) override
    {
        return InputEvent{InputEvent::Kind::End};
    }

private:
    WindowId m_lastWindow = 0;
};

SystemClockHost g_systemClock;
Host* g_current = nullptr;

}  // namespace

Host& Current()
{
    return g_current ? *g_current : g_systemClock;
}

void Install(Host* host)
{
    g_current = host;
}

ScopedHost::ScopedHost(Host& host) : m_previous(g_current)
{
    g_current = &host;
}

ScopedHost::~ScopedHost()
{
    g_current = m_previous;
}

}  // namespace host
