#pragma once
// Listening to a game's telemetry for the engine: the newest good packet's RPM, as a share of the
// redline, is the throttle. Read on the engine's own ticks, so it costs nothing between them.

#include "telemetry/Packets.h"
#include "telemetry/TelemetrySource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace os {
class UdpSocket;
}

namespace telemetry {

// A game silent this long is waited for again, the engine back at idle.
inline constexpr std::uint64_t kSilenceMs = 2000;
// Without a redline from the packet or --redline, the highest RPM seen so far stands for it, but
// never less than this, so that an engine idling at the start does not read as flat out.
inline constexpr double kLeastRedline = 4000;

struct DropCounts {
    std::uint64_t tooShort = 0;
    std::uint64_t otherGame = 0;
    std::uint64_t outOfRange = 0;
    // Lost before they were read, the socket's buffer full while the engine read (where the
    // system tells: not on Windows).
    std::uint64_t unread = 0;
    std::uint64_t Total() const { return tooShort + otherGame + outOfRange + unread; }
};

// The throttle (0..100) that a reading stands for: rpm × 100 / redline, truncated and held to
// 0..100. `redline` must be above 0.
int ThrottleFor(double rpm, double redline);

class Listener {
public:
    // Null, with one line in `error` ("cannot listen for OutGauge on 127.0.0.1:4444: Address
    // already in use"), when the port cannot be had. `redline`: --redline, if given.
    static std::unique_ptr<Listener> Open(const Source& source, std::optional<double> redline, std::string& error);
    ~Listener();

    // Reads every datagram that waits; the newest good one counts from when it arrived. One that
    // waited kSilenceMs or more before it was read, and Forza's "not racing", are no reading and
    // no fault either (nor does the stale one's RPM stand for a redline); the rest that are
    // refused are counted in Dropped.
    void Drain(std::uint64_t nowMs);

    struct Sample {
        int throttle = 0;  // 0..100
        int rpm = 0;       // the game's RPM, truncated
    };
    // The newest good reading, or none when none arrived in the last kSilenceMs.
    std::optional<Sample> Current(std::uint64_t nowMs) const;

    // What the status line says: "RPM = 3450, OutGauge" while the game sends, "Waiting for
    // OutGauge on 4444" while it is silent, and why while every packet is dropped ("Dropped:
    // packets too short"), so that the reason shows while it happens and not only at the end.
    std::string StatusText(std::uint64_t nowMs) const;

    const DropCounts& Dropped() const { return m_dropped; }
    // Every datagram read so far, good, dropped or not racing.
    std::uint64_t Received() const { return m_received; }
    // One line for the end of a run, empty when nothing was dropped: "12 OutGauge packets were
    // dropped: 9 too short, 3 with an RPM out of range"; those lost in a full buffer are "not
    // read in time (the receive buffer was full)".
    std::string DroppedText() const;

    const Source& GetSource() const { return m_source; }
    // The port listened on: the source's, or the one the system chose for port 0.
    std::uint16_t LocalPort() const { return m_port; }

private:
    Listener(const Source& source, std::optional<double> redline, std::unique_ptr<os::UdpSocket> socket);

    Source m_source;
    std::optional<double> m_redline;
    std::unique_ptr<os::UdpSocket> m_socket;
    std::uint16_t m_port;
    std::optional<Reading> m_newest;
    std::uint64_t m_newestAtMs = 0;
    std::optional<Verdict> m_refused;  // why the newest refused packet was
    std::uint64_t m_refusedAtMs = 0;
    bool m_lastStale = false;  // the last datagram read waited out the silence
    double m_highestRpm = 0;
    DropCounts m_dropped;
    std::uint64_t m_received = 0;
};

}  // namespace telemetry
