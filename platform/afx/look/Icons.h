#pragma once
// Pictures the framework shows itself.

#include "gdi/Icon.h"

namespace look {

// 32 × 32: the warning a message box shows, a yellow triangle with a black border and a
// black '!', anti-aliased; transparent around it.
gdi::Icon ExclamationIcon();

}  // namespace look
