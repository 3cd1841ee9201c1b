#include "device/Throttle.h"

#include <algorithm>
#include <cstdint>

namespace device {

int MouseThrottle(LONG y, int screenHeight)
{
    // 64 bits, so that a pointer far off the screen cannot overflow before the clamp.
    std::int64_t throttle = 100 - (static_cast<std::int64_t>(y) * 100) / screenHeight;
    return static_cast<int>(std::clamp<std::int64_t>(throttle, 0, 100));
}

int JoystickThrottle(LONG y)
{
    if (y > 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(-static_cast<std::int64_t>(y), 100));
}

}  // namespace device
