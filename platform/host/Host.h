#pragma once
// The host beneath every platform layer: the clock now; windows, input, pointer, screens and
// sound join it as the layers above need them. Layers reach the host only through Current().

#include <cstdint>
#include <optional>

namespace host {

struct Point {
    int x;
    int y;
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
