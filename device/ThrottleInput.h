#pragma once
// Telling what device Zorbo drives, and sampling its throttle on every engine tick. The main
// dialog inherits this and keeps the state as its own members: m_pDevice, m_nDeviceKind,
// m_nThrottle and m_joyState; it supplies kStatusId and SetDlgItemText for the status line, and
// hands over, through SampleFrom, the host whose pointer and screen give the mouse's throttle and
// a game's telemetry, if any, whose revs then take the place of the device's throttle.

#include "device/Throttle.h"
#include "dinput/DirectInput.h"
#include "host/Host.h"
#include "telemetry/TelemetryListener.h"
#include "text/Printable.h"
#include "tvx/CTavDevice.h"
#include "tvx/DeviceKind.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>

enum class DeviceOutcome {
    Ready,            // kind 2, or kind 3 with both axes set up
    AxisSetupFailed,  // kind 3 whose X or Y range was refused; the name is still valid
    UnknownKind,      // any other kind: no name
};

struct DeviceIdentity {
    int nKind;
    DeviceOutcome outcome;
    char szName[260];  // as shown in the title and status line; terminated; empty for an unknown kind
};

// Shown for a joystick that does not tell its product name.
inline constexpr const char* kUnnamedJoystick = "Force-feedback joystick";

template <class Dlg>
class ThrottleInput {
public:
    // Both must outlive the sampling; `game` may be null.
    void SampleFrom(host::Host& host, telemetry::Listener* game)
    {
        m_host = &host;
        m_game = game;
    }

    DeviceIdentity IdentifyDevice(CTavDevice* pDevice)
    {
        DeviceIdentity identity{pDevice->GetDeviceKind(), DeviceOutcome::UnknownKind, {}};
        if (identity.nKind == TAV_DEVICE_MOUSE) {
            CopyName(identity, TAV_MOUSE_NAME);
            identity.outcome = DeviceOutcome::Ready;
        } else if (identity.nKind == TAV_DEVICE_JOYSTICK) {
            identity.outcome = IdentifyJoystick(pDevice, identity);
        }
        return identity;
    }

    void SampleThrottle()
    {
        Dlg& dlg = static_cast<Dlg&>(*this);
        if (m_game) {
            SampleGame(dlg, *m_game);
            return;
        }
        if (dlg.m_nDeviceKind == TAV_DEVICE_MOUSE) {
            const std::optional<host::Point> point = m_host->PointerPosition();
            const int height = m_host->PrimaryScreenHeight();
            // No pointer or no screen: a failed sample, like an unreadable joystick.
            if (!point || height <= 0)
                return;
            dlg.m_nThrottle = device::MouseThrottle(point->y, height);
        } else {
            if (!dlg.m_pDevice || !dlg.m_pDevice->GetDirectInputDevice() || FAILED(ReadJoystick(dlg)))
                return;
            dlg.m_nThrottle = device::JoystickThrottle(dlg.m_joyState.lY);
        }
        char text[32];
        std::snprintf(text, sizeof text, "Y = %d", dlg.m_nThrottle);
        dlg.SetDlgItemText(Dlg::kStatusId, text);
    }

private:
    // The game's revs, read from what it sent since the last tick; a silent game is an idling
    // engine. A joystick is still asked for its state, so that one unplugged says so as it
    // would without the game.
    void SampleGame(Dlg& dlg, telemetry::Listener& game)
    {
        const std::uint64_t now = m_host->NowMs();
        game.Drain(now);
        const std::optional<telemetry::Listener::Sample> sample = game.Current(now);
        dlg.m_nThrottle = sample ? sample->throttle : 0;
        if (dlg.m_nDeviceKind != TAV_DEVICE_MOUSE && dlg.m_pDevice && dlg.m_pDevice->GetDirectInputDevice() &&
            ReadJoystick(dlg) == DIERR_INPUTLOST)
            return;
        dlg.SetDlgItemText(Dlg::kStatusId, game.StatusText(now).c_str());
    }

    // Polls the joystick and reads its state into m_joyState; a lost connection is said in the
    // status line. The device's answer, for the caller to judge.
    static HRESULT ReadJoystick(Dlg& dlg)
    {
        dlg.m_pDevice->GetDirectInputDevice()->Poll();
        const HRESULT hr = dlg.m_pDevice->GetDirectInputDevice()->GetDeviceState(sizeof(DIJOYSTATE), &dlg.m_joyState);
        if (hr == DIERR_INPUTLOST)
            dlg.SetDlgItemText(Dlg::kStatusId, "ERROR: Device connection lost.");
        return hr;
    }

    // The device chose its name: escape sequences and broken UTF-8 in it must not reach the
    // window title or the status line as they are.
    static void CopyName(DeviceIdentity& identity, const char* name)
    {
        std::snprintf(identity.szName, sizeof identity.szName, "%s",
                      text::Printable(name, sizeof identity.szName - 1).c_str());
    }

    static DeviceOutcome IdentifyJoystick(CTavDevice* pDevice, DeviceIdentity& identity)
    {
        if (!pDevice->GetDirectInputDevice()) {
            CopyName(identity, kUnnamedJoystick);
            return DeviceOutcome::AxisSetupFailed;
        }
        DIDEVICEINSTANCE info;
        std::memset(&info, 0, sizeof info);
        info.dwSize = sizeof info;
        if (FAILED(pDevice->GetDirectInputDevice()->GetDeviceInfo(&info)) || info.tszProductName[0] == '\0') {
            CopyName(identity, kUnnamedJoystick);
        } else {
            info.tszProductName[sizeof info.tszProductName - 1] = '\0';
            CopyName(identity, info.tszProductName);
        }

        DIPROPRANGE range;
        range.diph.dwSize = sizeof range;
        range.diph.dwHeaderSize = sizeof range.diph;
        range.diph.dwObj = DIJOFS_X;
        range.diph.dwHow = DIPH_BYOFFSET;
        range.lMin = -100;
        range.lMax = 100;
        if (FAILED(pDevice->GetDirectInputDevice()->SetProperty(DIPROP_RANGE, &range.diph)))
            return DeviceOutcome::AxisSetupFailed;
        range.diph.dwObj = DIJOFS_Y;
        if (FAILED(pDevice->GetDirectInputDevice()->SetProperty(DIPROP_RANGE, &range.diph)))
            return DeviceOutcome::AxisSetupFailed;
        return DeviceOutcome::Ready;
    }

    host::Host* m_host = nullptr;
    telemetry::Listener* m_game = nullptr;
};
