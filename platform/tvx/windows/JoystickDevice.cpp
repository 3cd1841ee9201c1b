/*
 * Matches an SDL joystick to a DirectInput force-feedback device or an XInput pad, decides how it
 * plays, and carries out that decision. Probe gathers the facts from ListForceDevices,
 * MatchJoystick and ConnectedXInputPads and lets ChooseFeedbackPath decide. Open builds a
 * ConstantForceDevice for the constant path when its device opens, and a JoystickDevice otherwise.
 * The effect hooks forward to DirectInputForce and the motor hook to XInputPad. Forget drops both,
 * and Reacquire probes again to rebuild only the one its path uses.
 */
#include "tvx/windows/JoystickDevice.h"

#include "tvx/windows/ConstantForceDevice.h"

namespace tvx {
namespace {

// SDL's haptic features for what DirectInput offers, as FeedbackChoice reads them.
unsigned int HapticFeatures(unsigned effects)
{
    unsigned int features = 0;
    // A device with either sine or square reads as sine-capable: effects holding only kForceSquare
    // still yield SDL_HAPTIC_SINE.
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

// Walks SDL's device list up to this joystick's instance id. Each earlier entry with the same
// vendor and product raises sameModelBefore, and the matching entry's controller type sets xbox.
// For example, with two identical wheels at indices 0 and 1, the one at 1 gets sameModelBefore 1.
JoystickIdentity IdentityOf(SDL_Joystick* joystick)
{
    JoystickIdentity identity;
    identity.vendor = SDL_JoystickGetVendor(joystick);
    identity.product = SDL_JoystickGetProduct(joystick);
    // A null path leaves identity.path empty, which MatchJoystick then skips.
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
    // Without a match, device and hapticFeatures keep their defaults.
    if (match.forceDevice) {
        feedback.device = devices[*match.forceDevice];
        feedback.facts.hapticFeatures = HapticFeatures(feedback.device->effects);
    }
    feedback.xinputUser = match.xinputUser;
    // Rumble is possible exactly when a pad user was matched.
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
    // Builds the backend for one SDL joystick that OpenJoystick hands over; a null result leaves
    // the reason in `refusal`.
    const auto make = [&](SDL_Joystick* joystick, std::string& refusal) -> std::unique_ptr<DeviceBackend> {
        const Feedback feedback = Probe(joystick, forced, *apis);
        // The decision's reason stays as the refusal unless DirectInputForce::Open writes its own
        // error.
        refusal = feedback.decision.reason;
        std::unique_ptr<DirectInputForce> force;
        // This dereferences device, so the Haptic and Constant paths need a matched DirectInput
        // device.
        if (feedback.decision.path == FeedbackPath::Haptic || feedback.decision.path == FeedbackPath::Constant)
            force = DirectInputForce::Open(apis, *feedback.device, refusal);
        // A constant path whose device would not open falls to the test below with force null and
        // a path other than Rumble, so it returns null.
        if (feedback.decision.path == FeedbackPath::Constant && force) {
            auto device = std::make_unique<ConstantForceDevice>(joystick, std::move(force), forced, clock, apis);
            device->ChooseThrottle(throttle);
            return device;
        }
        // Rumble needs no DirectInput device; a haptic path counts only when its device opened.
        if (feedback.decision.path == FeedbackPath::Rumble || force) {
            // Uses new because the constructor is private and make_unique cannot reach it.
            std::unique_ptr<JoystickDevice> device(new JoystickDevice(joystick, feedback, std::move(force), clock, apis));
            device->ChooseThrottle(throttle);
            return device;
        }
        return nullptr;
    };
    return OpenJoystick(index, why, make);
}

JoystickDevice::JoystickDevice(SDL_Joystick* joystick, const Feedback& feedback,
                               std::unique_ptr<DirectInputForce> force, Clock clock, std::shared_ptr<InputApis> apis)
    : JoystickFront(clock, feedback.decision.path, RumbleHold{std::nullopt, 0, kReopenIntervalMs}),
      m_input(joystick, clock, this),
      m_apis(std::move(apis)),
      m_forced(feedback.facts.forced),
      m_force(std::move(force))
{
    // The pad is opened only on the rumble path, so the other paths never drive XInput motors.
    if (Path() == FeedbackPath::Rumble && feedback.xinputUser) {
        m_pad.emplace(m_apis, *feedback.xinputUser);
        MotorsStill();  // a pad just opened is still
    }
}

JoystickDevice::~JoystickDevice()
{
    // Close runs while m_force and m_pad are still held, so any hook it calls still finds them.
    Close();
    // Stops, unloads and releases every effect; gain and autocentre stay as the user set them.
    m_force.reset();
}

bool JoystickDevice::Attached() const
{
    return SDL_JoystickGetAttached(m_input.Joystick()) == SDL_TRUE;
}

bool JoystickDevice::PlaysConstant() const
{
    // With no DirectInput device (the rumble path) the answer is true; otherwise it depends on
    // whether the device offers constant force.
    return !m_force || (m_force->Device().effects & kForceConstant);
}

std::optional<JoystickDevice::EffectId> JoystickDevice::NewEffect(const EffectParams& params, std::string& error)
{
    // m_force is dereferenced unchecked: these effect hooks assume ForceOpen() is true.
    return m_force->Create(params, error);
}

bool JoystickDevice::RunEffect(EffectId id, std::uint32_t iterations, std::string& error)
{
    // A count at or above kUntilStopped becomes kPlayForever, and smaller counts pass unchanged;
    // for example, 3 plays three times.
    return m_force->Start(id, iterations >= kUntilStopped ? kPlayForever : iterations, error);
}

bool JoystickDevice::HaltEffect(EffectId id, std::string& error)
{
    return m_force->Stop(id, error);
}

JoystickDevice::Changed JoystickDevice::ReshapeEffect(EffectId id, const EffectParams& params, std::string& error)
{
    return m_force->Change(id, params, error) ? Changed::Done : Changed::Failed;
}

void JoystickDevice::EraseEffect(EffectId id)
{
    m_force->Release(id);
}

JoystickDevice::Sent JoystickDevice::SendMotors(RumbleLevels levels, std::uint32_t, std::string& error)
{
    // An XInput pad holds its motors until told otherwise (RumbleHold without a length).
    if (!m_pad)
        return Sent::NotConnected;
    // Only Ok and NotConnected map directly.
    switch (m_pad->Rumble(levels, error)) {
    case XInputPad::Sent::Ok:
        return Sent::Ok;
    case XInputPad::Sent::NotConnected:
        return Sent::NotConnected;
    case XInputPad::Sent::Failed:
        break;
    }
    // Reached by Failed and by any value outside the three cases.
    return Sent::Failed;
}

void JoystickDevice::Forget()
{
    // Releasing what the device held fails harmlessly on a device that is gone.
    m_force.reset();
    m_pad.reset();
}

bool JoystickDevice::Reacquire(std::string& error)
{
    // Probes again with the forced path kept at construction. Path() stays as chosen at open, and
    // only the device that path uses is rebuilt.
    const Feedback feedback = Probe(m_input.Joystick(), m_forced, *m_apis);
    if (Path() == FeedbackPath::Rumble) {
        if (!feedback.xinputUser) {
            error = "no XInput pad is it";
            return false;
        }
        // emplace replaces any pad still held.
        m_pad.emplace(m_apis, *feedback.xinputUser);
        return true;
    }
    if (!feedback.device) {
        error = "DirectInput does not offer it";
        return false;
    }
    // On failure Open leaves null and its reason in `error`.
    m_force = DirectInputForce::Open(m_apis, *feedback.device, error);
    return m_force != nullptr;
}

std::unique_ptr<DeviceBackend> OpenJoystickDevice(int index, std::optional<FeedbackPath> forced, std::string& why,
                                                  const ThrottleChoice& throttle)
{
    // The clock is SDL's millisecond tick count.
    return JoystickDevice::Open(index, forced, [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); }, why,
                                throttle);
}

void PrepareSdlJoysticks()
{
    SDL_SetHint(SDL_HINT_DIRECTINPUT_ENABLED, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_RAWINPUT, "0");
}

}  // namespace tvx
