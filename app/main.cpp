// Zorbo on a real display: the SDL host beneath the framework, and the device TVX_DEVICE
// chooses (a force-feedback joystick or gamepad if there is one, else the mouse and sound).

#include "afx/CWinApp.h"
#include "afx/WindowManager.h"
#include "app/CEngineApp.h"
#include "app/CommandLine.h"
#include "engine/GaugeGeometry.h"
#include "gdi/DisplayScale.h"
#include "host/sdl/SdlHost.h"
#include "text/Printable.h"
#include "tvx/CTavDevice.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"
#include "os/Process.h"
#include "telemetry/TelemetryListener.h"
#include "tvx/sdl/SoundMouse.h"
#include "tvx/sdl/SystemDevices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

namespace {

// What an option prints, and its exit code: 1 when it did not all arrive.
int Print(const std::string& text)
{
    std::string why;
    if (os::WriteStandardOutput(text, why))
        return 0;
    std::fprintf(stderr, "zorbo: cannot write to standard output: %s\n", why.c_str());
    return 1;
}

// What the game sent that could not be used, said once as the program ends.
void SayDroppedPackets(const telemetry::Listener* game)
{
    if (game) {
        if (const std::string dropped = game->DroppedText(); !dropped.empty())
            std::fprintf(stderr, "zorbo: %s\n", dropped.c_str());
    }
}

// ZORBO_SCALE, when set; `scale` stays empty when it is not. False, with `error`, for anything
// that is no scale.
bool ScaleFromEnvironment(std::optional<double>& scale, std::string& error)
{
    const char* text = std::getenv("ZORBO_SCALE");
    if (!text || !*text)
        return true;
    scale = gdi::ParseDisplayScale(text, error);
    if (!scale)
        error = "ZORBO_SCALE: " + error;
    return scale.has_value();
}

}  // namespace

// Whatever ends the program early (out of memory, the dialog font that cannot be opened) is one
// line with its reason and exit code 1. A dialog that was open has been destroyed on the way out,
// so its device is already released.
int main(int argc, char** argv)
try {
    // A launcher may start Zorbo with a standard stream closed; see PrepareStandardStreams.
    os::PrepareStandardStreams();
    const commandline::CommandLine options = commandline::Parse({argv + std::min(argc, 1), argv + argc});
    switch (options.action) {
    case commandline::Action::Wrong:
        std::fprintf(stderr, "zorbo: %s\n", options.error.c_str());
        return 2;
    case commandline::Action::Help:
        return Print(commandline::HelpText(os::kThisSystem));
    case commandline::Action::Version:
        return Print(std::string("zorbo ") + ZORBO_VERSION + "\n");
    case commandline::Action::ListDevices:
    case commandline::Action::Run:
        break;
    }

    // Checked before any window opens; the device factory reads it again when it opens a device.
    std::string error;
    std::optional<tvx::FeedbackPath> forced;
    tvx::ThrottleChoice throttle;
    std::optional<double> scale;
    if (!tvx::DeviceChoiceFromEnvironment(error) || !tvx::FeedbackOverrideFromEnvironment(forced, error) ||
        !tvx::ThrottleChoiceFromEnvironment(throttle, error) || !ScaleFromEnvironment(scale, error)) {
        std::fprintf(stderr, "zorbo: %s\n", error.c_str());
        return 2;
    }
    if (options.action == commandline::Action::ListDevices)
        return Print(tvx::DevicesReport(forced, throttle));
    // Listening before any window opens, so that a port another program holds is said at once.
    std::unique_ptr<telemetry::Listener> game;
    if (options.telemetry) {
        game = telemetry::Listener::Open(*options.telemetry, options.redline, error);
        if (!game) {
            std::fprintf(stderr, "zorbo: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<host::SdlHost> display = host::SdlHost::Open(error);
    if (!display) {
        std::fprintf(stderr, "zorbo: %s\n", error.c_str());
        return 1;
    }
    host::ScopedHost installed(*display);
    // Before any window is made: ZORBO_SCALE, else what the desktop asks for (the monitor's scale
    // on Windows, the X server's Xft.dpi on X).
    if (const double desktop = display->DesktopScale(); !scale && desktop > 0)
        scale = desktop;
    gdi::SetDisplayScale(scale ? *scale : gdi::ScaleFromXResources(display->XResources()));
    // The display gone or the window destroyed by another program: end at once, but each window's
    // own teardown runs first, so the device is released and its effects end.
    display->OnDisplayLost([game = game.get()](const std::string& why) {
        afx::Windows().DestroyAll();
        tvx::ResetLibrary();
        std::fprintf(stderr, "zorbo: %s; the device is released\n", why.c_str());
        SayDroppedPackets(game);
        std::fflush(nullptr);
        std::_Exit(1);
    });
    tvx::SetDeviceFactory(tvx::EnvironmentDeviceFactory());
    // The emulated mouse tries its sound device once the first window is on the screen.
    tvx::HoldSoundTrying();
    display->OnFirstFrame(tvx::ReleaseSoundTrying);
    theApp.m_dialogParts.telemetry = game.get();
    // A wheel's rev lights follow the gauge.
    theApp.m_dialogParts.onGaugeAngle = [](int angle) { CTavDevice::ShowRevs(angle, gauge::kRedlineDegrees); };

    // ZORBO_TIMER_LOG=FILE records every timer's deadline and firing, for scripts/benchmark.
    std::FILE* timerLog = nullptr;
    if (const char* path = std::getenv("ZORBO_TIMER_LOG"); path && *path) {
        timerLog = std::fopen(path, "w");
        if (!timerLog)
            std::fprintf(stderr, "zorbo: cannot write the timer log %s\n", text::Printable(path).c_str());
    }
    if (timerLog) {
        afx::Windows().onTimer = [&](UINT_PTR id, std::uint64_t deadline, std::uint64_t now) {
            std::fprintf(timerLog, "%lu %llu %llu\n", static_cast<unsigned long>(id),
                         static_cast<unsigned long long>(deadline), static_cast<unsigned long long>(now));
        };
    }

    int code = AfxWinMain();
    // The device was driven on without it, but what it was told is not all in the trace.
    if (code == 0 && tvx::TraceFailed())
        code = 1;

    afx::Windows().onTimer = nullptr;
    theApp.m_dialogParts = {};
    if (timerLog)
        std::fclose(timerLog);
    if (std::getenv("ZORBO_STATS"))
        std::fprintf(stderr, "zorbo: first frame %llu ms after the display opened, at %llu ms since the epoch\n",
                     static_cast<unsigned long long>(display->FirstFrameMs()),
                     static_cast<unsigned long long>(display->FirstFrameWallMs()));
    tvx::ResetLibrary();
    SayDroppedPackets(game.get());
    return code;
} catch (const std::exception& error) {
    tvx::ResetLibrary();
    // bad_alloc's own text is the type's name.
    std::fprintf(stderr, "zorbo: %s\n", dynamic_cast<const std::bad_alloc*>(&error) ? "out of memory" : error.what());
    return 1;
}
