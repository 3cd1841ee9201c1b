#pragma once
// A push button. It clicks when the left mouse button is released over it after being pressed
// on it, when Space is released after being pressed while it has the focus, and on BM_CLICK;
// a click sends BN_CLICKED to the parent.
//
//   state      event                       next       action
//   idle       mouse down                  tracking   focus, capture the mouse, look pressed
//   tracking   mouse moves out / back in   tracking   look raised / pressed
//   tracking   mouse up, inside            idle       release, click
//   tracking   mouse up, outside           idle       release
//   idle       Space down                  spacing    look pressed
//   spacing    Space up                    idle       click

#include "afx/CWnd.h"

class CButton : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsPressedLook() const { return m_pressed; }

private:
    enum class State { Idle, Tracking, Spacing };

    void Click();
    void SetPressed(bool pressed);
    bool IsDefaultLook() const;
    void Paint();

    State m_state = State::Idle;
    bool m_pressed = false;
};
