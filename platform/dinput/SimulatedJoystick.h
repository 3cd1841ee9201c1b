#pragma once
// The joystick interface of a simulated kind-3 device: a product name, axes a test moves, faults
// a test switches on, and counts of the calls it received.

#include "dinput/AxisRange.h"

#include <memory>
#include <string>

namespace dinput {

struct SimulatedJoystickFaults {
    bool deviceInfo = false;  // GetDeviceInfo fails
    bool xRange = false;      // SetProperty for the X axis fails
    bool yRange = false;      // SetProperty for the Y axis fails
    bool inputLost = false;   // GetDeviceState fails with DIERR_INPUTLOST
    bool stateError = false;  // GetDeviceState fails with another error
};

struct SimulatedJoystickState {
    std::string productName = "Simulated Joystick";
    int rawX = 0;  // -32768..32767
    int rawY = 0;  // -32768..32767; forward is negative
    SimulatedJoystickFaults faults;

    int deviceInfoCalls = 0;
    int setPropertyCalls = 0;
    int pollCalls = 0;
    int stateCalls = 0;
};

class SimulatedJoystick final : public IDirectInputDevice2 {
public:
    explicit SimulatedJoystick(std::shared_ptr<SimulatedJoystickState> state) : m_state(std::move(state)) {}

    HRESULT GetDeviceInfo(DIDEVICEINSTANCE* info) override;
    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override;
    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD cbData, void* data) override;

private:
    std::shared_ptr<SimulatedJoystickState> m_state;
    AxisRanges m_ranges;
};

}  // namespace dinput
