#include "tvx/windows/SystemInputApis.h"

#include "tvx/windows/InputApis.h"

namespace tvx {
namespace {

using SetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);
using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// XInput is loaded at run time: the import library binds xinput1_3.dll, which only the DirectX
// redistributable installs. xinput1_4.dll comes with Windows 8 and later, xinput9_1_0.dll with
// Vista and 7; without any of them the pads are simply not there.
struct XInputLibrary {
    SetStateFunction setState = nullptr;
    GetStateFunction getState = nullptr;

    XInputLibrary()
    {
        for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll", L"xinput1_3.dll"}) {
            HMODULE module = ::LoadLibraryW(name);
            if (!module)
                continue;
            setState = reinterpret_cast<SetStateFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "XInputSetState")));
            getState = reinterpret_cast<GetStateFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "XInputGetState")));
            if (setState && getState)
                return;  // kept loaded for the process
            setState = nullptr;
            getState = nullptr;
            ::FreeLibrary(module);
        }
    }
};

LRESULT CALLBACK QuietWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// DirectInput ties exclusive access to a top-level window of the process. Zorbo's own windows
// come and go with its dialogs, so the devices get one of their own that is never shown (a tool
// window: no taskbar button, no Alt+Tab entry). Background access keeps the effects playing
// whichever window has the focus.
HWND HiddenWindow()
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = QuietWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ZorboForceFeedback";
    ::RegisterClassExW(&windowClass);
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"Zorbo force feedback", WS_POPUP, 0, 0, 0,
                             0, nullptr, nullptr, instance, nullptr);
}

}  // namespace

std::shared_ptr<InputApis> SystemInputApis()
{
    static const std::shared_ptr<InputApis> apis = [] {
        auto made = std::make_shared<InputApis>();
        made->createDirectInput = [](IDirectInput8W** out) {
            return ::DirectInput8Create(::GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                        reinterpret_cast<void**>(out), nullptr);
        };
        static const XInputLibrary xinput;
        made->setXInputState = [](DWORD user, XINPUT_VIBRATION* vibration) -> DWORD {
            return xinput.setState ? xinput.setState(user, vibration) : ERROR_DEVICE_NOT_CONNECTED;
        };
        made->getXInputState = [](DWORD user, XINPUT_STATE* state) -> DWORD {
            return xinput.getState ? xinput.getState(user, state) : ERROR_DEVICE_NOT_CONNECTED;
        };
        made->window = HiddenWindow();
        return made;
    }();
    return apis;
}

}  // namespace tvx
