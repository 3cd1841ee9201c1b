#pragma once
// A menu: the window's system menu, with the items a program appends to it.

#include "afx/WinUser.h"

#include <string>
#include <vector>

class CMenu {
public:
    struct Item {
        UINT flags;  // MF_STRING, MF_SEPARATOR, MF_GRAYED
        UINT id;
        std::string text;
    };

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<Item>& Items() const { return m_items; }
    void EnableItem(UINT id, bool enabled);

    // The system menu of a window without minimise and maximise boxes.
    static CMenu SystemMenu();

private:
    std::vector<Item> m_items;
};
