#pragma once
// The kinds of device that CTavDevice::GetDeviceKind reports. To the program a kind is a plain
// int, and any other value is a kind it does not know, so these compare with one as they are.

enum TavDeviceKind : int {
    TAV_DEVICE_MOUSE = 2,     // the maker's force-feedback mouse, emulated here and played as sound
    TAV_DEVICE_JOYSTICK = 3,  // a DirectInput force-feedback device, read as a joystick
};

// The mouse's name: what the device calls itself, and what the dialog shows for it.
inline constexpr char TAV_MOUSE_NAME[] = "Tavrin Palpira Mouse";
