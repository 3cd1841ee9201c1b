#pragma once
// Sending a recording's packets over UDP, each at its time from the start.

#include "Recording.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace replay {

struct Target {
    sockaddr_storage address{};
    socklen_t size = 0;
};

// "[ADDRESS:]PORT": a numeric IPv4 address, or IPv6 in brackets ([::1]:20777); 127.0.0.1 when
// none is given. Null, with the reason in `error`, for anything else.
std::optional<Target> ParseTarget(std::string_view text, std::string& error);

struct Played {
    std::size_t sent = 0;
    std::size_t bad = 0;   // packets a reader of the recording's format drops
    double seconds = 0;    // from the start to the last packet
};

// Sends every packet at the start plus its time divided by `speed`, on CLOCK_MONOTONIC's
// absolute schedule, so that a late packet never delays the ones after it. With a `log`, one
// line a packet: "<CLOCK_MONOTONIC ns after the send> <rpm, or - for a bad packet> <size>".
// False, with the reason in `error`, when the system refuses a send.
bool Play(const Recording& recording, const Target& target, double speed, std::FILE* log, Played& played,
          std::string& error);

}  // namespace replay
