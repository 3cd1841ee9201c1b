#pragma once
// The drawing context of one WM_PAINT: it covers the window's client area and, by being made,
// marks the window painted.

#include "gdi/CDC.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    HDC m_hDC;  // names this context in messages such as WM_ICONERASEBKGND

    using CDC::DrawIcon;
    // Draws the standard-size (32-pixel) image of an icon resource.
    BOOL DrawIcon(int x, int y, HICON hIcon);

private:
    CWnd* m_pWnd;
};
