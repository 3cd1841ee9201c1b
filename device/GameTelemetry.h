#pragma once
// A racing game's telemetry in place of the stick or the pointer: the program hands the listener
// over before the dialog runs, and every throttle sample then takes the game's revs.

namespace telemetry {
class Listener;
}

namespace device {

// Null (the default) leaves the throttle to the device. The listener must outlive the dialog.
void UseTelemetry(telemetry::Listener* listener);
telemetry::Listener* Telemetry();

}  // namespace device
