#include "host/sdl/DisplaySystem.h"

#include <SDL.h>

#include <windows.h>

namespace host {

const char* HowToRun()
{
    return "run Zorbo in a Windows desktop session";
}

bool PrepareDisplay(std::string&)
{
    // Each monitor's own scale: the dialog is drawn at the monitor's size, not stretched by
    // Windows from 96 dots an inch.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    return true;
}

bool RetryDisplay(int, std::string&)
{
    return false;
}

std::string TakeStartupId()
{
    return {};
}

double DesktopScale()
{
    // The primary monitor's scale, where the dialog opens; SDL has made the process aware of it.
    POINT origin{0, 0};
    const HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // shcore's GetDpiForMonitor is there from Windows 8.1; before it, the system's DPI.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        const auto get = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const bool known = get && get(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && x > 0;
        FreeLibrary(shcore);
        if (known)
            return x / 96.0;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi / 96.0 : 0;
}

}  // namespace host
