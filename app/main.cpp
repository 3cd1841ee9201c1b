// Zorbo on a real display: the SDL host beneath the framework, and the device TVX_DEVICE
// chooses (a force-feedback joystick or gamepad if there is one, else the mouse and sound).

#include "afx/CWinApp.h"
#include "afx/WindowManager.h"
#include "host/sdl/SdlHost.h"
#include "tvx/Library.h"
#include "tvx/sdl/EnvironmentDevice.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    std::string error;
    std::unique_ptr<host::SdlHost> display = host::SdlHost::Open(error);
    if (!display) {
        std::fprintf(stderr, "zorbo: %s\n", error.c_str());
        return 1;
    }
    host::ScopedHost installed(*display);
    tvx::SetDeviceFactory(tvx::EnvironmentDeviceFactory());

    // ZORBO_TIMER_LOG=FILE records every timer's deadline and firing, for scripts/benchmark.
    std::FILE* timerLog = nullptr;
    if (const char* path = std::getenv("ZORBO_TIMER_LOG"); path && *path) {
        timerLog = std::fopen(path, "w");
        if (!timerLog)
            std::fprintf(stderr, "zorbo: cannot write the timer log %s\n", path);
    }
    if (timerLog) {
        afx::WindowManager::Get().onTimer = [&](UINT_PTR id, std::uint64_t deadline, std::uint64_t now) {
            std::fprintf(timerLog, "%lu %llu %llu\n", static_cast<unsigned long>(id),
                         static_cast<unsigned long long>(deadline), static_cast<unsigned long long>(now));
        };
    }

    int code = AfxWinMain();

    afx::WindowManager::Get().onTimer = nullptr;
    if (timerLog)
        std::fclose(timerLog);
    if (std::getenv("ZORBO_STATS"))
        std::fprintf(stderr, "zorbo: first frame %llu ms after the display opened, at %llu ms since the epoch\n",
                     static_cast<unsigned long long>(display->FirstFrameMs()),
                     static_cast<unsigned long long>(display->FirstFrameWallMs()));
    tvx::ResetLibrary();
    return code;
}
