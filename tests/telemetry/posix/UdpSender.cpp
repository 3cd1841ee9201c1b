#include "UdpSender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telemetry_test {

bool SendDatagram(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* to = nullptr;
    socklen_t length = 0;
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
    const int fd = ::socket(to->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool sent = ::sendto(fd, bytes.data(), bytes.size(), 0, to, length) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return sent;
}

bool SystemStampsArrival()
{
    return true;
}

}  // namespace telemetry_test
