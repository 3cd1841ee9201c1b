#include "host/x11/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

Atom Intern(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

void SetAtoms(Display* display, Window window, const char* property, const std::vector<Atom>& atoms)
{
    XChangeProperty(display, window, Intern(display, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// _MOTIF_WM_HINTS, which window managers read for the buttons and functions of a window.
constexpr long kMotifFunctionsAndDecorations = 1 | 2;
constexpr long kMotifMoveAndClose = 4 | 32;
constexpr long kMotifBorderTitleAndMenu = 2 | 8 | 16;

}  // namespace

void PrepareX11Window(void* display, unsigned long window, WindowRole::Kind kind, unsigned long owner,
                      std::uint32_t background)
{
    auto* d = static_cast<Display*>(display);
    XClassHint classHint;
    classHint.res_name = const_cast<char*>(kInstanceName);
    classHint.res_class = const_cast<char*>(kDesktopId);
    XSetClassHint(d, window, &classHint);
    // SDL leaves the background unset, so a window shows what lay beneath it until it is drawn.
    // Its visual is 24-bit colour with red, green and blue from high to low (as our images are).
    XSetWindowBackground(d, window, background);
    if (kind == WindowRole::Kind::Menu)
        return;  // not managed: placed where it is put
    // A dialog is not placed by the user: the window manager puts it where its rules say (a
    // dialog over its owner), on the work area.
    if (XSizeHints* hints = XAllocSizeHints()) {
        long supplied = 0;
        if (XGetWMNormalHints(d, window, hints, &supplied)) {
            hints->flags &= ~(USPosition | PPosition);
            XSetWMNormalHints(d, window, hints);
        }
        XFree(hints);
    }
    if (kind != WindowRole::Kind::Dialog)
        return;
    if (owner)
        XSetTransientForHint(d, window, owner);
    SetAtoms(d, window, "_NET_WM_WINDOW_TYPE", {Intern(d, "_NET_WM_WINDOW_TYPE_DIALOG")});
    SetAtoms(d, window, "_NET_WM_STATE", {Intern(d, "_NET_WM_STATE_MODAL"), Intern(d, "_NET_WM_STATE_SKIP_TASKBAR")});
    const long motif[5] = {kMotifFunctionsAndDecorations, kMotifMoveAndClose, kMotifBorderTitleAndMenu, 0, 0};
    const Atom motifHints = Intern(d, "_MOTIF_WM_HINTS");
    XChangeProperty(d, window, motifHints, motifHints, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
}

std::vector<long> X11IconData(const std::vector<Image>& sizes)
{
    // Format 32 properties are passed to Xlib as longs, whatever their size.
    std::size_t size = 0;
    for (const Image& image : sizes)
        size += 2 + static_cast<std::size_t>(image.width) * image.height;
    std::vector<long> data(size);
    long* to = data.data();
    for (const Image& image : sizes) {
        *to++ = image.width;
        *to++ = image.height;
        for (int y = 0; y < image.height; ++y)
            to = std::copy_n(image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride, image.width, to);
    }
    return data;
}

void SetX11Icon(void* display, unsigned long window, const std::vector<long>& data)
{
    auto* d = static_cast<Display*>(display);
    if (data.empty())
        return;
    XChangeProperty(d, window, Intern(d, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void SetX11StartupId(void* display, unsigned long window, const std::string& id)
{
    auto* d = static_cast<Display*>(display);
    XChangeProperty(d, window, Intern(d, "_NET_STARTUP_ID"), Intern(d, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
}

std::string StartupRemoveMessage(const std::string& id)
{
    // A value with a space, a quote or a backslash in it is quoted, those two escaped.
    const bool quote = id.find_first_of(" \"\\") != std::string::npos;
    std::string value;
    for (const char c : id) {
        if (quote && (c == '"' || c == '\\'))
            value += '\\';
        value += c;
    }
    return "remove: ID=" + (quote ? "\"" + value + "\"" : value);
}

void EndX11Startup(void* display, const std::string& id)
{
    auto* d = static_cast<Display*>(display);
    const Window root = DefaultRootWindow(d);
    // The message is sent in pieces of 20 bytes, its closing NUL included, each naming a window
    // of the sender's own that tells its pieces apart from another sender's.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window sender = XCreateWindow(d, root, -100, -100, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                        CWOverrideRedirect, &attributes);
    const std::string message = StartupRemoveMessage(id);
    const char* text = message.c_str();
    const std::size_t length = message.size() + 1;
    const Atom begin = Intern(d, "_NET_STARTUP_INFO_BEGIN");
    const Atom more = Intern(d, "_NET_STARTUP_INFO");
    for (std::size_t at = 0; at < length; at += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = d;
        event.xclient.window = sender;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, text + at, std::min<std::size_t>(20, length - at));
        XSendEvent(d, root, False, PropertyChangeMask, &event);
    }
    XDestroyWindow(d, sender);
    XFlush(d);
}

}  // namespace host
