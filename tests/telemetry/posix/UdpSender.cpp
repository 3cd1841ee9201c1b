/*
 * Sends each test datagram from a fresh POSIX socket that is closed again before returning. The
 * numeric address is resolved with getaddrinfo, and the system is reported to stamp each
 * datagram's arrival.
 */
#include "UdpSender.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telemetry_test {

bool SendDatagram(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* to = nullptr;
    // With AI_NUMERICHOST and AI_NUMERICSERV no name lookup takes place, so an address or port
    // that is not numeric fails here and nothing is sent.
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &to) != 0)
        return false;
    const int fd = ::socket(to->ai_family, to->ai_socktype | SOCK_CLOEXEC, to->ai_protocol);
    // Only a send of every byte counts as success, and a failed socket short-circuits so sendto
    // never sees -1.
    const bool sent = fd >= 0 && ::sendto(fd, bytes.data(), bytes.size(), 0, to->ai_addr, to->ai_addrlen) ==
                                     static_cast<ssize_t>(bytes.size());
    if (fd >= 0)
        ::close(fd);
    freeaddrinfo(to);
    return sent;
}

bool SystemStampsArrival()
{
    return true;
}

}  // namespace telemetry_test
