#include "afx/WinUser.h"

#include "host/Host.h"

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
    if (index == SM_CYSCREEN)
        return host::Current().PrimaryScreenHeight();
    return 0;
}
