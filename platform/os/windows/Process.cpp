#include "os/Process.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace os {

void PrepareStandardStreams()
{
    // A program of the windows subsystem started from a console has no streams of its own unless
    // they were redirected; it then writes to the console it was started from.
    const bool redirected = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr &&
                            GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE;
    if (!redirected && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::FILE* ignored = nullptr;
        freopen_s(&ignored, "CONOUT$", "w", stdout);
        freopen_s(&ignored, "CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    // Both the C library's copy, which getenv reads, and the process's own.
    _putenv_s(name.c_str(), value.c_str());
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void UnsetEnvironment(const std::string& name)
{
    // An empty value removes the C library's copy.
    _putenv_s(name.c_str(), "");
    SetEnvironmentVariableA(name.c_str(), nullptr);
}

unsigned long ProcessId()
{
    return GetCurrentProcessId();
}

const System kThisSystem = System::Windows;

}  // namespace os
