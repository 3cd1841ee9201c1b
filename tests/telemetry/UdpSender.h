#pragma once
// A game's side of the loopback for the tests: a plain socket that sends datagrams. Each
// system's folder implements it.

#include <cstdint>
#include <string>
#include <vector>

namespace telemetry_test {

// Sends `bytes` as one datagram to `address` (numeric, IPv4 or IPv6) and `port`; false, with
// nothing sent, when the system refuses.
bool SendDatagram(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes);

// Whether the system tells how long a datagram waited before it was read (Linux does; Windows
// gives an age of 0).
bool SystemStampsArrival();

}  // namespace telemetry_test
