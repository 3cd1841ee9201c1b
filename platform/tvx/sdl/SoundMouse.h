#pragma once
// The emulated force-feedback mouse (kind 2): what a device would feel, played as sound through
// SDL audio, 48 kHz mono. Without a sound device it runs silently: every call still succeeds
// and the effects are kept as if they played, and the missing sound is reported once, when the
// device has been tried.
//
// The sound device is tried on a thread of its own, started with the mouse: SDL tries its audio
// drivers in turn, and without a sound card that takes longer than the rest of the start-up, so
// the window would wait for it. Until the trying is over the effects play silently; whatever
// sounds then is heard once the device is ready.
//
// The sound device is open only while a periodic effect sounds: SDL keeps the thread of an open
// device waking for every buffer even while paused. Each opening starts SDL's disk output file
// afresh, so a recording covers the sound since the last start.

#include "tvx/DeviceBackend.h"
#include "tvx/DeviceKind.h"
#include "tvx/synth/Synth.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct SDL_Thread;

namespace tvx {

// While held, a new mouse's thread waits before it tries the sound device, until the gate is
// released, the mouse is destroyed, or half a second has passed. The program holds it until its
// first window is on the screen: the trying would share the processor with the start-up (and, on
// a machine of two cores, with the X server drawing the window).
void HoldSoundTrying();
void ReleaseSoundTrying();

class SoundMouse final : public DeviceBackend {
public:
    // `beforeTrying` runs on the trying thread before SDL is asked: tests hold the trying there.
    explicit SoundMouse(std::function<void()> beforeTrying = nullptr);
    // Waits for the trying to end: SDL cannot be interrupted in it.
    ~SoundMouse() override;
    SoundMouse(const SoundMouse&) = delete;
    SoundMouse& operator=(const SoundMouse&) = delete;

    int Kind() const override { return TAV_DEVICE_MOUSE; }
    std::string Name() const override { return TAV_MOUSE_NAME; }

    // Every call succeeds; CreateEffect fails only past Synth::kMaxEffects effects.
    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

    // Whether the sound device has been tried yet.
    bool SoundTried() const;
    // Whether there is a sound device; waits until it has been tried.
    bool HasSound() const;
    // Whether the device is open and playing now.
    bool SoundRunning() const;
    const Synth& Voices() const { return m_synth; }

private:
    // On m_trying: whether SDL opens a device at all, then whatever sounds meanwhile starts.
    void TryAudio();
    static int TryingThread(void* self);
    // These four and NoSound with m_mutex held. Opens the device while something sounds and
    // closes it when nothing does. A finite effect ends on the sound thread; the closing follows at the
    // next call.
    void UpdateSound();
    bool OpenAudio();
    // Closes the device on a thread of its own; every later use of SDL's audio waits for it.
    void CloseAudio();
    void FinishClosing();
    void NoSound(const std::string& why);  // says so once, and plays silently from now on

    // The program's thread and m_trying share the effects (the synth's side that is not Render)
    // and the device, under m_mutex. Render, on SDL's sound thread, takes no lock.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_triedChanged;
    Synth m_synth;
    bool m_tried = false;
    bool m_audioInitialised = false;
    bool m_hasSound = false;
    std::uint32_t m_audio = 0;  // SDL_AudioDeviceID while open, else 0
    std::thread m_closing;      // the device last closed, while SDL is closing it
    std::function<void()> m_beforeTrying;
    bool m_ending = false;  // under the gate's lock: the destructor has begun
    // An SDL thread, not a std::thread: SDL frees what it keeps for a thread (its error message)
    // only when the thread is its own.
    SDL_Thread* m_trying = nullptr;
};

// The line said when there is no sound, `why` being SDL's reason.
std::string NoSoundMessage(std::string why);

// A DeviceFactory that always opens the sound mouse, silent if need be.
std::unique_ptr<DeviceBackend> OpenSoundMouse(std::string& why);

}  // namespace tvx
