#pragma once
// Pictures the framework shows itself.

#include "gdi/Icon.h"

namespace look {

// `size` × `size` (32 at the classic 96 DPI): the warning a message box shows, a yellow
// triangle with a black border and a black '!', anti-aliased; transparent around it.
gdi::Icon ExclamationIcon(int size = 32);

}  // namespace look
