#pragma once
// A joystick or wheel with only constant force (kind 3) on Windows: the constant-force stream
// (ConstantStream) played as one DirectInput constant-force effect. Gain and autocentre stay as
// the user set them.

#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/ConstantStream.h"
#include "tvx/joystick/DeviceReturn.h"
#include "tvx/windows/DirectInputForce.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace tvx {

class ConstantForceDevice final : public ConstantStream, private SdlJoystickInput::Listener {
public:
    // Takes over the open `joystick` and its DirectInput device `force`, which has constant
    // force. `forced` is TVX_FEEDBACK's path, for probing the device again when it comes back.
    ConstantForceDevice(SDL_Joystick* joystick, std::unique_ptr<DirectInputForce> force,
                        std::optional<FeedbackPath> forced, Clock clock, std::shared_ptr<InputApis> apis);
    ~ConstantForceDevice() override;

    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }

private:
    void OnPolled() override;
    void OnLost() override;
    void OnReopened() override;

    bool Reconnect(std::string& error);

    bool Connected() const override { return m_force != nullptr; }
    bool HasEffect() const override { return m_force && m_effect; }
    bool PlaceEffect(std::string& error) override;
    bool SendLevel(std::int16_t level, std::string& error) override;
    bool RunEffect(std::string& error) override;
    bool HaltEffect(std::string& error) override;
    void RemoveEffect() override;
    bool Unplugged() const override { return m_force->Lost(); }

    SdlJoystickInput m_input;
    std::shared_ptr<InputApis> m_apis;
    std::optional<FeedbackPath> m_forced;
    DeviceReturn m_return;  // program thread only

    // Under the stream's device lock.
    std::unique_ptr<DirectInputForce> m_force;
    std::optional<DirectInputForce::EffectId> m_effect;
};

}  // namespace tvx
