#pragma once
// The entry points of DirectInput 8 and XInput that the Windows device layers call: the system's
// in the program (SystemInputApis.h), test doubles in tests. Only translation units that include
// none of the project's own Windows-named types (win/WinTypes.h, dinput/DirectInput.h) may
// include this header: it brings in <windows.h>, <dinput.h> and <xinput.h>.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif

#include <windows.h>

#include <dinput.h>
#include <xinput.h>

#include <functional>

namespace tvx {

struct InputApis {
    // DirectInput8Create for IDirectInput8W: one reference in `out`, or a failure.
    std::function<HRESULT(IDirectInput8W** out)> createDirectInput;
    // XInputSetState and XInputGetState; without XInput both answer ERROR_DEVICE_NOT_CONNECTED.
    std::function<DWORD(DWORD user, XINPUT_VIBRATION* vibration)> setXInputState;
    std::function<DWORD(DWORD user, XINPUT_STATE* state)> getXInputState;
    // The top-level window that exclusive access to a device is tied to.
    HWND window = nullptr;
};

}  // namespace tvx
