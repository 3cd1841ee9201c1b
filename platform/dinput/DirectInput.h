#pragma once
// The joystick interface a force-feedback device hands out (CTavDevice::GetDirectInputDevice),
// with the records and codes its callers use.

#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

inline constexpr HRESULT DI_OK = 0;
inline constexpr HRESULT DI_NOEFFECT = 1;  // Poll on a device that needs no polling
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
inline constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT DIERR_GENERIC = static_cast<HRESULT>(0x80004005);

inline bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// Axis offsets within DIJOYSTATE, as property records name them.
inline constexpr DWORD DIJOFS_X = 0;
inline constexpr DWORD DIJOFS_Y = 4;

// How a property record names its object.
inline constexpr DWORD DIPH_DEVICE = 0;
inline constexpr DWORD DIPH_BYOFFSET = 1;

// Property identifiers.
using DIPROPID = std::uintptr_t;
inline constexpr DIPROPID DIPROP_RANGE = 4;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
static_assert(sizeof(DIPROPHEADER) == 16);

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};
static_assert(sizeof(DIPROPRANGE) == 24);

struct DIJOYSTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);
static_assert(offsetof(DIJOYSTATE, lY) == DIJOFS_Y);

// The device information record in its 8-bit character form.
struct DIDEVICEINSTANCE {
    DWORD dwSize;  // 580
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[260];
    char tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCE) == 580);

// Results are DI_OK (or another non-negative code) on success and negative on failure.
struct IDirectInputDevice2 {
    // Fills `info`, whose dwSize the caller has set to sizeof(DIDEVICEINSTANCE).
    virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCE* info) = 0;

    // DIPROP_RANGE with a DIPROPRANGE naming an axis by offset (DIPH_BYOFFSET): from now on
    // GetDeviceState reports that axis scaled into lMin..lMax.
    virtual HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) = 0;

    // Asks the device for fresh data.
    virtual HRESULT Poll() = 0;

    // Fills a DIJOYSTATE (cbData 80); DIERR_INPUTLOST when the device is gone.
    virtual HRESULT GetDeviceState(DWORD cbData, void* data) = 0;

protected:
    ~IDirectInputDevice2() = default;  // owned by its device, never deleted through this
};
