/*
 * Answers a few window-system queries from the host and the display scale, and does the bounded
 * formatting behind wsprintf.
 */
#include "afx/WinUser.h"

#include "gdi/DisplayScale.h"
#include "host/Host.h"

#include <algorithm>
#include <cstdio>

namespace {

// What Windows' wsprintf writes at the most, the terminator included.
constexpr std::size_t kMaxFormatted = 1024;

}  // namespace

BOOL GetCursorPos(POINT* point)
{
    std::optional<host::Point> position = host::Current().PointerPosition();
    if (!point || !position)
        return FALSE;
    point->x = position->x;
    point->y = position->y;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CYSCREEN: return host::Current().PrimaryScreenHeight();
    case SM_CXICON:
    // For example, this is 48 at a display scale of 1.5.
    case SM_CYICON: return gdi::Scaled(32);
    default: return 0;
    }
}

int afx::FormatBounded(LPTSTR buffer, std::size_t size, LPCTSTR format, std::va_list args)
{
    // Even a larger buffer is filled with no more than 1024 characters, the terminator included.
    size = std::min(size, kMaxFormatted);
    if (size == 0)
        return 0;
    const int written = std::vsnprintf(buffer, size, format, args);
    // On an encoding error, the buffer is left holding an empty string.
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the full length, so it is capped: 30 characters into a 10-byte buffer
    // return 9, the number actually written.
    return static_cast<int>(std::min(static_cast<std::size_t>(written), size - 1));
}
