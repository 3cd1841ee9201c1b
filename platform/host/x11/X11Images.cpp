/*
 * Shows window images through MIT-SHM segments on an XCB connection, keeping one segment per X
 * window in m_segments. Put prepares or reuses a window's segment, copies only the clipped
 * rectangles into shared memory, and sends one put request per rectangle without waiting. It
 * records the last request's sequence and marks the images pending. Before a segment is written
 * again or released, WaitUntilTaken makes sure the server has handled those requests. A reply
 * whose sequence is not before m_lastPut clears the pending flag, whether it comes through
 * Answered or from a GetInputFocus round trip. A window that cannot use this path is marked
 * unusable until it is forgotten.
 */
#include "host/x11/X11Images.h"

#include <X11/Xlib-xcb.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

xcb_connection_t* Xcb(void* connection)
{
    return static_cast<xcb_connection_t*>(connection);
}

// Whether `a` was sent after `b` (sequence numbers wrap).
bool After(unsigned int a, unsigned int b)
{
    // Casting the unsigned difference to int keeps the order right across wraparound. Example: a =
    // 3 and b = 0xFFFFFFFE differ by 5, so a counts as after b.
    return static_cast<int>(a - b) > 0;
}

// The window's depth when its pixels are 32-bit XRGB in our byte order, else 0.
int Xrgb32Depth(xcb_connection_t* c, xcb_window_t window)
{
    // Both asked at once: one wait for the server, not two.
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(c, window);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(c, window);
    // A failed reply is null, and then the depth below stays 0; std::free on null does nothing.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesAsked, nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryAsked, nullptr);
    bool ok = false;
    if (attributes && geometry) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const std::uint32_t one = 1;
        // The host's byte order is read from the first byte of 1. The server's image byte order
        // must match it, so that our uint32 pixels are read as written.
        const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&one) == 1;
        bool formatOk = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == geometry->depth)
                formatOk = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        const bool orderOk = setup->image_byte_order == (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST);
        for (auto s = xcb_setup_roots_iterator(setup); s.rem && !ok; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && !ok; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual) {
                        // SDL gives its windows a DirectColor visual where there is one, with
                        // colour maps that leave each channel as it is.
                        const bool direct = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                            v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                        // The masks must put red in bits 16–23, green in 8–15 and blue in 0–7,
                        // matching the 0xRRGGBB pixels copied in.
                        ok = formatOk && orderOk && direct &&
                             v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
                        break;
                    }
    }
    // `ok` is set only inside the check that both replies arrived, so geometry is never null here
    // when ok is true.
    const int depth = ok ? geometry->depth : 0;
    std::free(attributes);
    std::free(geometry);
    return depth;
}

}  // namespace

std::unique_ptr<X11Images> X11Images::Open(void* display)
{
    xcb_connection_t* c = XGetXCBConnection(static_cast<Display*>(display));
    // Setting ZORBO_NO_SHM to any value, even an empty one, turns the shared-memory path off.
    if (!c || std::getenv("ZORBO_NO_SHM"))
        return nullptr;
    // Only the presence of a reply is used. A null reply means the server does not offer the
    // extension, and the version numbers are never read.
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool shared = version != nullptr;
    std::free(version);
    return shared ? std::unique_ptr<X11Images>(new X11Images(c)) : nullptr;
}

X11Images::~X11Images()
{
    // shmdt unmaps our side at once; the server's attachment ends with the detach request, which
    // the flush below sends.
    for (auto& [window, segment] : m_segments)
        Release(segment);
    xcb_flush(Xcb(m_connection));
}

void X11Images::Answered(unsigned int sequence)
{
    // The server answers in order. Example: with m_lastPut 100, a reply to 99 leaves pending set,
    // and a reply to 100 or 105 clears it.
    if (m_pending && !After(m_lastPut, sequence))
        m_pending = false;
    m_lastAnswered = sequence;
}

void X11Images::WaitUntilTaken()
{
    if (!m_pending)
        return;
    xcb_connection_t* c = Xcb(m_connection);
    // GetInputFocus has a reply, and that reply arrives only after every earlier request, the last
    // put included, has been handled. One round trip settles the pending flag.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    std::free(xcb_get_input_focus_reply(c, cookie, nullptr));
    Answered(cookie.sequence);
}

void X11Images::Release(Segment& segment)
{
    xcb_connection_t* c = Xcb(m_connection);
    // Only a segment that Prepare attached has an id and a GC. When the attach fails, Prepare
    // unmaps the memory itself and leaves `pixels` null.
    if (segment.id) {
        xcb_shm_detach(c, segment.id);
        xcb_free_gc(c, segment.gc);
    }
    if (segment.pixels)
        ::shmdt(segment.pixels);
    // Resetting to Segment{} also sets usable back to true, which is why Put clears it only after
    // Prepare returns.
    segment = Segment{};
}

void X11Images::Forget(unsigned long window)
{
    const auto it = m_segments.find(window);
    if (it == m_segments.end())
        return;
    // The server may still be reading this segment for an earlier put, so it is detached only
    // after those puts are taken.
    WaitUntilTaken();
    Release(it->second);
    m_segments.erase(it);
}

bool X11Images::Prepare(unsigned long window, int width, int height, Segment& segment)
{
    // A segment of the same size keeps its attachment and GC.
    if (segment.id && segment.width == width && segment.height == height)
        return true;
    // The old segment may still be read by the server, so pending puts are taken before it is
    // released.
    WaitUntilTaken();
    Release(segment);
    xcb_connection_t* c = Xcb(m_connection);
    const int depth = Xrgb32Depth(c, static_cast<xcb_window_t>(window));
    if (depth == 0)
        return false;
    // Four bytes per pixel with no row padding: 800 × 600 needs 1,920,000 bytes.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    const int shmId = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0)
        return false;
    void* memory = ::shmat(shmId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        ::shmctl(shmId, IPC_RMID, nullptr);
        return false;
    }
    // Every page is written at once for the first picture: they are made present in one request
    // rather than a page fault each (a kernel without the request leaves it to the faults).
    ::madvise(memory, bytes, MADV_POPULATE_WRITE);
    const std::uint32_t id = xcb_generate_id(c);
    // The checked attach waits for the server, so a refusal is known before the segment is ever
    // used. Read-only 1 lets the server only read the memory.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, id, static_cast<std::uint32_t>(shmId), 1));
    // Attached (or refused): either way the segment goes when the last user lets it go.
    ::shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        ::shmdt(memory);
        return false;
    }
    segment.width = width;
    segment.height = height;
    segment.id = id;
    segment.depth = depth;
    segment.pixels = static_cast<std::uint32_t*>(memory);
    segment.gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, segment.gc, static_cast<xcb_window_t>(window), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

bool X11Images::Put(unsigned long window, int width, int height, const Image& image, const std::vector<Rect>& rects)
{
    // For a window not seen before, operator[] adds a default segment that is usable and not
    // attached.
    Segment& segment = m_segments[window];
    if (!segment.usable)
        return false;
    // Worked out before Prepare, which overwrites width and height.
    const bool fresh = !segment.id || segment.width != width || segment.height != height;
    if (!Prepare(window, width, height, segment)) {
        // From here on, every Put for this window returns false at once, until Forget erases its
        // entry.
        segment.usable = false;
        return false;
    }
    // A new segment holds nothing yet: the whole image goes.
    std::vector<Rect> whole;
    if (fresh)
        whole.push_back({0, 0, width, height});
    // Even a segment of the same size may still be read for the previous frame, so writing into it
    // waits for that frame to be taken.
    WaitUntilTaken();
    xcb_connection_t* c = Xcb(m_connection);
    bool sent = false;
    for (const Rect& r : fresh ? whole : rects) {
        // Each rect is clipped to both the window and the image. Example: {-5, 10, 900, 50} on an
        // 800-wide window with an 820-wide image becomes left 0, right 800.
        const int left = std::max(r.left, 0), top = std::max(r.top, 0);
        const int right = std::min({r.right, width, image.width}), bottom = std::min({r.bottom, height, image.height});
        if (right <= left || bottom <= top)
            continue;
        // Segment rows are `width` pixels apart, while image rows are `stride` apart.
        for (int y = top; y < bottom; ++y)
            std::memcpy(segment.pixels + std::size_t(y) * std::size_t(width) + left,
                        image.pixels + std::ptrdiff_t(y) * image.stride + left, std::size_t(right - left) * 4);
        // The total size describes the whole segment, and source and destination offsets are
        // equal, so each rect lands where it lies in the image. send_event 0 asks for no
        // completion event.
        const xcb_void_cookie_t cookie = xcb_shm_put_image(
            c, static_cast<xcb_drawable_t>(window), segment.gc, static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top),
            static_cast<std::uint16_t>(right - left), static_cast<std::uint16_t>(bottom - top),
            static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::uint8_t>(segment.depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
            segment.id, 0);
        // Only the last sequence is kept: requests are handled in order, so a reply after it
        // covers every rect sent.
        m_lastPut = cookie.sequence;
        sent = true;
    }
    if (sent) {
        m_pending = true;
        // Flushed at once so the server gets the frame now; nothing here waits for it to be taken.
        xcb_flush(c);
    }
    return true;
}

}  // namespace host
