#pragma once
// A popup menu (the window's system menu): where its items are and how it is painted.

#include "gdi/CDC.h"

#include <string>
#include <vector>

namespace look {

struct MenuItemLook {
    std::string text{};  // '&' marks the mnemonic; after a '\t', the shortcut shown on the right
    bool separator = false;
    bool enabled = true;
};

// In the menu's own coordinates, (0,0) at its top-left corner.
struct MenuGeometry {
    std::vector<RECT> items;
    std::vector<bool> separators;
    int shortcutLeft = 0;  // x of the shortcut column
    int width = 0;
    int height = 0;
};

MenuGeometry MenuLayout(const std::vector<MenuItemLook>& items);

// The index of the item at `y` (menu coordinates), or -1 for a separator, the border or
// outside.
int MenuItemAt(const MenuGeometry& geometry, int y);

// The menu with its top-left at rect's; `highlighted` is an index or -1.
void DrawMenu(CDC& dc, const RECT& rect, const std::vector<MenuItemLook>& items, int highlighted);

}  // namespace look
