#pragma once
// Sending a recording's packets over UDP, each at its time from the start.

#include "Recording.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>

namespace replay {

struct Target {
    sockaddr_storage address{};
    socklen_t size = 0;
};

// "[ADDRESS:]PORT": a numeric IPv4 address, or IPv6 in brackets ([::1]:20777); 127.0.0.1 when
// none is given. Null, with the reason in `error`, for anything else.
std::optional<Target> ParseTarget(std::string_view place, std::string& error);

struct Played {
    std::size_t sent = 0;
    std::size_t bad = 0;   // packets a reader of the recording's format drops
    double seconds = 0;    // from the start to the last packet
};

// The latest a packet may be due after the start: a week, longer than any drive and far within
// the nanoseconds the schedule counts in.
inline constexpr double kLatestMs = 7 * 24 * 3600 * 1000.0;

// When each packet is due, in ns from the start: its time divided by `speed`. Null, with the
// first packet due after kLatestMs and when in `error`, for a recording that cannot be played.
std::optional<std::vector<long long>> Schedule(const Recording& recording, double speed, std::string& error);

// Sends every packet at the start plus its time from `Schedule`, on CLOCK_MONOTONIC's absolute
// schedule, so that a late packet never delays the ones after it. With a `log`, one line a
// packet: "<CLOCK_MONOTONIC ns after the send> <rpm, or - for a bad packet> <size>". False,
// with the reason in `error`, when the system refuses a send.
bool Play(const Recording& recording, const std::vector<long long>& dueNs, const Target& target, std::FILE* log,
          Played& played, std::string& error);

}  // namespace replay
