#include "os/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace os {

bool WriteStandardOutput(std::string_view text, std::string& why)
{
    // Checked at each call: a buffer that failed is dropped, and with it the reason, so a later
    // flush may succeed and ferror alone cannot say why.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace os
