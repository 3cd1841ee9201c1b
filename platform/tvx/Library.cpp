/*
 * Keeps the library's process-wide state (device factory, message sink and trace) in one static
 * object reached through free functions. OpenDevice uses the installed factory, or else a default
 * that fails and gives its reason. Report prefixes each message and sends it to the sink or to
 * stderr under a mutex. TheTrace creates the trace on first use, from the TVX_TRACE variable.
 */
#include "tvx/Library.h"

#include "host/Host.h"
#include "tvx/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tvx {
namespace {

struct LibraryState {
    DeviceFactory factory;
    MessageSink sink;
    std::unique_ptr<Trace> trace;
};

LibraryState& State()
{
    static LibraryState state;
    return state;
}

std::unique_ptr<DeviceBackend> DefaultDevice(std::string& why)
{
    why = "no force-feedback device backend is available in this build";
    return nullptr;
}

}  // namespace

void SetDeviceFactory(DeviceFactory factory)
{
    State().factory = std::move(factory);
}

// The sound mouse reports from the thread that tries the sound device.
std::mutex& MessageMutex()
{
    static std::mutex mutex;
    return mutex;
}

void SetMessageSink(MessageSink sink)
{
    std::lock_guard lock(MessageMutex());
    State().sink = std::move(sink);
}

void Report(const std::string& message)
{
    std::string line = "tvx: " + message;
    std::lock_guard lock(MessageMutex());
    if (State().sink) {
        State().sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void ResetLibrary()
{
    // Replaces the whole state, dropping the factory, the sink and the trace; the next TheTrace
    // call builds a new trace.
    State() = LibraryState{};
}

std::unique_ptr<DeviceBackend> OpenDevice(std::string& why)
{
    return State().factory ? State().factory(why) : DefaultDevice(why);
}

Trace& TheTrace()
{
    auto& trace = State().trace;
    if (!trace) {
        const char* path = std::getenv("TVX_TRACE");
        // With TVX_TRACE unset, the trace is given an empty path.
        trace = std::make_unique<Trace>(path ? path : "", host::Current().NowMs());
    }
    return *trace;
}

bool TraceFailed()
{
    // Reports false when no trace has been created yet, and does not create one.
    return State().trace && State().trace->Failed();
}

}  // namespace tvx
