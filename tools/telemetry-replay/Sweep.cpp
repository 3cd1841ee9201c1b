/*
 * Builds a recording from a sweep script. MakeRecording strips comments and splits each line into
 * words, then passes them to one Maker. Maker's Step parses the verb and either changes shared
 * state (rate, redline, idle, gear, current rpm, time cursor) or emits packets through Run or the
 * bad loop. Because that state carries over, order matters: rate affects only later steps, and
 * shift changes the gear and revs later packets carry. The first error stops the sweep with its
 * line number.
 */
#include "Sweep.h"
#include "text/Printable.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace replay {

namespace {

// Cap on packets in one recording, checked before each batch so a failing step adds none.
constexpr std::size_t kMostPackets = 1'000'000;

std::optional<double> Number(const std::string& word)
{
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    // Refuses empty words, text after the number, and infinities or NaN.
    if (word.empty() || *end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> Rpm(const std::string& word)
{
    auto v = Number(word);
    return v && *v >= 0 && *v <= kMostRpm ? v : std::nullopt;
}

// "2s", "1.5s", "250ms" in ms; up to an hour.
std::optional<double> Time(const std::string& word)
{
    std::size_t digits = word.size();
    double unit = 0;
    // "ms" is tested before "s" because every ms word also ends in s; a word with neither suffix
    // keeps unit 0 and fails. E.g. "1.5s" gives 1.5 × 1000 = 1500 ms.
    if (word.ends_with("ms"))
        digits -= 2, unit = 1;
    else if (word.ends_with("s"))
        digits -= 1, unit = 1000;
    auto v = unit ? Number(word.substr(0, digits)) : std::nullopt;
    // The time must be above zero and at most 3'600'000 ms, one hour.
    return v && *v > 0 && *v * unit <= 3'600'000 ? std::optional<double>(*v * unit) : std::nullopt;
}

class Maker {
public:
    explicit Maker(Format format) { m_recording.format = format; }

    // Empty, or what is wrong with the line.
    std::string Step(const std::vector<std::string>& w, const std::string& line);
    Recording Take() { return std::move(m_recording); }

private:
    std::string Run(double ms, double from, double to, double throttle);
    void Send(double ms, std::vector<std::uint8_t> bytes, std::string comment);
    std::string Gear() const { return m_gear ? "gear " + std::to_string(m_gear) : "neutral"; }

    Recording m_recording;
    int m_rate = 60;
    // m_rpm is the revs of the last packet or shift; m_atMs is when the next step starts.
    double m_redline = 0, m_idle = 0, m_rpm = 0, m_atMs = 0;
    int m_gear = 0;
    // Sweep lines read since the last packet, attached to the next packet as its comment lines.
    std::string m_above;
};

void Maker::Send(double ms, std::vector<std::uint8_t> bytes, std::string comment)
{
    // A moved-from string has no guaranteed contents, so it is cleared for the next packet.
    m_recording.entries.push_back({ms, std::move(bytes), std::move(comment), std::move(m_above)});
    m_above.clear();
}

// round(ms × rate) packets from `from` to `to` rpm; the next step starts `ms` later.
std::string Maker::Run(double ms, double from, double to, double throttle)
{
    // E.g. 1s at rate 60 gives 60 packets; 10ms at 60 rounds to 1, while 5ms rounds to 0 and is
    // refused.
    const long long count = std::llround(ms * m_rate / 1000);
    if (count < 1)
        return "shorter than one packet at " + std::to_string(m_rate) + " a second";
    if (m_recording.entries.size() + static_cast<std::size_t>(count) > kMostPackets)
        return "more than " + std::to_string(kMostPackets) + " packets in all";
    for (long long k = 0; k < count; ++k) {
        // Both ends are sent: for pull 2000 4000 over 1s at 60, k runs 0 to 59 and rpm is 2000 +
        // 2000·k/59, so 2000 first, 4000 last. A single packet takes `to`, avoiding a division by
        // zero.
        m_rpm = std::round(count == 1 ? to : from + (to - from) * static_cast<double>(k) / static_cast<double>(count - 1));
        Frame frame{m_atMs + static_cast<double>(k) * 1000 / m_rate, m_rpm, m_gear, m_redline, m_idle, throttle};
        Send(frame.ms, Encode(m_recording.format, frame), std::to_string(static_cast<long long>(m_rpm)) + " rpm, " + Gear());
    }
    // The next step starts ms after this one's start, which is 1000/rate after its last packet
    // when the count is exact.
    m_atMs += ms;
    return {};
}

std::string Maker::Step(const std::vector<std::string>& w, const std::string& line)
{
    const std::string& verb = w[0];
    const auto n = w.size();
    // Every step line, whether it sends or not, joins the pending block; lines from rate, redline,
    // shift or pause wait there until the next packet.
    m_above += (m_above.empty() ? "" : "\n") + line;
    if (verb == "rate") {
        auto v = n == 2 ? Number(w[1]) : std::nullopt;
        if (!v || *v < 1 || *v > 1000 || *v != std::floor(*v))
            return "\"rate N\" takes a whole number of packets a second, 1 to 1000";
        m_rate = static_cast<int>(*v);
        return {};
    }
    if (verb == "redline") {
        auto v = n == 2 ? Rpm(w[1]) : std::nullopt;
        if (!v)
            return "\"redline RPM\" takes an RPM from 0 to 100000";
        m_redline = *v;
        return {};
    }
    if (verb == "idle" || verb == "hold") {
        auto rpm = n == 4 ? Rpm(w[1]) : std::nullopt;
        auto ms = n == 4 && w[2] == "for" ? Time(w[3]) : std::nullopt;
        if (!rpm || !ms)
            return "\"" + verb + " RPM for TIME\": RPM 0 to 100000, TIME such as 2s or 500ms";
        if (verb == "idle")
            m_gear = 0, m_idle = *rpm;
        else
            m_gear = std::max(m_gear, 1);
        // Idle goes to neutral and sets the idle rpm later frames carry, throttle 0; hold keeps
        // the gear, moving to first only from neutral, throttle 0.5.
        return Run(*ms, *rpm, *rpm, verb == "idle" ? 0 : 0.5);
    }
    if (verb == "pull") {
        auto from = n == 5 ? Rpm(w[1]) : std::nullopt;
        auto to = n == 5 ? Rpm(w[2]) : std::nullopt;
        auto ms = n == 5 && w[3] == "over" ? Time(w[4]) : std::nullopt;
        if (!from || !to || !ms)
            return "\"pull FROM TO over TIME\": RPMs 0 to 100000, TIME such as 3s or 500ms";
        m_gear = std::max(m_gear, 1);
        // Full throttle when the revs rise or stay level, none when they fall.
        return Run(*ms, *from, *to, *to >= *from ? 1 : 0);
    }
    if (verb == "shift") {
        auto rpm = n == 2 ? Rpm(w[1]) : std::nullopt;
        if (!rpm)
            return "\"shift RPM\" takes the RPM after the gear change, 0 to 100000";
        // Sends nothing; the new gear and rpm reach the next bad packets, while hold and pull set
        // their own revs.
        ++m_gear;
        m_rpm = *rpm;
        return {};
    }
    if (verb == "pause") {
        auto ms = n == 2 ? Time(w[1]) : std::nullopt;
        if (!ms)
            return "\"pause TIME\" takes a time such as 3s or 500ms";
        m_atMs += *ms;
        return {};
    }
    if (verb == "bad") {
        auto kind = n == 3 ? ParseBadKind(w[1]) : std::nullopt;
        auto count = n == 3 ? Number(w[2]) : std::nullopt;
        if (!kind || !count || *count < 1 || *count > 100000 || *count != std::floor(*count))
            return "\"bad KIND COUNT\": KIND short, other, nan, negative or huge; COUNT 1 to 100000";
        if (m_recording.entries.size() + static_cast<std::size_t>(*count) > kMostPackets)
            return "more than " + std::to_string(kMostPackets) + " packets in all";
        for (int k = 0; k < static_cast<int>(*count); ++k) {
            // Bad packets carry the current revs, gear, redline and idle, with throttle 0.
            Frame frame{m_atMs + k * 1000.0 / m_rate, m_rpm, m_gear, m_redline, m_idle, 0};
            auto bytes = EncodeBad(m_recording.format, *kind, frame);
            std::string comment = std::string("bad ") + BadKindWord(*kind) + ", " + std::to_string(bytes.size()) + " bytes";
            Send(frame.ms, std::move(bytes), std::move(comment));
        }
        // The cursor moves on COUNT packets' worth: 30 bad packets at 60 a second take 500 ms.
        m_atMs += *count * 1000 / m_rate;
        return {};
    }
    return "unknown step " + text::Quoted(verb) + " (rate, redline, idle, hold, pull, shift, pause, bad)";
}

}  // namespace

std::optional<Recording> MakeRecording(Format format, const std::string& sweep, std::string& error)
{
    Maker maker(format);
    std::istringstream lines(sweep);
    std::string line;
    // Numbered from 1, counting blank and comment lines, so the number matches the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        // Rejoined with single spaces, so the comment block holds the step in one normal form.
        std::string step;
        for (const auto& word : words)
            step += (step.empty() ? "" : " ") + word;
        if (std::string why = maker.Step(words, "line " + std::to_string(number) + ": " + step); !why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    Recording recording = maker.Take();
    // A sweep of only non-sending steps, or an empty one, is refused.
    if (recording.entries.empty()) {
        error = "the sweep sends no packet";
        return std::nullopt;
    }
    return recording;
}

}  // namespace replay
