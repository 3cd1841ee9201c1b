/*
 * The SDL joystick subsystem is started only while a joystick is chosen. Either one index is
 * opened or every joystick is tried in turn, and each open joystick is handed to `make`. A
 * joystick that make refuses is closed here; one it accepts belongs to the device it returns.
 */
#include "tvx/joystick/JoystickOpen.h"

#include "text/Printable.h"

namespace tvx {
namespace {

std::unique_ptr<DeviceBackend> OpenAmong(int index, std::string& why, const JoystickMaker& make)
{
    const int count = SDL_NumJoysticks();
    // -1 is accepted and means any joystick; every other negative index is refused.
    if (index < -1 || index >= count) {
        why = "there is no joystick " + std::to_string(index);
        return nullptr;
    }
    // -1 scans from 0 up to count; a given index is the only one tried.
    const int first = index < 0 ? 0 : index;
    const int end = index < 0 ? count : index + 1;
    for (int i = first; i < end; ++i) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick) {
            // Only a requested joystick that fails to open ends the search with its reason; while
            // scanning, it is skipped.
            if (index >= 0) {
                why = SdlError("joystick " + std::to_string(index) + " could not be opened");
                return nullptr;
            }
            continue;
        }
        std::string refusal;
        if (std::unique_ptr<DeviceBackend> device = make(joystick, refusal))
            return device;
        if (index >= 0) {
            const char* name = SDL_JoystickName(joystick);
            why = "joystick " + std::to_string(index) + " (" + text::Quoted(name ? name : "") +
                  ") cannot play the engine: " + refusal;
        }
        // A refused joystick is given back to SDL before the next is tried.
        SDL_JoystickClose(joystick);
    }
    // While scanning, the individual refusals are not kept; one general reason is given.
    if (index < 0)
        why = "no joystick with force feedback is attached";
    return nullptr;
}

}  // namespace

std::string SdlError(const std::string& what)
{
    return what + ": " + SDL_GetError();
}

std::unique_ptr<DeviceBackend> OpenJoystick(int index, std::string& why, const JoystickMaker& make)
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        why = SdlError("SDL's joystick support did not start");
        return nullptr;
    }
    std::unique_ptr<DeviceBackend> device = OpenAmong(index, why, make);
    // The subsystem is released even on success: SDL counts its starts, and each device keeps its
    // own.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return device;
}

}  // namespace tvx
