#pragma once
// Text from outside the program shown on one line: a device's name (any USB device may call
// itself anything) or an environment variable's value. Escape sequences, line breaks and bytes
// that are not UTF-8 must not reach a terminal, a window title or a message as they are.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Enough for any name a device can store (259 bytes) to be shown whole.
inline constexpr std::size_t kShownBytes = 320;
inline constexpr std::size_t kUnlimited = std::string_view::npos;

// `value` with what could not be shown as it is written as a visible escape: \n, \r, \t and
// \xHH for the other control characters, DEL and each byte that is not part of valid UTF-8;
// \uHHHH for the C1 controls (U+0080..U+009F) and the line and paragraph separators. Valid
// UTF-8 stays as it is. Longer than `maxBytes`, it is cut before a whole character or escape
// and ends in "…", the result holding at most `maxBytes` bytes, "…" included.
std::string Printable(std::string_view value, std::size_t maxBytes = kShownBytes);

// `"value"`: as Printable, with '"' and '\' escaped by a backslash too, so that where the value
// ends is never in doubt. `maxBytes` bounds what is between the quotes.
std::string Quoted(std::string_view value, std::size_t maxBytes = kShownBytes);

// The longest start of `value` of at most `maxBytes` bytes that does not end inside a UTF-8
// character.
std::string_view CutAtCharacter(std::string_view value, std::size_t maxBytes);

}  // namespace text
