/*
 * Decides how a joystick plays the engine from what SDL and the kernel report of it, gives the
 * paths and joystick kinds their printed names, and parses TVX_FEEDBACK. ChooseFeedbackPath
 * honours a forced path when the device has it, else falls back in an order fixed for each forced
 * path. Unforced, a device without periodic effects takes rumble, then constant, then none. When
 * periodic effects come with both left-right and rumble, the driver name and then SDL's joystick
 * kind decide between periodic and rumble.
 */
#include "tvx/sdl/FeedbackChoice.h"

#include "text/Printable.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace tvx {
namespace {

// Any one of these four bits counts as periodic; constant force and left-right are tested on their
// own.
constexpr unsigned int kPeriodicTypes =
    SDL_HAPTIC_SINE | SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_SAWTOOTHUP | SDL_HAPTIC_SAWTOOTHDOWN;

// Drivers that create their force feedback with the kernel's memless layer and declare rumble:
// their periodic effects are the motors' one speed.
constexpr std::array<std::string_view, 16> kRumbleEmulatingDrivers = {
    "xpad",        "microsoft",  "sony",         "playstation", "nintendo", "logitech",
    "dragonrise",  "pantherlord", "zeroplus",    "greenasia",   "acrux",    "smartjoyplus",
    "betop",       "holtek",     "hid-emsff",    "thrustmaster",
};

}  // namespace

// Haptic is spelled "periodic", the word ParseFeedbackOverride takes for it, so a printed name can
// be given back to TVX_FEEDBACK.
const char* FeedbackPathName(FeedbackPath path)
{
    switch (path) {
    case FeedbackPath::Haptic: return "periodic";
    case FeedbackPath::Rumble: return "rumble";
    case FeedbackPath::Constant: return "constant";
    case FeedbackPath::None: break;
    }
    return "none";
}

bool ParseFeedbackOverride(const std::string& text, std::optional<FeedbackPath>& forced, std::string& error)
{
    // Only exact, case-sensitive words are taken, so "Rumble" is refused; on failure `forced`
    // keeps what it held.
    if (text.empty() || text == "auto")
        forced.reset();
    else if (text == "periodic")
        forced = FeedbackPath::Haptic;
    else if (text == "rumble")
        forced = FeedbackPath::Rumble;
    else if (text == "constant")
        forced = FeedbackPath::Constant;
    else {
        error = text::Quoted(text) + " is no feedback path (auto, periodic, rumble, constant)";
        return false;
    }
    return true;
}

const char* JoystickKindName(JoystickKind kind)
{
    switch (kind) {
    case JoystickKind::Gamepad: return "gamepad";
    case JoystickKind::Wheel: return "wheel";
    // Stick and Unknown both print as "joystick".
    case JoystickKind::Stick:
    case JoystickKind::Unknown: break;
    }
    return "joystick";
}

JoystickKind JoystickKindOf(SDL_Joystick* joystick)
{
    // Flight sticks, arcade sticks and throttles all count as Stick; any other SDL type counts as
    // Unknown.
    switch (SDL_JoystickGetType(joystick)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: return JoystickKind::Gamepad;
    case SDL_JOYSTICK_TYPE_WHEEL: return JoystickKind::Wheel;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_ARCADE_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE: return JoystickKind::Stick;
    default: return JoystickKind::Unknown;
    }
}

bool IsRumbleEmulatingDriver(const std::string& driver)
{
    return std::find(kRumbleEmulatingDrivers.begin(), kRumbleEmulatingDrivers.end(), driver) !=
           kRumbleEmulatingDrivers.end();
}

FeedbackDecision ChooseFeedbackPath(const FeedbackFacts& facts)
{
    // For example, a device reporting only SDL_HAPTIC_SINE has periodic true and constant false.
    const bool periodic = (facts.hapticFeatures & kPeriodicTypes) != 0;
    const bool constant = (facts.hapticFeatures & SDL_HAPTIC_CONSTANT) != 0;
    // A forced path is kept when the device has it; otherwise the reason names what was asked and
    // what was taken instead.
    if (facts.forced == FeedbackPath::Haptic) {
        if (periodic)
            return {FeedbackPath::Haptic, "TVX_FEEDBACK=periodic"};
        if (facts.canRumble)
            return {FeedbackPath::Rumble, "TVX_FEEDBACK=periodic, but it has no periodic effects: rumble"};
        if (constant)
            return {FeedbackPath::Constant, "TVX_FEEDBACK=periodic, but it has no periodic effects: constant"};
        return {FeedbackPath::None, "TVX_FEEDBACK=periodic, but it has no periodic effects"};
    }
    if (facts.forced == FeedbackPath::Rumble) {
        if (facts.canRumble)
            return {FeedbackPath::Rumble, "TVX_FEEDBACK=rumble"};
        if (periodic)
            return {FeedbackPath::Haptic, "TVX_FEEDBACK=rumble, but it cannot rumble: periodic"};
        if (constant)
            return {FeedbackPath::Constant, "TVX_FEEDBACK=rumble, but it cannot rumble: constant"};
        return {FeedbackPath::None, "TVX_FEEDBACK=rumble, but it cannot rumble"};
    }
    if (facts.forced == FeedbackPath::Constant) {
        if (constant)
            return {FeedbackPath::Constant, "TVX_FEEDBACK=constant: the engine synthesised as a constant force"};
        // When the device lacks constant force, the choice is made again on a copy with `forced`
        // cleared, so the recursion runs at most one level deep. For example, sine, left-right and
        // rumble on "xpad" give Rumble, with the driver reason after the prefix.
        FeedbackFacts unforced = facts;
        unforced.forced.reset();
        FeedbackDecision decision = ChooseFeedbackPath(unforced);
        decision.reason = "TVX_FEEDBACK=constant, but it has no constant force: " + decision.reason;
        return decision;
    }

    // Without periodic effects, the order is rumble, then constant force, then none.
    if (!periodic) {
        if (facts.canRumble)
            return {FeedbackPath::Rumble, "rumble motors"};
        if (constant)
            return {FeedbackPath::Constant, "only constant force: the engine synthesised as a constant force"};
        return {FeedbackPath::None, "no force feedback"};
    }
    // Periodic effects that may be the kernel's emulation on rumble motors.
    if (!(facts.hapticFeatures & SDL_HAPTIC_LEFTRIGHT) || !facts.canRumble)
        return {FeedbackPath::Haptic, "periodic effects of its own"};
    // The driver decides before SDL's kind, so a wheel on a listed driver such as "logitech" gets
    // rumble.
    if (IsRumbleEmulatingDriver(facts.driver))
        return {FeedbackPath::Rumble, "its driver (" + facts.driver + ") plays periodic effects on rumble motors"};
    // An unlisted or empty driver leaves the choice to SDL's kind: a gamepad gets rumble, and
    // every other kind gets periodic.
    switch (facts.kind) {
    case JoystickKind::Gamepad:
        return {FeedbackPath::Rumble, "a gamepad: its periodic effects are rumble motors at one speed"};
    case JoystickKind::Wheel:
        return {FeedbackPath::Haptic, "a wheel: periodic effects of its own"};
    case JoystickKind::Stick:
    case JoystickKind::Unknown:
        break;
    }
    return {FeedbackPath::Haptic, "no gamepad: periodic effects of its own"};
}

}  // namespace tvx
