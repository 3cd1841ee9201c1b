#pragma once
// The system's DirectInput 8 and XInput, for the device layers (InputApis.h).

#include <memory>

namespace tvx {

struct InputApis;

// Made at the first call, on the calling thread (which owns the hidden window exclusive access
// is tied to), and kept for the rest of the process.
std::shared_ptr<InputApis> SystemInputApis();

}  // namespace tvx
