/*
 * Drives the device's one constant-force effect from the synthesiser's mix, on a thread of its
 * own. The program's thread changes effects in the synthesiser, then calls Publish, which sets
 * m_playing under the state lock and wakes UpdateLoop. UpdateLoop sends a level each tick through
 * Send and calls Silence once nothing plays. A failure on the update thread waits in m_fault until
 * the next Publish or Close reports it.
 */
#include "tvx/synth/ConstantStream.h"

#include "tvx/Library.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <utility>

namespace tvx {

ConstantStream::~ConstantStream()
{
    assert(!m_thread.joinable() && "the device's destructor ends the updates");
}

void ConstantStream::StartUpdates()
{
    m_thread = std::thread([this] { UpdateLoop(); });
}

void ConstantStream::StopUpdates()
{
    {
        std::lock_guard state(m_stateLock);
        // Set under the state lock, so the loop's wait cannot check the flag and then sleep past
        // it.
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::optional<EffectHandle> ConstantStream::CreateEffect(const EffectParams& params, std::string& error)
{
    if (!std::holds_alternative<PeriodicParams>(params)) {
        error = "this device plays the engine's periodic effects only";
        return std::nullopt;
    }
    std::optional<EffectHandle> handle = m_levels.Voices().Create(params, error);
    if (!handle)
        return std::nullopt;
    std::lock_guard device(m_deviceLock);
    // Only the first effect places the device's effect; if the placement is refused, the new voice
    // is taken back out.
    if (!HasEffect() && !Place(error)) {
        m_levels.Voices().Destroy(*handle);
        return std::nullopt;
    }
    ++m_effectCount;
    return handle;
}

bool ConstantStream::StartEffect(EffectHandle effect, std::uint32_t iterations, std::string&)
{
    m_levels.Voices().Start(effect, iterations);
    Publish();
    return true;
}

void ConstantStream::StopEffect(EffectHandle effect)
{
    m_levels.Voices().Stop(effect);
    Publish();
}

bool ConstantStream::ChangeEffect(EffectHandle effect, const EffectParams& params, std::string&)
{
    m_levels.Voices().Change(effect, params);
    Publish();
    return true;
}

void ConstantStream::DestroyEffect(EffectHandle effect)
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

void ConstantStream::Publish()
{
    const bool playing = m_levels.Voices().Sounding();
    std::string fault;
    {
        std::lock_guard state(m_stateLock);
        // Taking the fault clears it, so each one is reported once.
        fault.swap(m_fault);
        m_playing = playing;
    }
    m_wake.notify_one();
    if (!fault.empty())
        Report(fault);
    // PlayingChanged runs only when the published state changes.
    if (playing != m_published) {
        m_published = playing;
        PlayingChanged(playing);
    }
}

void ConstantStream::Detach(const std::function<void()>& forget)
{
    std::lock_guard device(m_deviceLock);
    forget();
    // The effect went with the device, so it no longer counts as running.
    m_running = false;
}

bool ConstantStream::Attach(const std::function<void()>& adopt, std::string& error)
{
    std::lock_guard device(m_deviceLock);
    adopt();
    m_failing = false;
    // With no effects, nothing is placed until the next CreateEffect.
    return m_effectCount == 0 || Place(error);
}

void ConstantStream::Close(const std::function<void()>& close)
{
    {
        std::lock_guard device(m_deviceLock);
        Erase();
        close();
    }
    if (!m_fault.empty())
        Report(m_fault);
}

void ConstantStream::UpdateLoop()
{
    using Steady = std::chrono::steady_clock;
    UpdatesBegin();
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
            // The state lock is let go over the render and the device call, so Publish never waits
            // on either.
            state.unlock();
            {
                const std::int16_t level = m_levels.LevelAt(tick);
                std::lock_guard device(m_deviceLock);
                Send(level);
            }
            state.lock();
            const auto due = static_cast<std::uint64_t>((Steady::now() - start) / interval);
            // With 4 ms ticks, if sending tick 3 ends 21 ms in, due is 5 and its 20 ms deadline
            // has passed, so LevelAt(5) renders ticks 4 and 5 at once and only the last is sent.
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

bool ConstantStream::Place(std::string& error)
{
    if (!Connected()) {
        error = "the joystick is not connected";
        return false;
    }
    if (!PlaceEffect(error))
        return false;
    m_sent = 0;
    // A freshly placed effect sits at 0, stopped, and the record starts from there.
    m_running = false;
    return true;
}

void ConstantStream::Send(std::int16_t level)
{
    // A running effect that is already at this level needs no call.
    if (!HasEffect() || (m_running && level == m_sent))
        return;
    std::string error;
    if (level != m_sent) {
        if (!SendLevel(level, error))
            return Fail("the joystick refused a new level", error);
        // Stamped so that the stop in Silence waits out the driver's settle.
        m_settle.Updated();
        m_sent = level;
    }
    if (!m_running) {
        if (!RunEffect(error))
            return Fail("the joystick did not start the effect", error);
        m_running = true;
    }
    m_failing = false;
}

void ConstantStream::Silence()
{
    if (!HasEffect() || !m_running)
        return;
    Send(0);
    // The stop comes at least kSettle after the zero, so the device is left at 0 rather than at
    // the last level.
    m_settle.Wait();
    std::string error;
    if (!HaltEffect(error))
        Fail("the joystick did not stop the effect", error);
    m_running = false;
}

void ConstantStream::Erase()
{
    Silence();
    RemoveEffect();
}

void ConstantStream::Fail(const std::string& what, const std::string& error)
{
    // Only the first failure of a run is kept, and none if the device was pulled out.
    if (std::exchange(m_failing, true) || Unplugged())
        return;
    std::lock_guard state(m_stateLock);
    m_fault = what + ": " + error;
}

}  // namespace tvx
