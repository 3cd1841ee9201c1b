/*
 * Maps force-feedback effects onto SDL: Probe works out what an open joystick offers and which
 * path plays it, Open builds a ConstantForceDevice or a JoystickDevice from that, and
 * JoystickDevice carries out JoystickFront's requests with SDL haptic calls or gamepad rumble.
 * Each effect is converted by HapticEffectFor into a zeroed SDL_HapticEffect, and a copy of what
 * was sent is kept per id so that an unchanged reshape costs no SDL call. Once a device refuses an
 * infinite length, every later effect is given kLongestFiniteMs instead. After the device is lost,
 * Forget drops every id, and Reacquire probes again with the same forced path.
 */
#include "tvx/linux/JoystickDevice.h"

#include "tvx/linux/ConstantForceDevice.h"
#include "tvx/linux/EventNodes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tvx {

namespace {

// A reference on an SDL subsystem for as long as it lives.
class Subsystem {
public:
    // The subsystem is quit in the destructor only if this object's init succeeded, so a failed
    // init is never balanced by a quit.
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
    // Rounds half away from zero: 10000 → 32767, 5000 → (163835000 + 5000) / 10000 = 16384, -10000
    // → -32767.
    return static_cast<Sint16>((level * 32767 + (level < 0 ? -5000 : 5000)) / 10000);
}

Uint16 Millis16(std::uint32_t us)
{
    // Microseconds to milliseconds, rounded to nearest (1499 → 1, 1500 → 2) and clamped to 0xFFFF
    // for SDL's 16-bit fields.
    return static_cast<Uint16>(std::min<std::uint64_t>((us + std::uint64_t{500}) / 1000, 0xFFFF));
}

// At least 1 ms: SDL hands 0 to the kernel, which takes it for "forever".
Uint32 Length(std::uint32_t duration)
{
    if (duration == kInfinite)
        return SDL_HAPTIC_INFINITY;
    // Microseconds to milliseconds, rounded; 200 µs rounds to 0 and is raised to 1.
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
    // When the device lacks the wanted waveform, the first one it has, in the order sine,
    // triangle, saw-up, saw-down, is used; with none of them the wanted type is sent as it is.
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
    // SDL's polar direction is in hundredths of a degree, so 9000 is a quarter turn.
    sdl.direction.dir[0] = 9000;
    sdl.length = Length(duration);
    // Without an envelope the attack and fade fields stay as the caller left them; HapticEffectFor
    // has zeroed them.
    if (envelope) {
        sdl.attack_length = Millis16(envelope->attackTime);
        sdl.attack_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(envelope->attackLevel)));
        sdl.fade_length = Millis16(envelope->fadeTime);
        sdl.fade_level = static_cast<Uint16>(Level(static_cast<std::int32_t>(envelope->fadeLevel)));
    }
}

// The constant and periodic members of SDL's union keep the length at different places, so the
// effect's type selects which one is read or written.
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
    // The haptic device is opened only when the haptic subsystem is running; otherwise
    // hapticFeatures stays at its default and only rumble is possible.
    if (SDL_WasInit(SDL_INIT_HAPTIC) && SDL_JoystickIsHaptic(joystick) == SDL_TRUE) {
        feedback.haptic = SDL_HapticOpenFromJoystick(joystick);
        if (feedback.haptic)
            feedback.facts.hapticFeatures = SDL_HapticQuery(feedback.haptic);
    }
    feedback.facts.canRumble = SDL_JoystickHasRumble(joystick) == SDL_TRUE;
    feedback.facts.kind = JoystickKindOf(joystick);
    // The driver is read from sysfs through the joystick's event node; a joystick without a path
    // has no driver entry.
    if (const char* path = SDL_JoystickPath(joystick))
        feedback.facts.driver = DescribeEventNode(path).driver;
    feedback.facts.forced = forced;
    feedback.decision = ChooseFeedbackPath(feedback.facts);
    // The haptic device is kept open only for the haptic and constant paths; on every other path
    // it is closed here, so the caller owns only what is returned.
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
    // Without the memset, padding and unused union bytes would make memcmp in ReshapeEffect see
    // differences between effects that are the same.
    std::memset(&effect, 0, sizeof effect);
    // Any alternative other than PeriodicParams is read as ConstantParams; std::get throws if the
    // variant holds something else.
    if (const auto* p = std::get_if<PeriodicParams>(&params)) {
        effect.periodic.type = WaveformType(p->waveform, hapticFeatures);
        SetCommon(effect.periodic, p->duration, p->envelope);
        // The period is at least 1 ms, so a period shorter than half a millisecond does not round
        // to zero.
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
    // Called by OpenJoystick with the opened joystick; returning null with `refusal` set rejects
    // that joystick.
    const auto make = [&](SDL_Joystick* joystick, std::string& refusal) -> std::unique_ptr<DeviceBackend> {
        // Without it a gamepad can still rumble.
        Subsystem haptics(SDL_INIT_HAPTIC);
        Feedback feedback = Probe(joystick, forced);
        // Each feedback path reads its input through an SdlJoystickInput of its own.
        if (feedback.decision.path == FeedbackPath::Constant) {
            // The clock is moved only on the two paths that build a device, so a refused joystick
            // leaves it intact.
            auto device = std::make_unique<ConstantForceDevice>(joystick, feedback.haptic, forced, std::move(clock));
            device->ChooseThrottle(throttle);
            return device;
        }
        if (feedback.decision.path != FeedbackPath::None) {
            std::unique_ptr<JoystickDevice> device(new JoystickDevice(joystick, feedback, std::move(clock)));
            device->ChooseThrottle(throttle);
            return device;
        }
        // Path None: the decision's reason becomes the refusal and nothing is built.
        refusal = feedback.decision.reason;
        return nullptr;
    };
    return OpenJoystick(index, why, make);
}

JoystickDevice::JoystickDevice(SDL_Joystick* joystick, Feedback feedback, Clock clock)
    : JoystickFront(clock, feedback.decision.path, RumbleHold{kRumbleMs, kRumbleRefreshMs, 0}),
      m_hapticSubsystem(SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0),
      m_input(joystick, clock, this),
      m_forced(feedback.facts.forced),
      m_haptic(feedback.haptic),
      m_features(feedback.facts.hapticFeatures)
{
    // Only the rumble path has motors to set still.
    if (Path() == FeedbackPath::Rumble)
        MotorsStill();  // a pad just opened is still
    m_revLights.Find(SDL_JoystickPath(joystick), Name());
}

JoystickDevice::~JoystickDevice()
{
    // The lights stop following first, then JoystickFront closes, then effects are destroyed and
    // the haptic device closed, and the subsystem reference is dropped last, after the device that
    // needs it.
    m_revLights.Follow(false);
    Close();
    ReleaseHaptic();
    if (m_hapticSubsystem)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void JoystickDevice::ShowRevs(int angle, int redline)
{
    m_revLights.Show(angle, redline, AnyPlaying());
}

bool JoystickDevice::Attached() const
{
    return SDL_JoystickGetAttached(m_input.Joystick()) == SDL_TRUE;
}

std::optional<JoystickDevice::EffectId> JoystickDevice::NewEffect(const EffectParams& params, std::string& error)
{
    SDL_HapticEffect sdl = Wanted(params);
    int id = SDL_HapticNewEffect(m_haptic, &sdl);
    // The retry happens once per device: m_finiteOnly stays set, so Wanted gives every later
    // infinite effect kLongestFiniteMs, and only an infinite length is retried.
    if (id < 0 && !m_finiteOnly && LengthOf(sdl) == SDL_HAPTIC_INFINITY) {
        // Some drivers refuse an infinite length; the longest finite one, repeated by Run's
        // iteration count, plays just as long.
        m_finiteOnly = true;
        sdl = Wanted(params);
        id = SDL_HapticNewEffect(m_haptic, &sdl);
    }
    if (id < 0) {
        error = SdlError("the joystick refused the effect");
        return std::nullopt;
    }
    // The exact bytes sent are kept, so that ReshapeEffect can compare against them.
    m_sent[id] = sdl;
    return id;
}

bool JoystickDevice::RunEffect(EffectId id, std::uint32_t iterations, std::string& error)
{
    // A repeat count of kUntilStopped or more becomes SDL's endless repeat, which plays a
    // finite-only effect for as long as an infinite one.
    if (SDL_HapticRunEffect(m_haptic, id, iterations >= kUntilStopped ? SDL_HAPTIC_INFINITY : iterations) != 0) {
        error = SdlError("the joystick did not start the effect");
        return false;
    }
    return true;
}

bool JoystickDevice::HaltEffect(EffectId id, std::string& error)
{
    // Waits if an in-place update was sent too recently for a stop to follow it immediately.
    m_settle.Wait();
    if (SDL_HapticStopEffect(m_haptic, id) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

JoystickDevice::Changed JoystickDevice::ReshapeEffect(EffectId id, const EffectParams& params, std::string& error)
{
    SDL_HapticEffect wanted = Wanted(params);
    SDL_HapticEffect& sent = m_sent[id];
    // An identical effect is reported as done without any SDL call.
    if (std::memcmp(&wanted, &sent, sizeof wanted) == 0)
        return Changed::Done;
    if (wanted.type == sent.type) {
        if (SDL_HapticUpdateEffect(m_haptic, id, &wanted) < 0) {
            error = SdlError("the joystick refused the change");
            return Changed::Failed;
        }
        // Records the update time that the next HaltEffect or EraseEffect waits on.
        m_settle.Updated();
        sent = wanted;
        return Changed::Done;
    }
    // SDL changes an effect in place only within its type: another waveform is a new effect.
    SDL_HapticDestroyEffect(m_haptic, id);
    m_sent.erase(id);
    // Dropped tells the caller that the id is gone and a new effect has to be made.
    return Changed::Dropped;
}

void JoystickDevice::EraseEffect(EffectId id)
{
    m_settle.Wait();  // the erase stops it: the same wait as a stop
    SDL_HapticDestroyEffect(m_haptic, id);
    m_sent.erase(id);
}

JoystickDevice::Sent JoystickDevice::SendMotors(RumbleLevels levels, std::uint32_t ms, std::string& error)
{
    // A detached joystick is reported as NotConnected before SDL is asked, as distinct from a
    // failed rumble.
    if (!Attached())
        return Sent::NotConnected;
    if (SDL_JoystickRumble(m_input.Joystick(), levels.low, levels.high, ms) != 0) {
        error = SdlError("the gamepad refused to rumble");
        return Sent::Failed;
    }
    return Sent::Ok;
}

void JoystickDevice::Forget()
{
    // The lights went with the device; they come back under a new name.
    m_revLights.Forget();
    // Closing the haptic device drops every effect SDL knew, and none of their ids may be used
    // again.
    if (m_haptic)
        SDL_HapticClose(m_haptic);
    // The ids are forgotten without SDL_HapticDestroyEffect, because the haptic device has already
    // been closed.
    m_haptic = nullptr;
    m_sent.clear();
}

void JoystickDevice::Returned()
{
    m_revLights.Find(SDL_JoystickPath(m_input.Joystick()), Name());
    // The lights resume in step with whatever is playing at the moment the device returns.
    m_revLights.Follow(AnyPlaying());
}

bool JoystickDevice::Reacquire(std::string& error)
{
    // Probed again with the TVX_FEEDBACK choice made at opening; the path may differ from before,
    // and m_finiteOnly is kept as it was.
    Feedback feedback = Probe(m_input.Joystick(), m_forced);
    SetPath(feedback.decision.path);
    m_haptic = feedback.haptic;
    m_features = feedback.facts.hapticFeatures;
    // Only the rumble path can play without a haptic device; every other path needs one.
    if (Path() != FeedbackPath::Rumble && !m_haptic) {
        error = "SDL offers no haptic device on it";
        return false;
    }
    return true;
}

void JoystickDevice::ReleaseHaptic()
{
    if (!m_haptic)
        return;
    // Destroying an effect also stops it, so the same settle wait as for a stop comes first.
    m_settle.Wait();
    for (const auto& [id, sent] : m_sent)
        SDL_HapticDestroyEffect(m_haptic, id);
    m_sent.clear();
    // Gain and autocentre stay as the user set them: neither can be read back to restore.
    SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
}

SDL_HapticEffect JoystickDevice::Wanted(const EffectParams& params) const
{
    SDL_HapticEffect sdl = HapticEffectFor(params, m_features);
    // Only infinite lengths are replaced; a finite one is sent as given.
    if (m_finiteOnly && LengthOf(sdl) == SDL_HAPTIC_INFINITY)
        SetLength(sdl, kLongestFiniteMs);
    return sdl;
}

std::unique_ptr<DeviceBackend> OpenJoystickDevice(int index, std::optional<FeedbackPath> forced, std::string& why,
                                                  const ThrottleChoice& throttle)
{
    // SDL's millisecond tick count serves as the device clock.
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
