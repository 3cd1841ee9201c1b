/*
 * Parses the arguments after the program's name into a CommandLine, and builds the --help text.
 * Parse gives an empty list the default Run action and allows --help, -h, --version or --devices
 * only when it stands alone. Anything else goes to TelemetryOptions, which accepts nothing but
 * --telemetry and --redline and turns their values into a source and a redline. Every rejection
 * comes back through Wrong as Action::Wrong with one line of error text. HelpText joins the shared
 * usage with the settings blocks that fit the given system.
 */
#include "app/CommandLine.h"

#include "text/Printable.h"

#include <cstddef>
#include <utility>

namespace commandline {
namespace {

// The lines of --help that every system shares, around those that are a system's own.
constexpr const char* kUsage =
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
    "  TVX_THROTTLE=y|trigger|axis:N[:reversed]   a joystick's throttle (--devices shows the axes)\n";

// Settings read only on Linux; the path list is colon-separated here and semicolon-separated in
// kWindowsSettings.
constexpr const char* kLinuxSettings =
    "  TVX_PROJECT_PATH=DIR[:DIR...]       where zorbo.tvp is looked for\n"
    "  TVX_TRACE=FILE                      log every call that reaches the device (- for stdout)\n"
    "  TVX_SYSFS_ROOT=DIR                  where a wheel's rev lights are looked for (default /sys)\n"
    "  ZORBO_SCALE=1..4                    the dialog's size on a HiDPI screen, such as 2 or 1.5\n"
    "                                      (default: the X server's Xft.dpi / 96)\n";

constexpr const char* kWindowsSettings =
    "  TVX_PROJECT_PATH=DIR[;DIR...]       where zorbo.tvp is looked for\n"
    "  TVX_TRACE=FILE                      log every call that reaches the device (- for stdout)\n"
    "  ZORBO_SCALE=1..4                    the dialog's size on a HiDPI screen, such as 2 or 1.5\n"
    "                                      (default: the scale Windows' display settings give the\n"
    "                                      main screen)\n";

// Shared by both systems, placed between the system's own settings and the display or sound lines.
constexpr const char* kDiagnostics =
    "  ZORBO_TIMER_LOG=FILE                write each timer's id, deadline and firing time (ms)\n"
    "  ZORBO_STATS=1                       say on exit when the first frame reached the screen\n";

constexpr const char* kLinuxDisplay =
    "  ZORBO_NO_SHM=1                      show the dialog through SDL's window surfaces, not\n"
    "                                      X shared memory\n"
    "  DISPLAY, WAYLAND_DISPLAY            the display to open\n";

constexpr const char* kSound =
    "  SDL_AUDIODRIVER=disk                with SDL_DISKAUDIOFILE=FILE, write the emulated mouse's\n"
    "                                      sound to FILE (16-bit mono, 48 kHz) instead of playing it\n";

// Builds a result whose action is Wrong; telemetry and redline stay empty.
CommandLine Wrong(std::string error)
{
    CommandLine wrong;
    wrong.action = Action::Wrong;
    wrong.error = std::move(error);
    return wrong;
}

// The rejected argument, passed through text::Quoted, with a pointer to --help.
std::string Unknown(std::string_view argument)
{
    return "unknown option " + text::Quoted(argument) + " (zorbo --help lists the options)";
}

// The next option rather than a value: no source or redline begins with "--".
bool IsOption(std::string_view argument)
{
    // Only the first two characters are checked, so "--x" and a bare "--" both count; "-h" is the
    // one short option.
    return argument.substr(0, 2) == "--" || argument == "-h";
}

// "--name VALUE" or "--name=VALUE" at arguments[i], moving i past what it took. False when
// arguments[i] is not that option; an option without its value leaves `value` empty.
bool OptionValue(const std::vector<std::string_view>& arguments, std::size_t& i, std::string_view name,
                 std::optional<std::string>& value)
{
    const std::string_view argument = arguments[i];
    if (argument == name) {
        // A following option is not taken as the value, so "--telemetry --redline 7500" gives
        // --telemetry an empty value and leaves --redline for the next pass; "--telemetry -h"
        // likewise leaves the source empty.
        const bool given = i + 1 < arguments.size() && !IsOption(arguments[i + 1]);
        value = given ? std::string(arguments[++i]) : std::string();
        return true;
    }
    // The name must be followed by '=', so "--telemetryx" is not this option, while "--redline="
    // yields an empty value.
    if (argument.size() > name.size() && argument.substr(0, name.size()) == name && argument[name.size()] == '=') {
        value = std::string(argument.substr(name.size() + 1));
        return true;
    }
    return false;
}

// The telemetry options, which may come together in either order.
CommandLine TelemetryOptions(const std::vector<std::string_view>& arguments)
{
    std::optional<std::string> source;
    std::optional<std::string> redline;
    // Example: for --redline 7500 --telemetry forza, the pass at i = 0 takes arguments 0 and 1
    // (OptionValue moves i to 1), and the loop's increment makes the next pass take arguments 2
    // and 3 at i = 2.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::optional<std::string> value;
        const bool isSource = OptionValue(arguments, i, "--telemetry", value);
        // A failed first match leaves i unmoved, so the second test looks at the same argument.
        if (!isSource && !OptionValue(arguments, i, "--redline", value))
            return Wrong(Unknown(arguments[i]));
        std::optional<std::string>& slot = isSource ? source : redline;
        const std::string name = isSource ? "--telemetry" : "--redline";
        if (slot)
            return Wrong(name + " is given twice");
        // Empty covers both a missing value and an explicit "--name=".
        if (value->empty())
            return Wrong(name + " needs " +
                         (isSource ? "a source, such as outgauge, forza:5300 or codemasters:127.0.0.1:20777"
                                   : "the car's redline in RPM, such as 7500"));
        slot = std::move(value);
    }
    // Past this check, source is always set: Parse sends only a non-empty list here, and every
    // argument has either filled a slot or returned Wrong.
    if (redline && !source)
        return Wrong("--redline goes with --telemetry: it is the redline of the game's car");
    CommandLine run;
    std::string error;
    run.telemetry = telemetry::ParseSource(*source, error);
    if (run.telemetry && redline)
        run.redline = telemetry::ParseRedline(*redline, error);
    if (!run.telemetry || (redline && !run.redline))
        return Wrong(error);
    return run;
}

}  // namespace

CommandLine Parse(const std::vector<std::string_view>& arguments)
{
    // No arguments: the default CommandLine, whose action is Run.
    if (arguments.empty())
        return {};
    const std::string_view option = arguments[0];
    // A lone option that does not start the engine. Anything else, even a bare value, goes to the
    // telemetry parser and is rejected there unless it belongs to --telemetry or --redline.
    const bool known = option == "--help" || option == "-h" || option == "--version" || option == "--devices";
    if (!known)
        return TelemetryOptions(arguments);
    // These options take nothing after them: "--help --version" reports --version as unknown.
    if (arguments.size() > 1)
        return Wrong(Unknown(arguments[1]));
    CommandLine line;
    line.action = option == "--version" ? Action::Version : option == "--devices" ? Action::ListDevices : Action::Help;
    return line;
}

std::string HelpText(os::System system)
{
    const bool windows = system == os::System::Windows;
    // Windows gets its own settings and no display block; the diagnostics and sound lines are
    // shared.
    return std::string(kUsage) + (windows ? kWindowsSettings : kLinuxSettings) + kDiagnostics +
           (windows ? "" : kLinuxDisplay) + kSound;
}

}  // namespace commandline
