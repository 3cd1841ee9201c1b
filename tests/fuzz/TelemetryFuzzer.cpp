// libFuzzer target: whatever bytes a datagram holds, one game's packet reader answers with a
// verdict, and a reading it accepts is one the engine can use. Built once for each game, the
// format given by ZORBO_FUZZ_FORMAT (OutGauge, Forza or Codemasters).

#include "telemetry/Packets.h"
#include "telemetry/TelemetryListener.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

constexpr telemetry::Format kFormat = telemetry::Format::ZORBO_FUZZ_FORMAT;

bool Plausible(double value)
{
    return std::isfinite(value) && value >= 0 && value <= 100000;
}

bool AThrottle(int throttle)
{
    return throttle >= 0 && throttle <= 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const telemetry::Parsed parsed = telemetry::ParsePacket(kFormat, data, size);
    switch (parsed.verdict) {
    case telemetry::Verdict::Reading: {
        const telemetry::Reading& reading = parsed.reading;
        if (!Plausible(reading.rpm) || !Plausible(reading.redline)) __builtin_trap();
        // Every redline the listener may divide by: the packet's, the least, --redline's extremes.
        for (const double redline : {reading.redline, telemetry::kLeastRedline, 100.0, 100000.0})
            if (redline > 0 && !AThrottle(telemetry::ThrottleFor(reading.rpm, redline))) __builtin_trap();
        break;
    }
    case telemetry::Verdict::NotRacing:
        if (kFormat != telemetry::Format::Forza) __builtin_trap();
        break;
    case telemetry::Verdict::TooShort:
    case telemetry::Verdict::OtherGame:
    case telemetry::Verdict::OutOfRange:
        break;
    default:
        __builtin_trap();
    }
    return 0;
}
