#pragma once
// The three games' telemetry packets as a game sends them, written byte by byte (little-endian)
// and read back the same way:
//   outgauge     92 bytes: time ms @0, car @4, gear @10 (0 reverse, 1 neutral, 2 first), speed @12,
//                rpm @16, throttle @48; no redline
//   forza        the 232-byte "Data Out" Sled: IsRaceOn @0 (1), TimestampMS @4, EngineMaxRpm @8,
//                EngineIdleRpm @12, CurrentEngineRpm @16, the rest zero
//   codemasters  extradata=3, 66 floats (264 bytes): time s [0], speed m/s [7], gear [33] (0
//                neutral), engine rate [37], max rpm [63], idle rpm [64], each rate in tens of rpm

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

enum class Format { OutGauge, Forza, Codemasters };

using Bytes = std::vector<std::uint8_t>;

std::optional<Format> ParseFormat(std::string_view text);  // any case
const char* FormatName(Format format);                     // "OutGauge", "Forza", "Codemasters"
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
