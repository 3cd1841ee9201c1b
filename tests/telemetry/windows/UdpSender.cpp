#include "UdpSender.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace telemetry_test {

bool SendDatagram(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return false;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* to = nullptr;
    int length = 0;
    if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        to = reinterpret_cast<const sockaddr*>(&v4);
        length = sizeof v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        to = reinterpret_cast<const sockaddr*>(&v6);
        length = sizeof v6;
    } else {
        return false;
    }
    const SOCKET s = ::socket(to->sa_family, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return false;
    const int size = static_cast<int>(bytes.size());
    const bool sent = ::sendto(s, reinterpret_cast<const char*>(bytes.data()), size, 0, to, length) == size;
    ::closesocket(s);
    return sent;
}

bool SystemStampsArrival()
{
    return false;
}

}  // namespace telemetry_test
