/*
 * Lays out and draws a popup menu in the classic look. MenuLayout sizes every row from the widest
 * label and the widest shortcut, split at the tab, and gives rectangles relative to the menu's
 * top-left. DrawMenu redoes that layout, offsets it by the rect's corner, and paints the frame,
 * separators and labels. MenuItemAt maps a y in the same relative space back to an item.
 */
#include "afx/look/Menu.h"

#include "afx/look/Edges.h"
#include "afx/look/Label.h"
#include "afx/look/Palette.h"
#include "gdi/DisplayScale.h"

#include <algorithm>
#include <string_view>

namespace look {
namespace {

// Pixels of the classic look, at the display scale.
struct Metrics {
    int border = EdgeWidth() + LineWidth();  // raised edge and a line of face
    int itemHeight = gdi::Scaled(18);
    int separatorHeight = gdi::Scaled(8);
    int textLeft = gdi::Scaled(18);  // room for a check mark, as classic menus keep
    int textRight = gdi::Scaled(18);
    int shortcutGap = gdi::Scaled(18);
};

struct Label {
    std::string_view text;
    std::string_view shortcut;
};

Label Split(std::string_view text)
{
    // Text after the first tab is the shortcut; with no tab the shortcut is empty.
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

int Width(std::string_view text, UINT prefix)
{
    RECT r{0, 0, 0, 0};
    // Measured in the dialog font from a zero rectangle, so bounds.right is the width. Labels keep
    // their '&' prefix handling; shortcuts are measured with DT_NOPREFIX.
    return gdi::LayoutText(gdi::Font::Dialog(), text, r, DT_SINGLELINE | prefix).bounds.right;
}

}  // namespace

MenuGeometry MenuLayout(const std::vector<MenuItemLook>& items)
{
    const Metrics m;
    int textWidth = 0;
    int shortcutWidth = 0;
    for (const MenuItemLook& item : items) {
        if (item.separator)
            continue;
        const Label label = Split(item.text);
        textWidth = std::max(textWidth, Width(label.text, 0));
        shortcutWidth = std::max(shortcutWidth, Width(label.shortcut, DT_NOPREFIX));
    }
    // Example at scale 1, with a label 60 wide and a shortcut 40 wide: 18 + 60 + 18 + 40 + 18 =
    // 154. When no item has a shortcut, the gap is left out too.
    const int itemWidth =
        m.textLeft + textWidth + (shortcutWidth > 0 ? m.shortcutGap + shortcutWidth : 0) + m.textRight;

    MenuGeometry g;
    // All shortcuts start at one column just past the widest label, measured from the menu's left
    // edge.
    g.shortcutLeft = m.border + m.textLeft + textWidth + m.shortcutGap;
    LONG y = m.border;
    for (const MenuItemLook& item : items) {
        const LONG height = item.separator ? m.separatorHeight : m.itemHeight;
        g.items.push_back({m.border, y, m.border + itemWidth, y + height});
        g.separators.push_back(item.separator);
        y += height;
    }
    // The border is three lines. At scale 1, a menu of two items and one separator is 154 + 6 =
    // 160 wide and 3 + 18 + 8 + 18 + 3 = 50 tall.
    g.width = itemWidth + 2 * m.border;
    g.height = y + m.border;
    return g;
}

int MenuItemAt(const MenuGeometry& geometry, int y)
{
    for (std::size_t i = 0; i < geometry.items.size(); ++i) {
        const RECT& r = geometry.items[i];
        if (y >= r.top && y < r.bottom)
            return geometry.separators[i] ? -1 : static_cast<int>(i);
    }
    return -1;
}

void DrawMenu(CDC& dc, const RECT& rect, const std::vector<MenuItemLook>& items, int highlighted)
{
    const Metrics m;
    const int t = LineWidth();
    const MenuGeometry g = MenuLayout(items);
    const LONG x0 = rect.left;
    const LONG y0 = rect.top;
    // Only the rect's top-left corner is used; the frame's size comes from the layout.
    const RECT frame{x0, y0, x0 + g.width, y0 + g.height};
    dc.FillSolidRect(frame, MenuFace());
    DrawRaisedEdge(dc, frame);

    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemLook& item = items[i];
        const RECT box{g.items[i].left + x0, g.items[i].top + y0, g.items[i].right + x0,
                       g.items[i].bottom + y0};
        if (item.separator) {
            // A groove of a shadow line over a highlight line, centred in the separator row: at
            // scale 1 these are rows 3 and 4 of 8.
            const LONG mid = box.top + m.separatorHeight / 2 - t;
            dc.FillSolidRect(box.left + t, mid, box.right - box.left - 2 * t, t, Shadow());
            dc.FillSolidRect(box.left + t, mid + t, box.right - box.left - 2 * t, t, Highlight());
            continue;
        }
        const Label label = Split(item.text);
        const RECT text{box.left + m.textLeft, box.top, box.right - m.textRight, box.bottom};
        // The shortcut box starts at the shared column and ends at the same right margin as the
        // label.
        const RECT shortcut{g.shortcutLeft + x0, box.top, box.right - m.textRight, box.bottom};
        const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
        if (static_cast<int>(i) == highlighted) {
            // Embossing would vanish on the selection colour: disabled items there are only grey.
            dc.FillSolidRect(box, SelectedFace());
            const COLORREF previous = dc.SetTextColor(item.enabled ? SelectedText() : GrayText());
            RECT r = text;
            dc.DrawText(label.text, r, format);
            r = shortcut;
            if (!label.shortcut.empty())
                dc.DrawText(label.shortcut, r, format | DT_NOPREFIX);
            dc.SetTextColor(previous);
        } else {
            DrawLabel(dc, text, label.text, format, item.enabled);
            if (!label.shortcut.empty())
                DrawLabel(dc, shortcut, label.shortcut, format | DT_NOPREFIX, item.enabled);
        }
    }
}

}  // namespace look
