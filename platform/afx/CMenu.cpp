/*
 * Keeps a menu as a flat list of items in the order they are appended. EnableItem adds or clears
 * MF_GRAYED on each item with a given id. SystemMenu builds the window menu with Restore grayed,
 * as for a window that is not minimised.
 */
#include "afx/CMenu.h"

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    // A separator needs no text; any other item with a null text is refused and not added.
    if (!(nFlags & MF_SEPARATOR) && !lpszNewItem)
        return FALSE;
    m_items.push_back({nFlags, static_cast<UINT>(nIDNewItem), lpszNewItem ? lpszNewItem : ""});
    return TRUE;
}

void CMenu::EnableItem(UINT id, bool enabled)
{
    for (Item& item : m_items)
        if (item.id == id && !(item.flags & MF_SEPARATOR))
            item.flags = enabled ? (item.flags & ~MF_GRAYED) : (item.flags | MF_GRAYED);
}

CMenu CMenu::SystemMenu()
{
    CMenu menu;
    menu.AppendMenu(MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
    menu.AppendMenu(MF_STRING, SC_MOVE, "&Move");
    menu.AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return menu;
}
