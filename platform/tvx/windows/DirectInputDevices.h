#pragma once
// The game controllers DirectInput offers force feedback on, and the effects each can play.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

struct InputApis;

// The effects of DirectInput's that Zorbo plays, as bits of ForceDeviceInfo::effects.
enum ForceEffectBits : unsigned {
    kForceSine = 1u << 0,
    kForceSquare = 1u << 1,
    kForceTriangle = 1u << 2,
    kForceSawtoothUp = 1u << 3,
    kForceSawtoothDown = 1u << 4,
    kForceConstant = 1u << 5,
};
inline constexpr unsigned kForcePeriodic = kForceSine | kForceSquare | kForceTriangle | kForceSawtoothUp | kForceSawtoothDown;

using InstanceId = std::array<std::uint8_t, 16>;  // a GUID's bytes

struct ForceDeviceInfo {
    InstanceId instance{};     // guidInstance: this device on its port, the same when it comes back
    std::string name;          // its product name
    std::uint16_t vendor = 0;  // the USB ids: guidProduct's Data1 is MAKELONG(vendor, product)
    std::uint16_t product = 0;
    std::string path;          // the device interface path (DIPROP_GUIDANDPATH); empty when not known
    unsigned effects = 0;      // ForceEffectBits
};

// Every attached game controller with force feedback, in DirectInput's order. Empty, with the
// reason in `error`, when DirectInput does not start; a device that cannot be looked into is
// listed with the effects it could be asked about.
std::vector<ForceDeviceInfo> ListForceDevices(InputApis& apis, std::string& error);

// "DirectInput8Create failed (0x80004005)"-style text for a failed call.
std::string DirectInputFailure(const char* call, long result);

}  // namespace tvx
