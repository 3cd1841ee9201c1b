#pragma once
// The emulated force-feedback mouse (kind 2): what a device would feel, played as sound through
// SDL audio, 48 kHz mono. Without a sound device it runs silently: every call still succeeds
// and the effects are kept as if they played, and the missing sound is reported once, when the
// device opens.
//
// The sound device is open only while a periodic effect sounds: SDL keeps the thread of an open
// device waking for every buffer even while paused. Each opening starts SDL's disk output file
// afresh, so a recording covers the sound since the last start.

#include "tvx/DeviceBackend.h"
#include "tvx/sdl/Synth.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tvx {

class SoundMouse final : public DeviceBackend {
public:
    SoundMouse();
    ~SoundMouse() override;
    SoundMouse(const SoundMouse&) = delete;
    SoundMouse& operator=(const SoundMouse&) = delete;

    int Kind() const override { return 2; }
    std::string Name() const override { return "Tavrin Palpira Mouse"; }

    // Every call succeeds; CreateEffect fails only past Synth::kMaxEffects effects.
    std::optional<EffectHandle> CreateEffect(const EffectParams& params, std::string& error) override;
    bool StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error) override;
    void StopEffect(EffectHandle effect) override;
    bool ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error) override;
    void DestroyEffect(EffectHandle effect) override;

    // Whether there is a sound device, and whether it is open and playing now.
    bool HasSound() const { return m_hasSound; }
    bool SoundRunning() const { return m_audio != 0; }
    const Synth& Voices() const { return m_synth; }

private:
    // Opens the device while something sounds and closes it when nothing does. A finite effect
    // ends on the sound thread; the closing follows at the next call.
    void UpdateSound();
    bool OpenAudio();
    // Closes the device on a thread of its own; every later use of SDL's audio waits for it.
    void CloseAudio();
    void FinishClosing();
    void NoSound();  // says once that there is no sound, and plays silently from now on

    Synth m_synth;
    bool m_audioInitialised = false;
    bool m_hasSound = false;
    std::uint32_t m_audio = 0;  // SDL_AudioDeviceID while open, else 0
    std::thread m_closing;      // the device last closed, while SDL is closing it
};

// A DeviceFactory that always opens the sound mouse, silent if need be.
std::unique_ptr<DeviceBackend> OpenSoundMouse(std::string& why);

}  // namespace tvx
