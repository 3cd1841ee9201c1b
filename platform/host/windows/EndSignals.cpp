#include "host/sdl/EndSignals.h"

#include <SDL.h>

#include <atomic>

#include <windows.h>

// Ctrl+C, Ctrl+Break and the console window closing ask Zorbo to end, as signals do on Linux.
// The handler runs on a thread of its own: it notes the request and wakes the host's wait with an
// event of SDL's. Logging off and shutting down reach the windows themselves (SDL_QUIT).

namespace host {
namespace {

std::atomic<bool> requested{false};

BOOL WINAPI OnConsoleControl(DWORD kind)
{
    switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        requested = true;
        if (SDL_WasInit(SDL_INIT_EVENTS)) {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void EndSignals::Install()
{
    static const bool installed = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
    (void)installed;
}

bool EndSignals::Requested()
{
    return requested;
}

int EndSignals::WakeFd()
{
    return -1;  // the wait is SDL's own, woken by the event
}

void EndSignals::Drain()
{
}

}  // namespace host
