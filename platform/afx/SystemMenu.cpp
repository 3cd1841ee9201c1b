/*
 * Runs a window's system menu as a temporary popup window driven by a modal loop. TrackSystemMenu
 * builds a CMenuWnd from the owner's menu, shows it and runs the application's modal loop until
 * the popup reports that it is done. It then destroys the popup and sends the chosen command, if
 * there is one, to the owner as WM_SYSCOMMAND. CMenuWnd keeps a highlighted index and a chosen id.
 * Mouse messages change them through DefWindowProc, and host keys change them through OnHostKey.
 */
#include "afx/SystemMenu.h"

#include "afx/CMenu.h"
#include "afx/CPaintDC.h"
#include "afx/CWinApp.h"
#include "afx/CWnd.h"
#include "afx/look/Menu.h"

#include <cctype>
#include <optional>

namespace afx {
namespace {

// The popup a menu shows while it is open.
//
//   state  event                          next    action
//   open   Up / Down                      open    highlight the previous / next enabled item
//   open   Enter                          chosen  the highlighted item, if any
//   open   a mnemonic letter              chosen  its item
//   open   mouse moves over an item       open    highlight it
//   open   mouse released on an item      chosen  that item (a disabled one does nothing)
//   open   Esc, Alt, a click elsewhere    closed
class CMenuWnd : public CWnd {
public:
    explicit CMenuWnd(const CMenu& menu) : m_menu(menu)
    {
        // There is one look per menu item, in the same order, so an index into m_looks is also an
        // index into the menu's items.
        for (const CMenu::Item& item : menu.Items())
            m_looks.push_back({item.text, (item.flags & MF_SEPARATOR) != 0, !(item.flags & (MF_GRAYED | MF_DISABLED))});
        m_layout = look::MenuLayout(m_looks);
    }

    int Width() const { return m_layout.width; }
    int Height() const { return m_layout.height; }
    bool Done() const { return m_done; }
    std::optional<UINT> Chosen() const { return m_chosen; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            CPaintDC dc(this);
            look::DrawMenu(dc, RECT{0, 0, m_layout.width, m_layout.height}, m_looks, m_highlighted);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Only the pointer's y, the high word of lParam, picks the item. A position that names
            // no usable item clears the highlight.
            Highlight(look::MenuItemAt(m_layout, static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))));
            return 0;
        case WM_LBUTTONUP: {
            int item = look::MenuItemAt(m_layout, static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            // Choose ignores separators and disabled items, so releasing the mouse on one of them
            // keeps the menu open.
            if (item >= 0)
                Choose(item);
            return 0;
        }
        case WM_CANCELMODE:
        case WM_CLOSE:
            m_done = true;
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are masked off before the command is compared with
            // SC_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE)
                m_done = true;
            return 0;
        default:
            return CWnd::DefWindowProc(message, wParam, lParam);
        }
    }

    void OnHostKey(const host::InputEvent& event) override
    {
        if (event.kind != host::InputEvent::Kind::KeyDown)
            return;
        switch (event.key) {
        case VK_ESCAPE: m_done = true; return;
        case VK_UP: Step(-1); return;
        case VK_DOWN: Step(1); return;
        case VK_RETURN:
            if (m_highlighted >= 0)
                Choose(m_highlighted);
            return;
        default: break;
        }
        // Alt with a key that is not a letter or digit closes the menu. Alt with a letter or digit
        // goes on to the mnemonic search.
        if (event.alt && !std::isalnum(event.key)) {
            m_done = true;
            return;
        }
        // The first usable item whose mnemonic equals the key is chosen. Letter key codes are
        // upper-case characters, and Mnemonic upper-cases its letter, so the two compare directly.
        for (std::size_t i = 0; i < m_looks.size(); ++i)
            if (Usable(static_cast<int>(i)) && Mnemonic(m_looks[i].text) == event.key) {
                Choose(static_cast<int>(i));
                return;
            }
    }

private:
    static int Mnemonic(const std::string& text)
    {
        auto at = text.find('&');
        // For "&Close" this gives 'C'. Text with no '&', or with '&' as its last character, gives
        // 0, which matches no key.
        return at == std::string::npos || at + 1 >= text.size() ? 0 : std::toupper(static_cast<unsigned char>(text[at + 1]));
    }

    bool Usable(int item) const
    {
        return item >= 0 && item < static_cast<int>(m_looks.size()) && !m_looks[static_cast<std::size_t>(item)].separator &&
               m_looks[static_cast<std::size_t>(item)].enabled;
    }

    void Highlight(int item)
    {
        int next = Usable(item) ? item : -1;
        // Repaints only when the highlight actually changes.
        if (next != m_highlighted) {
            m_highlighted = next;
            Invalidate();
        }
    }

    void Step(int direction)
    {
        int n = static_cast<int>(m_looks.size());
        int item = m_highlighted;
        for (int tries = 0; tries < n; ++tries) {
            // With no highlight, Down starts at item 0 and Up at item n - 1. Otherwise the index
            // wraps: with 4 items, Up from 0 gives (0 - 1 + 4) % 4 = 3. After n tries with no
            // usable item, the highlight stays as it was.
            item = item < 0 ? (direction > 0 ? 0 : n - 1) : (item + direction + n) % n;
            if (Usable(item)) {
                Highlight(item);
                return;
            }
        }
    }

    void Choose(int item)
    {
        if (!Usable(item))
            return;
        // The id is read from the menu itself, because m_looks holds only text and state.
        m_chosen = m_menu.Items()[static_cast<std::size_t>(item)].id;
        m_done = true;
    }

    // This is a reference to the owner's menu, so the popup has to be gone before that menu is.
    const CMenu& m_menu;
    std::vector<look::MenuItemLook> m_looks;
    look::MenuGeometry m_layout;
    int m_highlighted = -1;
    bool m_done = false;
    std::optional<UINT> m_chosen;
};

}  // namespace

void TrackSystemMenu(CWnd& owner, int x, int y)
{
    CMenu* menu = owner.GetSystemMenu(FALSE);
    // A window without a system menu opens nothing.
    if (!menu)
        return;
    CMenuWnd popup(*menu);
    // WS_POPUP makes the popup a top-level window whose client area is the size of the menu's
    // layout.
    popup.CreateWindowObject(&owner, "", WS_POPUP, 0, RECT{x, y, x + popup.Width(), y + popup.Height()}, 0);
    popup.ShowWindow(SW_SHOW);
    Windows().RunModalLoop(&popup, [&popup] { return popup.Done(); });
    // The choice is read before DestroyWindow tears the popup down.
    std::optional<UINT> chosen = popup.Chosen();
    popup.DestroyWindow();
    // If the owner was destroyed during the modal loop, its handle is null and the choice is
    // dropped.
    if (chosen && owner.m_hWnd)
        owner.SendMessage(WM_SYSCOMMAND, *chosen, 0);
}

}  // namespace afx
