#pragma once
// A static control: left-aligned text, a black frame, or an icon.

#include "afx/CWnd.h"

class CStatic : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    HICON Icon() const;

    HICON m_icon = nullptr;  // set by STM_SETICON; otherwise the resource the text names
};
