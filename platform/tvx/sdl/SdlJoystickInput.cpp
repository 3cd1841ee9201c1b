/*
 * Presents an SDL joystick as a DirectInput device. GetDeviceState reads axis 0 as X, the chosen
 * throttle converted by ThrottleAsY as Y, and up to 32 buttons, scaling the axes through the
 * ranges SetProperty stored. Poll and GetDeviceState both go through Attached, which notices an
 * unplug once. GetDeviceState then calls TryReopen, which at most every kReopenIntervalMs looks
 * for a device with the same GUID and name and swaps that handle in. A game controller is opened
 * alongside the joystick only while the right trigger is the throttle, and each open controller
 * holds one reference to SDL's game controller subsystem.
 */
#include "tvx/sdl/SdlJoystickInput.h"

#include "dinput/DeviceInstance.h"
#include "text/Printable.h"
#include "tvx/Library.h"

#include <algorithm>
#include <cstring>

namespace tvx {

// m_guid is taken once here, and TryReopen compares every later device against it.
SdlJoystickInput::SdlJoystickInput(SDL_Joystick* joystick, Clock clock, Listener* listener)
    : m_joystick(joystick), m_clock(std::move(clock)), m_listener(listener), m_guid(SDL_JoystickGetGUID(joystick))
{
    // Cannot fail while the caller holds the subsystem, as it must to have opened the joystick.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    if (const char* name = SDL_JoystickName(joystick))
        m_sdlName = name;
    // A null SDL name and an empty one both give kUnnamedJoystickName, but m_sdlName keeps them
    // apart for IsSameDevice.
    m_productName = m_sdlName && !m_sdlName->empty() ? *m_sdlName : kUnnamedJoystickName;
}

SdlJoystickInput::~SdlJoystickInput()
{
    // The controller is closed before the joystick handle it was found by, and the subsystem
    // reference taken in the constructor is released last.
    CloseController();
    SDL_JoystickClose(m_joystick);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlJoystickInput::ChooseThrottle(const ThrottleChoice& wanted)
{
    // Closing first keeps repeated calls from holding more than one controller or subsystem
    // reference.
    CloseController();
    m_throttle = wanted;
    if (wanted.source == ThrottleChoice::Source::Trigger)
        OpenController();
    // This is resolved after OpenController, so a pad without a bound right trigger falls back to
    // Y.
    ThrottleResolution resolution =
        ResolveThrottle(wanted, SDL_JoystickNumAxes(m_joystick), m_controller != nullptr);
    if (resolution.fallback.empty())
        return;
    m_throttle = resolution.choice;
    Report("TVX_THROTTLE=" + ThrottleChoiceText(wanted) + " cannot be used on " + text::Quoted(m_productName) +
           ": " + resolution.fallback + "; the Y axis is the throttle");
}

HRESULT SdlJoystickInput::GetDeviceInfo(DIDEVICEINSTANCE* info)
{
    if (!info || info->dwSize != sizeof(DIDEVICEINSTANCE))
        return DIERR_INVALIDPARAM;
    dinput::FillDeviceInstance(*info, m_productName);
    return DI_OK;
}

HRESULT SdlJoystickInput::SetProperty(DIPROPID property, const DIPROPHEADER* header)
{
    return m_ranges.Set(property, header);
}

HRESULT SdlJoystickInput::Poll()
{
    SDL_JoystickUpdate();
    bool attached = Attached();
    // The listener hears OnPolled even for a lost joystick, after any OnLost that Attached sent.
    if (m_listener)
        m_listener->OnPolled();
    return attached ? DI_OK : DIERR_INPUTLOST;
}

HRESULT SdlJoystickInput::GetDeviceState(DWORD cbData, void* data)
{
    if (cbData != sizeof(DIJOYSTATE) || !data)
        return DIERR_INVALIDPARAM;
    if (!Attached() && !TryReopen())
        return DIERR_INPUTLOST;
    DIJOYSTATE state{};
    state.lX = dinput::ScaleAxis(SDL_JoystickGetAxis(m_joystick, 0), m_ranges.X());
    state.lY = dinput::ScaleAxis(ThrottleAsY(m_throttle, ThrottleReading()), m_ranges.Y());
    // DIJOYSTATE has 32 button slots, so SDL buttons past the 32nd are ignored.
    const int buttons = std::clamp(SDL_JoystickNumButtons(m_joystick), 0, 32);
    for (int i = 0; i < buttons; ++i)
        state.rgbButtons[i] = SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0;
    // Hats are not read: every point-of-view control reports centred.
    std::fill(std::begin(state.rgdwPOV), std::end(state.rgdwPOV), 0xFFFFFFFFu);
    std::memcpy(data, &state, sizeof state);
    return DI_OK;
}

bool SdlJoystickInput::Attached()
{
    if (SDL_JoystickGetAttached(m_joystick))
        return true;
    // m_lost latches so that OnLost fires once per loss, and clearing m_lastSearchMs lets the
    // first TryReopen search at once.
    if (!m_lost) {
        m_lost = true;
        m_lastSearchMs.reset();
        if (m_listener)
            m_listener->OnLost();
    }
    return false;
}

bool SdlJoystickInput::TryReopen()
{
    const std::uint64_t now = m_clock();
    // For example, a search at 1000 ms refuses further searches until 1500 ms.
    if (m_lastSearchMs && now - *m_lastSearchMs < kReopenIntervalMs)
        return false;
    m_lastSearchMs = now;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!IsSameDevice(index))
            continue;
        // The new handle is opened before the old one is closed, so a failed open leaves the lost
        // handle in place for the next search.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (!joystick)
            continue;
        CloseController();
        SDL_JoystickClose(m_joystick);
        m_joystick = joystick;
        m_lost = false;
        if (m_throttle.source == ThrottleChoice::Source::Trigger)
            OpenController();
        if (m_listener)
            m_listener->OnReopened();
        return true;
    }
    return false;
}

bool SdlJoystickInput::IsSameDevice(int index) const
{
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    if (std::memcmp(guid.data, m_guid.data, sizeof guid.data) != 0)
        return false;
    const char* name = SDL_JoystickNameForIndex(index);
    // A device with no name matches only when the original had no name either.
    return name ? m_sdlName == name : !m_sdlName;
}

void SdlJoystickInput::OpenController()
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    for (int index = 0; index < SDL_NumJoysticks() && !m_controller; ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id && SDL_IsGameController(index))
            m_controller = SDL_GameControllerOpen(index);
    }
    // A controller whose right trigger is unbound is no use as the throttle, so it is dropped.
    if (m_controller &&
        SDL_GameControllerGetBindForAxis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT).bindType ==
            SDL_CONTROLLER_BINDTYPE_NONE) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    // The subsystem reference is kept only while a controller is open, and CloseController
    // releases it.
    if (!m_controller)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlJoystickInput::CloseController()
{
    if (!m_controller)
        return;
    SDL_GameControllerClose(m_controller);
    m_controller = nullptr;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int SdlJoystickInput::ThrottleReading()
{
    switch (m_throttle.source) {
    case ThrottleChoice::Source::Trigger:
        // A pad that came back no longer a game controller reads as released.
        return m_controller ? SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) : 0;
    case ThrottleChoice::Source::Axis: return SDL_JoystickGetAxis(m_joystick, m_throttle.axis);
    case ThrottleChoice::Source::Y: break;
    }
    // The Y choice reads SDL axis 1.
    return SDL_JoystickGetAxis(m_joystick, 1);
}

}  // namespace tvx
