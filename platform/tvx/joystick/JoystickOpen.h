#pragma once
// Opening SDL's joysticks for force feedback, the same on every system: which joystick, what is
// said when none will do. What a joystick becomes is the system's.

#include "tvx/DeviceBackend.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace tvx {

// "what: " and SDL's last error.
std::string SdlError(const std::string& what);

// The device that plays on an open joystick, which it then owns; or null, leaving the joystick to
// the caller, with why the joystick cannot play the engine in `refusal`.
using JoystickMaker = std::function<std::unique_ptr<DeviceBackend>(SDL_Joystick* joystick, std::string& refusal)>;

// Opens SDL joystick `index`, or with -1 the first that `make` takes; null, with the reason in
// `why`, when there is none. SDL's joystick subsystem is held only while it looks: each device
// holds its own.
std::unique_ptr<DeviceBackend> OpenJoystick(int index, std::string& why, const JoystickMaker& make);

}  // namespace tvx
