#pragma once
// A joystick or wheel that plays only constant force (kind 3) on Linux: the constant-force
// stream (ConstantStream) played as one constant-force effect on SDL's haptic device. Gain and
// autocentre are left as the user set them. The wheel's rev lights, if it has any, follow the
// gauge while the engine plays, and an unplugged wheel comes back (DeviceReturn), as on the
// periodic path.

#include "tvx/joystick/DeviceReturn.h"
#include "tvx/linux/RevLights.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/sdl/SdlJoystickInput.h"
#include "tvx/synth/ConstantStream.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace tvx {

class ConstantForceDevice final : public ConstantStream, private SdlJoystickInput::Listener {
public:
    // Takes over the open `joystick` and its open `haptic` device, which has constant force.
    // `forced` is TVX_FEEDBACK's path, for probing the device again when it comes back.
    ConstantForceDevice(SDL_Joystick* joystick, SDL_Haptic* haptic, std::optional<FeedbackPath> forced, Clock clock);
    ~ConstantForceDevice() override;

    // The control read as the throttle (TVX_THROTTLE); the Y axis unless told otherwise.
    void ChooseThrottle(const ThrottleChoice& wanted) { m_input.ChooseThrottle(wanted); }
    std::string Name() const override { return m_input.ProductName(); }
    IDirectInputDevice2* DirectInputDevice() override { return &m_input; }
    void ShowRevs(int angle, int redline) override;

private:
    void OnPolled() override;
    void OnLost() override;
    void OnReopened() override;
    bool Reconnect(std::string& error);  // finds the constant force again and puts the effect back

    bool Connected() const override;
    bool HasEffect() const override;
    bool PlaceEffect(std::string& error) override;
    bool SendLevel(std::int16_t level, std::string& error) override;
    bool RunEffect(std::string& error) override;
    bool HaltEffect(std::string& error) override;
    void RemoveEffect() override;
    bool Unplugged() const override { return m_unplugged; }
    void UpdatesBegin() override;
    void PlayingChanged(bool playing) override;

    bool Refused(std::string& error);  // right after the failed call: reads its errno and SDL's error
    void CloseHaptic();

    bool m_hapticSubsystem;  // holds a reference on SDL's haptic subsystem
    SdlJoystickInput m_input;
    std::optional<FeedbackPath> m_forced;
    JoystickRevLights m_revLights;  // program thread only
    DeviceReturn m_return;          // program thread only

    // Under the stream's device lock.
    SDL_Haptic* m_haptic;
    int m_hapticId = -1;
    bool m_finiteOnly = false;  // the device refused an infinite length
    bool m_unplugged = false;   // the last refusal was the device going away
};

}  // namespace tvx
