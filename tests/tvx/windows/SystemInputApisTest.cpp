// The system's own DirectInput and XInput, as far as they go without a device: they start,
// listing finds nothing and fails at nothing, and the window exclusive access is tied to is a
// top-level one that is never shown.

#include "tvx/windows/DirectInputDevices.h"
#include "tvx/windows/InputApis.h"
#include "tvx/windows/SystemInputApis.h"
#include "tvx/windows/XInputPad.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(SystemInputApisTest, ListWithoutFailing)
{
    std::shared_ptr<InputApis> apis = SystemInputApis();
    ASSERT_TRUE(apis);
    std::string error;
    ListForceDevices(*apis, error);
    EXPECT_EQ(error, "");
    ConnectedXInputPads(*apis);  // answers, whether or not a pad is there
    EXPECT_EQ(SystemInputApis(), apis);
}

TEST(SystemInputApisTest, TheWindowIsTopLevelAndHidden)
{
    std::shared_ptr<InputApis> apis = SystemInputApis();
    if (!apis->window) {
        // Wine without an X display makes no window at all; Windows always can.
        HWND any = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(any, nullptr) << "windows can be made here, but the devices' window was not";
        GTEST_SKIP() << "no windows can be made here";
    }
    EXPECT_TRUE(::IsWindow(apis->window));
    EXPECT_FALSE(::IsWindowVisible(apis->window));
    EXPECT_EQ(::GetAncestor(apis->window, GA_PARENT), ::GetDesktopWindow());
}

}  // namespace
}  // namespace tvx
