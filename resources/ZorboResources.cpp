/*
 * Describes the program's dialogs, about-box string, icons and version record in code, and hands
 * each to afx's registration calls. Two dialog templates carry their controls' classes, ids,
 * texts, placements and styles. The application icon is assembled from paletted images converted
 * by ToIcon. The desktop icon images are registered separately from that icon.
 */
#include "resources/ZorboResources.h"

#include "afx/Resources.h"
#include "resources/ZorboIcon.h"
#include "resources/resource.h"

namespace resources {
namespace {

constexpr DWORD kVisible = WS_VISIBLE;

afx::DialogTemplate MainDialog()
{
    afx::DialogTemplate t;
    t.id = IDD_ZORBO_DIALOG;
    t.extended = true;
    t.cx = 268;
    t.cy = 165;
    t.caption = "Zorbo";
    t.style = 0x90C800C0;  // popup, visible, caption, system menu, modal frame, font
    t.exStyle = WS_EX_APPWINDOW;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    t.weight = 0;
    t.italic = false;
    t.charset = 1;
    // Each item gives a control class, an id, its text, four placement numbers and its styles. A
    // trailing value, as on the gauge, adds extended styles. Labels with no id of their own take
    // -1. A '&' underlines the next letter as a keyboard mnemonic. The status and frequency
    // statics lack kVisible, so they are created hidden.
    t.items = {
        {"Button", IDC_IGNITION, "&Ignition", 109, 142, 50, 16, BS_PUSHBUTTON | kVisible | WS_TABSTOP},
        {"Button", IDOK, "E&xit", 7, 142, 50, 16, BS_DEFPUSHBUTTON | kVisible | WS_TABSTOP},
        {"Static", IDC_STATUS, "Status:", 7, 131, 113, 8, SS_LEFT | WS_GROUP},
        {"Static", IDC_FREQUENCY, "Freq:", 159, 130, 102, 9, SS_LEFT | WS_GROUP},
        {"Static", IDC_GAUGE, "", 39, 7, 186, 96, SS_BLACKFRAME | kVisible, WS_EX_CLIENTEDGE},
        {"Button", IDC_ENGINE_KILL, "Engine &Kill", 211, 142, 50, 16, BS_PUSHBUTTON | kVisible | WS_TABSTOP},
        {"msctls_trackbar32", IDC_ENGINE_SIZE, "Slider1", 61, 105, 143, 15, TBS_HORZ | TBS_NOTICKS | kVisible | WS_TABSTOP},
        {"Static", -1, "Engine size:", 20, 108, 40, 10, SS_LEFT | kVisible | WS_GROUP},
        {"Static", -1, "Wimpy", 58, 121, 23, 9, SS_LEFT | kVisible | WS_GROUP},
        {"Static", -1, "Beefy", 188, 121, 22, 9, SS_LEFT | kVisible | WS_GROUP},
    };
    return t;
}

afx::DialogTemplate AboutBox()
{
    afx::DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.cx = 197;
    t.cy = 57;
    t.caption = "About zorbo";
    t.style = 0x80C800C0;  // popup, caption, system menu, modal frame, font; shown by the modal run
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    // A static with SS_ICON and the text "#128" shows icon resource 128, the one registered under
    // IDR_MAINFRAME below.
    t.items = {
        {"Static", -1, "#128", 11, 17, 20, 20, SS_ICON | kVisible},
        {"Static", -1, "zorbo Version 1.1", 45, 10, 100, 8, SS_LEFT | SS_NOPREFIX | kVisible | WS_GROUP},
        {"Static", -1, "A car engine you can feel,\non a force-feedback device.", 45, 20, 100, 16, SS_LEFT | kVisible | WS_GROUP},
        {"Button", IDOK, "OK", 158, 7, 32, 14, BS_DEFPUSHBUTTON | kVisible | WS_GROUP | WS_TABSTOP},
        {"Static", -1, "Free software, 2026.", 45, 38, 100, 8, SS_LEFT | kVisible | WS_GROUP},
    };
    return t;
}

afx::VersionInfo Version()
{
    // The two four-part numbers match the FileVersion and ProductVersion strings below, so they
    // must change together.
    afx::VersionInfo v{{1, 1, 0, 0}, {1, 1, 0, 0}, {}};
    v.strings = {
        {"CompanyName", "The Zorbo developers"},
        {"FileDescription", "zorbo: a force-feedback engine demonstration"},
        {"FileVersion", "1, 1, 0, 0"},
        {"InternalName", "zorbo"},
        {"LegalCopyright", "Free software, 2026"},
        {"OriginalFilename", "zorbo.EXE"},
        {"ProductName", "zorbo Application"},
        {"ProductVersion", "1, 1, 0, 0"},
    };
    return v;
}

}  // namespace

void RegisterZorboResources()
{
    afx::RegisterDialog(MainDialog());
    afx::RegisterDialog(AboutBox());
    afx::RegisterString(IDS_ABOUTBOX, "&About zorbo...");
    gdi::IconSet icon;
    // Images enter the icon set in the order ZorboIconImages returns them.
    for (const PalettedImage& image : ZorboIconImages())
        icon.images.push_back(ToIcon(image));
    afx::RegisterIcon(IDR_MAINFRAME, std::move(icon));
    afx::RegisterDesktopIcon(ZorboDesktopIconImages());
    afx::RegisterVersion(Version());
}

}  // namespace resources
