#include "tvx/sdl/SoundMouse.h"

#include "tvx/Library.h"
#include "tvx/sdl/QuietSoundLibrary.h"

#include <SDL.h>

#include <utility>

namespace tvx {
namespace {

constexpr int kSampleRate = 48000;
// 20 ms: few wake-ups of the sound thread, changes still heard at once, and a whole number of
// milliseconds, which SDL's disk driver needs to keep real time.
constexpr Uint16 kBufferFrames = 960;

void SDLCALL FillAudio(void* userdata, Uint8* stream, int bytes)
{
    static_cast<Synth*>(userdata)->Render(reinterpret_cast<std::int16_t*>(stream),
                                          bytes / static_cast<int>(sizeof(std::int16_t)));
}

}  // namespace

SoundMouse::SoundMouse() : m_synth(kSampleRate)
{
    // Opened once now, to say at once when there is no sound; closed again until something plays.
    QuietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        m_audioInitialised = true;
        if (OpenAudio()) {
            CloseAudio();
            m_hasSound = true;
            return;
        }
    }
    NoSound();
}

SoundMouse::~SoundMouse()
{
    FinishClosing();  // the sound thread reads m_synth
    if (m_audio != 0)
        SDL_CloseAudioDevice(m_audio);
    if (m_audioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundMouse::OpenAudio()
{
    FinishClosing();
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = FillAudio;
    want.userdata = &m_synth;
    // No changes allowed: SDL converts to whatever the hardware wants.
    m_audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return m_audio != 0;
}

void SoundMouse::CloseAudio()
{
    // Closing waits for the sound thread to wake and see it, up to a whole buffer of the
    // device's; the program's thread need not wait with it (at start-up, its first frame).
    FinishClosing();
    m_closing = std::thread([device = std::exchange(m_audio, 0)] { SDL_CloseAudioDevice(device); });
}

void SoundMouse::FinishClosing()
{
    if (m_closing.joinable())
        m_closing.join();
}

void SoundMouse::NoSound()
{
    FinishClosing();
    Report(std::string("no sound: ") + SDL_GetError() + "; the engine runs silently");
    m_hasSound = false;
    if (m_audioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_audioInitialised = false;
}

std::optional<EffectHandle> SoundMouse::CreateEffect(const EffectParams& params, std::string& error)
{
    return m_synth.Create(params, error);
}

bool SoundMouse::StartEffect(EffectHandle effect, std::uint32_t iterations, std::string&)
{
    m_synth.Start(effect, iterations);
    UpdateSound();
    return true;
}

void SoundMouse::StopEffect(EffectHandle effect)
{
    m_synth.Stop(effect);
    UpdateSound();
}

bool SoundMouse::ChangeEffect(EffectHandle effect, const EffectParams& params, std::string&)
{
    m_synth.Change(effect, params);
    UpdateSound();
    return true;
}

void SoundMouse::DestroyEffect(EffectHandle effect)
{
    m_synth.Destroy(effect);
    UpdateSound();
}

void SoundMouse::UpdateSound()
{
    const bool sounding = m_synth.Sounding();
    if (!m_hasSound || sounding == (m_audio != 0))
        return;
    if (sounding) {
        if (!OpenAudio()) {
            NoSound();
            return;
        }
        SDL_PauseAudioDevice(m_audio, 0);
    } else {
        // Closed rather than paused: a paused device's thread still wakes for every buffer.
        CloseAudio();
    }
}

std::unique_ptr<DeviceBackend> OpenSoundMouse(std::string&)
{
    return std::make_unique<SoundMouse>();
}

}  // namespace tvx
