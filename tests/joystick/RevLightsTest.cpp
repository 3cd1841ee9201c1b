// A wheel's rev lights in a sysfs tree laid out as the kernel lays it out: the event node's input
// device hangs from the wheel's HID device, whose driver registered LEDs <hid>::RPM1 .. ::RPMn.

#include "tvx/Library.h"
#include "tvx/linux/RevLights.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace tvx {
namespace {

namespace fs = std::filesystem;

// The HID device's directory name; each LED directory is named after it, then "::", then the
// function.
constexpr const char* kHid = "0003:1234:5678.0001";
constexpr const char* kEvent = "/dev/input/event7";
// The angle at and beyond which every light is lit.
constexpr int kRedline = 130;

// The cases fit lit = angle × lights / redline rounded down and clamped to 0..lights: 77 × 5 / 130
// = 2.96 gives 2, 78 gives exactly 3, 129 stays at 4, and any negative angle gives 0.
TEST(RevLightsLit, NoneAtZeroAllAtTheRedlineEvenlyBetween)
{
    struct Case {
        int angle, lights, lit;
    };
    for (const Case& c : {Case{0, 5, 0}, Case{18, 5, 0}, Case{25, 5, 0}, Case{26, 5, 1}, Case{77, 5, 2},
                          Case{78, 5, 3}, Case{129, 5, 4}, Case{130, 5, 5}, Case{140, 5, 5}, Case{180, 5, 5},
                          Case{-15, 5, 0}, Case{13, 10, 1}, Case{129, 10, 9}, Case{64, 2, 0}, Case{65, 2, 1}})
        EXPECT_EQ(LitRevLights(c.angle, kRedline, c.lights), c.lit) << c.angle << " of " << c.lights;
}

// Fixture with a sysfs root holding one wheel; lines the library reports are collected in messages
// for the tests to compare.
class RevLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zorbo-sysfs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Here root is the sysfs root itself, so paths start at devices/ and class/.
        hid = root / "devices/pci0000:00/usb1/1-1/1-1:1.0" / kHid;
        const fs::path input = hid / "input/input7";
        fs::create_directories(input / "event7");
        fs::create_directory_symlink(hid, input / "device");
        fs::create_directories(root / "class/input");
        // The links lead from class/input/event7 through event7/device and input7/device to the
        // HID directory, whose leds/ holds the lights.
        fs::create_directory_symlink(input / "event7", root / "class/input/event7");
        std::ofstream(input / "event7/dev") << "13:71\n";
        fs::create_directory_symlink(input, input / "event7/device");
        SetMessageSink([this](const std::string& line) { messages.push_back(line); });
    }
    void TearDown() override
    {
        ResetLibrary();
        fs::remove_all(root);
    }

    // <hid>/leds/<hid>::<function>/{brightness,max_brightness}, brightness 0.
    fs::path AddLed(const std::string& function, const std::string& max = "1")
    {
        const fs::path led = hid / "leds" / (std::string(kHid) + "::" + function);
        fs::create_directories(led);
        std::ofstream(led / "brightness") << "0\n";
        std::ofstream(led / "max_brightness") << max << "\n";
        // Returns the brightness path, which holds "0" before any write.
        return led / "brightness";
    }
    void AddRpmLeds(int count)
    {
        // Created from the highest number down, so creation order never matches number order;
        // RPM1's maximum is 255 and RPMi's is i, so each written value shows which maximum it
        // took.
        for (int i = count; i >= 1; --i)
            AddLed("RPM" + std::to_string(i), std::to_string(i == 1 ? 255 : i));
    }

    std::unique_ptr<RevLights> Find()
    {
        // Every success here must leave why empty; a nullptr with an empty why means no lights
        // rather than a failure.
        auto lights = RevLights::Find(kEvent, root.string(), why);
        EXPECT_EQ(why, "");
        return lights;
    }

    // Each light's brightness file, RPM1 first, without the newline.
    std::vector<std::string> Brightness(int count)
    {
        std::vector<std::string> values;
        for (int i = 1; i <= count; ++i) {
            std::ifstream in(hid / "leds" / (std::string(kHid) + "::RPM" + std::to_string(i)) / "brightness");
            std::string value;
            std::getline(in, value);
            values.push_back(value);
        }
        return values;
    }
    // Marks every file, so that a later write shows.
    void Mark(int count)
    {
        for (int i = 1; i <= count; ++i)
            std::ofstream(hid / "leds" / (std::string(kHid) + "::RPM" + std::to_string(i)) / "brightness") << "x\n";
    }

    fs::path root, hid;
    std::string why;
    std::vector<std::string> messages;
};

TEST_F(RevLightsTest, LightsInNumberOrderAtTheirMaximumOnlyOtherLedsIgnored)
{
    AddRpmLeds(10);
    AddLed("lamp");
    auto lights = Find();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->Count(), 10);
    // 65 × 10 / 130 = 5, so RPM1 to RPM5 take their maxima and the rest 0; the lamp is neither
    // counted nor written.
    lights->Show(65, kRedline);
    EXPECT_THAT(Brightness(10), ElementsAre("255", "2", "3", "4", "5", "0", "0", "0", "0", "0"));
    std::ifstream lamp(hid / "leds" / (std::string(kHid) + "::lamp") / "brightness");
    std::string value;
    std::getline(lamp, value);
    EXPECT_EQ(value, "0");
}

TEST_F(RevLightsTest, WrittenOnlyWhenTheNumberLitChangesAndOnlyTheLightsThatChange)
{
    AddRpmLeds(5);
    auto lights = Find();
    ASSERT_NE(lights, nullptr);
    // 18 of 130 on five lights lights none, yet every file is written with 0.
    lights->Show(18, kRedline);  // the first show writes, whatever the lights held before
    EXPECT_THAT(Brightness(5), ElementsAre("0", "0", "0", "0", "0"));
    Mark(5);
    // 25 still lights none, so nothing is written and the marks stay.
    lights->Show(25, kRedline);
    EXPECT_THAT(Brightness(5), ElementsAre("x", "x", "x", "x", "x"));
    // 90 lights three; only those change, since RPM4 and RPM5 were already 0 and keep their marks.
    lights->Show(90, kRedline);
    EXPECT_THAT(Brightness(5), ElementsAre("255", "2", "3", "x", "x"));
    Mark(5);
    // 100 and 80 both stay at three lit, so neither writes.
    lights->Show(100, kRedline);
    lights->Show(80, kRedline);
    EXPECT_THAT(Brightness(5), ElementsAre("x", "x", "x", "x", "x"));
    lights->Show(140, kRedline);  // only the two that come on
    EXPECT_THAT(Brightness(5), ElementsAre("x", "x", "x", "4", "5"));
    // 40 lights one: RPM1 stays on without a write, RPM2 to RPM5 go to 0.
    lights->Show(40, kRedline);
    EXPECT_THAT(Brightness(5), ElementsAre("x", "0", "0", "0", "0"));
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(RevLightsTest, AllOutWhenPutOutAndWhenDestroyed)
{
    AddRpmLeds(5);
    auto lights = Find();
    ASSERT_NE(lights, nullptr);
    lights->Show(130, kRedline);
    lights->Off();
    EXPECT_THAT(Brightness(5), ElementsAre("0", "0", "0", "0", "0"));
    // 104 × 5 / 130 is exactly 4, so the fifth stays at 0.
    lights->Show(104, kRedline);
    EXPECT_THAT(Brightness(5), ElementsAre("255", "2", "3", "4", "0"));
    lights.reset();
    EXPECT_THAT(Brightness(5), ElementsAre("0", "0", "0", "0", "0"));
}

TEST_F(RevLightsTest, NoneWithoutRpmLedsOrWithoutAParentDevice)
{
    AddLed("lamp");
    // Only a lamp and no RPM LEDs: no lights and no reason.
    EXPECT_EQ(Find(), nullptr);
    // event3 has no entry under class/input.
    EXPECT_EQ(RevLights::Find("/dev/input/event3", root.string(), why), nullptr);  // sysfs does not know it
    EXPECT_EQ(why, "");
    EXPECT_EQ(RevLights::Find(kEvent, (root / "elsewhere").string(), why), nullptr);
    EXPECT_EQ(why, "");
}

// Root may write any file, so a light that cannot be opened for writing is a folder here; the
// kernel answers a user without permission the same way, at the opening.
TEST_F(RevLightsTest, ALightThatCannotBeWrittenIsNamedAndNothingIsWritten)
{
    AddRpmLeds(5);
    const fs::path third = hid / "leds" / (std::string(kHid) + "::RPM3") / "brightness";
    fs::remove(third);
    // A directory where the brightness file belongs cannot be opened for writing, whoever runs the
    // test.
    fs::create_directory(third);
    Mark(2);
    // Find fails as a whole, naming the file and the system error, and RPM1 and RPM2 keep their
    // marks: nothing was written before the failure.
    EXPECT_EQ(RevLights::Find(kEvent, root.string(), why), nullptr);
    EXPECT_EQ(why, third.string() + ": Is a directory");
    EXPECT_THAT(Brightness(2), ElementsAre("x", "x"));
}

// The wheel's name and the files' names come from outside: the line shows them escaped.
TEST_F(RevLightsTest, TheLineAboutLightsThatCannotBeWrittenShowsNamesEscaped)
{
    const fs::path light = hid / "leds" / (std::string(kHid) + "\x1b[2J\n::RPM1") / "brightness";
    fs::create_directories(light);
    ::setenv("TVX_SYSFS_ROOT", root.c_str(), 1);
    // TVX_SYSFS_ROOT points at the test tree only around Find, so it does not reach later tests.
    JoystickRevLights lights;
    // Both the joystick name and the LED directory name hold control bytes; the message shows them
    // escaped.
    lights.Find(kEvent, "Wheel\x07\xff");
    ::unsetenv("TVX_SYSFS_ROOT");
    // The expected path starts from the canonical HID directory, since the reported path has its
    // links resolved.
    const std::string shown = fs::canonical(hid).string() + "/leds/" + kHid + "\\x1B[2J\\n::RPM1/brightness";
    EXPECT_THAT(messages, ElementsAre("tvx: \"Wheel\\x07\\xFF\"'s rev lights cannot be written: " + shown +
                                      ": Is a directory (a udev rule can let you write them: see the README)"));
}

TEST_F(RevLightsTest, AFailedWriteIsReportedOnceThenTheLightsAreLeftAlone)
{
    AddRpmLeds(5);
    auto lights = Find();
    ASSERT_NE(lights, nullptr);
    const fs::path second = hid / "leds" / (std::string(kHid) + "::RPM2") / "brightness";
    fs::remove(second);
    fs::create_directory(second);
    // Show(130) lights all five and fails at RPM2; that one failure is reported.
    lights->Show(130, kRedline);
    Mark(1);
    // After the failure nothing more is written: neither Show(0) nor the destructor touches RPM1's
    // mark.
    lights->Show(0, kRedline);
    lights.reset();
    EXPECT_THAT(messages, ElementsAre("tvx: the rev lights could not be written: " + second.string() +
                                      ": Is a directory"));
    EXPECT_THAT(Brightness(1), ElementsAre("x"));
}

TEST_F(RevLightsTest, ALightGoneWithItsDeviceIsNotReported)
{
    AddRpmLeds(5);
    auto lights = Find();
    ASSERT_NE(lights, nullptr);
    lights->Show(130, kRedline);
    // With leds/ gone the destructor's writes fail, as when the device has gone; such failures
    // produce no message.
    fs::remove_all(hid / "leds");
    lights.reset();
    EXPECT_THAT(messages, IsEmpty());
}

}  // namespace
}  // namespace tvx
