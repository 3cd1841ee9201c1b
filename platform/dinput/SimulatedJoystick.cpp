/*
 * Answers the joystick calls from the shared test state. Each call bumps its counter, then checks
 * arguments and switched-on faults before doing its work. The axis ranges live in the joystick,
 * and the raw readings come from the state.
 */
#include "dinput/SimulatedJoystick.h"

#include "dinput/DeviceInstance.h"

#include <cstring>

namespace dinput {

HRESULT SimulatedJoystick::GetDeviceInfo(DIDEVICEINSTANCE* info)
{
    // Counted before any check, so rejected and faulted calls are counted too.
    ++m_state->deviceInfoCalls;
    if (!info || info->dwSize != sizeof(DIDEVICEINSTANCE))
        return DIERR_INVALIDPARAM;
    if (m_state->faults.deviceInfo)
        return DIERR_GENERIC;
    FillDeviceInstance(*info, m_state->productName);
    return DI_OK;
}

HRESULT SimulatedJoystick::SetProperty(DIPROPID property, const DIPROPHEADER* header)
{
    ++m_state->setPropertyCalls;
    // A switched-on axis fault fails the call before the record is checked, so that axis keeps its
    // range.
    if (header && header->dwObj == DIJOFS_X && m_state->faults.xRange)
        return DIERR_UNSUPPORTED;
    if (header && header->dwObj == DIJOFS_Y && m_state->faults.yRange)
        return DIERR_UNSUPPORTED;
    return m_ranges.Set(property, header);
}

HRESULT SimulatedJoystick::Poll()
{
    ++m_state->pollCalls;
    // A success code meaning no polling is needed.
    return DI_NOEFFECT;
}

HRESULT SimulatedJoystick::GetDeviceState(DWORD cbData, void* data)
{
    ++m_state->stateCalls;
    if (cbData != sizeof(DIJOYSTATE) || !data)
        return DIERR_INVALIDPARAM;
    if (m_state->faults.inputLost)
        return DIERR_INPUTLOST;
    if (m_state->faults.stateError)
        return DIERR_GENERIC;
    // Zero-initialised, so every field other than lX and lY reads zero.
    DIJOYSTATE state{};
    state.lX = ScaleAxis(m_state->rawX, m_ranges.X());
    state.lY = ScaleAxis(m_state->rawY, m_ranges.Y());
    std::memcpy(data, &state, sizeof state);
    return DI_OK;
}

}  // namespace dinput
