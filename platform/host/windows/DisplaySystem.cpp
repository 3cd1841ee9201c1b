#include "host/sdl/DisplaySystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <windows.h>

namespace host {
namespace {

HWND HandleOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}

class WindowsDisplaySystem final : public DisplaySystem {
public:
    bool Prepare(std::string& error) override;
    const char* HowToRun() const override { return "run Zorbo in a Windows desktop session"; }
    double DesktopScale() const override;
    void WindowMade(WindowId id, SDL_Window* window, const WindowRole& role, SDL_Window* owner) override;
};

bool WindowsDisplaySystem::Prepare(std::string&)
{
    // Each monitor's own scale: the dialog is drawn at the monitor's size, not stretched by
    // Windows from 96 dots an inch.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    return true;
}

double WindowsDisplaySystem::DesktopScale() const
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

void WindowsDisplaySystem::WindowMade(WindowId, SDL_Window* window, const WindowRole& role, SDL_Window* owner)
{
    const WindowRole::Kind kind = role.kind;
    // SDL 2 makes every window here an ordinary captioned one owned by none of ours: its popup
    // menu flag is X's alone, and so is its modal-for. Windows keeps an owned window above its
    // owner (a click on the owner does not send it behind), out of the taskbar, and hides it
    // with its owner.
    if (kind == WindowRole::Kind::Main)
        return;
    const HWND hwnd = HandleOf(window);
    if (!hwnd)
        return;
    if (kind == WindowRole::Kind::Menu) {
        // A popup: no caption, no frame (SDL keeps its client size and place). Like a menu of
        // the system's, it leaves its owner active: the keyboard stays with the owner, which
        // hands it to the menu.
        SDL_SetWindowBordered(window, SDL_FALSE);
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
    } else {
        // A dialog is never minimised alone.
        SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) & ~LONG_PTR{WS_MINIMIZEBOX});
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (const HWND ownerHwnd = HandleOf(owner))
        SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerHwnd));
}

}  // namespace

std::unique_ptr<DisplaySystem> DisplaySystem::Make()
{
    return std::make_unique<WindowsDisplaySystem>();
}

}  // namespace host
