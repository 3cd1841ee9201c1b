#include "tvx/sdl/QuietSoundLibrary.h"

namespace tvx {

// Windows' sound system prints nothing of its own while SDL tries its drivers.
void QuietSoundLibrary() {}

}  // namespace tvx
