#pragma once
// The emulated force-feedback mouse (kind 2): what a device would feel, played as sound through
// SDL audio, 48 kHz mono. Without a sound device it runs silently: every call still succeeds
// and the effects are kept as if they played, and the missing sound is reported once, when the
// device opens.
//
// The sound device is paused while no periodic effect plays. SDL 2 keeps its sound thread
// writing silence while paused (every 10 ms); only closing would stop it, and closing and
// reopening would restart SDL's disk output file, which end-to-end tests read.

#include "tvx/DeviceBackend.h"
#include "tvx/sdl/Synth.h"

#include <cstdint>
#include <memory>
#include <string>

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

    // Whether a sound device is open, and whether it is unpaused.
    bool HasSound() const { return m_audio != 0; }
    bool SoundRunning() const { return m_audio != 0 && !m_paused; }
    const Synth& Voices() const { return m_synth; }

private:
    // A finite effect ends on the sound thread; the pause follows at the next call.
    void UpdatePause();

    Synth m_synth;
    bool m_audioInitialised = false;
    std::uint32_t m_audio = 0;  // SDL_AudioDeviceID, 0 when silent
    bool m_paused = true;
};

// A DeviceFactory that always opens the sound mouse, silent if need be.
std::unique_ptr<DeviceBackend> OpenSoundMouse(std::string& why);

}  // namespace tvx
