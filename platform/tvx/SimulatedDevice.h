#pragma once
// A device that exists only in memory, for tests and demonstrations: any kind, any name, faults
// that can be switched on at any moment, and a record of everything it was told. The record is
// shared, so it can be read after the device is gone.

#include "dinput/SimulatedJoystick.h"
#include "tvx/DeviceBackend.h"
#include "tvx/DeviceKind.h"
#include "tvx/Library.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvx {

struct SimulatedFaults {
    bool createDevice = false;  // the factory opens no device
    bool createEffect = false;  // CreateEffect fails
    bool startEffect = false;   // StartEffect fails
    bool changeEffect = false;  // ChangeEffect fails
};

struct SimulatedEffect {
    EffectParams params;
    bool playing = false;
    std::uint32_t iterations = 0;  // of the last start
};

struct SimulatedDeviceState {
    int kind = TAV_DEVICE_MOUSE;
    std::string name = "Simulated Device";
    SimulatedFaults faults;
    // What a kind-3 device answers through its joystick interface.
    std::shared_ptr<dinput::SimulatedJoystickState> joystick = std::make_shared<dinput::SimulatedJoystickState>();

    std::vector<std::string> calls;              // "create 1 periodic sine ...", "start 1 ...", ...
    std::map<EffectHandle, SimulatedEffect> effects;  // the effects uploaded now
    int opened = 0;
    int directInputRequests = 0;
    bool released = false;
};

class SimulatedDevice final : public DeviceBackend {
public:
    explicit SimulatedDevice(std::shared_ptr<SimulatedDeviceState> state);
    ~SimulatedDevice() override;

    int Kind() const override { return m_state->kind; }
    std::string Name() const override { return m_state->name; }
    IDirectInputDevice2* DirectInputDevice() override
    {
        ++m_state->directInputRequests;
        return m_joystick.get();
    }

    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

private:
    std::shared_ptr<SimulatedDeviceState> m_state;
    std::unique_ptr<dinput::SimulatedJoystick> m_joystick;  // kind 3 only
    EffectHandle m_nextHandle = 1;
};

// A factory that opens a simulated device on `state` (or none, with its createDevice fault).
DeviceFactory SimulatedDeviceFactory(std::shared_ptr<SimulatedDeviceState> state);

// "periodic sine magnitude=5000 offset=0 phase=0 period=50000 duration=infinite" and the like.
std::string Describe(const EffectParams& params);

}  // namespace tvx
