#pragma once
// Images shown in our X windows through shared memory, on Zorbo's own X connection (the one the
// pointer is read on) rather than SDL's. SDL waits for the server after every image (a round
// trip); here nothing waits: the next pointer reading's answer, on the same connection, comes
// only after the server has taken every image sent before it, and an image is written into its
// segment again only once such an answer has come (else one round trip is made first). A
// running engine then costs one write per frame, and the reading it makes anyway.

#include "host/Host.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace host {

class X11Images {
public:
    // On the Xlib connection `display`; null when the server cannot share memory with us (a
    // display on another machine) or its colours are not 32-bit XRGB: SDL shows the images then.
    static std::unique_ptr<X11Images> Open(void* display);
    ~X11Images();
    X11Images(const X11Images&) = delete;
    X11Images& operator=(const X11Images&) = delete;

    // Shows the `rects` of `image` (client pixels) in X window `window`, whose size is
    // `width` × `height`; false when this window cannot be shown so.
    bool Put(unsigned long window, int width, int height, const Image& image, const std::vector<Rect>& rects);
    // The window is gone: its segment is let go.
    void Forget(unsigned long window);
    // A reply to request `sequence` came on the connection: every image sent before it is taken.
    void Answered(unsigned int sequence);

private:
    struct Segment {
        int width = 0;
        int height = 0;
        int depth = 0;              // the window's
        std::uint32_t id = 0;       // the server's name for it
        std::uint32_t* pixels = nullptr;
        std::uint32_t gc = 0;
        bool usable = true;
    };

    explicit X11Images(void* connection) : m_connection(connection) {}
    bool Prepare(unsigned long window, int width, int height, Segment& segment);
    void Release(Segment& segment);
    void WaitUntilTaken();

    void* m_connection;  // xcb_connection_t, owned by the Xlib display
    std::map<unsigned long, Segment> m_segments;
    unsigned int m_lastPut = 0;       // the sequence of the last image sent
    unsigned int m_lastAnswered = 0;  // the sequence of the last reply received
    bool m_pending = false;           // an image may not be taken yet
};

}  // namespace host
