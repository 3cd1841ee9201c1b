#pragma once
// The library's process-wide settings: where devices come from, where messages go, the trace.

#include "tvx/DeviceBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace tvx {

// Opens the device CTavDevice::CreateDevice hands out, or returns null with the reason in `why`.
using DeviceFactory = std::function<std::unique_ptr<DeviceBackend>(std::string& why)>;

// Replaces the device factory; an empty one goes back to the default, chosen from the
// environment.
void SetDeviceFactory(DeviceFactory factory);

// Where the library's one-line messages go; an empty sink goes back to stderr.
using MessageSink = std::function<void(const std::string& line)>;
void SetMessageSink(MessageSink sink);

// Writes one message line, prefixed with "tvx: ". Any thread may; the sink sees one line at a time.
void Report(const std::string& message);

// Forgets every setting and the trace, so that the next call is the library's first again and
// TVX_TRACE is read afresh. For tests; no library object may be alive across it.
void ResetLibrary();

// The device factory in force.
std::unique_ptr<DeviceBackend> OpenDevice(std::string& why);

}  // namespace tvx
