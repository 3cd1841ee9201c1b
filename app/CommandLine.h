#pragma once
// Zorbo's command line: what it asks for, what is wrong with it, and the text of --help.

#include "os/Process.h"
#include "telemetry/TelemetrySource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commandline {

enum class Action { Run, ListDevices, Help, Version, Wrong };

struct CommandLine {
    Action action = Action::Run;
    std::optional<telemetry::Source> telemetry;
    std::optional<double> redline;
    std::string error;  // with Action::Wrong: one line, without the leading "zorbo: "
};

// The arguments after the program's name.
CommandLine Parse(const std::vector<std::string_view>& arguments);

// --help as `system` has it: its own settings, its own path separator.
std::string HelpText(os::System system);

}  // namespace commandline
