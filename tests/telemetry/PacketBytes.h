#pragma once
// Game packets for the tests, built byte by byte in the little-endian order every game sends.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace telemetry_test {

class PacketBytes {
public:
    // Filled with a pattern that reads as a small but wrong float wherever a field is misplaced.
    explicit PacketBytes(std::size_t size, std::uint8_t fill = 0x41) : m_bytes(size, fill) {}

    // What falls past the end of a short packet is left out.
    PacketBytes& U32(std::size_t at, std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4 && at + i < m_bytes.size(); ++i)
            m_bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    PacketBytes& F32(std::size_t at, float value) { return U32(at, std::bit_cast<std::uint32_t>(value)); }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Each game's packet with an engine at `rpm` and, where the game sends one, a redline.
inline std::vector<std::uint8_t> OutGauge(float rpm, std::size_t size = 92)
{
    return PacketBytes(size).F32(16, rpm).Bytes();
}
inline std::vector<std::uint8_t> Forza(float rpm, float redline, std::uint32_t isRaceOn = 1, std::size_t size = 324)
{
    return PacketBytes(size).U32(0, isRaceOn).F32(8, redline).F32(12, 800).F32(16, rpm).Bytes();
}
// Codemasters' rates are in tens of rpm.
inline std::vector<std::uint8_t> Codemasters(float rpmTens, float redlineTens, std::size_t size = 264)
{
    return PacketBytes(size).F32(37 * 4, rpmTens).F32(63 * 4, redlineTens).F32(64 * 4, 80).Bytes();
}

}  // namespace telemetry_test
