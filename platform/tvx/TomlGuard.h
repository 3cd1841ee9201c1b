#pragma once
// Text that toml++ 3.3 (Debian 12) must never be given. Some inputs send it down paths with no
// depth limit, past its own assertions, or into undefined behaviour (its test for non-ASCII
// whitespace has no answer for most other characters), so such text is refused here, before it
// reaches the parser.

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
