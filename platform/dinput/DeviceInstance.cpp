/*
 * Fills a device information record for a named joystick and leaves the caller's dwSize as it was
 * set.
 */
#include "dinput/DeviceInstance.h"

#include "text/Printable.h"

#include <cstring>

namespace dinput {

void FillDeviceInstance(DIDEVICEINSTANCE& info, std::string_view name)
{
    // Zeroing all the bytes after dwSize also provides the terminating zero, because at most 259
    // name bytes are copied.
    std::memset(reinterpret_cast<char*>(&info) + sizeof info.dwSize, 0, sizeof info - sizeof info.dwSize);
    const std::string_view cut = text::CutAtCharacter(name, sizeof info.tszProductName - 1);
    std::memcpy(info.tszProductName, cut.data(), cut.size());
    std::memcpy(info.tszInstanceName, cut.data(), cut.size());
}

}  // namespace dinput
