// Zorbo on a real display: the SDL host beneath the framework, and the device TVX_DEVICE
// chooses (a force-feedback joystick or gamepad if there is one, else the mouse and sound).

#include "afx/CWinApp.h"
#include "afx/WindowManager.h"
#include "device/GameTelemetry.h"
#include "engine/Tachometer.h"
#include "gdi/DisplayScale.h"
#include "host/sdl/SdlHost.h"
#include "text/Printable.h"
#include "tvx/CTavDevice.h"
#include "tvx/Library.h"
#include "os/Process.h"
#include "telemetry/TelemetryListener.h"
#include "tvx/sdl/SoundMouse.h"
#include "tvx/sdl/SystemDevices.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kHelp =
    "Usage: zorbo [--telemetry SOURCE [--redline RPM] | --devices | --help | -h | --version]\n"
    "Feel a running car engine through a force-feedback joystick, gamepad or wheel, or hear it\n"
    "through the speakers with the mouse as throttle.\n"
    "\n"
    "  --telemetry SOURCE  the engine follows the revs of the car you drive in a racing game\n"
    "              instead of the stick or the pointer: outgauge (Live for Speed, BeamNG.drive),\n"
    "              forza (\"Data Out\") or codemasters (extradata=3), then :PORT or\n"
    "              :ADDRESS:PORT; by default 127.0.0.1 and the port the game sends to unless\n"
    "              told (4444, 5300, 20777)\n"
    "  --redline RPM  the car's redline when the game does not send one (OutGauge); without\n"
    "              it, the highest RPM seen so far, at least 4000\n"
    "  --devices   list the joysticks and force-feedback devices, how each would play the\n"
    "              engine, and which one Zorbo picks; needs no display\n"
    "  --help, -h  show this text\n"
    "  --version   show the version\n"
    "\n"
    "Environment:\n"
    "  TVX_DEVICE=auto|joystick|joystick:N|mouse|none|sim:...   the device to play on\n"
    "  TVX_FEEDBACK=auto|periodic|rumble|constant   how a joystick plays: its own periodic effect,\n"
    "                                      its rumble motors, or a constant force Zorbo updates\n"
    "                                      with the engine's waveform (auto decides from the device)\n"
    "  TVX_THROTTLE=y|trigger|axis:N[:reversed]   a joystick's throttle (--devices shows the axes)\n"
    "  TVX_PROJECT_PATH=DIR[:DIR...]       where zorbo.tvp is looked for\n"
    "  TVX_TRACE=FILE                      log every call that reaches the device (- for stdout)\n"
    "  TVX_SYSFS_ROOT=DIR                  where a wheel's rev lights are looked for (default /sys)\n"
    "  ZORBO_SCALE=1..4                    the dialog's size on a HiDPI screen, such as 2 or 1.5\n"
    "                                      (default: the X server's Xft.dpi / 96)\n"
    "  ZORBO_TIMER_LOG=FILE                write each timer's id, deadline and firing time (ms)\n"
    "  ZORBO_STATS=1                       say on exit when the first frame reached the screen\n"
    "  ZORBO_NO_SHM=1                      show the dialog through SDL's window surfaces, not\n"
    "                                      X shared memory\n"
    "  DISPLAY, WAYLAND_DISPLAY            the display to open\n"
    "  SDL_AUDIODRIVER=disk                with SDL_DISKAUDIOFILE=FILE, write the emulated mouse's\n"
    "                                      sound to FILE (16-bit mono, 48 kHz) instead of playing it\n";

struct Options {
    bool listDevices = false;
    std::optional<telemetry::Source> telemetry;
    std::optional<double> redline;
};

// "--name VALUE" or "--name=VALUE" at argv[i], moving i past what it took. False when argv[i] is
// not that option; an option without its value leaves `value` empty.
bool OptionValue(int argc, char** argv, int& i, std::string_view name, std::optional<std::string>& value)
{
    const std::string_view argument = argv[i];
    if (argument == name) {
        value = i + 1 < argc ? std::string(argv[++i]) : std::string();
        return true;
    }
    if (argument.size() > name.size() && argument.substr(0, name.size()) == name && argument[name.size()] == '=') {
        value = std::string(argument.substr(name.size() + 1));
        return true;
    }
    return false;
}

// The telemetry options, which may come together in either order; returns the exit code when
// they are wrong.
std::optional<int> TelemetryOptions(int argc, char** argv, Options& options)
{
    std::optional<std::string> source;
    std::optional<std::string> redline;
    for (int i = 1; i < argc; ++i) {
        std::optional<std::string> value;
        const bool isSource = OptionValue(argc, argv, i, "--telemetry", value);
        if (!isSource && !OptionValue(argc, argv, i, "--redline", value)) {
            std::fprintf(stderr, "zorbo: unknown option \"%s\" (zorbo --help lists the options)\n", argv[i]);
            return 2;
        }
        std::optional<std::string>& slot = isSource ? source : redline;
        const char* name = isSource ? "--telemetry" : "--redline";
        if (slot) {
            std::fprintf(stderr, "zorbo: %s is given twice\n", name);
            return 2;
        }
        if (value->empty()) {
            std::fprintf(stderr, "zorbo: %s needs %s\n", name,
                         isSource ? "a source, such as outgauge, forza:5300 or codemasters:127.0.0.1:20777"
                                  : "the car's redline in RPM, such as 7500");
            return 2;
        }
        slot = std::move(value);
    }
    if (redline && !source) {
        std::fputs("zorbo: --redline goes with --telemetry: it is the redline of the game's car\n", stderr);
        return 2;
    }
    std::string error;
    options.telemetry = telemetry::ParseSource(*source, error);
    if (options.telemetry && redline)
        options.redline = telemetry::ParseRedline(*redline, error);
    if (!options.telemetry || (redline && !options.redline)) {
        std::fprintf(stderr, "zorbo: %s\n", error.c_str());
        return 2;
    }
    return std::nullopt;
}

// Handles --help, --version, the telemetry options and anything unknown; returns the exit code
// when the program ends here. What is left is a run, or --devices when `listDevices` is set.
std::optional<int> RunOptions(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return std::nullopt;
    const std::string_view option = argv[1];
    const bool known = option == "--help" || option == "-h" || option == "--version" || option == "--devices";
    if (!known)
        return TelemetryOptions(argc, argv, options);
    if (argc > 2) {
        std::fprintf(stderr, "zorbo: unknown option \"%s\" (zorbo --help lists the options)\n", argv[2]);
        return 2;
    }
    if (option == "--help" || option == "-h") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (option == "--version") {
        std::printf("zorbo %s\n", ZORBO_VERSION);
        return 0;
    }
    options.listDevices = true;
    return std::nullopt;
}

// What the game sent that could not be used, said once as the program ends.
void SayDroppedPackets()
{
    if (const telemetry::Listener* game = device::Telemetry()) {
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
    Options options;
    if (std::optional<int> code = RunOptions(argc, argv, options))
        return *code;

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
    if (options.listDevices) {
        std::fputs(tvx::DevicesReport(forced, throttle).c_str(), stdout);
        return 0;
    }
    // Listening before any window opens, so that a port another program holds is said at once.
    std::unique_ptr<telemetry::Listener> game;
    if (options.telemetry) {
        game = telemetry::Listener::Open(*options.telemetry, options.redline, error);
        if (!game) {
            std::fprintf(stderr, "zorbo: %s\n", error.c_str());
            return 2;
        }
        device::UseTelemetry(game.get());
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
    display->OnDisplayLost([](const std::string& why) {
        afx::WindowManager::Get().DestroyAll();
        tvx::ResetLibrary();
        std::fprintf(stderr, "zorbo: %s; the device is released\n", why.c_str());
        SayDroppedPackets();
        std::fflush(nullptr);
        std::_Exit(1);
    });
    tvx::SetDeviceFactory(tvx::EnvironmentDeviceFactory());
    // The emulated mouse tries its sound device once the first window is on the screen.
    tvx::HoldSoundTrying();
    display->OnFirstFrame(tvx::ReleaseSoundTrying);
    // A wheel's rev lights follow the gauge.
    gauge::onAngle = [](int angle) { CTavDevice::ShowRevs(angle, gauge::kRedlineDegrees); };

    // ZORBO_TIMER_LOG=FILE records every timer's deadline and firing, for scripts/benchmark.
    std::FILE* timerLog = nullptr;
    if (const char* path = std::getenv("ZORBO_TIMER_LOG"); path && *path) {
        timerLog = std::fopen(path, "w");
        if (!timerLog)
            std::fprintf(stderr, "zorbo: cannot write the timer log %s\n", text::Printable(path).c_str());
    }
    if (timerLog) {
        afx::WindowManager::Get().onTimer = [&](UINT_PTR id, std::uint64_t deadline, std::uint64_t now) {
            std::fprintf(timerLog, "%lu %llu %llu\n", static_cast<unsigned long>(id),
                         static_cast<unsigned long long>(deadline), static_cast<unsigned long long>(now));
        };
    }

    int code = AfxWinMain();

    afx::WindowManager::Get().onTimer = nullptr;
    gauge::onAngle = nullptr;
    if (timerLog)
        std::fclose(timerLog);
    if (std::getenv("ZORBO_STATS"))
        std::fprintf(stderr, "zorbo: first frame %llu ms after the display opened, at %llu ms since the epoch\n",
                     static_cast<unsigned long long>(display->FirstFrameMs()),
                     static_cast<unsigned long long>(display->FirstFrameWallMs()));
    tvx::ResetLibrary();
    SayDroppedPackets();
    device::UseTelemetry(nullptr);
    return code;
} catch (const std::exception& error) {
    tvx::ResetLibrary();
    // bad_alloc's own text is the type's name.
    std::fprintf(stderr, "zorbo: %s\n", dynamic_cast<const std::bad_alloc*>(&error) ? "out of memory" : error.what());
    return 1;
}
