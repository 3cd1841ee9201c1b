/*
 * Sends rumble levels to one XInput user through InputApis' XInputSetState and sorts the result
 * into Ok, NotConnected or Failed. It also polls XInputGetState for each user to list which ones
 * have a pad.
 */
#include "tvx/windows/XInputPad.h"

#include "tvx/windows/InputApis.h"

namespace tvx {

// Compilation fails if the header's user count drifts from XInput's.
static_assert(kXInputUsers == XUSER_MAX_COUNT);

XInputPad::XInputPad(std::shared_ptr<InputApis> apis, unsigned user) : m_apis(std::move(apis)), m_user(user) {}

XInputPad::Sent XInputPad::Rumble(RumbleLevels levels, std::string& error)
{
    XINPUT_VIBRATION vibration{};
    // The low-frequency level drives the left motor and the high-frequency level the right.
    vibration.wLeftMotorSpeed = levels.low;
    vibration.wRightMotorSpeed = levels.high;
    const DWORD result = m_apis->setXInputState(m_user, &vibration);
    if (result == ERROR_SUCCESS)
        return Sent::Ok;
    if (result == ERROR_DEVICE_NOT_CONNECTED)
        return Sent::NotConnected;
    error = "XInputSetState failed for pad " + std::to_string(m_user) + " (error " + std::to_string(result) + ")";
    return Sent::Failed;
}

std::array<bool, kXInputUsers> ConnectedXInputPads(InputApis& apis)
{
    std::array<bool, kXInputUsers> connected{};
    for (unsigned user = 0; user < kXInputUsers; ++user) {
        XINPUT_STATE state{};
        // Any answer other than ERROR_SUCCESS counts as no pad.
        connected[user] = apis.getXInputState(user, &state) == ERROR_SUCCESS;
    }
    return connected;
}

}  // namespace tvx
