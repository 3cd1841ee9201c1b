#pragma once
// Where each game keeps its fields: one table a format, which the listener reads (Packets.cpp),
// and telemetry-replay and the tests' game write. Every game sends little-endian, and a packet is
// read and written field by field, never by laying a structure over the bytes.
// A new format is its table here and its lines in kFormats and WithLayout, beside its name and
// port in TelemetrySource; ParsePacket reads it as it reads the others.

#include "telemetry/TelemetrySource.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace telemetry::layout {

enum class Type { U8, U32, F32 };

struct Field {
    std::size_t offset;
    Type type;
    double unit = 1;  // ours (rpm, ms) in one of the game's
};

constexpr std::size_t Width(Type type)
{
    return type == Type::U8 ? 1 : 4;
}

// A packet that is an array of floats.
constexpr Field Float(std::size_t index, double unit = 1)
{
    return {index * 4, Type::F32, unit};
}

// Each table lists its packet's sizes, least first, and its fields. ParsePacket reads kRpm, and
// kRedline and kRacing where a table has them.

// Live for Speed's and BeamNG.drive's OutGauge: 92 bytes, 96 when the game adds its id. No redline.
struct OutGauge {
    static constexpr std::size_t kSizes[] = {92, 96};
    static constexpr Field kTime{0, Type::U32};  // ms
    static constexpr std::size_t kCar = 4;       // four characters
    static constexpr Field kGear{10, Type::U8};  // 0 reverse, 1 neutral, 2 first
    static constexpr Field kSpeed{12, Type::F32};
    static constexpr Field kRpm{16, Type::F32};
    static constexpr Field kEngineTemperature{24, Type::F32};
    static constexpr Field kFuel{28, Type::F32};  // 0..1
    static constexpr Field kOilTemperature{36, Type::F32};
    static constexpr Field kThrottle{48, Type::F32};  // 0..1
};

// The Forza games' "Data Out": the Sled, or the Dash (311 bytes, 324 in Horizon, 331), which
// begins with the Sled.
struct Forza {
    static constexpr std::size_t kSled = 232;
    static constexpr std::size_t kHorizon = 324;
    static constexpr std::size_t kSizes[] = {kSled, 311, kHorizon, 331};
    // IsRaceOn: 0 in the menus and while paused, when the other fields mean nothing.
    static constexpr Field kRacing{0, Type::U32};
    static constexpr Field kTime{4, Type::U32};     // TimestampMS
    static constexpr Field kRedline{8, Type::F32};  // EngineMaxRpm
    static constexpr Field kIdle{12, Type::F32};    // EngineIdleRpm
    static constexpr Field kRpm{16, Type::F32};     // CurrentEngineRpm
};

// Codemasters' games with extradata=3: 66 floats, the engine's rates in tens of rpm.
struct Codemasters {
    static constexpr std::size_t kSizes[] = {264};
    static constexpr Field kTime = Float(0, 1000);  // s
    static constexpr Field kSpeed = Float(7);       // m/s
    static constexpr Field kThrottle = Float(29);   // 0..1
    static constexpr Field kGear = Float(33);       // 0 neutral, 1 first
    static constexpr Field kRpm = Float(37, 10);
    static constexpr Field kRedline = Float(63, 10);
    static constexpr Field kIdle = Float(64, 10);
};

inline constexpr Format kFormats[] = {Format::OutGauge, Format::Forza, Format::Codemasters};

// use(the format's table), as use(OutGauge{}).
template <class Use>
constexpr decltype(auto) WithLayout(Format format, Use&& use)
{
    switch (format) {
    case Format::OutGauge:
        break;
    case Format::Forza:
        return use(Forza{});
    case Format::Codemasters:
        return use(Codemasters{});
    }
    return use(OutGauge{});
}

constexpr std::span<const std::size_t> Sizes(Format format)
{
    return WithLayout(format, [](auto game) { return std::span<const std::size_t>(decltype(game)::kSizes); });
}

constexpr bool SendsSize(Format format, std::size_t size)
{
    const auto sizes = Sizes(format);
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

constexpr std::uint32_t LoadU32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

constexpr void StoreU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The field of a packet long enough to hold it, in our units. Widened before the unit applies,
// so that a huge float stays finite and is refused rather than overflowing.
constexpr double Read(const std::uint8_t* packet, Field field)
{
    const std::uint8_t* at = packet + field.offset;
    double value = 0;
    switch (field.type) {
    case Type::U8:
        value = at[0];
        break;
    case Type::U32:
        value = LoadU32(at);
        break;
    case Type::F32:
        value = std::bit_cast<float>(LoadU32(at));
        break;
    }
    return value * field.unit;
}

// Writes `value`, in our units, into a packet long enough to hold the field; whole-number fields
// take it rounded to the nearest.
inline void Write(std::uint8_t* packet, Field field, double value)
{
    std::uint8_t* at = packet + field.offset;
    const double raw = value / field.unit;
    switch (field.type) {
    case Type::U8:
        at[0] = static_cast<std::uint8_t>(std::llround(raw));
        break;
    case Type::U32:
        StoreU32(at, static_cast<std::uint32_t>(std::llround(raw)));
        break;
    case Type::F32:
        StoreU32(at, std::bit_cast<std::uint32_t>(static_cast<float>(raw)));
        break;
    }
}

}  // namespace telemetry::layout
