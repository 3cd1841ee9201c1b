#pragma once
// The two rumble motors of an XInput pad (an Xbox controller or one that works like it): the
// left, heavy one is RumbleLevels' low-frequency motor, the right, light one the high-frequency
// motor. A pad keeps its motors at what it was told last, with no time limit, until told again.

#include "tvx/synth/RumbleMapping.h"

#include <array>
#include <memory>
#include <string>

namespace tvx {

struct InputApis;

inline constexpr unsigned kXInputUsers = 4;  // XUSER_MAX_COUNT

class XInputPad {
public:
    enum class Sent { Ok, NotConnected, Failed };

    XInputPad(std::shared_ptr<InputApis> apis, unsigned user);

    unsigned User() const { return m_user; }
    // XInputSetState; a failure other than the pad being gone says why in `error`.
    Sent Rumble(RumbleLevels levels, std::string& error);

private:
    std::shared_ptr<InputApis> m_apis;
    unsigned m_user;
};

// Which of the four user indices have a pad (XInputGetState).
std::array<bool, kXInputUsers> ConnectedXInputPads(InputApis& apis);

}  // namespace tvx
