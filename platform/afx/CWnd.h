#pragma once
// A window: a top-level window on the host, or a control inside one. Every window draws into
// a persistent surface of its own; the framework composes a top-level window's surfaces and
// presents what changed.

#include "afx/CCmdTarget.h"
#include "gdi/CDC.h"
#include "gdi/Surface.h"
#include "host/Host.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMenu;
namespace gdi {
struct IconSet;
}

namespace afx {
// The pixels of a top-level window as they are seen: its surface with its visible children over it.
gdi::Surface Compose(CWnd& top);
// Copies `child`'s surface (or the `part` of it) over `composed` where the child lies in its
// top-level window.
void ComposeChild(gdi::Surface& composed, CWnd& child, std::optional<RECT> part = std::nullopt);
// The client size of a minimised window, at the classic 96 DPI.
inline constexpr int kIconicSize = 36;
}  // namespace afx

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window's handle while it exists, null before and after.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd);  // null for a handle of no live window

    // Makes the window: a child of `parent` at `rect` in its client coordinates, or a top-level
    // window (parent null, or WS_POPUP) whose client area is rect's size.
    BOOL CreateWindowObject(CWnd* parent, const std::string& text, DWORD style, DWORD exStyle, const RECT& rect,
                            UINT id);
    virtual BOOL DestroyWindow();

    // The operations a program uses.
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, LPCTSTR text);
    void SetWindowText(LPCTSTR text);
    const std::string& GetWindowText() const { return m_text; }
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR nIDEvent);
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
    CMenu* GetSystemMenu(BOOL revert);
    BOOL IsIconic() const { return m_iconic; }
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;  // in the parent's client coordinates
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    LRESULT Default();
    int GetDlgCtrlID() const { return static_cast<int>(m_id); }
    CWnd* GetParent() const { return m_parent; }
    CWnd* GetTopLevel();
    void Invalidate(BOOL erase = TRUE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    const std::vector<CWnd*>& Children() const { return m_children; }

    // Message processing: the message maps, then the window's default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // For the framework.
    gdi::Surface& Surface() { return m_surface; }
    // A top-level window as last presented, its children drawn over it.
    gdi::Surface& Presented() { return m_presented; }
    RECT ClientOrigin() const;  // the client area within the window's surface
    bool NeedsPaint() const { return m_invalid; }
    void Validate() { m_invalid = false; }
    void MarkDrawn();  // the surface changed: present it again
    void MarkDrawn(const RECT& part);  // this part of the surface changed
    // The part of the surface changed since the last call (the whole of it, or a part
    // holding every changed pixel); nothing when it is unchanged.
    std::optional<RECT> TakeDrawn();
    host::WindowId HostWindow() const { return m_hostWindow; }
    void SetIconic(bool iconic);
    void AdoptChild(std::unique_ptr<CWnd> child);  // the window owns the child from now on
    bool IsTopLevel() const { return m_parent == nullptr; }
    HICON GetIcon(bool big) const { return big ? m_bigIcon : m_smallIcon; }
    CWnd* GetOwner() const { return m_owner; }
    void PaintNonClient();
    // Keyboard input from the host for this top-level window; a dialog runs its dialog manager.
    virtual void OnHostKey(const host::InputEvent& event);

protected:
    // When the window is about to be destroyed.
    virtual void OnDestroyWindow() {}
    // Whether a window of this kind is drawn with a 2-pixel sunken edge around its client area.
    int BorderWidth() const;

private:
    void ResizeSurface();
    void ShowHostIcon(const gdi::IconSet& icons);  // in a top-level window's title bar

    std::string m_text;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_id = 0;
    CWnd* m_parent = nullptr;  // a child's parent
    CWnd* m_owner = nullptr;   // a top-level window's owner
    std::vector<CWnd*> m_children;
    std::vector<std::unique_ptr<CWnd>> m_owned;
    RECT m_rect{};  // in the parent's client coordinates; a top-level window's is (0, 0, w, h)
    RECT m_restoredRect{};
    gdi::Surface m_surface;
    gdi::Surface m_presented;
    bool m_invalid = false;
    std::optional<RECT> m_drawn;  // the part changed since last presented
    bool m_iconic = false;
    host::WindowId m_hostWindow = 0;
    std::unique_ptr<CMenu> m_systemMenu;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};
