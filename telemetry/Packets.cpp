#include "telemetry/Packets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <span>

namespace telemetry {
namespace {

constexpr double kHighestRpm = 100000;

constexpr std::size_t kOutGaugeSizes[] = {92, 96};
constexpr std::size_t kForzaSizes[] = {232, 311, 324, 331};
constexpr std::size_t kCodemastersSizes[] = {264};

std::span<const std::size_t> SizesOf(Format format)
{
    switch (format) {
    case Format::OutGauge:
        return kOutGaugeSizes;
    case Format::Forza:
        return kForzaSizes;
    case Format::Codemasters:
        return kCodemastersSizes;
    }
    return {};
}

bool Has(std::span<const std::size_t> sizes, std::size_t size)
{
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

// Why a packet of a size `format` never sends is refused: one of another format's sizes is that
// game's packet whatever its length; any other size is short of the format's least, or simply
// not its own.
Verdict WrongSize(Format format, std::size_t size)
{
    for (const Format other : {Format::OutGauge, Format::Forza, Format::Codemasters})
        if (other != format && Has(SizesOf(other), size))
            return Verdict::OtherGame;
    return size < SizesOf(format).front() ? Verdict::TooShort : Verdict::OtherGame;
}

std::uint32_t U32(const std::uint8_t* data, std::size_t at)
{
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

double F32(const std::uint8_t* data, std::size_t at)
{
    return std::bit_cast<float>(U32(data, at));
}

bool Plausible(double value)
{
    return std::isfinite(value) && value >= 0 && value <= kHighestRpm;
}

Parsed Checked(double rpm, double redline)
{
    if (!Plausible(rpm) || !Plausible(redline))
        return {Verdict::OutOfRange, {}};
    return {Verdict::Reading, {rpm, redline}};
}

}  // namespace

Parsed ParsePacket(Format format, const std::uint8_t* data, std::size_t size)
{
    if (!Has(SizesOf(format), size))
        return {WrongSize(format, size), {}};
    switch (format) {
    case Format::OutGauge:
        return Checked(F32(data, 16), 0);
    case Format::Forza:
        // IsRaceOn, an int32: 0 in the menus and while paused, when the other fields mean nothing.
        if (U32(data, 0) == 0)
            return {Verdict::NotRacing, {}};
        return Checked(F32(data, 16), F32(data, 8));
    case Format::Codemasters:
        // Rates in tens of rpm; widened first, so that a huge float stays finite and is refused.
        return Checked(F32(data, 37 * 4) * 10, F32(data, 63 * 4) * 10);
    }
    return {Verdict::OtherGame, {}};
}

}  // namespace telemetry
