#pragma once
// The host beneath every platform layer: the clock now; windows, input, pointer, screens and
// sound join it as the layers above need them. Layers reach the host only through Current().

#include <cstdint>

namespace host {

class Host {
public:
    virtual ~Host() = default;

    // Milliseconds on a monotonic clock. Only differences carry meaning.
    virtual std::uint64_t NowMs() const = 0;
};

// The installed host, or, while none is installed, one that knows only the system's
// monotonic clock.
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
