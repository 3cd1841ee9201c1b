#pragma once
// The kernel's input devices with force feedback, as sysfs describes them: readable whether or
// not their /dev/input/event* node may be opened, so that Zorbo can say which device it could
// not use and why.

#include <string>
#include <vector>

namespace tvx {

// FF_* bits of linux/input-event-codes.h, named as --devices shows them.
std::string ForceFeedbackBitNames(const std::vector<bool>& bits);

struct EventNode {
    std::string path;           // /dev/input/eventN
    std::string name;           // the device's own name
    std::string driver;         // the driver of the device behind it; empty for virtual ones
    std::vector<bool> ffBits;   // indexed by FF_* code
    int openError = 0;          // 0: can be opened for reading and writing; else the errno

    bool HasForceFeedback() const;
    bool Has(int ffCode) const { return ffCode < static_cast<int>(ffBits.size()) && ffBits[ffCode]; }
};

// Every event node under `sysfsRoot`/class/input whose device declares force feedback, in the
// order of their numbers; each is tried for opening at `devRoot`/input/eventN.
std::vector<EventNode> ForceFeedbackEventNodes(const std::string& sysfsRoot = "/sys",
                                               const std::string& devRoot = "/dev");

// The event node of `path` (/dev/input/eventN) as seen through `sysfsRoot`; empty fields when
// sysfs does not know it.
EventNode DescribeEventNode(const std::string& path, const std::string& sysfsRoot = "/sys");

// The sysfs folder of the device that the input device behind `path` (/dev/input/eventN) hangs
// from, seen through `sysfsRoot`, its links resolved: the HID device of a USB wheel, where its
// drivers hang LEDs and the like. Empty for a virtual device (uinput) or one sysfs does not know.
std::string ParentDevice(const std::string& path, const std::string& sysfsRoot = "/sys");

// The first line of a sysfs attribute, without its newline; empty when it cannot be read.
std::string SysfsLine(const std::string& file);

// Parses a sysfs capability bitmap ("30000 0 0" — words of the platform's long, most
// significant first) into bits.
std::vector<bool> ParseCapabilityBits(const std::string& text);

}  // namespace tvx
