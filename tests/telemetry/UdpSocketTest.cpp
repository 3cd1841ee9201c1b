// The listening socket beneath the telemetry: every datagram handed out once, in order, with its
// whole size, however many wait at a time.

#include "UdpSender.h"
#include "os/UdpSocket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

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

}  // namespace
