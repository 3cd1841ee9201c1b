/*
 * Builds telemetry packets for the replay tool and checks them the way a reader would. Encode
 * hands a Frame to one builder per game, which writes each field at the offset and type that
 * telemetry::layout gives for that game. EncodeBad starts from the good packet of the same frame
 * and spoils it in one way. GoodRpm is the matching check: the packet's size must be one the
 * layout accepts, and its RPM must lie in range. The word tables are indexed by enum value, and
 * Hex/FromHex carry packets as text.
 */
#include "Packet.h"

#include "telemetry/PacketLayouts.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace replay {

namespace {

namespace layout = telemetry::layout;

// Zeroed, so every field not written reads as 0. Gear is written one higher than Frame's, so
// neutral 0 goes out as 1. Temperatures and fuel are fixed values, and OutGauge gets neither
// redline nor idle.
Bytes OutGauge(const Frame& f)
{
    using Game = layout::OutGauge;
    Bytes b(Game::kSizes[0], 0);
    layout::Write(b.data(), Game::kTime, f.ms);
    b[Game::kCar] = 'Z', b[Game::kCar + 1] = 'R', b[Game::kCar + 2] = 'B';
    layout::Write(b.data(), Game::kGear, f.gear + 1);
    // Speed is derived from rpm and gear, 0 in neutral: 3000 rpm in second gear gives 3000 * 2 /
    // 600 = 10.
    layout::Write(b.data(), Game::kSpeed, f.gear ? f.rpm * f.gear / 600 : 0);
    layout::Write(b.data(), Game::kRpm, f.rpm);
    layout::Write(b.data(), Game::kEngineTemperature, 90);
    layout::Write(b.data(), Game::kFuel, 0.5);
    layout::Write(b.data(), Game::kOilTemperature, 90);
    layout::Write(b.data(), Game::kThrottle, f.throttle);
    return b;
}

// The size is a parameter so EncodeBad can build a Horizon-sized packet with the same fields; the
// racing flag is set to 1.
Bytes Forza(const Frame& f, std::size_t size)
{
    using Game = layout::Forza;
    Bytes b(size, 0);
    layout::Write(b.data(), Game::kRacing, 1);
    layout::Write(b.data(), Game::kTime, f.ms);
    layout::Write(b.data(), Game::kRedline, f.redline);
    layout::Write(b.data(), Game::kIdle, f.idle);
    layout::Write(b.data(), Game::kRpm, f.rpm);
    return b;
}

// Unlike OutGauge, the gear is written as Frame has it, and the redline and idle are included.
Bytes Codemasters(const Frame& f)
{
    using Game = layout::Codemasters;
    Bytes b(Game::kSizes[0], 0);
    layout::Write(b.data(), Game::kTime, f.ms);
    layout::Write(b.data(), Game::kSpeed, f.gear ? f.rpm * f.gear / 600 : 0);
    layout::Write(b.data(), Game::kThrottle, f.throttle);
    layout::Write(b.data(), Game::kGear, f.gear);
    layout::Write(b.data(), Game::kRpm, f.rpm);
    layout::Write(b.data(), Game::kRedline, f.redline);
    layout::Write(b.data(), Game::kIdle, f.idle);
    return b;
}

// The lambda receives the format's layout type and returns its RPM field, so EncodeBad and GoodRpm
// use the same offset for each game.
layout::Field RpmField(Format format)
{
    return layout::WithLayout(format, [](auto game) { return game.kRpm; });
}

}  // namespace

// Lower-cased first, so "Forza" and "FORZA" both match. Empty or unknown text gives nullopt.
std::optional<Format> ParseFormat(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (Format f : {Format::OutGauge, Format::Forza, Format::Codemasters})
        if (lower == FormatWord(f))
            return f;
    return std::nullopt;
}

const char* FormatWord(Format format)
{
    constexpr const char* kWords[] = {"outgauge", "forza", "codemasters"};
    // Indexed by enum value, so the words must stay in the order of Format's enumerators.
    return kWords[static_cast<int>(format)];
}

std::size_t PacketSize(Format format)
{
    // The first size the layout lists for the format.
    return layout::Sizes(format).front();
}

Bytes Encode(Format format, const Frame& frame)
{
    switch (format) {
    case Format::OutGauge:
        return OutGauge(frame);
    case Format::Forza:
        return Forza(frame, layout::Forza::kSled);
    case Format::Codemasters:
        return Codemasters(frame);
    }
    // Reached only for a value outside the enumerators, which gets an empty packet.
    return {};
}

std::optional<BadKind> ParseBadKind(std::string_view text)
{
    // Compared as given, so unlike ParseFormat the word must be lower case.
    for (BadKind k : {BadKind::Short, BadKind::Other, BadKind::Nan, BadKind::Negative, BadKind::Huge})
        if (text == BadKindWord(k))
            return k;
    return std::nullopt;
}

const char* BadKindWord(BadKind kind)
{
    constexpr const char* kWords[] = {"short", "other", "nan", "negative", "huge"};
    // Indexed by enum value, in the order of BadKind's enumerators.
    return kWords[static_cast<int>(kind)];
}

Bytes EncodeBad(Format format, BadKind kind, const Frame& frame)
{
    Bytes b = Encode(format, frame);
    switch (kind) {
    case BadKind::Short:
        // Integer halving: OutGauge's 92 bytes become 46.
        b.resize(b.size() / 2);
        break;
    case BadKind::Other:
        // Each format gets another game's packet of the same frame, so its RPM is still good; only
        // the size gives it away.
        if (format == Format::OutGauge)
            b = Forza(frame, layout::Forza::kSled);
        else if (format == Format::Forza)
            b = Codemasters(frame);
        else
            b = Forza(frame, layout::Forza::kHorizon);
        break;
    case BadKind::Nan:
        layout::Write(b.data(), RpmField(format), std::numeric_limits<double>::quiet_NaN());
        break;
    case BadKind::Negative:
    case BadKind::Huge: {
        // A frame of 3000 rpm gives -3000; a frame at 0 or below gives -1000, so the value is
        // always negative.
        double rpm = kind == BadKind::Huge ? 1e9 : -(frame.rpm > 0 ? frame.rpm : 1000);
        layout::Write(b.data(), RpmField(format), rpm);
        break;
    }
    }
    return b;
}

std::optional<double> GoodRpm(Format format, const Bytes& packet)
{
    // The size is checked before the RPM field is read.
    if (!layout::SendsSize(format, packet.size()))
        return std::nullopt;
    const double rpm = layout::Read(packet.data(), RpmField(format));
    // Both ends are allowed: 0 and exactly kMostRpm pass, while -1000 and 1e9 do not.
    if (!(rpm >= 0 && rpm <= kMostRpm))  // NaN fails both
        return std::nullopt;
    return rpm;
}

// Two lower-case digits per byte, high nibble first, so {0x0a, 0xff} gives "0aff"; an empty packet
// gives "".
std::string Hex(const Bytes& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// Either case is accepted, so "0aFf" gives {0x0a, 0xff}. Empty text, an odd length or any non-hex
// character gives nullopt rather than a partial result.
std::optional<Bytes> FromHex(std::string_view text)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    if (text.empty() || text.size() % 2)
        return std::nullopt;
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

}  // namespace replay
