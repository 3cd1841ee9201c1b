#pragma once
// A UDP socket that only listens, as a game's telemetry needs it, on every system: each system's
// folder (posix/, windows/) implements this.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace os {

class UdpSocket {
public:
    // Bound to `address` (a numeric IPv4 or IPv6 address) and `port`, never blocking. Null, with
    // the system's reason in `error` ("Address already in use", "Cannot assign requested
    // address"), when it cannot be bound; `inUse` tells the first of these from the rest.
    static std::unique_ptr<UdpSocket> Bind(const std::string& address, std::uint16_t port, std::string& error,
                                           bool& inUse);
    // 4 or 6 for a numeric IPv4 ("127.0.0.1") or IPv6 ("::1") address, 0 for any other text.
    static int AddressVersion(const std::string& address);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // The port it listens on: the one asked for, or the one the system chose for port 0.
    std::uint16_t LocalPort() const;

    struct Datagram {
        // The datagram's whole size, even when the buffer held less (where the system does not
        // say how much less, as on Windows, capacity + 1).
        std::size_t size = 0;
        std::uint64_t ageMs = 0;    // how long it waited before it was read (0 where the system cannot tell)
        // How many the system dropped, its receive buffer full, since the datagram read before
        // this one (0 where the system does not tell).
        std::uint64_t droppedBefore = 0;
    };
    // Room for `datagrams` datagrams of `bytes` each to wait unread, with what the system spends
    // on each beside its bytes; as much of it as the system gives a program that asks (Linux:
    // up to net.core.rmem_max). False when the system refuses outright.
    bool SetReceiveBuffer(std::size_t datagrams, std::size_t bytes);
    // How many datagrams the system dropped, its receive buffer full, as far as it has told: it
    // tells with the next datagram it keeps, so drops after the last one read are not yet
    // counted. None where the system keeps no such count (Windows).
    std::optional<std::uint64_t> Overflowed() const;

    // The next waiting datagram into `buffer`; false when none waits (or the system cannot give
    // one now). A datagram longer than `capacity` is cut to it, its `size` still the whole.
    bool Receive(std::uint8_t* buffer, std::size_t capacity, Datagram& datagram);

private:
    struct System;
    explicit UdpSocket(std::unique_ptr<System> system);
    std::unique_ptr<System> m_system;
};

}  // namespace os
