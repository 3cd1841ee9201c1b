#pragma once
// The three games' telemetry packets, read from their bytes as telemetry/PacketLayouts.h lays
// them out:
//   OutGauge      the rpm; no redline
//   Forza         IsRaceOn, EngineMaxRpm and CurrentEngineRpm
//   Codemasters   the engine rate and the highest rate, both in tens of rpm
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
