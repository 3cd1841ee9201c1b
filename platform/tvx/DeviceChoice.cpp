/*
 * Parses the device-choice text into a DeviceChoice. Fixed words select a mode, joystick:N adds a
 * joystick index, and sim: builds a shared simulated-device state from a comma-separated list of
 * items applied in order. Later items override earlier ones. For example,
 * "sim:joystick=Pad,kind=7" makes a joystick named Pad and then sets its kind to 7. Any malformed
 * part fails the whole parse, with the message left in error.
 */
#include "tvx/DeviceChoice.h"

#include "text/Printable.h"
#include "tvx/DeviceKind.h"

#include <charconv>

namespace tvx {
namespace {

// Accepts only a whole decimal string, with an optional leading minus: "12" gives 12, while "12a"
// and "" give none.
std::optional<int> Integer(const std::string& text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool ApplySimulatedItem(SimulatedDeviceState& sim, const std::string& item, std::string& error)
{
    // An item with no '=' uses the whole item as its key and an empty value.
    auto eq = item.find('=');
    std::string key = item.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    // "mouse" must match exactly; "mouse=x" falls through to the unknown-item error.
    if (item == "mouse") {
        sim.kind = TAV_DEVICE_MOUSE;
        sim.name = TAV_MOUSE_NAME;
    } else if (key == "joystick" && !value.empty()) {
        sim.kind = TAV_DEVICE_JOYSTICK;
        sim.name = value;
        // The name is also given to the simulated joystick as its product name.
        sim.joystick->productName = value;
    } else if (key == "name" && !value.empty()) {
        sim.name = value;
        sim.joystick->productName = value;
    } else if (key == "kind") {
        auto kind = Integer(value);
        if (!kind) {
            error = "sim: kind must be a number, not " + text::Quoted(value);
            return false;
        }
        sim.kind = *kind;
    } else if (key == "fault") {
        // Each fault item sets one flag, and several fault items can be combined.
        if (value == "device") sim.faults.createDevice = true;
        else if (value == "effect-create") sim.faults.createEffect = true;
        else if (value == "effect-start") sim.faults.startEffect = true;
        else if (value == "effect-change") sim.faults.changeEffect = true;
        else if (value == "axis-x") sim.joystick->faults.xRange = true;
        else if (value == "axis-y") sim.joystick->faults.yRange = true;
        else if (value == "state-lost") sim.joystick->faults.inputLost = true;
        else if (value == "state-error") sim.joystick->faults.stateError = true;
        else {
            error = "sim: unknown fault " + text::Quoted(value) +
                    " (device, axis-x, axis-y, effect-create, effect-start, effect-change, state-lost, state-error)";
            return false;
        }
    } else {
        error = "sim: unknown item " + text::Quoted(item) + " (mouse, joystick=NAME, kind=N, name=NAME, fault=F)";
        return false;
    }
    return true;
}

}  // namespace

std::optional<DeviceChoice> ParseDeviceChoice(const std::string& text, std::string& error)
{
    DeviceChoice choice;
    // An empty text or "auto" returns the defaults: mode Auto and joystickIndex -1.
    if (text.empty() || text == "auto")
        return choice;
    if (text == "mouse") {
        choice.mode = DeviceChoice::Mode::Mouse;
        return choice;
    }
    if (text == "none") {
        choice.mode = DeviceChoice::Mode::None;
        return choice;
    }
    if (text == "joystick" || text.rfind("joystick:", 0) == 0) {
        choice.mode = DeviceChoice::Mode::Joystick;
        if (text != "joystick") {
            // Offset 9 skips "joystick:"; "joystick:2" gives index 2, while "joystick:" and
            // "joystick:-1" fail.
            auto index = Integer(text.substr(9));
            if (!index || *index < 0) {
                error = "joystick:N needs a joystick number, not " + text::Quoted(text.substr(9));
                return std::nullopt;
            }
            choice.joystickIndex = *index;
        }
        return choice;
    }
    if (text == "sim" || text.rfind("sim:", 0) == 0) {
        choice.mode = DeviceChoice::Mode::Simulated;
        choice.simulated = std::make_shared<SimulatedDeviceState>();
        // The simulated device starts out as the emulated mouse, and the items then change it.
        choice.simulated->kind = TAV_DEVICE_MOUSE;
        choice.simulated->name = TAV_MOUSE_NAME;
        // Offset 4 skips "sim:"; plain "sim" and "sim:" leave no items.
        std::string items = text.size() > 4 ? text.substr(4) : "";
        // A trailing comma simply ends the loop, but an empty item inside the list, as in
        // "mouse,,kind=2", reaches ApplySimulatedItem and fails as unknown.
        for (std::size_t start = 0; start < items.size();) {
            std::size_t end = items.find(',', start);
            if (end == std::string::npos)
                end = items.size();
            if (!ApplySimulatedItem(*choice.simulated, items.substr(start, end - start), error))
                return std::nullopt;
            start = end + 1;
        }
        return choice;
    }
    error = text::Quoted(text) + " is no device choice (auto, joystick, joystick:N, mouse, none, sim:...)";
    return std::nullopt;
}

}  // namespace tvx
