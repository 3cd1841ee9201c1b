// The listener over the real loopback: a plain socket plays the game, and each Drain is given
// the engine's clock, so that the silence is walked without waiting for it.

#include "telemetry/TelemetryListener.h"

#include "PacketBytes.h"
#include "UdpSender.h"
#include "os/Process.h"
#include "os/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace {

using telemetry::Format;
using telemetry::Listener;
using telemetry::kSilenceMs;
using namespace telemetry_test;
using Packets = std::vector<std::vector<std::uint8_t>>;

class ListenerTest : public ::testing::Test {
protected:
    // A port of its own for each test: tests of other builds may run beside these.
    static std::uint16_t NextPort()
    {
        static unsigned next = 20000 + static_cast<unsigned>(os::ProcessId() * 7919 % 30000);
        return static_cast<std::uint16_t>(20000 + next++ % 30000);
    }

    // A socket of the test's own on a port of its own.
    static std::unique_ptr<os::UdpSocket> BindAnyPort(std::uint16_t& port)
    {
        std::string error;
        bool inUse = false;
        for (int tries = 0; tries < 100; ++tries)
            if (auto socket = os::UdpSocket::Bind("127.0.0.1", port = NextPort(), error, inUse))
                return socket;
        ADD_FAILURE() << error;
        return nullptr;
    }

    std::unique_ptr<Listener> Open(Format format, std::optional<double> redline = {},
                                   const std::string& address = "127.0.0.1")
    {
        std::string error;
        for (int tries = 0; tries < 100; ++tries) {
            m_port = NextPort();
            if (auto listener = Listener::Open({format, address, m_port}, redline, error))
                return listener;
        }
        ADD_FAILURE() << error;
        return nullptr;
    }

    // Sends the packets and drains at `nowMs` until all have been read.
    void Play(Listener& listener, const Packets& packets, std::uint64_t nowMs, const std::string& address = "127.0.0.1")
    {
        const std::uint64_t expected = listener.Received() + packets.size();
        for (const auto& packet : packets)
            ASSERT_TRUE(SendDatagram(address, m_port, packet));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (listener.Drain(nowMs); listener.Received() < expected; listener.Drain(nowMs)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the packets never arrived";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(listener.Received(), expected);
    }

    static int Throttle(const Listener& listener, std::uint64_t nowMs)
    {
        const auto sample = listener.Current(nowMs);
        return sample ? sample->throttle : -1;
    }

    std::uint16_t m_port = 0;
};

TEST_F(ListenerTest, TheNewestGoodPacketCountsUntilTheGameIsSilentForTwoSeconds)
{
    const auto listener = Open(Format::OutGauge, 7000);
    ASSERT_TRUE(listener);
    const std::string waiting = "Waiting for OutGauge on " + std::to_string(m_port);
    listener->Drain(10000);
    EXPECT_FALSE(listener->Current(10000));
    EXPECT_EQ(listener->StatusText(10000), waiting);

    Play(*listener, {OutGauge(1000), OutGauge(3500.9f)}, 10000);
    const auto sample = listener->Current(10000);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->throttle, 50);
    EXPECT_EQ(sample->rpm, 3500);
    EXPECT_EQ(listener->StatusText(10000), "RPM = 3500, OutGauge");
    // The packet arrived at 10000 at the latest (just before, if it waited a millisecond).
    EXPECT_EQ(Throttle(*listener, 10000 + kSilenceMs - 500), 50);
    EXPECT_FALSE(listener->Current(10000 + kSilenceMs));
    EXPECT_EQ(listener->StatusText(10000 + kSilenceMs), waiting);

    // A draining with nothing new changes nothing; the game coming back does.
    listener->Drain(10000 + kSilenceMs);
    EXPECT_FALSE(listener->Current(10000 + kSilenceMs));
    Play(*listener, {OutGauge(7000)}, 30000);
    EXPECT_EQ(Throttle(*listener, 30000), 100);
    EXPECT_EQ(listener->Dropped().Total(), 0u);
    EXPECT_EQ(listener->DroppedText(), "");
}

TEST_F(ListenerTest, TheRedlineIsThePacketsThenTheUsersThenTheHighestRpmSeen)
{
    // The packet's own redline wins over --redline; without one --redline counts.
    const auto forza = Open(Format::Forza, 5000);
    ASSERT_TRUE(forza);
    Play(*forza, {Forza(4000, 8000)}, 1000);
    EXPECT_EQ(Throttle(*forza, 1000), 50);
    Play(*forza, {Forza(4000, 0)}, 1000);
    EXPECT_EQ(Throttle(*forza, 1000), 80);

    const auto codemasters = Open(Format::Codemasters);
    ASSERT_TRUE(codemasters);
    Play(*codemasters, {Codemasters(300, 600)}, 1000);
    EXPECT_EQ(Throttle(*codemasters, 1000), 50);

    // Neither: the highest RPM so far, but not below kLeastRedline.
    const auto outgauge = Open(Format::OutGauge);
    ASSERT_TRUE(outgauge);
    Play(*outgauge, {OutGauge(1000)}, 1000);
    EXPECT_EQ(Throttle(*outgauge, 1000), 1000 * 100 / static_cast<int>(telemetry::kLeastRedline));
    Play(*outgauge, {OutGauge(6000)}, 1000);
    EXPECT_EQ(Throttle(*outgauge, 1000), 100);
    Play(*outgauge, {OutGauge(3000)}, 1000);
    EXPECT_EQ(Throttle(*outgauge, 1000), 50);
}

TEST_F(ListenerTest, AGameInItsMenusIsWaitedForLikeASilentOne)
{
    const auto listener = Open(Format::Forza);
    ASSERT_TRUE(listener);
    Play(*listener, {Forza(4000, 8000)}, 10000);
    Play(*listener, {Forza(0, 8000, 0), Forza(0, 8000, 0)}, 11000);
    Play(*listener, {Forza(0, 8000, 0)}, 11900);
    EXPECT_EQ(Throttle(*listener, 11900), 50);
    EXPECT_EQ(listener->StatusText(10000 + kSilenceMs), "Waiting for Forza on " + std::to_string(m_port));
    EXPECT_EQ(listener->Dropped().Total(), 0u);
}

TEST_F(ListenerTest, DroppedPacketsAreCountedByKindAndLeaveTheGoodReading)
{
    const auto listener = Open(Format::OutGauge, 8000);
    ASSERT_TRUE(listener);
    Play(*listener, {OutGauge(4000)}, 1000);
    Play(*listener,
         {OutGauge(4000, 10), OutGauge(4000, 0), OutGauge(4000, 91), Codemasters(300, 800), Forza(3000, 8000),
          std::vector<std::uint8_t>(3000, 0x41), OutGauge(std::numeric_limits<float>::quiet_NaN())},
         1000);
    EXPECT_EQ(Throttle(*listener, 1000), 50);
    EXPECT_EQ(listener->Dropped().tooShort, 3u);
    EXPECT_EQ(listener->Dropped().otherGame, 3u);  // the 3000 bytes too, though the buffer held less
    EXPECT_EQ(listener->Dropped().outOfRange, 1u);
    EXPECT_EQ(listener->DroppedText(),
              "7 OutGauge packets were dropped: 3 too short, 3 of another game, 1 with an RPM out of range");

    const auto forza = Open(Format::Forza);
    ASSERT_TRUE(forza);
    Play(*forza, {Forza(3000, -1)}, 1000);
    EXPECT_FALSE(forza->Current(1000));
    EXPECT_EQ(forza->DroppedText(), "1 Forza packet was dropped: 1 with an RPM or a redline out of range");
}

TEST_F(ListenerTest, WhileEveryPacketIsDroppedTheStatusLineSaysWhy)
{
    const struct {
        Format format;
        std::vector<std::uint8_t> packet;
        const char* said;
    } cases[] = {
        {Format::Codemasters, std::vector<std::uint8_t>(100), "Dropped: packets too short"},
        {Format::OutGauge, Forza(3000, 8000), "Dropped: another game's packets"},
        {Format::Forza, Forza(3000, -1), "Dropped: bad RPM or redline"},
        {Format::OutGauge, OutGauge(std::numeric_limits<float>::quiet_NaN()), "Dropped: RPM out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const auto listener = Open(c.format);
        ASSERT_TRUE(listener);
        Play(*listener, {c.packet, c.packet}, 10000);
        EXPECT_EQ(listener->StatusText(10000 + kSilenceMs - 500), c.said);
        // Once they stop, the game is waited for as when nothing came.
        EXPECT_EQ(listener->StatusText(10000 + kSilenceMs),
                  std::string("Waiting for ") + telemetry::FormatName(c.format) + " on " + std::to_string(m_port));
    }

    // A good packet among bad ones is the game's revs for as long as it counts.
    const auto listener = Open(Format::OutGauge, 8000);
    ASSERT_TRUE(listener);
    Play(*listener, {OutGauge(4000), OutGauge(4000, 10)}, 10000);
    EXPECT_EQ(listener->StatusText(10000), "RPM = 4000, OutGauge");
    Play(*listener, {OutGauge(4000, 10)}, 11000);
    EXPECT_EQ(listener->StatusText(10000 + kSilenceMs), "Dropped: packets too short");
}

TEST_F(ListenerTest, PacketsLostInAFullReceiveBufferAreCountedWithTheirOwnReason)
{
    std::uint16_t probePort = 0;
    const auto probe = BindAnyPort(probePort);
    ASSERT_TRUE(probe);
    if (!probe->Overflowed())
        GTEST_SKIP() << "this system does not count the datagrams it drops";
    const auto listener = Open(Format::Forza);
    ASSERT_TRUE(listener);
    // Far more than the second of packets its socket holds, sent while the engine reads none.
    constexpr std::uint64_t kSent = 800;
    for (std::uint64_t i = 0; i < kSent; ++i)
        ASSERT_TRUE(SendDatagram("127.0.0.1", m_port, Forza(4000, 8000)));
    listener->Drain(1000);
    // The system tells what it dropped with the next datagram it keeps: the game's next packet.
    ASSERT_TRUE(SendDatagram("127.0.0.1", m_port, Forza(4000, 8000)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (listener->Received() + listener->Dropped().unread < kSent + 1) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the last packet never arrived";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        listener->Drain(1000);
    }
    const std::uint64_t unread = listener->Dropped().unread;
    EXPECT_GT(unread, 0u);
    EXPECT_EQ(listener->Received() + unread, kSent + 1);
    EXPECT_EQ(listener->Dropped().Total(), unread);
    EXPECT_EQ(listener->DroppedText(), std::to_string(unread) + " Forza packets were dropped: " +
                                           std::to_string(unread) + " not read in time (the receive buffer was full)");
    EXPECT_EQ(Throttle(*listener, 1000), 50);
}

TEST_F(ListenerTest, TheTimeAPacketWaitedInTheSocketCounts)
{
    if (!SystemStampsArrival())
        GTEST_SKIP() << "this system does not tell how long a datagram waited";
    // Linux starts stamping datagrams a moment after the first socket of all asks for it (later
    // still on a busy machine): a socket of the test's own holds the stamps on before the listener
    // comes, once a datagram to it is seen to age.
    std::uint16_t probePort = 0;
    const auto probe = BindAnyPort(probePort);
    ASSERT_TRUE(probe);
    os::UdpSocket::Datagram probed;
    for (int tries = 0; tries < 100 && probed.ageMs < 10; ++tries) {
        ASSERT_TRUE(SendDatagram("127.0.0.1", probePort, {0}));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::uint8_t byte = 0;
        while (probe->Receive(&byte, 1, probed) && probed.ageMs < 10) {
        }
    }
    ASSERT_GE(probed.ageMs, 10u) << "no datagram was ever stamped";

    // No --redline: OutGauge's redline is the highest RPM seen, at least kLeastRedline (4000).
    const auto listener = Open(Format::OutGauge);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(SendDatagram("127.0.0.1", m_port, OutGauge(2000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    listener->Drain(10000);
    EXPECT_EQ(Throttle(*listener, 10000), 50);
    EXPECT_FALSE(listener->Current(10000 + kSilenceMs - 300));

    // Older than the silence when read: a moment already over, though not a fault either; nor
    // do they tell the car's redline. More come than the socket holds, as from a game sending
    // while the engine is off, and those the system drops are no fault either.
    constexpr std::uint64_t kSent = 1500;
    for (std::uint64_t i = 0; i < kSent; ++i)
        ASSERT_TRUE(SendDatagram("127.0.0.1", m_port, OutGauge(8000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(kSilenceMs + 50));
    listener->Drain(20000);
    EXPECT_LT(listener->Received(), 1 + kSent) << "the socket held every packet";
    EXPECT_FALSE(listener->Current(20000));
    EXPECT_EQ(listener->Dropped().Total(), 0u);
    // The game's next packet tells what the system dropped.
    Play(*listener, {OutGauge(2000)}, 30000);
    EXPECT_EQ(Throttle(*listener, 30000), 50);
    EXPECT_EQ(listener->Dropped().Total(), 0u);
}

TEST_F(ListenerTest, APortThatCannotBeHadFailsWithTheSystemsReason)
{
    std::uint16_t port = 0;
    const auto taken = BindAnyPort(port);
    ASSERT_TRUE(taken);

    std::string error;
    EXPECT_FALSE(Listener::Open({Format::OutGauge, "127.0.0.1", port}, {}, error));
    const std::string start = "cannot listen for OutGauge on 127.0.0.1:" + std::to_string(port) + ": ";
    const std::string hint = " (is another program listening there?)";
    EXPECT_EQ(error.rfind(start, 0), 0u) << error;
    ASSERT_GT(error.size(), start.size() + hint.size()) << error;
    EXPECT_EQ(error.substr(error.size() - hint.size()), hint);
}

TEST_F(ListenerTest, AnAddressOfNoInterfaceHereIsNoMatterOfAnotherProgram)
{
    std::string error;
    const std::uint16_t port = NextPort();
    if (Listener::Open({Format::Forza, "192.0.2.1", port}, {}, error))
        GTEST_SKIP() << "this system listens on every address for one it does not have (as Wine does)";
    EXPECT_EQ(error.rfind("cannot listen for Forza on 192.0.2.1:" + std::to_string(port) + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find("another program"), std::string::npos) << error;
}

TEST_F(ListenerTest, ListensOnIPv6)
{
    std::string error;
    bool inUse = false;
    if (!os::UdpSocket::Bind("::1", 0, error, inUse))
        GTEST_SKIP() << "no IPv6 loopback here: " << error;
    const auto listener = Open(Format::Codemasters, {}, "::1");
    ASSERT_TRUE(listener);
    Play(*listener, {Codemasters(200, 800)}, 1000, "::1");
    EXPECT_EQ(Throttle(*listener, 1000), 25);
}

}  // namespace
