#pragma once
// An unplugged device coming back. SDL may have it back before the system offers its force
// feedback again (DirectInput, XInput, a haptic device): that is looked for at once, and when it
// misses, said once and looked for again at most every kReopenIntervalMs while the joystick is
// polled. Writes the trace's "lost" and "back" lines.

#include "tvx/sdl/SdlJoystickInput.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tvx {

class DeviceReturn {
public:
    // Finds the device and restores its effects; false, with the reason, when it is not there.
    using Finder = std::function<bool(std::string& error)>;

    // `returned`, when given, is told once that SDL has it back, before it is looked for.
    DeviceReturn(Clock clock, Finder find, std::function<void()> returned = {})
        : m_clock(std::move(clock)), m_find(std::move(find)), m_returned(std::move(returned))
    {
    }

    void Gone();    // unplugged: nothing to look for until SDL has it back
    void Back();    // SDL has it back
    void Polled();  // looks again when it is due
    bool Missing() const { return m_missing; }

private:
    Clock m_clock;
    Finder m_find;
    std::function<void()> m_returned;
    bool m_missing = false;
    std::uint64_t m_lastMs = 0;
};

}  // namespace tvx
