#include "tvx/linux/JoystickDevice.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"
#include "tvx/linux/ConstantForceDevice.h"
#include "tvx/linux/EventNodes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tvx {

std::string SdlError(const std::string& what)
{
    return what + ": " + SDL_GetError();
}

namespace {

// A reference on an SDL subsystem for as long as it lives.
class Subsystem {
public:
    explicit Subsystem(Uint32 flags) : m_flags(flags), m_ok(SDL_InitSubSystem(flags) == 0) {}
    ~Subsystem()
    {
        if (m_ok)
            SDL_QuitSubSystem(m_flags);
    }
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;

    bool Ok() const { return m_ok; }

private:
    Uint32 m_flags;
    bool m_ok;
};

// Levels 0..±10000 to SDL's ±32767, rounded to nearest.
Sint16 Level(std::int32_t level)
{
    return static_cast<Sint16>((level * 32767 + (level < 0 ? -5000 : 5000)) / 10000);
}

Uint16 Millis16(std::uint32_t us)
{
    return static_cast<Uint16>(std::min<std::uint64_t>((us + std::uint64_t{500}) / 1000, 0xFFFF));
}

// At least 1 ms: SDL hands 0 to the kernel, which takes it for "forever".
Uint32 Length(std::uint32_t duration)
{
    if (duration == kInfinite)
        return SDL_HAPTIC_INFINITY;
    return static_cast<Uint32>(std::max<std::uint64_t>((duration + std::uint64_t{500}) / 1000, 1));
}

Uint16 WaveformType(Waveform waveform, unsigned int features)
{
    unsigned int wanted = SDL_HAPTIC_SINE;  // also for Square, which SDL2 lacks: same fundamental
    if (waveform == Waveform::Triangle)
        wanted = SDL_HAPTIC_TRIANGLE;
    else if (waveform == Waveform::SawtoothUp)
        wanted = SDL_HAPTIC_SAWTOOTHUP;
    else if (waveform == Waveform::SawtoothDown)
        wanted = SDL_HAPTIC_SAWTOOTHDOWN;
    if (!(features & wanted)) {
        for (unsigned int type : {SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SAWTOOTHUP, SDL_HAPTIC_SAWTOOTHDOWN}) {
            if (features & type) {
                wanted = type;
                break;
            }
        }
    }
    return static_cast<Uint16>(wanted);
}

template <class SdlParams>
void SetCommon(SdlParams& sdl, std::uint32_t duration, const std::optional<Envelope>& envelope)
{
    // Along X, so that the vibration does not push the throttle (Y) about.
    sdl.direction.type = SDL_HAPTIC_POLAR;
    sdl.direction.dir[0] = 9000;
    sdl.length = Length(duration);
    if (envelope) {
        sdl.attack_length = Millis16(envelope->attackTime);
        sdl.attack_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(envelope->attackLevel)));
        sdl.fade_length = Millis16(envelope->fadeTime);
        sdl.fade_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(envelope->fadeLevel)));
    }
}

Uint32 LengthOf(const SDL_HapticEffect& sdl)
{
    return sdl.type == SDL_HAPTIC_CONSTANT ? sdl.constant.length : sdl.periodic.length;
}

void SetLength(SDL_HapticEffect& sdl, Uint32 length)
{
    if (sdl.type == SDL_HAPTIC_CONSTANT)
        sdl.constant.length = length;
    else
        sdl.periodic.length = length;
}

}  // namespace

JoystickDevice::Feedback JoystickDevice::Probe(SDL_Joystick* joystick, std::optional<FeedbackPath> forced)
{
    Feedback feedback;
    if (SDL_WasInit(SDL_INIT_HAPTIC) && SDL_JoystickIsHaptic(joystick) == SDL_TRUE) {
        feedback.haptic = SDL_HapticOpenFromJoystick(joystick);
        if (feedback.haptic)
            feedback.facts.hapticFeatures = SDL_HapticQuery(feedback.haptic);
    }
    feedback.facts.canRumble = SDL_JoystickHasRumble(joystick) == SDL_TRUE;
    feedback.facts.kind = JoystickKindOf(joystick);
    if (const char* path = SDL_JoystickPath(joystick))
        feedback.facts.driver = DescribeEventNode(path).driver;
    feedback.facts.forced = forced;
    feedback.decision = ChooseFeedbackPath(feedback.facts);
    if (feedback.haptic && feedback.decision.path != FeedbackPath::Haptic &&
        feedback.decision.path != FeedbackPath::Constant) {
        SDL_HapticClose(feedback.haptic);
        feedback.haptic = nullptr;
    }
    return feedback;
}

SDL_HapticEffect HapticEffectFor(const EffectParams& params, unsigned int hapticFeatures)
{
    // Zeroed as a whole, so that two effects compare equal byte for byte.
    SDL_HapticEffect effect;
    std::memset(&effect, 0, sizeof effect);
    if (const auto* p = std::get_if<PeriodicParams>(&params)) {
        effect.periodic.type = WaveformType(p->waveform, hapticFeatures);
        SetCommon(effect.periodic, p->duration, p->envelope);
        effect.periodic.period = std::max<Uint16>(Millis16(p->period), 1);
        effect.periodic.magnitude = Level(static_cast<std::int32_t>(p->magnitude));
        effect.periodic.offset = Level(p->offset);
        effect.periodic.phase = static_cast<Uint16>(p->phase);
    } else {
        const auto& c = std::get<ConstantParams>(params);
        effect.constant.type = SDL_HAPTIC_CONSTANT;
        SetCommon(effect.constant, c.duration, c.envelope);
        effect.constant.level = Level(c.magnitude);
    }
    return effect;
}

std::unique_ptr<DeviceBackend> JoystickDevice::Open(int index, std::optional<FeedbackPath> forced, Clock clock,
                                                    std::string& why, const ThrottleChoice& throttle)
{
    WatchDevicesWithoutUdev();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    Subsystem joysticks(SDL_INIT_JOYSTICK);
    if (!joysticks.Ok()) {
        why = SdlError("SDL's joystick support did not start");
        return nullptr;
    }
    const int count = SDL_NumJoysticks();
    if (index < -1 || index >= count) {
        why = "there is no joystick " + std::to_string(index);
        return nullptr;
    }
    // Without it a gamepad can still rumble; with no joystick at all (the common case) it need
    // not start.
    std::optional<Subsystem> haptics;
    if (count > 0)
        haptics.emplace(SDL_INIT_HAPTIC);
    const int first = index < 0 ? 0 : index;
    const int end = index < 0 ? count : index + 1;
    for (int i = first; i < end; ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick) {
            if (index >= 0) {
                why = SdlError("joystick " + std::to_string(index) + " could not be opened");
                return nullptr;
            }
            continue;
        }
        Feedback feedback = Probe(joystick, forced);
        // Each feedback path reads its input through an SdlJoystickInput of its own.
        if (feedback.decision.path == FeedbackPath::Constant) {
            auto device = std::make_unique<ConstantForceDevice>(joystick, feedback.haptic, forced, std::move(clock));
            device->ChooseThrottle(throttle);
            return device;
        }
        if (feedback.decision.path != FeedbackPath::None) {
            std::unique_ptr<JoystickDevice> device(new JoystickDevice(joystick, feedback, std::move(clock)));
            device->ChooseThrottle(throttle);
            return device;
        }
        if (index >= 0) {
            const char* name = SDL_JoystickName(joystick);
            why = "joystick " + std::to_string(index) + " (" + text::Quoted(name ? name : "") + ") cannot play the engine: " +
                  feedback.decision.reason;
        }
        SDL_JoystickClose(joystick);
    }
    if (index < 0)
        why = "no joystick with force feedback is attached";
    return nullptr;
}

JoystickDevice::JoystickDevice(SDL_Joystick* joystick, Feedback feedback, Clock clock)
    : m_hapticSubsystem(SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0),
      m_input(joystick, clock, this),
      m_clock(std::move(clock)),
      m_forced(feedback.facts.forced),
      m_path(feedback.decision.path),
      m_haptic(feedback.haptic),
      m_features(feedback.facts.hapticFeatures)
{
    if (m_path == FeedbackPath::Rumble)
        m_rumbleSent = RumbleLevels{};  // a pad just opened is still
    m_revLights.Find(SDL_JoystickPath(joystick), Name());
}

JoystickDevice::~JoystickDevice()
{
    m_revLights.Follow(false);
    if (!SDL_JoystickGetAttached(m_input.Joystick()))
        Report(text::Quoted(Name()) + " is unplugged: its effects ended with it");
    if (m_path == FeedbackPath::Rumble && m_rumbleSent != RumbleLevels{} &&
        SDL_JoystickGetAttached(m_input.Joystick()) &&
        SDL_JoystickRumble(m_input.Joystick(), 0, 0, 0) != 0)
        Report(SdlError("the gamepad did not stop rumbling"));
    ReleaseHaptic();
    if (m_hapticSubsystem)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

std::optional<EffectHandle> JoystickDevice::CreateEffect(const EffectParams& params, std::string& error)
{
    if (std::holds_alternative<ConstantParams>(params) &&
        (m_path == FeedbackPath::Rumble || !(m_features & SDL_HAPTIC_CONSTANT))) {
        error = "this joystick cannot play constant forces";
        return std::nullopt;
    }
    Effect effect;
    effect.params = params;
    if (m_path != FeedbackPath::Rumble && !Upload(effect, error))
        return std::nullopt;
    return m_effects.Add(std::move(effect));
}

bool JoystickDevice::StartEffect(EffectHandle handle, std::uint32_t iterations, std::string& error)
{
    Effect& effect = m_effects.At(handle);
    effect.Start(iterations, m_clock());
    if (m_path == FeedbackPath::Rumble) {
        effect.playing = true;
        if (!SendRumble(error))
            effect.playing = false;
        return effect.playing;
    }
    if ((effect.hapticId < 0 && !Upload(effect, error)) || !Run(effect, error))
        return false;
    effect.playing = true;
    // Started again with the gauge where it stopped: the lights show it at once.
    m_revLights.Follow(true);
    return true;
}

void JoystickDevice::StopEffect(EffectHandle handle)
{
    Effect& effect = m_effects.At(handle);
    effect.playing = false;
    std::string error;
    if (m_path == FeedbackPath::Rumble) {
        if (!SendRumble(error))
            Report("the gamepad did not stop rumbling: " + error);
    } else if (m_haptic && effect.hapticId >= 0) {
        m_settle.Wait();
        if (SDL_HapticStopEffect(m_haptic, effect.hapticId) != 0)
            Report(SdlError("the joystick did not stop an effect"));
    }
    m_revLights.Follow(m_effects.AnyPlaying());
}

bool JoystickDevice::ChangeEffect(EffectHandle handle, const EffectParams& params, std::string& error)
{
    Effect& effect = m_effects.At(handle);
    effect.params = params;
    return m_path == FeedbackPath::Rumble ? SendRumble(error) : Update(effect, error);
}

void JoystickDevice::DestroyEffect(EffectHandle handle)
{
    const Effect& effect = m_effects.At(handle);
    if (m_haptic && effect.hapticId >= 0) {
        m_settle.Wait();  // the erase stops it: the same wait as a stop
        SDL_HapticDestroyEffect(m_haptic, effect.hapticId);
    }
    m_effects.Remove(handle);
    std::string error;
    if (m_path == FeedbackPath::Rumble && !SendRumble(error))
        Report("the gamepad did not stop rumbling: " + error);
    m_revLights.Follow(m_effects.AnyPlaying());
}

void JoystickDevice::ShowRevs(int angle, int redline)
{
    m_revLights.Show(angle, redline, m_effects.AnyPlaying());
}

void JoystickDevice::OnPolled()
{
    if (m_path != FeedbackPath::Rumble || !SDL_JoystickGetAttached(m_input.Joystick()))
        return;
    std::string error;
    if (SendRumble(error)) {
        m_refreshFailed = false;
    } else if (!m_refreshFailed) {
        m_refreshFailed = true;
        Report("the gamepad's rumble could not be renewed: " + error);
    }
}

void JoystickDevice::OnLost()
{
    Trace::Line(TheTrace(), "lost");
    // The lights went with the device; they come back under a new name.
    m_revLights.Forget();
    // The device is gone: closing the haptic device drops every effect SDL knew, and none of
    // their ids may be used again.
    if (m_haptic)
        SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
    for (auto& [handle, effect] : m_effects)
        effect.hapticId = -1;
    m_rumbleSent.reset();
}

void JoystickDevice::OnReopened()
{
    Trace::Line(TheTrace(), "back");
    m_revLights.Find(SDL_JoystickPath(m_input.Joystick()), Name());
    m_revLights.Follow(m_effects.AnyPlaying());
    Feedback feedback = Probe(m_input.Joystick(), m_forced);
    m_path = feedback.decision.path;
    m_haptic = feedback.haptic;
    m_features = feedback.facts.hapticFeatures;
    std::string error;
    if (m_path == FeedbackPath::Rumble) {
        if (!SendRumble(error))
            Report("the gamepad did not resume rumbling: " + error);
        return;
    }
    if (!m_haptic) {
        Report("the joystick came back without force feedback");
        return;
    }
    const std::uint64_t now = m_clock();
    for (auto& [handle, effect] : m_effects) {
        if (!Upload(effect, error) || (effect.StillPlaying(now) && !Run(effect, error)))
            Report("an effect could not be restored on the joystick: " + error);
    }
}

void JoystickDevice::ReleaseHaptic()
{
    if (!m_haptic)
        return;
    m_settle.Wait();
    for (auto& [handle, effect] : m_effects) {
        if (effect.hapticId >= 0)
            SDL_HapticDestroyEffect(m_haptic, effect.hapticId);
        effect.hapticId = -1;
    }
    // Gain and autocentre stay as the user set them: neither can be read back to restore.
    SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
}

SDL_HapticEffect JoystickDevice::Wanted(const Effect& effect) const
{
    SDL_HapticEffect sdl = HapticEffectFor(effect.params, m_features);
    if (m_finiteOnly && LengthOf(sdl) == SDL_HAPTIC_INFINITY)
        SetLength(sdl, kLongestFiniteMs);
    return sdl;
}

bool JoystickDevice::Upload(Effect& effect, std::string& error)
{
    if (!m_haptic) {
        error = "the joystick is not connected";
        return false;
    }
    SDL_HapticEffect sdl = Wanted(effect);
    int id = SDL_HapticNewEffect(m_haptic, &sdl);
    if (id < 0 && !m_finiteOnly && LengthOf(sdl) == SDL_HAPTIC_INFINITY) {
        // Some drivers refuse an infinite length; the longest finite one, repeated by Run's
        // iteration count, plays just as long.
        m_finiteOnly = true;
        sdl = Wanted(effect);
        id = SDL_HapticNewEffect(m_haptic, &sdl);
    }
    if (id < 0) {
        error = SdlError("the joystick refused the effect");
        return false;
    }
    effect.hapticId = id;
    effect.sent = sdl;
    return true;
}

bool JoystickDevice::Run(Effect& effect, std::string& error)
{
    const Uint32 iterations = effect.iterations >= kUntilStopped ? SDL_HAPTIC_INFINITY : effect.iterations;
    if (SDL_HapticRunEffect(m_haptic, effect.hapticId, iterations) != 0) {
        error = SdlError("the joystick did not start the effect");
        return false;
    }
    return true;
}

bool JoystickDevice::Update(Effect& effect, std::string& error)
{
    SDL_HapticEffect wanted = Wanted(effect);
    if (effect.hapticId >= 0 && std::memcmp(&wanted, &effect.sent, sizeof wanted) == 0)
        return true;
    if (effect.hapticId >= 0 && wanted.type == effect.sent.type) {
        if (SDL_HapticUpdateEffect(m_haptic, effect.hapticId, &wanted) < 0) {
            error = SdlError("the joystick refused the change");
            return false;
        }
        m_settle.Updated();
        effect.sent = wanted;
        return true;
    }
    // SDL changes an effect in place only within its type: another waveform is a new effect.
    if (effect.hapticId >= 0) {
        SDL_HapticDestroyEffect(m_haptic, effect.hapticId);
        effect.hapticId = -1;
    }
    return Upload(effect, error) && (!effect.StillPlaying(m_clock()) || Run(effect, error));
}

bool JoystickDevice::SendRumble(std::string& error)
{
    const std::uint64_t now = m_clock();
    const RumbleDue due = m_effects.RumbleAt(now);
    const RumbleLevels levels = due.levels;
    const std::uint64_t duration = due.endMs ? std::min<std::uint64_t>(kRumbleMs, *due.endMs - now) : kRumbleMs;
    const bool on = levels != RumbleLevels{};
    if (m_rumbleSent == levels && (!on || now - m_rumbleSentMs < kRumbleRefreshMs))
        return true;
    if (SDL_JoystickRumble(m_input.Joystick(), levels.low, levels.high, on ? static_cast<Uint32>(duration) : 0) != 0) {
        m_rumbleSent.reset();
        error = SdlError("the gamepad refused to rumble");
        return false;
    }
    m_rumbleSent = levels;
    m_rumbleSentMs = now;
    return true;
}

std::unique_ptr<DeviceBackend> OpenJoystickDevice(int index, std::optional<FeedbackPath> forced, std::string& why,
                                                  const ThrottleChoice& throttle)
{
    return JoystickDevice::Open(index, forced, [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); }, why,
                                throttle);
}

void WatchDevicesWithoutUdev()
{
    // udevd listens on this socket while it runs.
    if (!std::getenv("SDL_JOYSTICK_DISABLE_UDEV") && ::access("/run/udev/control", F_OK) != 0)
        ::setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
}

}  // namespace tvx
