#pragma once
// Text that toml++ 3.3 (Debian 12) must never be given. Some inputs send it down paths with no
// depth limit or into undefined behaviour (its non-ASCII whitespace test assumes it is only asked
// about whitespace candidates), so such text is refused here, before it reaches the parser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx {

struct UnsafeText {
    std::uint32_t line;
    std::uint32_t column;  // in characters, as toml++ counts them
    std::string what;
};

// The first place in `text` that toml++ must not see, or nothing when it may parse the text.
std::optional<UnsafeText> FindUnsafeText(std::string_view text);

}  // namespace tvx
