/*
 * Reads the kernel's input devices through sysfs: class/input is scanned for eventN entries, each
 * is described from its device folder (name, force-feedback bitmap, driver link), and the ones
 * that declare any force-feedback bit are test-opened under the dev root to record the errno. Both
 * roots are parameters, so the whole scan can run against a fake tree.
 */
#include "tvx/linux/EventNodes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvx {
namespace {

namespace fs = std::filesystem;

// "event12" → 12; -1 for anything else.
int EventNumber(const std::string& name)
{
    // The name must begin with "event" and have 1 to 7 characters after it; seven digits at most
    // keep the number within an int.
    if (name.rfind("event", 0) != 0 || name.size() == 5 || name.size() > 12)
        return -1;
    int number = 0;
    for (char c : name.substr(5)) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// One FF_* code and the word shown for it.
struct BitName {
    int code;
    const char* name;
};
// linux/input-event-codes.h
constexpr BitName kFfBits[] = {
    {0x50, "rumble"},   {0x51, "periodic"}, {0x52, "constant"}, {0x53, "spring"},   {0x54, "friction"},
    {0x55, "damper"},   {0x56, "inertia"},  {0x57, "ramp"},     {0x58, "square"},   {0x59, "triangle"},
    {0x5a, "sine"},     {0x5b, "saw-up"},   {0x5c, "saw-down"}, {0x5d, "custom"},   {0x60, "gain"},
    {0x61, "autocentre"},
};

}  // namespace

std::vector<bool> ParseCapabilityBits(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    // One sysfs word per unsigned long, so 64 bits per word where long is 64 bits wide.
    constexpr int kWordBits = sizeof(unsigned long) * CHAR_BIT;
    // The vector covers every word, set or not; for example "1 0" with 64-bit longs gives 128 bits
    // with only bit 64 set.
    std::vector<bool> bits(words.size() * kWordBits, false);
    // The last word holds bits 0.., the one before it the next word's worth, and so on.
    for (std::size_t i = 0; i < words.size(); ++i) {
        unsigned long value = 0;
        try {
            // Any word that is not hexadecimal, or too large for an unsigned long, makes
            // std::stoul throw; the whole bitmap is then empty, which reads as no force feedback.
            value = std::stoul(words[words.size() - 1 - i], nullptr, 16);
        } catch (...) {
            return {};
        }
        for (int b = 0; b < kWordBits; ++b)
            if (value & (1UL << b))
                bits[i * kWordBits + b] = true;
    }
    return bits;
}

std::string ForceFeedbackBitNames(const std::vector<bool>& bits)
{
    std::string names;
    for (const BitName& bit : kFfBits) {
        // Codes beyond the parsed bitmap count as unset; names follow table order, not bit order.
        if (bit.code < static_cast<int>(bits.size()) && bits[bit.code])
            names += (names.empty() ? "" : " ") + std::string(bit.name);
    }
    return names.empty() ? "none" : names;
}

std::string SysfsLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    // A missing or unreadable file leaves getline without input, so the line stays empty.
    std::getline(in, line);
    return line;
}

bool EventNode::HasForceFeedback() const
{
    return std::any_of(ffBits.begin(), ffBits.end(), [](bool b) { return b; });
}

EventNode DescribeEventNode(const std::string& path, const std::string& sysfsRoot)
{
    EventNode node;
    node.path = path;
    // Only the eventN file name of `path` is used, so the node is found in sysfs whatever
    // directory the path names.
    const fs::path input = fs::path(sysfsRoot) / "class/input" / fs::path(path).filename() / "device";
    std::error_code ec;
    // With no device folder in sysfs, only `path` is filled in and ffBits stays empty.
    if (!fs::exists(input, ec))
        return node;
    node.name = SysfsLine(input / "name");
    node.ffBits = ParseCapabilityBits(SysfsLine(input / "capabilities/ff"));
    // A virtual device (uinput) has no parent device, so no driver.
    const fs::path driver = fs::read_symlink(input / "device/driver", ec);
    // A failed readlink sets `ec`, leaving the driver empty.
    if (!ec)
        node.driver = driver.filename().string();
    return node;
}

std::string ParentDevice(const std::string& path, const std::string& sysfsRoot)
{
    const fs::path parent = fs::path(sysfsRoot) / "class/input" / fs::path(path).filename() / "device/device";
    std::error_code ec;
    // canonical resolves every link; a path that does not exist sets `ec`, and a result that is
    // not a directory is also reported as empty.
    const fs::path resolved = fs::canonical(parent, ec);
    return !ec && fs::is_directory(resolved, ec) ? resolved.string() : std::string();
}

std::vector<EventNode> ForceFeedbackEventNodes(const std::string& sysfsRoot, const std::string& devRoot)
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    // With the error_code overload a missing class/input folder gives no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(fs::path(sysfsRoot) / "class/input", ec)) {
        const std::string name = entry.path().filename().string();
        if (int number = EventNumber(name); number >= 0)
            found.emplace_back(number, name);
    }
    // Pairs sort by number first, so event2 comes before event10, which a plain string sort would
    // reverse.
    std::sort(found.begin(), found.end());
    std::vector<EventNode> nodes;
    for (const auto& [number, name] : found) {
        EventNode node = DescribeEventNode("/dev/input/" + name, sysfsRoot);
        if (!node.HasForceFeedback())
            continue;
        const std::string devPath = devRoot + "/input/" + name;
        // The node is opened only to see whether it can be, read-write and non-blocking, and
        // closed again; errno is kept on failure.
        int fd = ::open(devPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else
            node.openError = errno;
        // The path is set to the one actually tried under `devRoot`, replacing the /dev/input path
        // used for the sysfs lookup.
        node.path = devPath;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

}  // namespace tvx
