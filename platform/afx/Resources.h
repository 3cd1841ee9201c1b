#pragma once
// The program's resources: dialog templates, strings, icons and the version record, registered
// by the program at start and looked up by number.

#include "afx/WinUser.h"
#include "gdi/IconSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace afx {

// One control of a dialog template; positions and sizes in dialog units.
struct DialogItemTemplate {
    std::string className;  // "Button", "Static", "msctls_trackbar32"
    int id;
    std::string text;       // for an SS_ICON static, "#<icon resource id>"
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle = 0;
};

struct DialogTemplate {
    UINT id = 0;
    bool extended = false;
    short x = 0, y = 0, cx = 0, cy = 0;  // the client area, in dialog units
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string fontName;
    int pointSize = 8;
    int weight = 0;
    bool italic = false;
    int charset = 1;
    std::vector<DialogItemTemplate> items;
};

struct VersionInfo {
    WORD fileVersion[4];
    WORD productVersion[4];
    std::vector<std::pair<std::string, std::string>> strings;  // FileVersion, ProductName, ...

    std::string Get(const std::string& key) const;
};

void RegisterDialog(DialogTemplate dialog);
const DialogTemplate* FindDialog(UINT id);
void RegisterString(UINT id, std::string text);
const std::string* FindString(UINT id);
// The icon every top-level window shows in its title bar unless it sets another.
inline constexpr UINT kApplicationIconId = 128;

void RegisterIcon(UINT id, gdi::IconSet icons);
const gdi::IconSet* FindIcon(UINT id);
// The application's icon as the desktop shows it (taskbar, window switcher): full-colour
// images at the sizes icon themes use, pixels 0xAARRGGBB with straight alpha. The pixels are the
// program's own constant data, used where they lie: a few hundred kilobytes that the start-up
// need not copy. Null when none was registered.
struct DesktopIconImage {
    int width = 0;
    int height = 0;
    const std::uint32_t* argb = nullptr;  // width * height, lives as long as the program
};
void RegisterDesktopIcon(std::vector<DesktopIconImage> images);
const std::vector<DesktopIconImage>* FindDesktopIcon();
void RegisterVersion(VersionInfo version);
const VersionInfo* FindVersion();

// A registration made while the program's static objects are built. It runs when resources are
// first looked up, inside main: building the resources takes memory, and running out of it
// there is reported rather than ending the program before it has begun.
void AddRegistration(void (*registerAll)());
struct ResourceRegistration {
    explicit ResourceRegistration(void (*registerAll)()) { AddRegistration(registerAll); }
};

}  // namespace afx
