#include "tvx/sdl/QuietSoundLibrary.h"

namespace tvx {

// Windows' audio services print nothing of their own.
void QuietSoundLibrary()
{
}

}  // namespace tvx
