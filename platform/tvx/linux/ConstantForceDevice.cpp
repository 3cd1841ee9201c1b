#include "tvx/linux/ConstantForceDevice.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"
#include "tvx/linux/JoystickDevice.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>

namespace tvx {

ConstantForceDevice::ConstantForceDevice(SDL_Joystick* joystick, SDL_Haptic* haptic,
                                         std::optional<FeedbackPath> forced, Clock clock)
    : m_hapticSubsystem(SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0),
      m_input(joystick, std::move(clock), this),
      m_forced(forced),
      m_haptic(haptic),
      m_thread([this] { UpdateLoop(); })
{
    m_revLights.Find(SDL_JoystickPath(joystick), Name());
}

ConstantForceDevice::~ConstantForceDevice()
{
    m_revLights.Follow(false);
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
        Erase();
        // Gain and autocentre stay as the user set them: neither can be read back to restore.
        if (m_haptic)
            SDL_HapticClose(m_haptic);
        m_haptic = nullptr;
    }
    if (!m_fault.empty())
        Report(m_fault);
    if (m_hapticSubsystem)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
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
    if (m_hapticId < 0 && !Upload(error)) {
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
    if (--m_effectCount > 0)
        return;
    // The last one: the force goes to zero and the effect leaves the device now, whatever the
    // update thread is doing; its next update finds no effect to send to.
    std::lock_guard device(m_deviceLock);
    Erase();
}

void ConstantForceDevice::Publish()
{
    const bool playing = m_levels.Voices().Sounding();
    std::string fault;
    {
        std::lock_guard state(m_stateLock);
        fault.swap(m_fault);
        m_playing = playing;
    }
    m_wake.notify_one();
    if (!fault.empty())
        Report(fault);
    if (playing != m_published) {
        m_published = playing;
        m_revLights.Follow(playing);
    }
}

void ConstantForceDevice::ShowRevs(int angle, int redline)
{
    m_revLights.Show(angle, redline, m_published);
}

void ConstantForceDevice::OnPolled()
{
    // A finite effect ends on the update thread; this is where the program's thread hears of
    // it, and of any failure there.
    Publish();
}

void ConstantForceDevice::OnLost()
{
    Trace::Line(TheTrace(), "lost");
    m_revLights.Forget();
    std::lock_guard device(m_deviceLock);
    // Closing the haptic device drops its effect; the id may not be used again.
    if (m_haptic)
        SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
    m_hapticId = -1;
    m_running = false;
}

void ConstantForceDevice::OnReopened()
{
    Trace::Line(TheTrace(), "back");
    m_revLights.Find(SDL_JoystickPath(m_input.Joystick()), Name());
    m_revLights.Follow(m_published);
    JoystickDevice::Feedback feedback = JoystickDevice::Probe(m_input.Joystick(), m_forced);
    if (feedback.decision.path != FeedbackPath::Constant || !feedback.haptic) {
        if (feedback.haptic)
            SDL_HapticClose(feedback.haptic);
        Report("the joystick came back without constant force: " + feedback.decision.reason);
        return;
    }
    std::lock_guard device(m_deviceLock);
    m_haptic = feedback.haptic;
    m_failing = false;
    // The update thread starts it again at its next tick if the engine plays.
    std::string error;
    if (m_effectCount > 0 && !Upload(error))
        Report("the effect could not be restored on the joystick: " + error);
}

void ConstantForceDevice::UpdateLoop()
{
    using Steady = std::chrono::steady_clock;
    // Named, so that its CPU can be told apart in /proc/PID/task (tests/devicelab measures it).
    pthread_setname_np(pthread_self(), "tvx-force");
    const std::chrono::microseconds interval(m_levels.IntervalUs());
    std::unique_lock state(m_stateLock);
    for (;;) {
        m_wake.wait(state, [this] { return m_quit || m_playing; });
        if (m_quit)
            break;
        // Absolute deadlines from the start: no drift, and a late wake-up skips to the tick
        // that is due rather than sending a burst.
        m_levels.Restart();
        const Steady::time_point start = Steady::now();
        std::uint64_t tick = 0;
        while (m_playing && !m_quit) {
            state.unlock();
            {
                const Sint16 level = m_levels.LevelAt(tick);
                std::lock_guard device(m_deviceLock);
                Send(level);
            }
            state.lock();
            const auto due = static_cast<std::uint64_t>((Steady::now() - start) / interval);
            tick = std::max(tick + 1, due);
            m_wake.wait_until(state, start + interval * tick, [this] { return m_quit || !m_playing; });
        }
        state.unlock();
        {
            std::lock_guard device(m_deviceLock);
            Silence();
        }
        state.lock();
    }
}

bool ConstantForceDevice::Upload(std::string& error)
{
    if (!m_haptic) {
        error = "the joystick is not connected";
        return false;
    }
    ConstantParams still;
    SDL_HapticEffect sdl = HapticEffectFor(still, SDL_HAPTIC_CONSTANT);
    if (m_finiteOnly)
        sdl.constant.length = kLongestFiniteMs;
    int id = SDL_HapticNewEffect(m_haptic, &sdl);
    if (id < 0 && !m_finiteOnly) {
        // As on the periodic path: the longest finite length, run endlessly, plays as long.
        m_finiteOnly = true;
        sdl.constant.length = kLongestFiniteMs;
        id = SDL_HapticNewEffect(m_haptic, &sdl);
    }
    if (id < 0) {
        error = SdlError("the joystick refused a constant force");
        return false;
    }
    m_hapticId = id;
    m_sent = 0;
    m_running = false;
    return true;
}

void ConstantForceDevice::Send(Sint16 level)
{
    if (!m_haptic || m_hapticId < 0 || (m_running && level == m_sent))
        return;
    if (level != m_sent) {
        SDL_HapticEffect sdl = HapticEffectFor(ConstantParams{}, SDL_HAPTIC_CONSTANT);
        if (m_finiteOnly)
            sdl.constant.length = kLongestFiniteMs;
        sdl.constant.level = level;
        if (SDL_HapticUpdateEffect(m_haptic, m_hapticId, &sdl) != 0) {
            Fail("the joystick refused a new level");
            return;
        }
        m_settle.Updated();
        m_sent = level;
    }
    if (!m_running) {
        if (SDL_HapticRunEffect(m_haptic, m_hapticId, SDL_HAPTIC_INFINITY) != 0) {
            Fail("the joystick did not start the effect");
            return;
        }
        m_running = true;
    }
    m_failing = false;
}

void ConstantForceDevice::Silence()
{
    if (!m_haptic || m_hapticId < 0 || !m_running)
        return;
    Send(0);
    m_settle.Wait();
    if (SDL_HapticStopEffect(m_haptic, m_hapticId) != 0)
        Fail("the joystick did not stop the effect");
    m_running = false;
}

void ConstantForceDevice::Erase()
{
    Silence();
    if (m_haptic && m_hapticId >= 0)
        SDL_HapticDestroyEffect(m_haptic, m_hapticId);
    m_hapticId = -1;
}

void ConstantForceDevice::Fail(const char* what)
{
    // The device was pulled out under the update: that is said when SDL hears of it, and the
    // effect comes back with the device.
    const bool gone = errno == ENODEV;
    const std::string error = SdlError(what);
    if (m_failing)
        return;
    m_failing = true;
    if (gone)
        return;
    std::lock_guard state(m_stateLock);
    m_fault = error;
}

}  // namespace tvx
