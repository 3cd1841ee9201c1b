#pragma once
// Runs the real application on the headless host with a simulated device, playing a script's
// commands as the user and the world, and writing what happens to standard output.

#include "Script.h"

namespace script {

// Returns the process's exit code.
int Run(const Script& script);

}  // namespace script
