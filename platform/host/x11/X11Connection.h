#pragma once
// The X connection's troubles, made fit for a program that must not die of them. By default an X
// error (a request the server refused) prints its report and ends the process, and a lost
// connection (the server gone, or the client killed with XKillClient) ends it at once.
#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace host {

// From now on an X error is reported once on stderr and the program goes on, unless `gone`
// says the window it names is one of ours another program destroyed (the host then ends);
// a lost connection calls `lost` with one line saying what happened ("out of memory" when memory
// ran out as the connection read or wrote). `lost` must not return (Xlib ends the process if it
// does, and so does this, with exit code 1). Installed with no `lost`, the line alone is said.
void InstallX11ErrorHandlers(std::function<void(const std::string& why)> lost,
                             std::function<bool(unsigned long window)> gone = nullptr);

// How many X errors came since the handlers were installed.
int X11ErrorCount();

// An X server resets itself when its last client leaves, and drops ("Connection reset by
// peer") a connection that arrives meanwhile, though it is up and answers a moment later.
// Opening through this tries again a few times, a little later each time, while that is so.
//   Runs `open` until it succeeds or fails for another reason; true when it succeeded.
bool RetryWhileServerResets(const std::function<bool()>& open);
// Why a connection to the X server named by DISPLAY cannot be made, in a few words; empty when
// one can be made now.
std::string WhyX11CannotConnect();

// The file descriptor of an Xlib connection, and whether events wait in Xlib's own queue (after
// writing out what is buffered and reading what has arrived), so that a wait on the descriptor
// cannot sleep past them.
int X11ConnectionFd(void* display);
bool X11EventsWaiting(void* display);
// The number the connection's next request will have, and whether events may wait in Xlib's
// queue (without reading anything): some are queued already, or requests were made since the
// connection's next request was `since`, whose answers may have been read with events before
// them (an unwritten request counts as made since: the read before a wait writes it out).
unsigned long X11NextRequest(void* display);
bool XEventsMayWait(void* display, unsigned long since);

// Waits until `wakeFd` or the connection (when `display` is set) is readable, or `restUs` (when
// given) has passed. Says which became readable.
struct X11Wake {
    bool woken = false;     // wakeFd
    bool readable = false;  // the connection
};
X11Wake WaitOnX11(void* display, int wakeFd, const std::uint64_t* restUs);

// The X connection and window behind an SDL window; false when it is not on X.
bool X11WindowOf(SDL_Window* window, void*& display, unsigned long& xWindow);
// The X window an SDL_SYSWMEVENT reports destroyed; 0 for any other event.
unsigned long DestroyedX11Window(const SDL_Event& event);

}  // namespace host
