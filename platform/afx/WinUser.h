#pragma once
// The window system's pointer and screen queries, answered by the host.

#include "win/WinTypes.h"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// The pointer's position in screen pixels; FALSE (and `point` untouched) when it cannot be read.
BOOL GetCursorPos(POINT* point);

// SM_CYSCREEN: the primary screen's height in pixels; 0 when there is no screen, and for every
// other index.
int GetSystemMetrics(int index);
