#pragma once
// Where a racing game's telemetry comes from, as --telemetry names it:
//   FORMAT               on the loopback address and the format's usual port
//   FORMAT:PORT          on the loopback address and PORT
//   FORMAT:ADDRESS:PORT  on a numeric address of this machine (IPv6 in brackets: [::1])
// FORMAT is outgauge (Live for Speed, BeamNG.drive), forza (the Forza games' "Data Out") or
// codemasters (DiRT Rally 2.0 and the other games with extradata=3), in any case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telemetry {

enum class Format { OutGauge, Forza, Codemasters };

struct Source {
    Format format = Format::OutGauge;
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;

    bool operator==(const Source&) const = default;
};

// "OutGauge", "Forza", "Codemasters": as the status line and the messages name the game's output.
const char* FormatName(Format format);
// The port a format's games send to unless told otherwise: 4444, 5300, 20777.
std::uint16_t DefaultPort(Format format);

// Null, with one line naming the accepted forms in `error`, for a text that names no source.
std::optional<Source> ParseSource(std::string_view text, std::string& error);
// "OutGauge on 127.0.0.1:4444", "Forza on [::1]:5300".
std::string SourceText(const Source& source);

// --redline RPM: a number of revolutions a minute, 100 to 100000. Null, with the reason in
// `error`, for anything else.
std::optional<double> ParseRedline(std::string_view text, std::string& error);

}  // namespace telemetry
