#include "tvx/windows/ConstantForceDevice.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/windows/JoystickDevice.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace tvx {
namespace {

// ConstantLevels' ±32767 as DirectInput's ±10000.
ConstantParams Force(std::int16_t level)
{
    ConstantParams params;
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
      m_force(std::move(force)),
      m_thread([this] { UpdateThread(); })
{
}

ConstantForceDevice::~ConstantForceDevice()
{
    {
        std::lock_guard state(m_stateLock);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
    if (!SDL_JoystickGetAttached(m_input.Joystick()))
        Report(text::Quoted(Name()) + " is unplugged: its effects ended with it");
    {
        std::lock_guard device(m_deviceLock);
        Remove();
        m_force.reset();
    }
    if (!m_fault.empty())
        Report(m_fault);
}

std::optional<EffectHandle> ConstantForceDevice::CreateEffect(const EffectParams& params, std::string& error)
{
    if (!std::holds_alternative<PeriodicParams>(params)) {
        error = "this device plays the engine's periodic effects only";
        return std::nullopt;
    }
    std::optional<EffectHandle> handle = m_levels.Voices().Create(params, error);
    if (!handle)
        return std::nullopt;
    std::lock_guard device(m_deviceLock);
    if (!m_effect && !Place(error)) {
        m_levels.Voices().Destroy(*handle);
        return std::nullopt;
    }
    ++m_effectCount;
    return handle;
}

bool ConstantForceDevice::StartEffect(EffectHandle effect, std::uint32_t iterations, std::string&)
{
    m_levels.Voices().Start(effect, iterations);
    Publish();
    return true;
}

void ConstantForceDevice::StopEffect(EffectHandle effect)
{
    m_levels.Voices().Stop(effect);
    Publish();
}

bool ConstantForceDevice::ChangeEffect(EffectHandle effect, const EffectParams& params, std::string&)
{
    m_levels.Voices().Change(effect, params);
    Publish();
    return true;
}

void ConstantForceDevice::DestroyEffect(EffectHandle effect)
{
    m_levels.Voices().Destroy(effect);
    Publish();
    if (--m_effectCount == 0) {
        // The last one: silent and off the device now, whatever the update thread is doing.
        std::lock_guard device(m_deviceLock);
        Remove();
    }
}

void ConstantForceDevice::Publish()
{
    const bool playing = m_levels.Voices().Sounding();
    std::string fault;
    {
        std::lock_guard state(m_stateLock);
        m_playing = playing;
        fault = std::exchange(m_fault, {});
    }
    m_wake.notify_one();
    if (!fault.empty())
        Report(fault);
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
    std::lock_guard device(m_deviceLock);
    m_effect.reset();  // released with the device
    m_force.reset();
    m_running = false;
}

void ConstantForceDevice::OnReopened()
{
    m_return.Back();
}

bool ConstantForceDevice::Reconnect(std::string& error)
{
    const JoystickDevice::Feedback feedback = JoystickDevice::Probe(m_input.Joystick(), m_forced, *m_apis);
    if (feedback.decision.path != FeedbackPath::Constant || !feedback.device) {
        error = "no constant force: " + feedback.decision.reason;
        return false;
    }
    std::unique_ptr<DirectInputForce> force = DirectInputForce::Open(m_apis, *feedback.device, error);
    if (!force)
        return false;
    std::lock_guard device(m_deviceLock);
    m_force = std::move(force);
    m_failing = false;
    // The update thread starts it at its next tick if the engine plays.
    return m_effectCount == 0 || Place(error);
}

void ConstantForceDevice::UpdateThread()
{
    using Steady = std::chrono::steady_clock;
    const std::chrono::microseconds interval(m_levels.IntervalUs());
    std::unique_lock state(m_stateLock);
    while (!m_quit) {
        if (!m_playing) {
            m_wake.wait(state);
            continue;
        }
        // A stretch of play, its ticks on deadlines counted from its start: no drift, and a late
        // wake-up moves on to the tick that is due instead of sending the missed ones in a burst.
        m_levels.Restart();
        const Steady::time_point origin = Steady::now();
        for (std::uint64_t tick = 0; m_playing && !m_quit;) {
            state.unlock();
            const std::int16_t level = m_levels.LevelAt(tick);
            {
                std::lock_guard device(m_deviceLock);
                Push(level);
            }
            state.lock();
            tick = std::max<std::uint64_t>(tick + 1, static_cast<std::uint64_t>((Steady::now() - origin) / interval));
            m_wake.wait_until(state, origin + tick * interval, [this] { return m_quit || !m_playing; });
        }
        state.unlock();
        {
            std::lock_guard device(m_deviceLock);
            Quiet();
        }
        state.lock();
    }
}

bool ConstantForceDevice::Place(std::string& error)
{
    if (!m_force) {
        error = "the joystick is not connected";
        return false;
    }
    m_effect = m_force->Create(Force(0), error);
    m_level = 0;
    m_running = false;
    return m_effect.has_value();
}

void ConstantForceDevice::Push(std::int16_t level)
{
    if (!m_force || !m_effect || (m_running && level == m_level))
        return;
    std::string error;
    if (level != m_level) {
        if (!m_force->Change(*m_effect, Force(level), error))
            return Fault("the joystick refused a new level: " + error);
        m_settle.Updated();
        m_level = level;
    }
    if (!m_running) {
        if (!m_force->Start(*m_effect, kPlayForever, error))
            return Fault("the joystick did not start the effect: " + error);
        m_running = true;
    }
    m_failing = false;
}

void ConstantForceDevice::Quiet()
{
    if (!m_force || !m_effect || !m_running)
        return;
    Push(0);
    m_settle.Wait();
    std::string error;
    if (!m_force->Stop(*m_effect, error))
        Fault("the joystick did not stop the effect: " + error);
    m_running = false;
}

void ConstantForceDevice::Remove()
{
    Quiet();
    if (m_force && m_effect)
        m_force->Release(*m_effect);
    m_effect.reset();
}

void ConstantForceDevice::Fault(const std::string& error)
{
    // A device pulled out under the update is said when SDL hears of it, and the effect comes
    // back with the device.
    if (std::exchange(m_failing, true) || m_force->Lost())
        return;
    std::lock_guard state(m_stateLock);
    m_fault = error;
}

}  // namespace tvx
