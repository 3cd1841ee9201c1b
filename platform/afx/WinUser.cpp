#include "afx/WinUser.h"

#include "gdi/DisplayScale.h"
#include "host/Host.h"

#include <cstdio>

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
    case SM_CYICON: return gdi::Scaled(32);
    default: return 0;
    }
}

int wsprintf(LPTSTR buffer, LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, 1024, format, args);
    va_end(args);
    return written < 0 ? 0 : (written > 1023 ? 1023 : written);
}
