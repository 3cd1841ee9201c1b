#pragma once
// A force-feedback device. CreateDevice picks one (see Library.h); the caller deletes it.

#include "tvx/DeviceBackend.h"
#include "tvx/DeviceKind.h"
#include "win/WinTypes.h"

#include <memory>
#include <set>

class CTavCompoundEffect;

class CTavDevice {
public:
    // A new device for the program's instance and main window, or null when none could be
    // opened (the reason is reported).
    static CTavDevice* CreateDevice(HINSTANCE hInstance, HWND hWnd);

    // TAV_DEVICE_MOUSE, TAV_DEVICE_JOYSTICK, or another number for a kind the program does not know.
    int GetDeviceKind() const { return m_nDeviceKind; }

    // Releases the device and every effect still uploaded to it; effects created on it stay
    // valid objects but no longer reach a device.
    virtual ~CTavDevice();

    // Always TRUE: a device is open from CreateDevice until it is deleted, whatever its calls
    // answer meanwhile (an unplugged joystick is taken up again when it comes back, not
    // reported here). Zorbo never asks.
    virtual BOOL IsReady();

    // The joystick interface of a kind-3 device, owned by the device; null for other kinds.
    virtual IDirectInputDevice2* GetDirectInputDevice();

    // The tachometer's angle, shown on the rev lights of every device that has them while it
    // plays; all are lit at `nRedline` degrees.
    static void ShowRevs(int nAngle, int nRedline);

    CTavDevice(const CTavDevice&) = delete;
    CTavDevice& operator=(const CTavDevice&) = delete;

    // For the library's own classes.
    tvx::DeviceBackend& Backend() { return *m_backend; }
    void Attach(CTavCompoundEffect* effect) { m_effects.insert(effect); }
    void Detach(CTavCompoundEffect* effect) { m_effects.erase(effect); }
    static bool IsLive(const CTavDevice* device);

private:
    explicit CTavDevice(std::unique_ptr<tvx::DeviceBackend> backend);

    int m_nDeviceKind;
    std::unique_ptr<tvx::DeviceBackend> m_backend;
    std::set<CTavCompoundEffect*> m_effects;
};
