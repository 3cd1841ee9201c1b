#pragma once
// The joystick interface of a real joystick or gamepad, over an SDL joystick. It survives the
// device being unplugged: reads fail with DIERR_INPUTLOST, and when the same device (same GUID
// and name) comes back it is reopened and reads resume. The Y axis it reports is the throttle
// TVX_THROTTLE chose (ThrottleChoice.h), read from whichever control that is.

#include "dinput/AxisRange.h"
#include "dinput/DirectInput.h"
#include "tvx/sdl/ThrottleChoice.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tvx {

// Milliseconds on a monotonic clock; SDL_GetTicks64 in the program, a stand-in in tests.
using Clock = std::function<std::uint64_t()>;

// The name of a joystick whose product name SDL does not know.
inline constexpr const char* kUnnamedJoystickName = "Force-feedback joystick";

// How often at most a lost joystick is looked for.
inline constexpr std::uint64_t kReopenIntervalMs = 500;

class SdlJoystickInput final : public IDirectInputDevice2 {
public:
    // What the owning device hears of the joystick's life.
    class Listener {
    public:
        virtual void OnPolled() = 0;    // after every Poll
        virtual void OnLost() = 0;      // unplugged; Joystick() is still the old, open handle
        virtual void OnReopened() = 0;  // back: Joystick() is a new handle to it
    protected:
        ~Listener() = default;
    };

    // Takes over `joystick`, which is open, and holds SDL's joystick subsystem while it lives.
    SdlJoystickInput(SDL_Joystick* joystick, Clock clock, Listener* listener);
    ~SdlJoystickInput();

    SdlJoystickInput(const SdlJoystickInput&) = delete;
    SdlJoystickInput& operator=(const SdlJoystickInput&) = delete;

    SDL_Joystick* Joystick() const { return m_joystick; }
    const std::string& ProductName() const { return m_productName; }

    // Reads the throttle from `wanted` from now on, or from the Y axis, with one line saying why,
    // when the joystick has no such control.
    void ChooseThrottle(const ThrottleChoice& wanted);

    HRESULT GetDeviceInfo(DIDEVICEINSTANCE* info) override;
    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override;
    // SDL_JoystickUpdate: the host leaves joystick updates to us.
    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD cbData, void* data) override;

private:
    bool Attached();  // tells the listener once when the joystick is gone
    bool TryReopen();
    bool IsSameDevice(int index) const;
    void OpenController();  // m_joystick's game controller, when it has a right trigger
    void CloseController();
    int ThrottleReading();  // the chosen control, as ThrottleAsY takes it

    SDL_Joystick* m_joystick;
    Clock m_clock;
    Listener* m_listener;
    dinput::AxisRanges m_ranges;
    SDL_JoystickGUID m_guid;
    std::optional<std::string> m_sdlName;  // none when SDL has no name for it
    std::string m_productName;
    bool m_lost = false;
    std::optional<std::uint64_t> m_lastSearchMs;
    ThrottleChoice m_throttle;
    SDL_GameController* m_controller = nullptr;  // open while the right trigger is the throttle
};

}  // namespace tvx
