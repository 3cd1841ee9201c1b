#pragma once
// The framework's one message loop and what it keeps for all windows: the live windows, posted
// messages, window timers, focus, mouse capture and the stack of modal loops. The application
// object owns it (afx::Windows()).
//
// One turn of the loop takes, in this order: a posted message; a modal window waiting to be
// shown; input; a paint of an invalid window; a due timer; and when there is none of these it
// presents what changed and waits for input until the next timer is due.

#include "host/Host.h"
#include "afx/WinUser.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class CWnd;

namespace afx {

class WindowManager {
public:
    WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    void Register(CWnd* window);
    void Unregister(CWnd* window);
    bool IsLive(const CWnd* window) const { return m_live.contains(window); }
    const std::vector<CWnd*>& TopLevels() const { return m_topLevels; }

    void Post(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);

    // Window timers keep absolute deadlines and move them on by their interval, so they do
    // not drift; a late timer fires once. Timers due together fire in the order they were set.
    void SetTimer(CWnd* window, UINT_PTR id, UINT intervalMs);
    bool KillTimer(CWnd* window, UINT_PTR id);
    void KillTimers(CWnd* window);

    CWnd* Focus() const { return m_focus; }
    void SetFocus(CWnd* window);
    CWnd* Capture() const { return m_capture; }
    void SetCapture(CWnd* window) { m_capture = window; }

    // Modal loops nest; input goes to the innermost one's window.
    void RunModalLoop(CWnd* window, const std::function<bool()>& done);
    CWnd* ActiveModal() const { return m_modal.empty() ? nullptr : m_modal.back(); }
    void ShowWhenIdle(CWnd* window) { m_showPending.push_back(window); }

    // The message being handled by `window`, for CWnd::Default.
    struct Message {
        CWnd* window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Message* CurrentMessage(const CWnd* window) const;
    void PushMessage(const Message& message) { m_current.push_back(message); }
    void PopMessage() { m_current.pop_back(); }

    // Runs one turn of the loop.
    void PumpOne();
    // Destroys every top-level window, the innermost modal one first, so that each one's own
    // teardown runs; for ending at once when the display is gone. Modal loops are not resumed.
    void DestroyAll();

    // Composes and presents every top-level window whose pixels changed.
    void PresentChanged();

    // Called when a modal window opens or closes (the scenario runner reports message boxes).
    std::function<void(CWnd*, bool opened)> onModal;
    // Called as each WM_TIMER is sent, with the deadline it was due at (for measuring).
    std::function<void(UINT_PTR id, std::uint64_t deadlineMs, std::uint64_t nowMs)> onTimer;

private:
    struct Timer {
        CWnd* window;
        UINT_PTR id;
        UINT interval;
        std::uint64_t deadline;
        std::uint64_t order;
    };
    struct Posted {
        CWnd* window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    bool ShowPending();
    bool PaintOne();
    bool FireDueTimer(std::uint64_t now);
    std::optional<std::uint64_t> NextDeadline() const;
    void HandleInput(const host::InputEvent& event);
    void HandleMouse(CWnd* top, const host::InputEvent& event);
    void Present(CWnd* top);

    std::set<const CWnd*> m_live;
    std::vector<CWnd*> m_topLevels;
    std::deque<Posted> m_posted;
    std::vector<Timer> m_timers;
    std::uint64_t m_timerOrder = 0;
    CWnd* m_focus = nullptr;
    CWnd* m_capture = nullptr;
    std::vector<CWnd*> m_modal;
    bool m_ending = false;  // End came: modal windows close one after another
    std::vector<CWnd*> m_showPending;
    std::vector<Message> m_current;
};

}  // namespace afx
