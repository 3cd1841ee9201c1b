#include "telemetry/TelemetryListener.h"

#include "os/UdpSocket.h"

#include <algorithm>
#include <vector>

namespace telemetry {
namespace {

// Room for every format's packet with plenty to spare; a bigger datagram is still known by its size.
constexpr std::size_t kBufferBytes = 2048;
// A sender flooding the port faster than it is read cannot hold the engine's tick here for ever:
// what is left is read on the next tick. Far more than a socket's buffer holds.
constexpr int kMostPerDrain = 10000;
// The socket holds a second of the fastest game Zorbo follows while the engine's tick is late:
// a packet a frame at up to 360 frames a second, each as large as Forza's largest (331 bytes),
// 119160 bytes of packets. (Linux grants a program no more than net.core.rmem_max, which on a
// stock system holds about 330 of them.)
constexpr std::size_t kFastestRate = 360;
constexpr std::size_t kLargestPacket = 331;

// A moment `sinceMs` that lies kSilenceMs or more before `nowMs`.
bool Over(std::uint64_t sinceMs, std::uint64_t nowMs)
{
    return nowMs > sinceMs && nowMs - sinceMs >= kSilenceMs;
}

// Why every packet is refused, as the status line says it: short enough for its width.
const char* RefusedText(Format format, Verdict why)
{
    switch (why) {
    case Verdict::TooShort:
        return "Dropped: packets too short";
    case Verdict::OtherGame:
        return "Dropped: another game's packets";
    case Verdict::OutOfRange:
        return format == Format::OutGauge ? "Dropped: RPM out of range" : "Dropped: bad RPM or redline";
    case Verdict::Reading:
    case Verdict::NotRacing:
        break;
    }
    return "";
}

}  // namespace

int ThrottleFor(double rpm, double redline)
{
    const double share = rpm * 100 / redline;
    if (!(share > 0))
        return 0;
    return share >= 100 ? 100 : static_cast<int>(share);
}

std::unique_ptr<Listener> Listener::Open(const Source& source, std::optional<double> redline, std::string& error)
{
    std::string why;
    bool inUse = false;
    auto socket = os::UdpSocket::Bind(source.address, source.port, why, inUse);
    if (!socket) {
        error = "cannot listen for " + SourceText(source) + ": " + why;
        if (inUse)
            error += " (is another program listening there?)";
        return nullptr;
    }
    // Refused, the system's own buffer still serves; it only holds less.
    socket->SetReceiveBuffer(kFastestRate, kLargestPacket);
    return std::unique_ptr<Listener>(new Listener(source, redline, std::move(socket)));
}

Listener::Listener(const Source& source, std::optional<double> redline, std::unique_ptr<os::UdpSocket> socket)
    : m_source(source), m_redline(redline), m_socket(std::move(socket)), m_port(m_socket->LocalPort())
{
}

Listener::~Listener() = default;

void Listener::Drain(std::uint64_t nowMs)
{
    std::uint8_t buffer[kBufferBytes];
    os::UdpSocket::Datagram datagram;
    for (int n = 0; n < kMostPerDrain && m_socket->Receive(buffer, sizeof buffer, datagram); ++n) {
        ++m_received;
        const Parsed parsed = datagram.size > sizeof buffer ? Parsed{Verdict::OtherGame, {}}
                                                            : ParsePacket(m_source.format, buffer, datagram.size);
        const std::uint64_t arrivedMs = nowMs - std::min(datagram.ageMs, nowMs);
        // One that waited out the silence in the socket (nothing read it while the engine was off)
        // tells of a moment already over: neither the revs nor how high they go. What the system
        // dropped after such a one, it dropped while nothing read: no fault either.
        const bool stale = datagram.ageMs >= kSilenceMs;
        if (!m_lastStale)
            m_dropped.unread += datagram.droppedBefore;
        m_lastStale = stale;
        switch (parsed.verdict) {
        case Verdict::Reading:
            if (!stale) {
                m_highestRpm = std::max(m_highestRpm, parsed.reading.rpm);
                m_newest = parsed.reading;
                m_newestAtMs = arrivedMs;
            }
            continue;
        case Verdict::NotRacing:
            continue;
        case Verdict::TooShort:
            ++m_dropped.tooShort;
            break;
        case Verdict::OtherGame:
            ++m_dropped.otherGame;
            break;
        case Verdict::OutOfRange:
            ++m_dropped.outOfRange;
            break;
        }
        m_refused = parsed.verdict;
        m_refusedAtMs = arrivedMs;
    }
}

std::optional<Listener::Sample> Listener::Current(std::uint64_t nowMs) const
{
    if (!m_newest || Over(m_newestAtMs, nowMs))
        return std::nullopt;
    const double redline = m_newest->redline > 0 ? m_newest->redline
                           : m_redline           ? *m_redline
                                                 : std::max(m_highestRpm, kLeastRedline);
    return Sample{ThrottleFor(m_newest->rpm, redline), static_cast<int>(m_newest->rpm)};
}

std::string Listener::StatusText(std::uint64_t nowMs) const
{
    if (const auto sample = Current(nowMs))
        return "RPM = " + std::to_string(sample->rpm) + ", " + FormatName(m_source.format);
    if (m_refused && !Over(m_refusedAtMs, nowMs))
        return RefusedText(m_source.format, *m_refused);
    return std::string("Waiting for ") + FormatName(m_source.format) + " on " + std::to_string(m_port);
}

std::string Listener::DroppedText() const
{
    if (m_dropped.Total() == 0)
        return {};
    std::vector<std::string> kinds;
    if (m_dropped.tooShort)
        kinds.push_back(std::to_string(m_dropped.tooShort) + " too short");
    if (m_dropped.otherGame)
        kinds.push_back(std::to_string(m_dropped.otherGame) + " of another game");
    // OutGauge carries no redline: only its RPM can be out of range.
    if (m_dropped.outOfRange)
        kinds.push_back(std::to_string(m_dropped.outOfRange) +
                        (m_source.format == Format::OutGauge ? " with an RPM out of range"
                                                             : " with an RPM or a redline out of range"));
    if (m_dropped.unread)
        kinds.push_back(std::to_string(m_dropped.unread) + " not read in time (the receive buffer was full)");
    const std::uint64_t total = m_dropped.Total();
    std::string text = std::to_string(total) + " " + FormatName(m_source.format) +
                       (total == 1 ? " packet was dropped: " : " packets were dropped: ");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        text += (i ? ", " : "") + kinds[i];
    return text;
}

}  // namespace telemetry
