// Prints each startup notification message broadcast on the X server (_NET_STARTUP_INFO pieces
// put together, one message a line) as a desktop's launcher would receive it, until killed.
// "ready" on the first line once it listens.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup-messages: no X server\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    std::map<Window, std::string> pending;  // by the sender's window
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8)
            continue;
        if (event.xclient.message_type == begin)
            pending[event.xclient.window].clear();
        else if (event.xclient.message_type != more || !pending.contains(event.xclient.window))
            continue;
        std::string& text = pending[event.xclient.window];
        const char* piece = event.xclient.data.b;
        const std::size_t length = strnlen(piece, 20);
        text.append(piece, length);
        if (length < 20) {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            pending.erase(event.xclient.window);
        }
    }
}
