/*
 * Keeps the listener UseTelemetry hands over, for Telemetry to return; null until set.
 */
#include "device/GameTelemetry.h"

namespace device {

namespace {
telemetry::Listener* g_listener = nullptr;
}

void UseTelemetry(telemetry::Listener* listener)
{
    g_listener = listener;
}

telemetry::Listener* Telemetry()
{
    return g_listener;
}

}  // namespace device
