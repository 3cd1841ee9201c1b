#pragma once
// The three games' telemetry packets as a game sends them, laid out as telemetry/PacketLayouts.h
// says and read back the same way:
//   outgauge     92 bytes: time, car, gear, speed, rpm, throttle; no redline
//   forza        the 232-byte "Data Out" Sled: IsRaceOn (1), time, max rpm, idle rpm, rpm, the
//                rest zero
//   codemasters  extradata=3, 66 floats (264 bytes): time, speed, throttle, gear, rpm, max rpm,
//                idle rpm

#include "telemetry/TelemetrySource.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

using telemetry::Format;

using Bytes = std::vector<std::uint8_t>;

std::optional<Format> ParseFormat(std::string_view text);  // any case
const char* FormatWord(Format format);                     // "outgauge", as on the command line
std::size_t PacketSize(Format format);

// What one packet tells.
struct Frame {
    double ms = 0;       // from the start of the recording
    double rpm = 0;
    int gear = 0;        // 0 neutral, 1 first...
    double redline = 0;  // 0: none (written only where the format has a field for it)
    double idle = 0;
    double throttle = 0;  // 0..1
};

Bytes Encode(Format format, const Frame& frame);

// Packets a reader must drop.
enum class BadKind { Short, Other, Nan, Negative, Huge };
std::optional<BadKind> ParseBadKind(std::string_view text);
const char* BadKindWord(BadKind kind);
// Short: the format's packet cut to half; Other: another game's packet of the same frame (Forza's
// 232 bytes to OutGauge, Codemasters' 264 to Forza, Forza Horizon's 324 to Codemasters); Nan,
// Negative, Huge: the RPM field NaN, minus the frame's RPM (or -1000) and 1e9.
Bytes EncodeBad(Format format, BadKind kind, const Frame& frame);

// The RPM a packet of `format` carries, or none when it is not a good packet of that format:
// another size, or an RPM that is not a number from 0 to kMostRpm.
inline constexpr double kMostRpm = 100000;
std::optional<double> GoodRpm(Format format, const Bytes& packet);

std::string Hex(const Bytes& bytes);
std::optional<Bytes> FromHex(std::string_view text);

}  // namespace replay
