#include "tvx/sdl/SoundMouse.h"

#include "tvx/Library.h"
#include "tvx/sdl/QuietSoundLibrary.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

SDL_AudioDeviceID OpenDevice(Synth& synth)
{
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = FillAudio;
    want.userdata = &synth;
    // No changes allowed: SDL converts to whatever the hardware wants.
    return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
}

// The gate of HoldSoundTrying. A mouse being destroyed opens it for its own thread too.
std::mutex g_gateMutex;
std::condition_variable g_gateChanged;
bool g_gateHeld = false;
constexpr auto kMaxHold = std::chrono::milliseconds(500);

void SayNoSound(const std::string& why)
{
    Report(NoSoundMessage(why));
}

}  // namespace

std::string NoSoundMessage(std::string why)
{
    // On Windows SDL's reason ends in the system's own sentence, full stop and line break
    // included (FormatMessage's), which would stand before the "; ".
    while (!why.empty() && (why.back() == '.' || std::isspace(static_cast<unsigned char>(why.back()))))
        why.pop_back();
    return "no sound: " + why + "; the engine runs silently";
}

SoundMouse::SoundMouse(std::function<void()> beforeTrying)
    : m_synth(kSampleRate), m_beforeTrying(std::move(beforeTrying))
{
    m_trying = SDL_CreateThread(TryingThread, "zorbo-sound", this);
    if (!m_trying) {
        // No thread to be had: tried here, as the caller must then wait, and at once.
        if (m_beforeTrying)
            m_beforeTrying();
        TryAudio();
    }
}

void HoldSoundTrying()
{
    std::lock_guard lock(g_gateMutex);
    g_gateHeld = true;
}

void ReleaseSoundTrying()
{
    {
        std::lock_guard lock(g_gateMutex);
        g_gateHeld = false;
    }
    g_gateChanged.notify_all();
}

SoundMouse::~SoundMouse()
{
    {
        std::lock_guard lock(g_gateMutex);
        m_ending = true;
    }
    g_gateChanged.notify_all();
    if (m_trying)
        SDL_WaitThread(m_trying, nullptr);
    FinishClosing();  // the sound thread reads m_synth
    if (m_audio != 0)
        SDL_CloseAudioDevice(m_audio);
    if (m_audioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SoundMouse::TryingThread(void* self)
{
    auto& mouse = *static_cast<SoundMouse*>(self);
    {
        std::unique_lock lock(g_gateMutex);
        g_gateChanged.wait_for(lock, kMaxHold, [&] { return !g_gateHeld || mouse.m_ending; });
    }
    if (mouse.m_beforeTrying)
        mouse.m_beforeTrying();
    mouse.TryAudio();
    return 0;
}

void SoundMouse::TryAudio()
{
    // Opened once now, to say at once when there is no sound; closed again at once (on this
    // thread: the program's does not wait for it) until something plays.
    QuietSoundLibrary();
    const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const SDL_AudioDeviceID device = initialised ? OpenDevice(m_synth) : 0;
    if (device != 0) {
        SDL_CloseAudioDevice(device);
    } else {
        SayNoSound(SDL_GetError());  // this thread's error
        // Without a sound card this is the slowest step: SDL waits for its ALSA hotplug thread.
        if (initialised)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::lock_guard lock(m_mutex);
    m_tried = true;
    m_audioInitialised = m_hasSound = device != 0;
    m_triedChanged.notify_all();
    UpdateSound();  // whatever started meanwhile
}

bool SoundMouse::SoundTried() const
{
    std::lock_guard lock(m_mutex);
    return m_tried;
}

bool SoundMouse::HasSound() const
{
    std::unique_lock lock(m_mutex);
    m_triedChanged.wait(lock, [this] { return m_tried; });
    return m_hasSound;
}

bool SoundMouse::SoundRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_audio != 0;
}

bool SoundMouse::OpenAudio()
{
    FinishClosing();
    m_audio = OpenDevice(m_synth);
    return m_audio != 0;
}

void SoundMouse::CloseAudio()
{
    // Closing waits for the sound thread to wake and see it, up to a whole buffer of the
    // device's; the program's thread need not wait with it.
    FinishClosing();
    m_closing = std::thread([device = std::exchange(m_audio, 0)] { SDL_CloseAudioDevice(device); });
}

void SoundMouse::FinishClosing()
{
    if (m_closing.joinable())
        m_closing.join();
}

void SoundMouse::NoSound(const std::string& why)
{
    FinishClosing();
    SayNoSound(why);
    m_hasSound = false;
    if (m_audioInitialised)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_audioInitialised = false;
}

std::optional<EffectHandle> SoundMouse::CreateEffect(const EffectParams& params, std::string& error)
{
    std::lock_guard lock(m_mutex);
    return m_synth.Create(params, error);
}

bool SoundMouse::StartEffect(EffectHandle effect, std::uint32_t iterations, std::string&)
{
    std::lock_guard lock(m_mutex);
    m_synth.Start(effect, iterations);
    UpdateSound();
    return true;
}

void SoundMouse::StopEffect(EffectHandle effect)
{
    std::lock_guard lock(m_mutex);
    m_synth.Stop(effect);
    UpdateSound();
}

bool SoundMouse::ChangeEffect(EffectHandle effect, const EffectParams& params, std::string&)
{
    std::lock_guard lock(m_mutex);
    m_synth.Change(effect, params);
    UpdateSound();
    return true;
}

void SoundMouse::DestroyEffect(EffectHandle effect)
{
    std::lock_guard lock(m_mutex);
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
            NoSound(SDL_GetError());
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
