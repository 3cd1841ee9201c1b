// x-watch: what the X server sees of another program, for scripts/benchmark.
//   x-watch start COMMAND [ARG...]   starts COMMAND and prints the milliseconds from its start to
//                                    its first top-level window being mapped and to its first
//                                    drawing there (-1 when none came within 2 s), then ends it
//                                    (SIGTERM)
//   x-watch frames WINDOW SECONDS    counts the frames drawn into WINDOW (an id, as xdotool gives
//                                    it) for SECONDS and prints them per second
// Both watch the server's own events (MapNotify on the root, the DAMAGE extension's reports), so
// they time any program the same way, to the microsecond. Exit status 1 when nothing was seen.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <cstring>

namespace {

double NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The next event, or false once `untilMs` has passed.
bool NextEvent(Display* display, XEvent& event, double untilMs)
{
    while (!XPending(display)) {
        const double left = untilMs - NowMs();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left) + 1);
    }
    XNextEvent(display, &event);
    return true;
}

// A window may be gone before it is looked at: such errors are no failure of the watch.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

int Start(Display* display, char** command)
{
    int damageEvent = 0, damageError = 0;
    const bool damage = XDamageQueryExtension(display, &damageEvent, &damageError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const double started = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(command[0], command);
        std::fprintf(stderr, "x-watch: cannot run %s\n", command[0]);
        _exit(127);
    }
    // Up to 10 s for the window, then up to 2 s for its first drawing; less when the program ends.
    double until = started + 10000;
    XEvent event;
    Window window = None;
    std::set<Window> watched;  // windows that can be drawn in (Wine also makes input-only ones)
    XSetErrorHandler(IgnoreError);
    double mapped = -1, drawn = -1;
    bool ended = false;
    while (drawn < 0) {
        if (!NextEvent(display, event, std::min(until, NowMs() + 50))) {
            if (NowMs() >= until || (ended = waitpid(child, nullptr, WNOHANG) == child))
                break;
            continue;
        }
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, event.xcreatewindow.window, &attributes) &&
                attributes.c_class == InputOutput) {
                watched.insert(event.xcreatewindow.window);
                if (damage)
                    XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
                XFlush(display);
            }
        } else if (event.type == MapNotify && !event.xmap.override_redirect && mapped < 0 &&
                   watched.contains(event.xmap.window)) {
            mapped = NowMs() - started;
            window = event.xmap.window;
            until = std::min(until, NowMs() + 2000);
        } else if (damage && event.type == damageEvent + XDamageNotify && mapped >= 0 &&
                   reinterpret_cast<XDamageNotifyEvent&>(event).drawable == window) {
            drawn = NowMs() - started;
        }
    }
    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (mapped < 0) {
        std::fprintf(stderr, "x-watch: %s mapped no window within 10 s\n", command[0]);
        return 1;
    }
    std::printf("%.3f %.3f\n", mapped, drawn);
    return 0;
}

int Frames(Display* display, Window window, double seconds)
{
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "x-watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    // A frame may reach the server as several rectangles; those within 2 ms are one frame.
    const double until = NowMs() + seconds * 1000;
    double last = -1e9;
    long frames = 0;
    XEvent event;
    while (NextEvent(display, event, until)) {
        if (event.type != eventBase + XDamageNotify)
            continue;
        const double now = NowMs();
        if (now - last > 2)
            ++frames;
        last = now;
    }
    std::printf("%.2f\n", frames / seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool start = argc >= 3 && std::strcmp(argv[1], "start") == 0;
    const bool frames = argc == 4 && std::strcmp(argv[1], "frames") == 0;
    if (!start && !frames) {
        std::fprintf(stderr, "usage: x-watch start COMMAND [ARG...] | x-watch frames WINDOW SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x-watch: cannot open the display\n");
        return 1;
    }
    const int status = start ? Start(display, argv + 2)
                             : Frames(display, std::strtoul(argv[2], nullptr, 0), std::atof(argv[3]));
    XCloseDisplay(display);
    return status;
}
