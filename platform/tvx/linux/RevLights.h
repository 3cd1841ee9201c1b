#pragma once
// A wheel's rev lights: the LED class devices its driver hangs under the wheel's HID device
// (<hid>/leds/<hid>::RPM1 .. ::RPMn, each with brightness and max_brightness). They follow the
// tachometer: none lit at 0, all at the redline, evenly between. Lights are written only when
// the number lit changes, and then only those that change; all are put out when the object goes.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

// How many of `lights` rev lights a gauge at `angle` lights, the redline at `redline` (> 0):
// light k (from 1) comes on at k/lights of the redline.
int LitRevLights(int angle, int redline, int lights);

class RevLights {
public:
    // The rev lights of the device behind `eventPath` (/dev/input/eventN), looked for under
    // `sysfsRoot`. Null when it has none, or when they cannot be written: then `why` names the
    // file and the error (empty when there are simply none).
    static std::unique_ptr<RevLights> Find(const std::string& eventPath, const std::string& sysfsRoot,
                                           std::string& why);
    ~RevLights();

    RevLights(const RevLights&) = delete;
    RevLights& operator=(const RevLights&) = delete;

    int Count() const { return static_cast<int>(m_lights.size()); }

    // Lights them for the gauge's angle.
    void Show(int angle, int redline);
    // Puts them all out.
    void Off();

private:
    struct Light {
        std::string brightness;  // the file
        std::string on;          // its max_brightness, as written
    };

    explicit RevLights(std::vector<Light> lights) : m_lights(std::move(lights)) {}
    void Write(int lit);

    std::vector<Light> m_lights;      // RPM1 first
    int m_lit = -1;                      // -1: unknown until first written
    bool m_failed = false;               // a write failed: reported once, then left alone
};

// The rev lights of an open joystick, lit from the gauge only while the engine plays on it:
// what both joystick paths share.
class JoystickRevLights {
public:
    // Looks for the lights of the device behind `eventPath`; when it has some that cannot be
    // written, one line says so, naming `deviceName`. Called again when an unplugged device
    // comes back: its lights come back under new names.
    void Find(const char* eventPath, const std::string& deviceName);
    // The device is gone, and its lights with it; nothing is written.
    void Forget() { m_lights.reset(); }
    // The gauge moved: shown at once while something plays, else kept for when it does.
    void Show(int angle, int redline, bool playing);
    // Something started (the lights show the gauge), or nothing plays any more (all out).
    void Follow(bool playing);

private:
    std::unique_ptr<RevLights> m_lights;
    std::optional<std::pair<int, int>> m_revs;  // the gauge's last angle and redline
};

// The sysfs root the rev lights are looked for under: TVX_SYSFS_ROOT, else /sys.
std::string SysfsRootFromEnvironment();

}  // namespace tvx
