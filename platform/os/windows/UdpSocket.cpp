#include "os/UdpSocket.h"

#include <algorithm>
#include <string>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace os {
namespace {

// The system's own sentence for a Winsock error, in English where the system has it, without
// the full stop and line break it ends in.
std::string Reason(int code)
{
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD n = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                             reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0)
        n = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (n > 0) {
        while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.'))
            --n;
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), reason.data(), bytes, nullptr, nullptr);
    }
    LocalFree(text);
    if (!reason.empty())
        return reason;
    // Some systems (Wine) have no sentence for Winsock's errors: the commonest in plain words.
    switch (code) {
    case WSAEADDRINUSE:
        return "Address already in use";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address";
    case WSAEACCES:
        return "Permission denied";
    case WSAEAFNOSUPPORT:
        return "Address family not supported";
    case WSAEINVAL:
        return "Invalid argument";
    default:
        return "Winsock error " + std::to_string(code);
    }
}

// Winsock is started once, on first use, and left running until the process ends.
int Started()
{
    static const int result = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return result;
}

// `address` and `port` as the system takes them; a length of 0 when the address is not numeric.
int SocketAddress(const std::string& address, std::uint16_t port, sockaddr_storage& at)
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

struct UdpSocket::System {
    SOCKET socket = INVALID_SOCKET;
};

int UdpSocket::AddressVersion(const std::string& address)
{
    sockaddr_storage at;
    if (Started() != 0 || SocketAddress(address, 0, at) == 0)
        return 0;
    return at.ss_family == AF_INET ? 4 : 6;
}

std::unique_ptr<UdpSocket> UdpSocket::Bind(const std::string& address, std::uint16_t port, std::string& error,
                                           bool& inUse)
{
    inUse = false;
    if (const int failed = Started(); failed != 0) {
        error = Reason(failed);
        return nullptr;
    }
    sockaddr_storage at;
    const int length = SocketAddress(address, port, at);
    if (length == 0) {
        error = Reason(WSAEINVAL);
        return nullptr;
    }

    const SOCKET s = ::socket(at.ss_family, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        error = Reason(WSAGetLastError());
        return nullptr;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // Windows lets a second socket take a port unless the first holds it exclusively: a port
    // another program listens on must fail here, as it does on Linux.
    const BOOL on = TRUE;
    u_long nonBlocking = 1;
    if (::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&at), length) != 0 ||
        ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        const int failed = WSAGetLastError();
        ::closesocket(s);
        // A port another socket holds exclusively answers WSAEACCES rather than WSAEADDRINUSE.
        inUse = failed == WSAEADDRINUSE || failed == WSAEACCES;
        error = Reason(failed);
        return nullptr;
    }
    auto system = std::make_unique<System>();
    system->socket = s;
    return std::unique_ptr<UdpSocket>(new UdpSocket(std::move(system)));
}

UdpSocket::UdpSocket(std::unique_ptr<System> system) : m_system(std::move(system)) {}

UdpSocket::~UdpSocket()
{
    ::closesocket(m_system->socket);
}

std::uint16_t UdpSocket::LocalPort() const
{
    sockaddr_storage at{};
    int length = sizeof at;
    if (::getsockname(m_system->socket, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return 0;
    return ntohs(at.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(&at)->sin_port
                                         : reinterpret_cast<const sockaddr_in6*>(&at)->sin6_port);
}

bool UdpSocket::SetReceiveBuffer(std::size_t datagrams, std::size_t bytes)
{
    // Windows counts the bytes it holds. A kilobyte more for each, as Linux needs, costs little
    // and holds as many under Wine, which hands the figure to Linux.
    constexpr std::size_t most = 0x7fffffff;
    const std::size_t each = bytes + 1024;
    const int asked = static_cast<int>(datagrams > most / each ? most : datagrams * each);
    return ::setsockopt(m_system->socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&asked),
                        sizeof asked) == 0;
}

std::optional<std::uint64_t> UdpSocket::Overflowed() const
{
    // Winsock has no count of the datagrams it dropped with the buffer full: they go uncounted.
    return std::nullopt;
}

bool UdpSocket::Receive(std::uint8_t* buffer, std::size_t capacity, Datagram& datagram)
{
    const int room = static_cast<int>(std::min<std::size_t>(capacity, 0x7fffffff));
    for (;;) {
        const int got = ::recvfrom(m_system->socket, reinterpret_cast<char*>(buffer), room, 0, nullptr, nullptr);
        datagram.ageMs = 0;
        datagram.droppedBefore = 0;
        if (got >= 0) {
            datagram.size = static_cast<std::size_t>(got);
            return true;
        }
        switch (WSAGetLastError()) {
        case WSAEMSGSIZE:
            // The rest of the datagram is gone and Windows does not say how long it was.
            datagram.size = capacity + 1;
            return true;
        case WSAECONNRESET:
            // A report of an earlier datagram that could not be delivered, not one of ours.
            continue;
        default:
            return false;
        }
    }
}

}  // namespace os
