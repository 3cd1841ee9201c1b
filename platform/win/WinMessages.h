#pragma once
// Window message numbers the program and the framework share.

#include "win/WinTypes.h"

inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_TIMER = 0x0113;

// Trackbar messages.
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
