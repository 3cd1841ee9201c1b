#pragma once
// Windows' UTF-16 strings as the UTF-8 the rest of Zorbo uses.

#include <string>

namespace tvx {

std::string Utf8(const wchar_t* text);

}  // namespace tvx
