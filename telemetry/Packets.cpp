#include "telemetry/Packets.h"

#include "telemetry/PacketLayouts.h"

#include <cmath>

namespace telemetry {
namespace {

constexpr double kHighestRpm = 100000;

// Why a packet of a size `format` never sends is refused: one of another format's sizes is that
// game's packet whatever its length; any other size is short of the format's least, or simply
// not its own.
Verdict WrongSize(Format format, std::size_t size)
{
    for (const Format other : layout::kFormats)
        if (other != format && layout::SendsSize(other, size))
            return Verdict::OtherGame;
    return size < layout::Sizes(format).front() ? Verdict::TooShort : Verdict::OtherGame;
}

bool Plausible(double value)
{
    return std::isfinite(value) && value >= 0 && value <= kHighestRpm;
}

template <class Game>
Parsed ReadingOf(const std::uint8_t* data)
{
    if constexpr (requires { Game::kRacing; })
        if (layout::Read(data, Game::kRacing) == 0)
            return {Verdict::NotRacing, {}};
    const double rpm = layout::Read(data, Game::kRpm);
    double redline = 0;
    if constexpr (requires { Game::kRedline; })
        redline = layout::Read(data, Game::kRedline);
    if (!Plausible(rpm) || !Plausible(redline))
        return {Verdict::OutOfRange, {}};
    return {Verdict::Reading, {rpm, redline}};
}

}  // namespace

Parsed ParsePacket(Format format, const std::uint8_t* data, std::size_t size)
{
    if (!layout::SendsSize(format, size))
        return {WrongSize(format, size), {}};
    return layout::WithLayout(format, [data](auto game) { return ReadingOf<decltype(game)>(data); });
}

}  // namespace telemetry
