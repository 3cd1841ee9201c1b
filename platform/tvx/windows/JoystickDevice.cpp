#include "tvx/windows/JoystickDevice.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/windows/ConstantForceDevice.h"

#include <algorithm>

namespace tvx {
namespace {

// SDL's haptic features for what DirectInput offers, as FeedbackChoice reads them.
unsigned int HapticFeatures(unsigned effects)
{
    unsigned int features = 0;
    if (effects & (kForceSine | kForceSquare))
        features |= SDL_HAPTIC_SINE;  // SDL 2 has no square: the same fundamental
    if (effects & kForceTriangle)
        features |= SDL_HAPTIC_TRIANGLE;
    if (effects & kForceSawtoothUp)
        features |= SDL_HAPTIC_SAWTOOTHUP;
    if (effects & kForceSawtoothDown)
        features |= SDL_HAPTIC_SAWTOOTHDOWN;
    if (effects & kForceConstant)
        features |= SDL_HAPTIC_CONSTANT;
    return features;
}

JoystickIdentity IdentityOf(SDL_Joystick* joystick)
{
    JoystickIdentity identity;
    identity.vendor = SDL_JoystickGetVendor(joystick);
    identity.product = SDL_JoystickGetProduct(joystick);
    if (const char* path = SDL_JoystickPath(joystick))
        identity.path = path;
    identity.playerIndex = SDL_JoystickGetPlayerIndex(joystick);
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) {
            const SDL_GameControllerType type = SDL_GameControllerTypeForIndex(index);
            identity.xbox = type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
            break;
        }
        if (SDL_JoystickGetDeviceVendor(index) == identity.vendor &&
            SDL_JoystickGetDeviceProduct(index) == identity.product)
            ++identity.sameModelBefore;
    }
    return identity;
}

}  // namespace

JoystickDevice::Feedback JoystickDevice::Probe(SDL_Joystick* joystick, std::optional<FeedbackPath> forced,
                                               InputApis& apis)
{
    Feedback feedback;
    std::string error;  // without DirectInput there is simply no such device
    const std::vector<ForceDeviceInfo> devices = ListForceDevices(apis, error);
    const JoystickMatch match = MatchJoystick(IdentityOf(joystick), devices, ConnectedXInputPads(apis));
    if (match.forceDevice) {
        feedback.device = devices[*match.forceDevice];
        feedback.facts.hapticFeatures = HapticFeatures(feedback.device->effects);
    }
    feedback.xinputUser = match.xinputUser;
    feedback.facts.canRumble = match.xinputUser.has_value();
    feedback.facts.kind = JoystickKindOf(joystick);
    feedback.facts.forced = forced;
    feedback.decision = ChooseFeedbackPath(feedback.facts);
    return feedback;
}

std::unique_ptr<DeviceBackend> JoystickDevice::Open(int index, std::optional<FeedbackPath> forced, Clock clock,
                                                    std::string& why, const ThrottleChoice& throttle,
                                                    std::shared_ptr<InputApis> apis)
{
    PrepareSdlJoysticks();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        why = std::string("SDL's joystick support did not start: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<DeviceBackend> opened;
    const int count = SDL_NumJoysticks();
    if (index < -1 || index >= count)
        why = "there is no joystick " + std::to_string(index);
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? count : std::min(index + 1, count)) && !opened; ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick) {
            if (index >= 0)
                why = "joystick " + std::to_string(index) + " could not be opened: " + SDL_GetError();
            continue;
        }
        const Feedback feedback = Probe(joystick, forced, *apis);
        const char* name = SDL_JoystickName(joystick);
        std::string refusal = feedback.decision.reason;
        std::unique_ptr<DirectInputForce> force;
        if (feedback.decision.path == FeedbackPath::Haptic || feedback.decision.path == FeedbackPath::Constant)
            force = DirectInputForce::Open(apis, *feedback.device, refusal);
        if (feedback.decision.path == FeedbackPath::Constant && force) {
            auto device = std::make_unique<ConstantForceDevice>(joystick, std::move(force), forced, clock, apis);
            device->ChooseThrottle(throttle);
            opened = std::move(device);
        } else if (feedback.decision.path == FeedbackPath::Rumble || force) {
            std::unique_ptr<JoystickDevice> device(new JoystickDevice(joystick, feedback, std::move(force), clock, apis));
            device->ChooseThrottle(throttle);
            opened = std::move(device);
        } else {
            if (index >= 0)
                why = "joystick " + std::to_string(index) + " (" + text::Quoted(name ? name : "") +
                      ") cannot play the engine: " + refusal;
            SDL_JoystickClose(joystick);
        }
    }
    if (!opened && index < 0)
        why = "no joystick with force feedback is attached";
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);  // each device holds its own
    return opened;
}

JoystickDevice::JoystickDevice(SDL_Joystick* joystick, const Feedback& feedback,
                               std::unique_ptr<DirectInputForce> force, Clock clock, std::shared_ptr<InputApis> apis)
    : m_input(joystick, clock, this),
      m_clock(std::move(clock)),
      m_apis(std::move(apis)),
      m_forced(feedback.facts.forced),
      m_path(feedback.decision.path),
      m_force(std::move(force)),
      m_return(m_clock, [this](std::string& error) { return Reconnect(error); })
{
    if (m_path == FeedbackPath::Rumble && feedback.xinputUser) {
        m_pad.emplace(m_apis, *feedback.xinputUser);
        m_rumbleSent = RumbleLevels{};  // a pad just opened is still
    }
}

JoystickDevice::~JoystickDevice()
{
    if (!SDL_JoystickGetAttached(m_input.Joystick()))
        Report(text::Quoted(Name()) + " is unplugged: its effects ended with it");
    if (m_pad && m_rumbleSent != RumbleLevels{}) {
        std::string error;
        if (m_pad->Rumble({}, error) == XInputPad::Sent::Failed)
            Report("the gamepad did not stop rumbling: " + error);
    }
    // Stops, unloads and releases every effect; gain and autocentre stay as the user set them.
    m_force.reset();
}

std::optional<EffectHandle> JoystickDevice::CreateEffect(const EffectParams& params, std::string& error)
{
    if (std::holds_alternative<ConstantParams>(params) &&
        (m_path == FeedbackPath::Rumble || (m_force && !(m_force->Device().effects & kForceConstant)))) {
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
        effect.playing = SendRumble(error);
        return effect.playing;
    }
    if ((!effect.id && !Upload(effect, error)) || !Run(effect, error))
        return false;
    effect.playing = true;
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
    } else if (m_force && effect.id && !m_force->Stop(*effect.id, error) && !m_force->Lost()) {
        Report("the joystick did not stop an effect: " + error);
    }
}

bool JoystickDevice::ChangeEffect(EffectHandle handle, const EffectParams& params, std::string& error)
{
    Effect& effect = m_effects.At(handle);
    effect.params = params;
    if (m_path == FeedbackPath::Rumble)
        return SendRumble(error);
    if (effect.id)
        return m_force->Change(*effect.id, params, error);
    // Not on the device since a failed upload: it goes there now, and plays if it should.
    return Upload(effect, error) && (!effect.StillPlaying(m_clock()) || Run(effect, error));
}

void JoystickDevice::DestroyEffect(EffectHandle handle)
{
    const Effect& effect = m_effects.At(handle);
    if (m_force && effect.id)
        m_force->Release(*effect.id);
    m_effects.Remove(handle);
    std::string error;
    if (m_path == FeedbackPath::Rumble && !SendRumble(error))
        Report("the gamepad did not stop rumbling: " + error);
}

void JoystickDevice::OnPolled()
{
    if (!SDL_JoystickGetAttached(m_input.Joystick()))
        return;
    if (m_return.Missing()) {
        m_return.Polled();
        return;
    }
    // A finite rumble ends here; one the pad did not take is tried again now and then.
    const std::uint64_t now = m_clock();
    if (m_path != FeedbackPath::Rumble || (!m_rumbleSent && now - m_lastRumbleMs < kReopenIntervalMs))
        return;
    m_lastRumbleMs = now;
    std::string error;
    if (SendRumble(error)) {
        m_rumbleFailed = false;
    } else if (!m_rumbleFailed) {
        m_rumbleFailed = true;
        Report("the gamepad's rumble could not be renewed: " + error);
    }
}

void JoystickDevice::OnLost()
{
    m_return.Gone();
    // Releasing what the device held fails harmlessly on a device that is gone.
    m_force.reset();
    for (auto& [handle, effect] : m_effects)
        effect.id.reset();
    m_pad.reset();
    m_rumbleSent.reset();
}

void JoystickDevice::OnReopened()
{
    m_return.Back();
}

bool JoystickDevice::Reconnect(std::string& error)
{
    const Feedback feedback = Probe(m_input.Joystick(), m_forced, *m_apis);
    if (m_path == FeedbackPath::Rumble) {
        if (!feedback.xinputUser) {
            error = "no XInput pad is it";
            return false;
        }
        m_pad.emplace(m_apis, *feedback.xinputUser);
        m_rumbleSent.reset();
        return SendRumble(error);
    }
    if (!feedback.device) {
        error = "DirectInput does not offer it";
        return false;
    }
    m_force = DirectInputForce::Open(m_apis, *feedback.device, error);
    if (!m_force)
        return false;
    const std::uint64_t now = m_clock();
    for (auto& [handle, effect] : m_effects) {
        std::string why;
        if (!Upload(effect, why) || (effect.StillPlaying(now) && !Run(effect, why)))
            Report("an effect could not be restored on the joystick: " + why);
    }
    return true;
}

bool JoystickDevice::Upload(Effect& effect, std::string& error)
{
    if (!m_force) {
        error = "the joystick is not connected";
        return false;
    }
    effect.id = m_force->Create(effect.params, error);
    return effect.id.has_value();
}

bool JoystickDevice::Run(Effect& effect, std::string& error)
{
    return m_force->Start(*effect.id, effect.iterations >= kUntilStopped ? kPlayForever : effect.iterations, error);
}

bool JoystickDevice::SendRumble(std::string& error)
{
    const RumbleLevels levels = m_effects.RumbleAt(m_clock()).levels;
    // An XInput pad holds its motors until told otherwise: only a change is sent.
    if (m_rumbleSent == levels)
        return true;
    if (!m_pad) {
        error = "the gamepad is not connected";
        return false;
    }
    switch (m_pad->Rumble(levels, error)) {
    case XInputPad::Sent::Ok:
        m_rumbleSent = levels;
        return true;
    case XInputPad::Sent::NotConnected:
        // Sent again once SDL has it back (OnReopened).
        m_rumbleSent.reset();
        error = "the gamepad is not connected";
        return false;
    case XInputPad::Sent::Failed:
        break;
    }
    m_rumbleSent.reset();
    return false;
}

std::unique_ptr<DeviceBackend> OpenJoystickDevice(int index, std::optional<FeedbackPath> forced, std::string& why,
                                                  const ThrottleChoice& throttle)
{
    return JoystickDevice::Open(index, forced, [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); }, why,
                                throttle);
}

void PrepareSdlJoysticks()
{
    SDL_SetHint(SDL_HINT_DIRECTINPUT_ENABLED, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_RAWINPUT, "0");
}

}  // namespace tvx
