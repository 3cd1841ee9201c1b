#pragma once
// The three games' telemetry packets, read from their bytes (little-endian, as every game sends
// them) and never by laying a structure over the buffer.
//   OutGauge      92 bytes, or 96 with an id: rpm, a float at byte 16; no redline
//   Forza         232 (Sled), 311 (Dash), 324 (Horizon) or 331 bytes: IsRaceOn at 0,
//                 EngineMaxRpm at 8, CurrentEngineRpm at 16
//   Codemasters   264 bytes of floats (extradata=3): the engine rate at float 37 and the
//                 highest rate at float 63, both in tens of rpm
// A packet of a size its format never sends is TooShort when it is shorter than the format's
// least and no other format's size, and OtherGame otherwise: a size one of the other two formats
// sends (92 or 96, 232, 264, 311, 324, 331) is that game's packet however short, so that a
// listener set to the wrong game says so.

#include "telemetry/TelemetrySource.h"

#include <cstddef>
#include <cstdint>

namespace telemetry {

enum class Verdict {
    Reading,     // a good reading
    NotRacing,   // the game's own "not driving now" (Forza's IsRaceOn of 0): no reading, not a fault
    TooShort,    // shorter than the format's packet
    OtherGame,   // a size this format never has (another game's packet, another format)
    OutOfRange,  // the RPM or the redline negative, NaN, infinite or absurdly high
};

struct Reading {
    double rpm = 0;
    double redline = 0;  // 0 when the packet carries none
};

struct Parsed {
    Verdict verdict = Verdict::TooShort;
    Reading reading;  // set for Verdict::Reading
};

Parsed ParsePacket(Format format, const std::uint8_t* data, std::size_t size);

}  // namespace telemetry
