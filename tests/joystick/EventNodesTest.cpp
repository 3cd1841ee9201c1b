// Force-feedback event nodes read from a sysfs tree laid out as the kernel lays it out: a HID
// device with its driver, a virtual (uinput) one without, one without force feedback, and a
// node that cannot be opened.

#include "tvx/linux/EventNodes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace tvx {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway sysfs and /dev tree under a fresh temporary directory for each test and
// deletes it afterwards.
class EventNodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zorbo-sysfs-XXXXXX";
        // mkdtemp replaces the XXXXXX in place and creates the directory; if it fails, the ASSERT
        // ends SetUp and the test body does not run.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }

    // /sys/class/input/eventN → its input device; `driver` empty for a virtual device.
    void AddNode(int number, const std::string& name, const std::string& ff, const std::string& driver,
                 bool openable = true)
    {
        // Each node gets its own device directory devN holding inputN, which carries the name and
        // capabilities/ff files the scan reads.
        const fs::path device = root / "sys/devices" / ("dev" + std::to_string(number));
        const fs::path input = device / ("input" + std::to_string(number));
        fs::create_directories(input / "capabilities");
        std::ofstream(input / "name") << name << "\n";
        std::ofstream(input / "capabilities/ff") << ff << "\n";
        // Only a device with a driver gets the driver link and the input-to-device link, so a
        // virtual node has no path from its input device to a driver and reports an empty driver.
        if (!driver.empty()) {
            fs::create_directories(root / "sys/bus/hid/drivers" / driver);
            fs::create_directory_symlink(root / "sys/bus/hid/drivers" / driver, device / "driver");
            fs::create_directory_symlink(device, input / "device");
        }
        // /sys/class/input/eventN links to the input directory, the entry point for the event
        // number.
        const fs::path event = root / "sys/class/input" / ("event" + std::to_string(number));
        fs::create_directories(event);
        fs::create_directory_symlink(input, event / "device");
        fs::create_directories(root / "dev/input");
        // The /dev file is created empty only when openable; otherwise it is absent, so the scan
        // records ENOENT for it.
        if (openable)
            std::ofstream(root / "dev/input" / ("event" + std::to_string(number)));
    }

    fs::path root;
};

TEST(CapabilityBits, WordsAreMostSignificantFirst)
{
    // In "107030000 0" the first word is the highest: 0x50 is 64 + 16 and 0x60 is 64 + 32, both
    // set in 0x107030000, while bit 18, that is 0x52, is clear.
    std::vector<bool> bits = ParseCapabilityBits("107030000 0");
    // Two words of one unsigned long each, so the length follows the platform's word size.
    ASSERT_EQ(bits.size(), 2 * 8 * sizeof(unsigned long));
    EXPECT_TRUE(bits[0x50]);   // rumble: bit 16 of the second word
    EXPECT_TRUE(bits[0x60]);   // gain: bit 32 of it
    EXPECT_FALSE(bits[0x52]);
    // Names come in bit order, and a set with no known bit prints "none".
    EXPECT_EQ(ForceFeedbackBitNames(ParseCapabilityBits("7030000 0")), "rumble periodic square triangle sine");
    EXPECT_EQ(ForceFeedbackBitNames(ParseCapabilityBits("300040000 0")), "constant gain autocentre");
    EXPECT_EQ(ForceFeedbackBitNames(ParseCapabilityBits("0")), "none");
    // Text that is not hexadecimal, or no text at all, yields an empty vector rather than
    // all-false bits.
    EXPECT_TRUE(ParseCapabilityBits("zz").empty());
    EXPECT_TRUE(ParseCapabilityBits("").empty());
}

TEST_F(EventNodesTest, OnlyForceFeedbackNodesInNumberOrderWithDriverAndAccess)
{
    // Nodes are added out of order, event10 first; they come back 2, 4, 10 by number, not as text
    // would sort them.
    AddNode(10, "Virtual Wheel", "107030000 0", "");
    AddNode(2, "Pad", "7030000 0", "playstation");
    // The keyboard's ff word is 0, so it is left out and the count is 3.
    AddNode(3, "Keyboard", "0", "hid-generic");
    AddNode(4, "Locked Wheel", "200040000 0", "logitech", false);
    std::vector<EventNode> nodes = ForceFeedbackEventNodes((root / "sys").string(), (root / "dev").string());
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].path, (root / "dev/input/event2").string());
    EXPECT_EQ(nodes[0].name, "Pad");
    EXPECT_EQ(nodes[0].driver, "playstation");
    EXPECT_EQ(nodes[0].openError, 0);
    EXPECT_EQ(nodes[1].name, "Locked Wheel");
    // The locked wheel has no /dev file, hence ENOENT; it still appears, with its capabilities
    // read from sysfs.
    EXPECT_EQ(nodes[1].openError, ENOENT);
    EXPECT_TRUE(nodes[1].Has(0x52));   // constant
    EXPECT_FALSE(nodes[1].Has(0x51));  // no periodic
    EXPECT_EQ(nodes[2].name, "Virtual Wheel");
    EXPECT_EQ(nodes[2].driver, "");
}

TEST_F(EventNodesTest, AnUnknownNodeIsDescribedEmpty)
{
    // A node with no sysfs entry still keeps the path it was asked about.
    EventNode node = DescribeEventNode("/dev/input/event99", (root / "sys").string());
    EXPECT_EQ(node.path, "/dev/input/event99");
    EXPECT_EQ(node.name, "");
    EXPECT_FALSE(node.HasForceFeedback());
}

}  // namespace
}  // namespace tvx
