/*
 * Turns the levels that ConstantStream produces into one DirectInput constant-force effect. It
 * also keeps that effect and its device across unplugging. The stream decides when to place, run,
 * change, halt and remove the effect through the overrides here. SdlJoystickInput's listener calls
 * tell the program thread when the joystick was polled, lost or reopened, and DeviceReturn drives
 * Reconnect from those calls. m_force and m_effect are only reset or assigned inside the lambdas
 * handed to Close, Detach and Attach.
 */
#include "tvx/windows/ConstantForceDevice.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/windows/JoystickDevice.h"

#include <cmath>
#include <utility>

namespace tvx {
namespace {

// ConstantLevels' ±32767 as DirectInput's ±10000.
ConstantParams Force(std::int16_t level)
{
    ConstantParams params;
    // Scales ±32767 onto ±10000 and rounds to the nearest value: 32767 gives 10000, 16384 gives
    // 5000 (5000.15 rounded) and −32768 gives −10000.
    params.magnitude = static_cast<std::int32_t>(std::lround(level * 10000.0 / 32767.0));
    return params;
}

}  // namespace

ConstantForceDevice::ConstantForceDevice(SDL_Joystick* joystick, std::unique_ptr<DirectInputForce> force,
                                         std::optional<FeedbackPath> forced, Clock clock,
                                         std::shared_ptr<InputApis> apis)
    : m_input(joystick, clock, this),
      m_apis(std::move(apis)),
      m_forced(forced),
      m_return(std::move(clock), [this](std::string& error) { return Reconnect(error); }),
      m_force(std::move(force))
{
    // Updates start only once every member, m_force included, has been constructed.
    StartUpdates();
}

ConstantForceDevice::~ConstantForceDevice()
{
    // Updates are stopped before the device goes, so no update reaches a device that is being
    // closed.
    StopUpdates();
    if (!SDL_JoystickGetAttached(m_input.Joystick()))
        Report(text::Quoted(Name()) + " is unplugged: its effects ended with it");
    // m_force is reset inside Close and not directly, in line with the header's rule that it is
    // touched under the stream's device lock.
    Close([this] { m_force.reset(); });
}

void ConstantForceDevice::OnPolled()
{
    // Where the program's thread hears of a finite effect that ended on the update thread, and
    // of a failure there.
    Publish();
    m_return.Polled();
}

void ConstantForceDevice::OnLost()
{
    m_return.Gone();
    Detach([this] {
        m_effect.reset();  // released with the device
        m_force.reset();
    });
}

void ConstantForceDevice::OnReopened()
{
    m_return.Back();
}

bool ConstantForceDevice::Reconnect(std::string& error)
{
    // Probes the joystick again with the same forced path, because what comes back may not offer
    // constant force any more.
    const JoystickDevice::Feedback feedback = JoystickDevice::Probe(m_input.Joystick(), m_forced, *m_apis);
    if (feedback.decision.path != FeedbackPath::Constant || !feedback.device) {
        error = "no constant force: " + feedback.decision.reason;
        return false;
    }
    std::unique_ptr<DirectInputForce> force = DirectInputForce::Open(m_apis, *feedback.device, error);
    if (!force)
        return false;
    return Attach([&] { m_force = std::move(force); }, error);
}

bool ConstantForceDevice::PlaceEffect(std::string& error)
{
    // The effect is created at level 0, so placing it plays no force until SendLevel gives it one.
    m_effect = m_force->Create(Force(0), error);
    return m_effect.has_value();
}

bool ConstantForceDevice::SendLevel(std::int16_t level, std::string& error)
{
    return m_force->Change(*m_effect, Force(level), error);
}

bool ConstantForceDevice::RunEffect(std::string& error)
{
    // It runs without end. The force then changes only by SendLevel updating the effect in place.
    return m_force->Start(*m_effect, kPlayForever, error);
}

bool ConstantForceDevice::HaltEffect(std::string& error)
{
    return m_force->Stop(*m_effect, error);
}

void ConstantForceDevice::RemoveEffect()
{
    // Either may already be gone after OnLost. The effect is then only forgotten.
    if (m_force && m_effect)
        m_force->Release(*m_effect);
    m_effect.reset();
}

}  // namespace tvx
