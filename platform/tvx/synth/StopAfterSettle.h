#pragma once
// Memless force-feedback drivers (the kernel's ff-memless, under most gamepad drivers and the
// common wheels' driver) do not send an in-place update of a playing effect at once: a timer
// sends it at the next jiffy (up to 10 ms later). A stop or an erase that arrives while that
// timer waits only forgets the effect and sends nothing, so the device keeps the last level it
// was sent: a wheel left pushing. Once the timer has run the effect plays again, and a stop
// reaches the device as silence. So no stop or erase goes out sooner than kSettle after an
// in-place update; other drivers lose only that wait.

#include <chrono>

namespace tvx {

class StopAfterSettle {
public:
    using Clock = std::chrono::steady_clock;
    // Two jiffies at 100 Hz, the slowest kernel tick; five at Debian's 250 Hz.
    static constexpr std::chrono::milliseconds kSettle{20};

    // An in-place update was just sent.
    void Updated() { m_updated = Clock::now(); }
    // Sleeps until a stop or an erase reaches the device.
    void Wait() const;

    // How long to wait at `now` after an update at `updated`: never negative.
    static Clock::duration Left(Clock::time_point updated, Clock::time_point now);

private:
    Clock::time_point m_updated{};
};

}  // namespace tvx
