#pragma once
// Game packets for the tests, each field written where the game's table puts it.

#include "telemetry/PacketLayouts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telemetry_test {

namespace layout = telemetry::layout;

class PacketBytes {
public:
    // Filled with a pattern that reads as a small but wrong float wherever a field is misplaced.
    explicit PacketBytes(std::size_t size, std::uint8_t fill = 0x41) : m_bytes(size, fill) {}

    // The game's own number, in the game's own units; what falls past the end of a short packet
    // is left out.
    PacketBytes& Set(layout::Field field, double value)
    {
        std::uint8_t whole[4] = {};
        field.unit = 1;
        const std::size_t offset = field.offset;
        field.offset = 0;
        layout::Write(whole, field, value);
        for (std::size_t i = 0; i < layout::Width(field.type) && offset + i < m_bytes.size(); ++i)
            m_bytes[offset + i] = whole[i];
        return *this;
    }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Each game's packet with an engine at `rpm` and, where the game sends one, a redline.
inline std::vector<std::uint8_t> OutGauge(float rpm, std::size_t size = layout::OutGauge::kSizes[0])
{
    return PacketBytes(size).Set(layout::OutGauge::kRpm, rpm).Bytes();
}
inline std::vector<std::uint8_t> Forza(float rpm, float redline, std::uint32_t isRaceOn = 1,
                                       std::size_t size = layout::Forza::kHorizon)
{
    using Game = layout::Forza;
    return PacketBytes(size).Set(Game::kRacing, isRaceOn).Set(Game::kRedline, redline).Set(Game::kIdle, 800)
        .Set(Game::kRpm, rpm).Bytes();
}
// Codemasters' rates are in tens of rpm.
inline std::vector<std::uint8_t> Codemasters(float rpmTens, float redlineTens,
                                             std::size_t size = layout::Codemasters::kSizes[0])
{
    using Game = layout::Codemasters;
    return PacketBytes(size).Set(Game::kRpm, rpmTens).Set(Game::kRedline, redlineTens).Set(Game::kIdle, 80).Bytes();
}

}  // namespace telemetry_test
