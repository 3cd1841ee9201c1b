#pragma once
// How a joystick is made to feel the engine, and why.
//
// The kernel's force-feedback core blurs the two kinds of device: every device with periodic
// effects is also offered as able to rumble (it plays a rumble as a fixed 50 ms sine), and the
// memless layer behind most gamepad drivers offers periodic effects on every rumble pad (played
// on the motors at one speed, whatever the period). So the feature bits alone cannot tell a
// wheel, which must get the engine's period, from a pad, whose motors only take levels. What
// does tell them apart: the driver behind the event node, and whether SDL knows the device as a
// game controller or as a wheel, flight stick and the like. A device with neither periodic
// effects nor rumble but with constant force (the stock driver of many wheels) has the engine
// synthesised by Zorbo and played as one constant force updated in place.

#include <SDL.h>

#include <optional>
#include <string>

namespace tvx {

enum class FeedbackPath { None, Haptic, Rumble, Constant };

// "periodic", "rumble", "constant" or "none", as --devices and TVX_FEEDBACK spell them.
const char* FeedbackPathName(FeedbackPath path);

// TVX_FEEDBACK: empty or "auto" for the device's own choice (nullopt), else "periodic",
// "rumble" or "constant". False, with a message in `error`, for anything else.
bool ParseFeedbackOverride(const std::string& text, std::optional<FeedbackPath>& forced, std::string& error);

// What SDL knows of the kind of a joystick.
enum class JoystickKind { Unknown, Gamepad, Wheel, Stick };
const char* JoystickKindName(JoystickKind kind);  // "joystick", "gamepad", "wheel", "joystick"
JoystickKind JoystickKindOf(SDL_Joystick* joystick);

struct FeedbackFacts {
    unsigned int hapticFeatures = 0;  // SDL_HapticQuery; 0 without a haptic device
    bool canRumble = false;           // SDL_JoystickHasRumble
    JoystickKind kind = JoystickKind::Unknown;
    std::string driver;               // the kernel driver behind the event node; empty: none known
    std::optional<FeedbackPath> forced;
};

struct FeedbackDecision {
    FeedbackPath path = FeedbackPath::None;
    std::string reason;  // one phrase, for --devices and messages
};

FeedbackDecision ChooseFeedbackPath(const FeedbackFacts& facts);

// Whether `driver` (the name under /sys/bus/*/drivers) plays periodic effects on rumble motors
// through the kernel's memless layer.
bool IsRumbleEmulatingDriver(const std::string& driver);

}  // namespace tvx
