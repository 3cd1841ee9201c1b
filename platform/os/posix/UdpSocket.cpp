#include "os/UdpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace os {
namespace {

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

std::int64_t Nanoseconds(const timespec& at)
{
    return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

// What the kernel says beside a datagram: how long ago it stamped the datagram in, by the same
// clock it stamps with (0 without a stamp or when the clock was set back meanwhile), and its
// running count of the datagrams the socket dropped, said only once there are any.
struct Control {
    std::uint64_t ageMs = 0;
    std::optional<std::uint32_t> drops;
};

Control ReadControl(msghdr& message)
{
    Control said;
    for (cmsghdr* control = CMSG_FIRSTHDR(&message); control; control = CMSG_NXTHDR(&message, control)) {
        if (control->cmsg_level != SOL_SOCKET)
            continue;
        if (control->cmsg_type == SO_RXQ_OVFL) {
            std::uint32_t drops = 0;
            std::memcpy(&drops, CMSG_DATA(control), sizeof drops);
            said.drops = drops;
        } else if (control->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(control), sizeof stamp);
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const std::int64_t age = Nanoseconds(now) - Nanoseconds(stamp);
            said.ageMs = age > 0 ? static_cast<std::uint64_t>(age / 1'000'000) : 0;
        }
    }
    return said;
}

// `address` and `port` as the system takes them; a length of 0 when the address is not numeric.
socklen_t SocketAddress(const std::string& address, std::uint16_t port, sockaddr_storage& at)
{
    at = {};
    if (auto* v4 = reinterpret_cast<sockaddr_in*>(&at); inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        return sizeof *v4;
    }
    at = {};
    if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&at); inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        return sizeof *v6;
    }
    return 0;
}

}  // namespace

// Datagrams are taken from the kernel a batch at a time, so that a game sending hundreds a second
// costs one system call a read rather than one a datagram.
constexpr unsigned kBatch = 32;
constexpr std::size_t kBatchBytes = 2048;
// Linux charges a waiting datagram its whole buffer, not only its bytes: 1280 bytes for one of 331
// on the loopback, 832 for one of 92 (measured). A kilobyte beside each datagram's bytes covers
// what a game sends.
constexpr std::size_t kKernelBytesEach = 1024;

struct UdpSocket::System {
    int fd = -1;
    std::uint8_t data[kBatch][kBatchBytes];
    alignas(cmsghdr) char control[kBatch][CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(std::uint32_t))];
    iovec vectors[kBatch];
    mmsghdr messages[kBatch];
    unsigned count = 0;  // datagrams in the batch
    unsigned next = 0;   // the next one to hand out
    bool emptied = false;  // the last batch was not full: the kernel had no more then
    bool countsDrops = false;  // the kernel tells its count of drops (SO_RXQ_OVFL)
    std::uint32_t drops = 0;   // the kernel's count as last told; it wraps round
    std::uint64_t overflowed = 0;
};

int UdpSocket::AddressVersion(const std::string& address)
{
    sockaddr_storage at;
    if (SocketAddress(address, 0, at) == 0)
        return 0;
    return at.ss_family == AF_INET ? 4 : 6;
}

std::unique_ptr<UdpSocket> UdpSocket::Bind(const std::string& address, std::uint16_t port, std::string& error,
                                           bool& inUse)
{
    inUse = false;
    sockaddr_storage at;
    const socklen_t length = SocketAddress(address, port, at);
    if (length == 0) {
        error = Reason(EINVAL);
        return nullptr;
    }

    const int fd = ::socket(at.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = Reason(errno);
        return nullptr;
    }
    // No SO_REUSEADDR: a port another program listens on must fail here rather than share the
    // game's packets with it. Without stamps every datagram's age reads 0, which is no reason to fail;
    // nor is it that Linux begins stamping only a moment after the first socket of all asks for it.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    const bool countsDrops = ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), length) != 0) {
        const int failed = errno;
        ::close(fd);
        inUse = failed == EADDRINUSE;
        error = Reason(failed);
        return nullptr;
    }
    auto system = std::make_unique<System>();
    system->fd = fd;
    system->countsDrops = countsDrops;
    return std::unique_ptr<UdpSocket>(new UdpSocket(std::move(system)));
}

UdpSocket::UdpSocket(std::unique_ptr<System> system) : m_system(std::move(system)) {}

UdpSocket::~UdpSocket()
{
    ::close(m_system->fd);
}

std::uint16_t UdpSocket::LocalPort() const
{
    sockaddr_storage at{};
    socklen_t length = sizeof at;
    if (::getsockname(m_system->fd, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return 0;
    return ntohs(at.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(&at)->sin_port
                                         : reinterpret_cast<const sockaddr_in6*>(&at)->sin6_port);
}

bool UdpSocket::SetReceiveBuffer(std::size_t datagrams, std::size_t bytes)
{
    // Linux doubles what it is asked for, as room for its bookkeeping.
    constexpr std::size_t most = std::numeric_limits<int>::max();
    const std::size_t each = bytes + kKernelBytesEach;
    const int asked = static_cast<int>(datagrams > most / each ? most : datagrams * each / 2);
    return ::setsockopt(m_system->fd, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked) == 0;
}

std::optional<std::uint64_t> UdpSocket::Overflowed() const
{
    if (!m_system->countsDrops)
        return std::nullopt;
    return m_system->overflowed;
}

bool UdpSocket::Receive(std::uint8_t* buffer, std::size_t capacity, Datagram& datagram)
{
    System& batch = *m_system;
    if (batch.next == batch.count) {
        // A batch that was not full emptied the kernel's queue: that is the answer to this call,
        // and the next one asks again.
        if (batch.emptied) {
            batch.emptied = false;
            return false;
        }
        for (unsigned i = 0; i < kBatch; ++i) {
            batch.vectors[i] = {batch.data[i], kBatchBytes};
            batch.messages[i] = {};
            batch.messages[i].msg_hdr.msg_iov = &batch.vectors[i];
            batch.messages[i].msg_hdr.msg_iovlen = 1;
            batch.messages[i].msg_hdr.msg_control = batch.control[i];
            batch.messages[i].msg_hdr.msg_controllen = sizeof batch.control[i];
        }
        int got;
        do {
            // MSG_TRUNC: each datagram's whole length, whatever of it fitted.
            got = ::recvmmsg(batch.fd, batch.messages, kBatch, MSG_DONTWAIT | MSG_TRUNC, nullptr);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        batch.count = static_cast<unsigned>(got);
        batch.next = 0;
        batch.emptied = batch.count < kBatch;
    }
    mmsghdr& message = batch.messages[batch.next++];
    datagram.size = message.msg_len;
    const Control said = ReadControl(message.msg_hdr);
    datagram.ageMs = said.ageMs;
    // The count as the kernel took this datagram in: what it dropped since the last one it told.
    datagram.droppedBefore = 0;
    if (said.drops) {
        datagram.droppedBefore = static_cast<std::uint32_t>(*said.drops - batch.drops);
        batch.drops = *said.drops;
        batch.overflowed += datagram.droppedBefore;
    }
    std::memcpy(buffer, batch.data[batch.next - 1], std::min<std::size_t>({capacity, message.msg_len, kBatchBytes}));
    return true;
}

}  // namespace os
