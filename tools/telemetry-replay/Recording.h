#pragma once
// A recording: the packets of one game's telemetry and when each is sent, as text that reads and
// diffs well:
//   format codemasters
//   # comment lines, anywhere
//   <ms from the start> <the packet's bytes in hex>  # an optional comment
// Times never go back.

#include "Packet.h"

#include <optional>
#include <string>
#include <vector>

namespace replay {

struct Entry {
    double ms = 0;
    Bytes bytes;
    std::string comment;  // after the bytes, without '#'
    std::string above;    // comment lines before it, one a line
};

struct Recording {
    Format format = Format::OutGauge;
    std::vector<Entry> entries;
};

std::string WriteRecording(const Recording& recording);

// Null, with "line N: what is wrong" in `error`, for text that is no recording.
std::optional<Recording> ReadRecording(const std::string& text, std::string& error);

// "16.667", "50": to three decimals, no trailing zeros.
std::string Decimal(double ms);

}  // namespace replay
