/*
 * Sends each datagram the same way as the POSIX sender, through Winsock: resolve the numeric
 * address, open a socket, send once and close it. The system is reported not to stamp arrival, so
 * tests expect an age of 0.
 */
#include "UdpSender.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace telemetry_test {

bool SendDatagram(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    // The static initializer runs WSAStartup on the first call only; if it failed, every later
    // call returns false before resolving anything.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* to = nullptr;
    if (!started || getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &to) != 0)
        return false;
    const SOCKET s = ::socket(to->ai_family, to->ai_socktype, to->ai_protocol);
    // Winsock's sendto takes an int length and a char pointer, so a send counts as whole only when
    // it returns exactly this size.
    const int size = static_cast<int>(bytes.size());
    const bool sent = s != INVALID_SOCKET &&
                      ::sendto(s, reinterpret_cast<const char*>(bytes.data()), size, 0, to->ai_addr,
                               static_cast<int>(to->ai_addrlen)) == size;
    if (s != INVALID_SOCKET)
        ::closesocket(s);
    freeaddrinfo(to);
    return sent;
}

bool SystemStampsArrival()
{
    return false;
}

}  // namespace telemetry_test
