#pragma once
// The trackbar ("msctls_trackbar32"), horizontal. Range 0..100 and position 0 until set; line
// size 1; page size a fifth of the range unless set. Every move is reported to the parent as
// WM_HSCROLL with its code and the new position.
//
//   state     event                          next      action
//   idle      key Left/Up, Right/Down        idle      a line toward min / max
//   idle      key PageUp, PageDown           idle      a page toward min / max
//   idle      key Home, End                  idle      to min / max
//   idle      key up after a move            idle      TB_ENDTRACK
//   idle      mouse down on the thumb        dragging  focus, capture
//   dragging  mouse moves                    dragging  the position under the pointer (TB_THUMBTRACK)
//   dragging  mouse up                       idle      TB_THUMBPOSITION, TB_ENDTRACK
//   idle      mouse down on the channel      paging    focus, capture, a page toward the pointer
//   paging    repeat timer                   paging    another page, until the thumb reaches the pointer
//   paging    mouse up                       idle      TB_ENDTRACK

#include "afx/CWnd.h"

class CTrackbar : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int Position() const { return m_pos; }
    int Min() const { return m_min; }
    int Max() const { return m_max; }

private:
    enum class State { Idle, Dragging, Paging };

    int PageSize() const;
    // Clamps, and when the position changed: stores, invalidates, notifies with `code`.
    void MoveTo(int pos, WORD code);
    void Notify(WORD code);
    void PageTowardPointer();
    void OnKey(int key);
    void OnMouseDown(int x);

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_line = 1;
    int m_page = -1;  // unset: a fifth of the range
    State m_state = State::Idle;
    int m_grabOffset = 0;   // pointer x minus thumb centre while dragging
    int m_pointerX = 0;     // where the pointer holds the channel while paging
};
