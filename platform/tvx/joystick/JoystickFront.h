#pragma once
// A real joystick, wheel or gamepad with force feedback (kind 3), as every system plays it: the
// program's effects and their plays, the choice between the device's own effects (the periodic
// path) and a pad's two motors (RumbleMapping.h, docs/rumble.md), the rumble's renewal, and the
// device being unplugged and coming back. A system's device supplies the calls on its driver
// (the hooks below) and the joystick's input, and forwards the input's news to Polled, Lost and
// Back.
//
// Back, once its force feedback is found again (DeviceReturn), the effects go back onto the
// device and those that still play are started again, or the motors get what plays.
//
// Every stop is heard on the device: StopEffect halts the effect or sends the motors what still
// plays, DestroyEffect erases it, and Close stops the motors; the system's device then releases
// what is left.

#include "tvx/DeviceBackend.h"
#include "tvx/DeviceKind.h"
#include "tvx/joystick/DeviceReturn.h"
#include "tvx/sdl/FeedbackChoice.h"
#include "tvx/synth/JoystickEffects.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tvx {

// How a system's pad keeps its motors going.
struct RumbleHold {
    // A rumble lasts this long unless sent again; none: the pad holds it until told otherwise.
    std::optional<std::uint32_t> lastsMs;
    std::uint64_t renewMs = 0;  // how often a lasting rumble is sent again while it plays
    std::uint64_t retryMs = 0;  // how often at most a rumble the pad did not take is tried again
};

class JoystickFront : public DeviceBackend {
public:
    int Kind() const override { return TAV_DEVICE_JOYSTICK; }
    FeedbackPath Path() const { return m_path; }

    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

protected:
    using EffectId = int;  // the driver's own

    JoystickFront(Clock clock, FeedbackPath path, RumbleHold hold);

    // What the joystick's input hears.
    void Polled();  // after every poll
    void Lost();    // unplugged
    void Back();    // SDL has it again
    // First thing in the device's destructor: says when the device went with its effects, and
    // stops the motors.
    void Close();

    void SetPath(FeedbackPath path) { m_path = path; }
    void MotorsStill();  // a pad just opened: its motors are known to be still
    bool AnyPlaying() const { return m_effects.AnyPlaying(); }
    std::uint64_t Now() const { return m_clock(); }

    enum class Changed { Done, Failed, Dropped };
    enum class Sent { Ok, NotConnected, Failed };

    // The device's calls. A failing one returns false (Failed) with the driver's reason in `error`.
    virtual bool Attached() const = 0;     // SDL still has the joystick
    virtual bool ForceOpen() const = 0;    // the periodic path's device is there to take effects
    virtual bool PlaysConstant() const = 0;
    // Uploads an effect without playing it.
    virtual std::optional<EffectId> NewEffect(const EffectParams& params, std::string& error) = 0;
    // From its start, `iterations` times its duration, or until stopped with kUntilStopped.
    virtual bool RunEffect(EffectId id, std::uint32_t iterations, std::string& error) = 0;
    virtual bool HaltEffect(EffectId id, std::string& error) = 0;
    // In place without restarting it; Dropped: the driver cannot, and the effect is off the
    // device (it is uploaded anew, and run again if it plays).
    virtual Changed ReshapeEffect(EffectId id, const EffectParams& params, std::string& error) = 0;
    virtual void EraseEffect(EffectId id) = 0;
    // The device went away under the last call: its failure is not worth a line.
    virtual bool ForceLost() const { return false; }
    // The motors at `levels` for `ms` (RumbleHold::lastsMs; 0 when they stop).
    virtual Sent SendMotors(RumbleLevels levels, std::uint32_t ms, std::string& error) = 0;
    // Unplugged: lets go of the driver's device, whose effects went with it.
    virtual void Forget() = 0;
    // Back: once, before its force feedback is looked for.
    virtual void Returned() {}
    // Finds its force feedback again (and may set another path); false, with the reason, while
    // the system does not offer it yet.
    virtual bool Reacquire(std::string& error) = 0;
    // Something started, or whether anything still plays after a stop.
    virtual void PlayingChanged(bool playing) { (void)playing; }

private:
    struct Effect : JoystickEffect {
        std::optional<EffectId> id;  // on the device
    };

    bool Upload(Effect& effect, std::string& error);
    bool Run(Effect& effect, std::string& error);
    bool SendRumble(std::string& error);
    bool Find(std::string& error);  // Reacquire, then the effects or the rumble

    Clock m_clock;
    FeedbackPath m_path;
    RumbleHold m_hold;
    JoystickEffects<Effect> m_effects;
    std::optional<RumbleLevels> m_rumbleSent;  // none: not known, send whatever is due
    std::uint64_t m_rumbleSentMs = 0;
    std::uint64_t m_rumbleTriedMs = 0;         // of the last try at an unknown rumble
    bool m_rumbleFailed = false;               // reported once until a rumble goes out again
    DeviceReturn m_return;
};

}  // namespace tvx
