#include "Packet.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <limits>

namespace replay {

namespace {

constexpr std::size_t kOutGaugeSize = 92;
constexpr std::size_t kForzaSize = 232;
constexpr std::size_t kForzaHorizonSize = 324;
constexpr std::size_t kCodemastersSize = 264;

constexpr std::size_t kRpmOffset[] = {16, 16, 37 * 4};  // by Format

void PutU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutF32(Bytes& b, std::size_t at, double v)
{
    PutU32(b, at, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
}

float GetF32(const Bytes& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return std::bit_cast<float>(v);
}

std::uint32_t Millis(double ms)
{
    return static_cast<std::uint32_t>(std::llround(ms));
}

Bytes OutGauge(const Frame& f)
{
    Bytes b(kOutGaugeSize, 0);
    PutU32(b, 0, Millis(f.ms));
    b[4] = 'Z', b[5] = 'R', b[6] = 'B';
    b[10] = static_cast<std::uint8_t>(f.gear + 1);
    PutF32(b, 12, f.gear ? f.rpm * f.gear / 600 : 0);
    PutF32(b, 16, f.rpm);
    PutF32(b, 24, 90);   // engine temperature
    PutF32(b, 28, 0.5);  // fuel
    PutF32(b, 36, 90);   // oil temperature
    PutF32(b, 48, f.throttle);
    return b;
}

Bytes Forza(const Frame& f, std::size_t size)
{
    Bytes b(size, 0);
    PutU32(b, 0, 1);  // IsRaceOn
    PutU32(b, 4, Millis(f.ms));
    PutF32(b, 8, f.redline);
    PutF32(b, 12, f.idle);
    PutF32(b, 16, f.rpm);
    return b;
}

Bytes Codemasters(const Frame& f)
{
    Bytes b(kCodemastersSize, 0);
    PutF32(b, 0 * 4, f.ms / 1000);
    PutF32(b, 7 * 4, f.gear ? f.rpm * f.gear / 600 : 0);
    PutF32(b, 29 * 4, f.throttle);
    PutF32(b, 33 * 4, f.gear);
    PutF32(b, 37 * 4, f.rpm / 10);
    PutF32(b, 63 * 4, f.redline / 10);
    PutF32(b, 64 * 4, f.idle / 10);
    return b;
}

}  // namespace

std::optional<Format> ParseFormat(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (Format f : {Format::OutGauge, Format::Forza, Format::Codemasters})
        if (lower == FormatWord(f))
            return f;
    return std::nullopt;
}

const char* FormatName(Format format)
{
    constexpr const char* kNames[] = {"OutGauge", "Forza", "Codemasters"};
    return kNames[static_cast<int>(format)];
}

const char* FormatWord(Format format)
{
    constexpr const char* kWords[] = {"outgauge", "forza", "codemasters"};
    return kWords[static_cast<int>(format)];
}

std::size_t PacketSize(Format format)
{
    constexpr std::size_t kSizes[] = {kOutGaugeSize, kForzaSize, kCodemastersSize};
    return kSizes[static_cast<int>(format)];
}

Bytes Encode(Format format, const Frame& frame)
{
    switch (format) {
    case Format::OutGauge:
        return OutGauge(frame);
    case Format::Forza:
        return Forza(frame, kForzaSize);
    case Format::Codemasters:
        return Codemasters(frame);
    }
    return {};
}

std::optional<BadKind> ParseBadKind(std::string_view text)
{
    for (BadKind k : {BadKind::Short, BadKind::Other, BadKind::Nan, BadKind::Negative, BadKind::Huge})
        if (text == BadKindWord(k))
            return k;
    return std::nullopt;
}

const char* BadKindWord(BadKind kind)
{
    constexpr const char* kWords[] = {"short", "other", "nan", "negative", "huge"};
    return kWords[static_cast<int>(kind)];
}

Bytes EncodeBad(Format format, BadKind kind, const Frame& frame)
{
    Bytes b = Encode(format, frame);
    const std::size_t at = kRpmOffset[static_cast<int>(format)];
    switch (kind) {
    case BadKind::Short:
        b.resize(b.size() / 2);
        break;
    case BadKind::Other:
        if (format == Format::OutGauge)
            b = Forza(frame, kForzaSize);
        else if (format == Format::Forza)
            b = Codemasters(frame);
        else
            b = Forza(frame, kForzaHorizonSize);
        break;
    case BadKind::Nan:
        PutF32(b, at, std::numeric_limits<double>::quiet_NaN());
        break;
    case BadKind::Negative:
    case BadKind::Huge: {
        double rpm = kind == BadKind::Huge ? 1e9 : -(frame.rpm > 0 ? frame.rpm : 1000);
        PutF32(b, at, format == Format::Codemasters ? rpm / 10 : rpm);
        break;
    }
    }
    return b;
}

std::optional<double> GoodRpm(Format format, const Bytes& packet)
{
    const bool sized = format == Format::OutGauge ? packet.size() == 92 || packet.size() == 96
                       : format == Format::Forza  ? packet.size() == kForzaSize || packet.size() == 311 ||
                                                       packet.size() == kForzaHorizonSize || packet.size() == 331
                                                  : packet.size() == kCodemastersSize;
    if (!sized)
        return std::nullopt;
    double rpm = GetF32(packet, kRpmOffset[static_cast<int>(format)]);
    if (format == Format::Codemasters)
        rpm *= 10;
    if (!(rpm >= 0 && rpm <= kMostRpm))  // NaN fails both
        return std::nullopt;
    return rpm;
}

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
