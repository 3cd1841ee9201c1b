/*
 * Decides in turn which device an SDL joystick is. An "XInput#N" path names the pad directly.
 * Otherwise it takes a DirectInput device with the same path, ignoring case, then the n-th
 * DirectInput device with the same USB ids, then, for an Xbox controller, the connected pad at its
 * player index.
 */
#include "tvx/windows/JoystickMatch.h"

#include <algorithm>
#include <cctype>

namespace tvx {
namespace {

constexpr std::string_view kXInputPrefix = "XInput#";

bool SamePath(const std::string& a, const std::string& b)
{
    // The size test comes first, so std::equal never reads past b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::optional<unsigned> XInputUserInPath(const std::string& path)
{
    // Exactly one character may follow the prefix. With kXInputUsers at 4, "XInput#3" gives 3,
    // while "XInput#12" and "XInput#7" give nothing.
    if (path.size() != kXInputPrefix.size() + 1 || path.compare(0, kXInputPrefix.size(), kXInputPrefix) != 0)
        return std::nullopt;
    const char digit = path.back();
    if (digit < '0' || digit >= static_cast<char>('0' + kXInputUsers))
        return std::nullopt;
    return static_cast<unsigned>(digit - '0');
}

}  // namespace

JoystickMatch MatchJoystick(const JoystickIdentity& joystick, const std::vector<ForceDeviceInfo>& devices,
                            const std::array<bool, kXInputUsers>& pads)
{
    JoystickMatch match;
    // A named pad ends the match with no DirectInput device.
    if ((match.xinputUser = XInputUserInPath(joystick.path)))
        return match;
    if (!joystick.path.empty()) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // An empty device path never matches.
            if (!devices[i].path.empty() && SamePath(devices[i].path, joystick.path)) {
                match.forceDevice = i;
                return match;
            }
        }
    }
    // Zero for both ids means they are unknown, so no model match is tried.
    if (joystick.vendor != 0 || joystick.product != 0) {
        // before counts down over devices of the model: sameModelBefore 1 passes the first one (1
        // to 0) and takes the second.
        int before = joystick.sameModelBefore;
        for (std::size_t i = 0; i < devices.size() && !match.forceDevice; ++i)
            if (devices[i].vendor == joystick.vendor && devices[i].product == joystick.product && before-- == 0)
                match.forceDevice = i;
    }
    // Only a pad that ConnectedXInputPads found answering is taken.
    if (!match.forceDevice && joystick.xbox && joystick.playerIndex >= 0 &&
        joystick.playerIndex < static_cast<int>(kXInputUsers) && pads[static_cast<std::size_t>(joystick.playerIndex)])
        match.xinputUser = static_cast<unsigned>(joystick.playerIndex);
    return match;
}

}  // namespace tvx
