/*
 * Builds a message box's dialog template from its text and style, then runs the box as a modal
 * dialog. Layout measures the text in the dialog font to size the box and its parts, and registers
 * the drawn warning icon the first time a box needs it. The constructor hands that template to
 * CDialog, and CWnd::MessageBox makes a box and returns what DoModal gives back.
 */
#include "afx/MessageBox.h"

#include "afx/WinUser.h"
#include "afx/look/Icons.h"
#include "gdi/Font.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace afx {
namespace {

void EnsureExclamationIcon()
{
    // The icon is registered once; every later box finds it and reuses it.
    if (FindIcon(kExclamationIconId))
        return;
    // Drawn in code, so it is drawn crisp at the display scale's size too.
    gdi::IconSet icons{{look::ExclamationIcon()}};
    // A second image is added only when the display-scaled icon size differs from the base image's
    // width.
    if (const int scaled = GetSystemMetrics(SM_CXICON); scaled != icons.images.front().width)
        icons.images.push_back(look::ExclamationIcon(scaled));
    RegisterIcon(kExclamationIconId, std::move(icons));
}

}  // namespace

DialogTemplate CMessageBox::Layout(const std::string& text, const std::string& caption, UINT type)
{
    const gdi::Font& font = gdi::Font::Dialog();
    gdi::BaseUnits base = gdi::DialogBaseUnits(font);
    int widest = 0;
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line); ++lines)
        widest = std::max(widest, font.TextWidth(line));
    // Empty text gives no lines from getline but still gets one line of height.
    lines = std::max(lines, 1);
    // Converts pixels to horizontal dialog units, rounding up: with base.x 6, 100 px gives (400 +
    // 5) / 6 = 67.
    auto toDuX = [&](int px) { return static_cast<short>((px * 4 + base.x - 1) / base.x); };

    bool icon = (type & MB_ICONMASK) != 0;
    short textX = icon ? 41 : 10;
    short textWidth = static_cast<short>(toDuX(widest) + 2);
    short textHeight = static_cast<short>(8 * lines);
    short textY = icon && lines == 1 ? 16 : 10;
    short width = std::max<short>(static_cast<short>(textX + textWidth + 10), 90);
    // The button goes 10 units below whichever ends lower: the text, or the icon's bottom at 30
    // (placed at y 10, 20 tall).
    short buttonY = static_cast<short>(std::max<int>(textY + textHeight, icon ? 30 : 0) + 10);

    DialogTemplate t;
    t.cx = width;
    // This adds the button's 14 units of height and a 7-unit margin below it.
    t.cy = static_cast<short>(buttonY + 14 + 7);
    t.caption = caption;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.fontName = "MS Sans Serif";
    if (icon) {
        EnsureExclamationIcon();
        t.items.push_back({"Static", -1, "#" + std::to_string(kExclamationIconId), 10, 10, 21, 20, SS_ICON | WS_VISIBLE});
    }
    t.items.push_back({"Static", -1, text, textX, textY, textWidth, textHeight, SS_LEFT | SS_NOPREFIX | WS_VISIBLE | WS_GROUP});
    t.items.push_back({"Button", IDOK, "OK", static_cast<short>((width - 50) / 2), buttonY, 50, 14,
                       BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP});
    return t;
}

CMessageBox::CMessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type)
    : CDialog(Layout(text, caption, type), owner), m_text(text), m_type(type)
{
}

void CMessageBox::OnCancel()
{
    // Esc and the close box answer IDOK, the same as the only button.
    EndDialog(IDOK);
}

}  // namespace afx

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type)
{
    // A null text becomes empty and a null caption becomes "Error".
    afx::CMessageBox box(this, text ? text : "", caption ? caption : "Error", type);
    return static_cast<int>(box.DoModal());
}
