/*
 * Converts a null-terminated UTF-16 string to UTF-8 with two WideCharToMultiByte calls: one to
 * measure, one to fill.
 */
#include "tvx/windows/WideText.h"

#include "tvx/windows/InputApis.h"

namespace tvx {

std::string Utf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator, so 1 means an empty string and 0 a failure; both give empty.
    if (size <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    // Drops the terminator.
    utf8.resize(static_cast<std::size_t>(size - 1));
    return utf8;
}

}  // namespace tvx
