// The listening socket beneath the telemetry: every datagram handed out once, in order, with its
// whole size, however many wait at a time; as many as its receive buffer was sized for kept while
// nothing reads, and those the system drops beyond them counted where it tells.

#include "UdpSender.h"
#include "os/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<os::UdpSocket> BindLoopback()
{
    std::string error;
    bool inUse = false;
    auto socket = os::UdpSocket::Bind("127.0.0.1", 0, error, inUse);
    EXPECT_NE(socket, nullptr) << error;
    return socket;
}

// Reads every datagram that waits, and goes on until one of `last` bytes has been read (or a few
// seconds have passed); how many were read.
std::size_t ReadThrough(os::UdpSocket& socket, std::size_t last)
{
    std::uint8_t buffer[2048];
    os::UdpSocket::Datagram datagram;
    std::size_t read = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (bool seen = false; !seen;) {
        while (socket.Receive(buffer, sizeof buffer, datagram)) {
            ++read;
            seen = seen || datagram.size == last;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "no datagram of " << last << " bytes arrived";
            break;
        }
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return read;
}

TEST(UdpSocket, EveryWaitingDatagramIsReadOnceInOrderWithItsWholeSize)
{
    std::string error;
    bool inUse = false;
    auto socket = os::UdpSocket::Bind("127.0.0.1", 0, error, inUse);
    ASSERT_NE(socket, nullptr) << error;
    const std::uint16_t port = socket->LocalPort();
    ASSERT_NE(port, 0);

    // More than any one read from the system takes, and one larger than the reader's buffer.
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < 100; ++i)
        sizes.push_back(10 + i);
    sizes.push_back(3000);
    for (std::size_t size : sizes)
        ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", port, std::vector<std::uint8_t>(size, std::uint8_t(size))));

    std::uint8_t buffer[2048];
    os::UdpSocket::Datagram datagram;
    std::vector<std::size_t> read;
    for (int tries = 0; tries < 1000 && read.size() < sizes.size(); ++tries) {
        while (socket->Receive(buffer, sizeof buffer, datagram)) {
            read.push_back(datagram.size);
            if (datagram.size <= sizeof buffer) {
                ASSERT_EQ(buffer[0], std::uint8_t(datagram.size)) << "datagram " << read.size();
            }
        }
    }
    // Windows tells only that the last one was larger than the buffer.
    ASSERT_EQ(read.size(), sizes.size());
    EXPECT_GT(read.back(), sizeof buffer);
    read.back() = sizes.back();
    EXPECT_EQ(read, sizes);

    // Once the queue is empty a read says so; a datagram sent after is read on the next one.
    EXPECT_FALSE(socket->Receive(buffer, sizeof buffer, datagram));
    ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", port, {7, 7, 7}));
    bool got = false;
    for (int tries = 0; tries < 1000 && !got; ++tries)
        got = socket->Receive(buffer, sizeof buffer, datagram);
    EXPECT_TRUE(got);
    EXPECT_EQ(datagram.size, 3u);
}

TEST(UdpSocket, KeepsAsManyDatagramsAsItsReceiveBufferWasSizedFor)
{
    const auto socket = BindLoopback();
    ASSERT_NE(socket, nullptr);
    // Forza's largest packet, the size the telemetry sizes its buffer by.
    constexpr std::size_t kSent = 100, kSize = 331;
    ASSERT_TRUE(socket->SetReceiveBuffer(kSent, kSize));
    for (std::size_t i = 0; i < kSent; ++i)
        ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", socket->LocalPort(), std::vector<std::uint8_t>(kSize)));
    ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", socket->LocalPort(), {1}));
    EXPECT_EQ(ReadThrough(*socket, 1), kSent + 1);
    EXPECT_EQ(socket->Overflowed().value_or(0), 0u);
}

TEST(UdpSocket, DatagramsDroppedInAFullReceiveBufferAreCounted)
{
    const auto socket = BindLoopback();
    ASSERT_NE(socket, nullptr);
    if (!socket->Overflowed())
        GTEST_SKIP() << "this system does not count the datagrams it drops";
    EXPECT_EQ(*socket->Overflowed(), 0u);
    ASSERT_TRUE(socket->SetReceiveBuffer(2, 200));
    constexpr std::size_t kSent = 50;
    for (std::size_t i = 0; i < kSent; ++i)
        ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", socket->LocalPort(), std::vector<std::uint8_t>(200)));
    // The system tells what it dropped with the next datagram it keeps, so one more is sent once
    // the buffer has been read empty.
    std::size_t read = ReadThrough(*socket, 200);
    ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", socket->LocalPort(), {1}));
    read += ReadThrough(*socket, 1);
    EXPECT_GT(*socket->Overflowed(), 0u);
    EXPECT_EQ(read + *socket->Overflowed(), kSent + 1);
}

}  // namespace
