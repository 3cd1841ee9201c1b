#include "host/Host.h"

#include <chrono>

namespace host {
namespace {

// Until a real host is installed: a clock, and no screen.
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
