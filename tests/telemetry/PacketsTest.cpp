// Each game's packet read from its bytes, and every way a packet is refused.

#include "telemetry/Packets.h"

#include "PacketBytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using telemetry::Format;
using telemetry::Verdict;
using namespace telemetry_test;

// Values a float can hold that no engine speed can; the rows below expect OutOfRange for each.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Passes the vector's pointer and length, so the empty case reaches ParsePacket with a size of
// zero.
telemetry::Parsed Parse(Format format, const std::vector<std::uint8_t>& bytes)
{
    return telemetry::ParsePacket(format, bytes.data(), bytes.size());
}

TEST(PacketsTest, EachGamesPacketGivesItsRpmAndRedline)
{
    struct Case {
        Format format;
        std::vector<std::uint8_t> bytes;
        double rpm;
        double redline;
    };
    // Codemasters' values are scaled by ten (345 gives 3450 rpm); OutGauge rows expect a redline
    // of 0 because its packet carries none, and each Forza size listed, 232, 311, 324 and 331
    // bytes, is accepted.
    const Case cases[] = {
        {Format::OutGauge, OutGauge(3450.5f), 3450.5, 0},
        {Format::OutGauge, OutGauge(7000, 96), 7000, 0},  // with the trailing id
        {Format::OutGauge, OutGauge(0), 0, 0},
        {Format::OutGauge, OutGauge(100000), 100000, 0},
        {Format::Forza, Forza(4000, 8000, 1, 232), 4000, 8000},
        {Format::Forza, Forza(4000.25f, 8000, 1, 311), 4000.25, 8000},
        {Format::Forza, Forza(4000, 8000, 1, 324), 4000, 8000},
        {Format::Forza, Forza(4000, 8000, 1, 331), 4000, 8000},
        {Format::Forza, Forza(900, 0, 7), 900, 0},  // any IsRaceOn but 0 races; a redline of 0 is none
        {Format::Codemasters, Codemasters(345, 750), 3450, 7500},
        {Format::Codemasters, Codemasters(0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        // Rows share a format, so the format and byte count are what name a failing row.
        SCOPED_TRACE(testing::Message() << telemetry::FormatName(c.format) << ", " << c.bytes.size() << " bytes");
        const telemetry::Parsed parsed = Parse(c.format, c.bytes);
        // A failure here returns from the whole test, skipping the remaining rows rather than
        // comparing the values of a refused packet.
        ASSERT_EQ(parsed.verdict, Verdict::Reading);
        EXPECT_DOUBLE_EQ(parsed.reading.rpm, c.rpm);
        EXPECT_DOUBLE_EQ(parsed.reading.redline, c.redline);
    }
}

// An IsRaceOn of 0 gives NotRacing even with NaN values, so racing is checked before range, yet a
// 200-byte packet is still TooShort, so size is checked first of all.
TEST(PacketsTest, APacketOfTheWrongSizeOrWithAbsurdValuesIsRefusedWithItsReason)
{
    struct Case {
        Format format;
        std::vector<std::uint8_t> bytes;
        // Only the verdict is compared. Values must be finite and from 0 to 100000: OutGauge at
        // 100000 is read but 100001 is refused, Codemasters' 10000.1 tens becomes 100001 rpm and
        // is refused, and a negative redline is refused though 0 means none.
        Verdict verdict;
    };
    // A size below the format's least is TooShort unless another game sends that size, which makes
    // it OtherGame: for Forza, 100 bytes is nobody's and so TooShort, while OutGauge's own size is
    // OtherGame; sizes above the least that are not the format's, such as 233 and 332 for Forza,
    // are OtherGame.
    const Case cases[] = {
        // Sizes: short of the format's least, or another format's, or nobody's.
        {Format::OutGauge, {}, Verdict::TooShort},
        {Format::OutGauge, OutGauge(3000, 91), Verdict::TooShort},
        {Format::OutGauge, OutGauge(3000, 93), Verdict::OtherGame},
        {Format::OutGauge, OutGauge(3000, 97), Verdict::OtherGame},
        {Format::OutGauge, Forza(3000, 8000, 1, 232), Verdict::OtherGame},
        {Format::OutGauge, Codemasters(300, 800), Verdict::OtherGame},
        {Format::Forza, OutGauge(3000), Verdict::OtherGame},  // shorter than Forza's, but OutGauge's
        {Format::Forza, OutGauge(3000, 96), Verdict::OtherGame},
        {Format::Forza, OutGauge(3000, 100), Verdict::TooShort},
        {Format::Forza, Forza(3000, 8000, 1, 231), Verdict::TooShort},
        {Format::Forza, Forza(3000, 8000, 1, 233), Verdict::OtherGame},
        {Format::Forza, Codemasters(300, 800), Verdict::OtherGame},
        {Format::Forza, Forza(3000, 8000, 1, 332), Verdict::OtherGame},
        {Format::Codemasters, Codemasters(300, 800, 263), Verdict::TooShort},
        {Format::Codemasters, Codemasters(300, 800, 64), Verdict::TooShort},  // another extradata setting
        {Format::Codemasters, OutGauge(3000), Verdict::OtherGame},
        {Format::Codemasters, Forza(3000, 8000, 1, 232), Verdict::OtherGame},
        {Format::Codemasters, Codemasters(300, 800, 265), Verdict::OtherGame},
        {Format::Codemasters, Forza(3000, 8000, 1, 331), Verdict::OtherGame},
        // The RPM and the redline.
        {Format::OutGauge, OutGauge(kNaN), Verdict::OutOfRange},
        {Format::OutGauge, OutGauge(-1), Verdict::OutOfRange},
        {Format::OutGauge, OutGauge(kInfinity), Verdict::OutOfRange},
        {Format::OutGauge, OutGauge(100001, 96), Verdict::OutOfRange},
        {Format::Forza, Forza(-kInfinity, 8000), Verdict::OutOfRange},
        {Format::Forza, Forza(3000, kNaN), Verdict::OutOfRange},
        {Format::Forza, Forza(3000, -8000), Verdict::OutOfRange},
        {Format::Forza, Forza(3000, 100001), Verdict::OutOfRange},
        {Format::Codemasters, Codemasters(10000.1f, 800), Verdict::OutOfRange},
        {Format::Codemasters, Codemasters(3e38f, 800), Verdict::OutOfRange},  // finite as a float, not times ten
        {Format::Codemasters, Codemasters(300, kNaN), Verdict::OutOfRange},
        {Format::Codemasters, Codemasters(300, -1), Verdict::OutOfRange},
        // Forza in its menus: whatever the rest holds, though not whatever the size.
        {Format::Forza, Forza(kNaN, kNaN, 0), Verdict::NotRacing},
        {Format::Forza, Forza(3000, 8000, 0, 232), Verdict::NotRacing},
        {Format::Forza, Forza(3000, 8000, 0, 200), Verdict::TooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << telemetry::FormatName(c.format) << ", " << c.bytes.size() << " bytes");
        // EXPECT rather than ASSERT, so one wrong verdict does not hide the rest.
        EXPECT_EQ(Parse(c.format, c.bytes).verdict, c.verdict);
    }
}

}  // namespace
