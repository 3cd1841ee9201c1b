// xlib-reference: what scripts/benchmark holds Zorbo against, on the same machine in the same run.
//   xlib-reference window [INTERVAL_MS]   a window of the dialog's client size (469 x 268) that
//       reads the pointer and repaints a gauge-sized and a status-line-sized image every
//       INTERVAL_MS (55, the gauge's rate, unless given) to absolute deadlines, until killed
//   xlib-reference sleep SECONDS [INTERVAL_MS]   nothing but clock_nanosleep to absolute
//       deadlines every INTERVAL_MS (55 unless given) for SECONDS; prints each wake-up's lateness
//       in microseconds, one a line
// Plain Xlib, no toolkit: the least a program can do to show what Zorbo shows.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 469, kHeight = 268;        // the dialog's client area
constexpr int kGaugeX = 68, kGaugeY = 11, kGaugeWidth = 326, kGaugeHeight = 156;
constexpr int kLineX = 278, kLineY = 211, kLineWidth = 179, kLineHeight = 15;

void Advance(timespec& t, long intervalMs)
{
    t.tv_nsec += intervalMs * 1000000L;
    t.tv_sec += t.tv_nsec / 1000000000L;
    t.tv_nsec %= 1000000000L;
}

int Sleep(double seconds, long intervalMs)
{
    timespec deadline, now;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long count = static_cast<long>(seconds * 1000 / intervalMs);
    for (long i = 0; i < count; ++i) {
        Advance(deadline, intervalMs);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long lateUs = (now.tv_sec - deadline.tv_sec) * 1000000L + (now.tv_nsec - deadline.tv_nsec) / 1000;
        std::printf("%ld\n", lateUs);
    }
    return 0;
}

// An image of the default visual's format, drawn into by hand.
XImage* MakeImage(Display* display, int width, int height)
{
    const int screen = DefaultScreen(display);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
                                 nullptr, width, height, 32, 0);
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * height, 1));
    return image;
}

int Repaint(long intervalMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xlib-reference: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, kWidth, kHeight, 0, 0, 0xC0C0C0);
    XStoreName(display, window, "xlib-reference");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XImage* gauge = MakeImage(display, kGaugeWidth, kGaugeHeight);
    XImage* line = MakeImage(display, kLineWidth, kLineHeight);

    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (unsigned long frame = 0;; ++frame) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        // The throttle, as Zorbo samples it each tick.
        Window rootReturn, child;
        int rootX = 0, rootY = 0, x, y;
        unsigned int mask;
        XQueryPointer(display, window, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        // A needle sweeping the gauge, and a status line whose text changes.
        const int column = static_cast<int>(frame % kGaugeWidth);
        for (int row = 0; row < kGaugeHeight; ++row)
            XPutPixel(gauge, column, row, static_cast<unsigned long>(0xFF0000 + rootY));
        for (int row = 2; row < kLineHeight - 2; ++row)
            for (int c = 0; c < kLineWidth; ++c)
                XPutPixel(line, c, row, (c + frame) % 7 ? 0xC0C0C0 : 0);
        XPutImage(display, window, gc, gauge, 0, 0, kGaugeX, kGaugeY, kGaugeWidth, kGaugeHeight);
        XPutImage(display, window, gc, line, 0, 0, kLineX, kLineY, kLineWidth, kLineHeight);
        XFlush(display);
        Advance(deadline, intervalMs);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "window") == 0 && argc <= 3)
        return Repaint(argc == 3 ? std::atol(argv[2]) : 55);
    if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0 && argc <= 4)
        return Sleep(std::atof(argv[2]), argc == 4 ? std::atol(argv[3]) : 55);
    std::fprintf(stderr, "usage: xlib-reference window [INTERVAL_MS] | xlib-reference sleep SECONDS [INTERVAL_MS]\n");
    return 2;
}
