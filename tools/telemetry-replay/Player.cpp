/*
 * Turns a parsed recording into timed UDP sends. ParseTarget resolves a numeric [ADDRESS:]PORT
 * into a socket address. Schedule converts each entry's ms into ns offsets scaled by speed, and
 * refuses any offset past a week. Play then sends the entries in order against those offsets.
 * Schedule must run first, since Play indexes dueNs by entry position and expects one offset per
 * entry. Timing uses CLOCK_MONOTONIC absolute deadlines from one start instant, and the socket
 * lives only for one Play call.
 */
#include "Player.h"
#include "text/Printable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <netdb.h>
#include <time.h>
#include <unistd.h>

namespace replay {

namespace {

constexpr long long kNsPerS = 1'000'000'000;

// Monotonic nanoseconds, so changes to the wall clock during a replay cannot shift the schedule.
long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * kNsPerS + t.tv_nsec;
}

void SleepUntil(long long ns)
{
    // Splits absolute ns into whole seconds and the remainder below one second, the form timespec
    // needs; e.g. 2'500'000'000 becomes 2 s and 500'000'000 ns.
    timespec t{static_cast<time_t>(ns / kNsPerS), static_cast<long>(ns % kNsPerS)};
    // clock_nanosleep returns the error number rather than setting errno; on EINTR the loop sleeps
    // again to the same absolute deadline, so a signal costs no time.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Owns one file descriptor and closes it when destroyed, so every return from Play releases the
// socket; copying is deleted so the descriptor is closed only once, and a negative fd from a
// failed socket call is never closed.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::optional<Target> ParseTarget(std::string_view place, std::string& error)
{
    std::string host = "127.0.0.1";
    std::string port(place);
    if (auto colon = place.rfind(':'); colon != std::string_view::npos) {
        host = place.substr(0, colon);
        port = place.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        else if (host.find(':') != std::string::npos)
            host.clear();  // IPv6 without its brackets: the port could be part of the address
    }
    // The length check runs before stoi, so stoi only sees one to five digits and cannot overflow;
    // "0" and "70000" pass the digit test but fail the range.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) < 1 || std::stoi(port) > 65535) {
        error = text::Quoted(place) + " has no port 1 to 65535 ([ADDRESS:]PORT, such as 20777 or 127.0.0.1:20777)";
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // Numeric host and service only, so no name lookup is done and a name such as localhost fails
    // here; an empty host, cleared above, is refused before getaddrinfo runs.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = text::Quoted(place) + " has no numeric address (such as 127.0.0.1:20777 or [::1]:20777)";
        return std::nullopt;
    }
    Target target;
    // Only the first result is used; sockaddr_storage holds any address family, and ai_addrlen is
    // kept so sendto gets the right size for IPv4 or IPv6.
    std::memcpy(&target.address, found->ai_addr, found->ai_addrlen);
    target.size = found->ai_addrlen;
    freeaddrinfo(found);
    return target;
}

std::optional<std::vector<long long>> Schedule(const Recording& recording, double speed, std::string& error)
{
    std::vector<long long> dueNs;
    for (const Entry& entry : recording.entries) {
        const double ms = entry.ms / speed;
        // The negated test also refuses NaN, which fails every comparison; e.g. an entry at 1000
        // ms played at speed 2 is due at 500 ms, stored as 500'000'000 ns.
        if (!(ms <= kLatestMs)) {
            char when[32];
            std::snprintf(when, sizeof when, "%g", ms);
            // Packets are counted from 1: dueNs holds one value per earlier entry, so its size
            // plus one names the failing entry.
            error = "packet " + std::to_string(dueNs.size() + 1) + " is due " + when + " ms after the start" +
                    (speed == 1 ? "" : " at this speed") + ", more than a week away: nothing was sent";
            return std::nullopt;
        }
        dueNs.push_back(std::llround(ms * 1e6));
    }
    return dueNs;
}

bool Play(const Recording& recording, const std::vector<long long>& dueNs, const Target& target, std::FILE* log,
          Played& played, std::string& error)
{
    // The socket's family follows the target's, so an IPv6 target gets an IPv6 socket;
    // SOCK_CLOEXEC keeps it out of any program started later.
    Socket socket(::socket(target.address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0) {
        error = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return false;
    }
    // Reset so counts from an earlier call never carry over; with no entries seconds stays 0,
    // since last still equals start.
    played = {};
    const long long start = Now();
    long long last = start;
    for (std::size_t i = 0; i < recording.entries.size(); ++i) {
        const Entry& entry = recording.entries[i];
        // Every deadline is measured from the same start, not from the previous send, so a late
        // packet does not push later ones back; a deadline already passed returns at once.
        SleepUntil(start + dueNs[i]);
        ssize_t n;
        // A send interrupted by a signal is retried with the same packet.
        do {
            n = sendto(socket.Fd(), entry.bytes.data(), entry.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&target.address), target.size);
        } while (n < 0 && errno == EINTR);
        // Nobody listening is no fault: a game sends whether anyone listens or not.
        if (n < 0 && errno != ECONNREFUSED) {
            error = std::string("sending packet ") + std::to_string(played.sent + 1) + " failed: " + std::strerror(errno);
            return false;
        }
        // Taken just after the send: it is both the log line's time and the end point of
        // played.seconds.
        last = Now();
        auto rpm = GoodRpm(recording.format, entry.bytes);
        ++played.sent;
        // A packet the format's reader would drop counts as bad, yet is still sent and counted in
        // sent.
        played.bad += !rpm;
        if (log)
            std::fprintf(log, "%lld %s %zu\n", last, rpm ? Decimal(*rpm).c_str() : "-", entry.bytes.size());
    }
    // E.g. 1'500'000'000 ns between start and the last send gives 1.5.
    played.seconds = static_cast<double>(last - start) / kNsPerS;
    return true;
}

}  // namespace replay
