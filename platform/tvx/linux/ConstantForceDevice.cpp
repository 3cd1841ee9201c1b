#include "tvx/linux/ConstantForceDevice.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/linux/JoystickDevice.h"

#include <pthread.h>

#include <cerrno>

namespace tvx {

ConstantForceDevice::ConstantForceDevice(SDL_Joystick* joystick, SDL_Haptic* haptic,
                                         std::optional<FeedbackPath> forced, Clock clock)
    : m_hapticSubsystem(SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0),
      m_input(joystick, clock, this),
      m_forced(forced),
      m_return(
          std::move(clock), [this](std::string& error) { return Reconnect(error); },
          [this] {
              m_revLights.Find(SDL_JoystickPath(m_input.Joystick()), Name());
              m_revLights.Follow(Playing());
          }),
      m_haptic(haptic)
{
    m_revLights.Find(SDL_JoystickPath(joystick), Name());
    StartUpdates();
}

ConstantForceDevice::~ConstantForceDevice()
{
    m_revLights.Follow(false);
    StopUpdates();
    if (!SDL_JoystickGetAttached(m_input.Joystick()))
        Report(text::Quoted(Name()) + " is unplugged: its effects ended with it");
    // Gain and autocentre stay as the user set them: neither can be read back to restore.
    Close([this] { CloseHaptic(); });
    if (m_hapticSubsystem)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void ConstantForceDevice::ShowRevs(int angle, int redline)
{
    m_revLights.Show(angle, redline, Playing());
}

void ConstantForceDevice::PlayingChanged(bool playing)
{
    m_revLights.Follow(playing);
}

void ConstantForceDevice::OnPolled()
{
    // A finite effect ends on the update thread; this is where the program's thread hears of
    // it, and of any failure there.
    Publish();
    m_return.Polled();
}

void ConstantForceDevice::OnLost()
{
    m_return.Gone();
    m_revLights.Forget();
    // Closing the haptic device drops its effect; the id may not be used again.
    Detach([this] { CloseHaptic(); });
}

void ConstantForceDevice::OnReopened()
{
    m_return.Back();
}

bool ConstantForceDevice::Reconnect(std::string& error)
{
    JoystickDevice::Feedback feedback = JoystickDevice::Probe(m_input.Joystick(), m_forced);
    if (feedback.decision.path != FeedbackPath::Constant || !feedback.haptic) {
        if (feedback.haptic)
            SDL_HapticClose(feedback.haptic);
        error = "no constant force: " + feedback.decision.reason;
        return false;
    }
    // A haptic device taken at an earlier try whose effect could not be placed goes first.
    return Attach(
        [&] {
            CloseHaptic();
            m_haptic = feedback.haptic;
        },
        error);
}

void ConstantForceDevice::UpdatesBegin()
{
    // Named, so that its CPU can be told apart in /proc/PID/task (tests/devicelab measures it).
    pthread_setname_np(pthread_self(), "tvx-force");
}

bool ConstantForceDevice::Connected() const
{
    return m_haptic != nullptr;
}

bool ConstantForceDevice::HasEffect() const
{
    return m_haptic && m_hapticId >= 0;
}

bool ConstantForceDevice::PlaceEffect(std::string& error)
{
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
    return true;
}

bool ConstantForceDevice::SendLevel(std::int16_t level, std::string& error)
{
    SDL_HapticEffect sdl = HapticEffectFor(ConstantParams{}, SDL_HAPTIC_CONSTANT);
    if (m_finiteOnly)
        sdl.constant.length = kLongestFiniteMs;
    sdl.constant.level = level;
    return SDL_HapticUpdateEffect(m_haptic, m_hapticId, &sdl) == 0 || Refused(error);
}

bool ConstantForceDevice::RunEffect(std::string& error)
{
    return SDL_HapticRunEffect(m_haptic, m_hapticId, SDL_HAPTIC_INFINITY) == 0 || Refused(error);
}

bool ConstantForceDevice::HaltEffect(std::string& error)
{
    return SDL_HapticStopEffect(m_haptic, m_hapticId) == 0 || Refused(error);
}

void ConstantForceDevice::RemoveEffect()
{
    if (m_haptic && m_hapticId >= 0)
        SDL_HapticDestroyEffect(m_haptic, m_hapticId);
    m_hapticId = -1;
}

bool ConstantForceDevice::Refused(std::string& error)
{
    m_unplugged = errno == ENODEV;
    error = SDL_GetError();
    return false;
}

void ConstantForceDevice::CloseHaptic()
{
    if (m_haptic)
        SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
    m_hapticId = -1;
}

}  // namespace tvx
