#include "tvx/linux/RevLights.h"

#include "text/Printable.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"
#include "tvx/linux/EventNodes.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tvx {
namespace {

namespace fs = std::filesystem;

// "<hid>::RPM3" → 3 (any case); -1 for any other LED.
int RpmNumber(const std::string& name)
{
    const std::size_t colons = name.rfind("::");
    if (colons == std::string::npos || ::strncasecmp(name.c_str() + colons + 2, "rpm", 3) != 0)
        return -1;
    const char* digits = name.c_str() + colons + 5;
    const char* end = name.c_str() + name.size();
    int number = -1;
    const auto [stop, error] = std::from_chars(digits, end, number);
    return error == std::errc() && stop == end && number >= 0 ? number : -1;
}

// Writes `value` to a sysfs attribute; the errno on failure, else 0.
int WriteAttribute(const std::string& file, const std::string& value)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const std::string line = value + "\n";
    const int error = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : errno;
    ::close(fd);
    return error;
}

// "FILE: reason". Appended piece by piece: GCC 12 warns falsely on the chain of operator+.
std::string FileError(const std::string& file, int error)
{
    std::string text = text::Printable(file);  // under TVX_SYSFS_ROOT, which may hold anything
    text += ": ";
    text += std::strerror(error);
    return text;
}

}  // namespace

int LitRevLights(int angle, int redline, int lights)
{
    assert(redline > 0);
    return std::clamp(angle, 0, redline) * lights / redline;
}

std::unique_ptr<RevLights> RevLights::Find(const std::string& eventPath, const std::string& sysfsRoot,
                                           std::string& why)
{
    why.clear();
    const std::string parent = ParentDevice(eventPath, sysfsRoot);
    if (parent.empty())
        return nullptr;
    std::vector<std::pair<int, fs::path>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(parent) / "leds", ec)) {
        if (int number = RpmNumber(entry.path().filename().string()); number >= 0)
            found.emplace_back(number, entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<Light> lights;
    for (const auto& [number, folder] : found) {
        Light light{(folder / "brightness").string(), SysfsLine((folder / "max_brightness").string())};
        if (light.on.empty() || std::atoi(light.on.c_str()) <= 0)
            light.on = "1";
        // Opening for writing stores nothing; it is where the permission is checked.
        const int fd = ::open(light.brightness.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            why = FileError(light.brightness, errno);
            return nullptr;
        }
        ::close(fd);
        lights.push_back(std::move(light));
    }
    if (lights.empty())
        return nullptr;
    return std::unique_ptr<RevLights>(new RevLights(std::move(lights)));
}

RevLights::~RevLights()
{
    Off();
}

void RevLights::Show(int angle, int redline)
{
    Write(LitRevLights(angle, redline, Count()));
}

void RevLights::Off()
{
    Write(0);
}

void RevLights::Write(int lit)
{
    if (lit == m_lit || m_failed)
        return;
    // Only the lights that change (every one the first time), upward when more come on and
    // downward when some go out: what is lit is RPM1..k at every moment, and a wheel that sends
    // each write over USB is sent no more than it must.
    const int first = m_lit < 0 ? 0 : std::min(lit, m_lit);
    const int end = m_lit < 0 ? Count() : std::max(lit, m_lit);
    for (int step = 0; step < end - first; ++step) {
        const int i = lit > m_lit ? first + step : end - 1 - step;
        const Light& light = m_lights[i];
        if (int error = WriteAttribute(light.brightness, i < lit ? light.on : "0")) {
            m_failed = true;
            // Gone with its device (unplugged): the device says so itself.
            if (error != ENOENT && error != ENODEV)
                Report("the rev lights could not be written: " + FileError(light.brightness, error));
            return;
        }
    }
    m_lit = lit;
    Trace::Line(TheTrace(), "revlights").Number("lit", lit).Number("of", Count());
}

void JoystickRevLights::Find(const char* eventPath, const std::string& deviceName)
{
    std::string why;
    m_lights = RevLights::Find(eventPath ? eventPath : "", SysfsRootFromEnvironment(), why);
    if (!why.empty())
        Report(text::Quoted(deviceName) + "'s rev lights cannot be written: " + why +
               " (a udev rule can let you write them: see the README)");
}

void JoystickRevLights::Show(int angle, int redline, bool playing)
{
    m_revs = {angle, redline};
    if (m_lights && playing)
        m_lights->Show(angle, redline);
}

void JoystickRevLights::Follow(bool playing)
{
    if (!m_lights)
        return;
    if (!playing)
        m_lights->Off();
    else if (m_revs)
        m_lights->Show(m_revs->first, m_revs->second);
}

std::string SysfsRootFromEnvironment()
{
    const char* root = std::getenv("TVX_SYSFS_ROOT");
    return root && *root ? root : "/sys";
}

}  // namespace tvx
