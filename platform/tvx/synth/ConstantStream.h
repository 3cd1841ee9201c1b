#pragma once
// A joystick or wheel that plays only constant force (kind 3): Zorbo synthesises the effects
// itself (ConstantLevels) and plays them as one constant-force effect on the device, whose level
// a thread of the stream's own updates in place every ConstantLevels::kIntervalUs. This is what
// every system does the same; a system's device supplies the calls on its driver (the hooks
// below) and the joystick's input.
//
// The program's thread never waits on the update thread or on the device to start, stop or
// change an effect: those reach the synthesiser through its atomics, and whether anything plays
// through a flag under a mutex that neither thread holds across a device call. Placing the one
// effect (at the first CreateEffect, and when an unplugged device comes back), removing it and
// losing the device happen on the program's thread under the device lock, which the update
// thread holds for one update at a time.
//
// When nothing plays any more the update thread sets the level to 0, waits until the driver has
// sent it (StopAfterSettle) and then stops the effect; the last DestroyEffect and Close do the
// same before removing it.

#include "tvx/DeviceBackend.h"
#include "tvx/DeviceKind.h"
#include "tvx/synth/ConstantLevels.h"
#include "tvx/synth/StopAfterSettle.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tvx {

class ConstantStream : public DeviceBackend {
public:
    ~ConstantStream() override;
    ConstantStream(const ConstantStream&) = delete;
    ConstantStream& operator=(const ConstantStream&) = delete;

    int Kind() const override { return TAV_DEVICE_JOYSTICK; }

    // Periodic effects only: a constant effect of the program's would be a steady push, which
    // the engine never asks for. Start, Stop and Change always succeed; a device that fails an
    // update is reported once, from the program's thread.
    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

protected:
    ConstantStream() = default;

    // The update thread calls the hooks, so it runs only while the whole device does: the
    // device's constructor starts it last, and its destructor ends it first.
    void StartUpdates();
    void StopUpdates();

    // Program thread. Tells the update thread whether anything plays, and reports what failed
    // there; the device calls it whenever the joystick is polled, which is where a finite
    // effect that ended on the update thread is heard of.
    void Publish();
    bool Playing() const { return m_published; }  // as last published

    // Program thread, each running the device's part under the device lock.
    // Unplugged: `forget` lets go of the device, whose effect went with it.
    void Detach(const std::function<void()>& forget);
    // Back: `adopt` takes the device again, and the effect goes back onto it if the program has
    // any (the update thread starts it at its next tick if the engine plays).
    bool Attach(const std::function<void()>& adopt, std::string& error);
    // The end, after StopUpdates: the effect is stopped and removed, `close` lets go of the
    // device, and a failure left over from the update thread is reported.
    void Close(const std::function<void()>& close);

    // The device's calls, each under the device lock. A failing one returns false with the
    // device's reason in `error`.
    virtual bool Connected() const = 0;
    virtual bool HasEffect() const = 0;  // connected and holding the effect
    // Onto the connected device, at level 0, not playing; `error` is the whole message.
    virtual bool PlaceEffect(std::string& error) = 0;
    virtual bool SendLevel(std::int16_t level, std::string& error) = 0;  // in place, ConstantLevels' units
    virtual bool RunEffect(std::string& error) = 0;                      // until stopped
    virtual bool HaltEffect(std::string& error) = 0;
    virtual void RemoveEffect() = 0;  // off the device if it holds it; forgotten either way
    // Right after a failed call: the device was pulled out under it. That is said when the
    // joystick's input hears of it, and the effect comes back with the device.
    virtual bool Unplugged() const = 0;

    // On the update thread, before anything else.
    virtual void UpdatesBegin() {}
    // Program thread: the engine starts or stops playing.
    virtual void PlayingChanged(bool playing) { (void)playing; }

private:
    void UpdateLoop();

    // Under m_deviceLock.
    bool Place(std::string& error);
    void Send(std::int16_t level);
    void Silence();
    void Erase();
    void Fail(const std::string& what, const std::string& error);

    ConstantLevels m_levels;
    int m_effectCount = 0;     // program thread only
    bool m_published = false;  // whether anything plays, as last told: program thread only

    std::mutex m_deviceLock;
    bool m_running = false;    // the device's effect plays
    std::int16_t m_sent = 0;   // its level
    StopAfterSettle m_settle;  // when the level was last sent
    bool m_failing = false;    // the last call on the device failed; said once

    std::mutex m_stateLock;
    std::condition_variable m_wake;
    bool m_playing = false;  // something plays: the update thread runs
    bool m_quit = false;
    std::string m_fault;  // from the update thread, for the program's thread to report

    std::thread m_thread;
};

}  // namespace tvx
