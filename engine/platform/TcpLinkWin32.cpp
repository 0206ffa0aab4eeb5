/*
 * Wraps Winsock stream sockets for callers that poll instead of waiting. A host name is resolved
 * into a list of self-contained addresses, and one of them goes to a connect that returns at once;
 * the caller then polls for its outcome before sending or receiving. Winsock error codes travel as
 * plain ints, with would-block kept apart from real failures. Resolving and connecting both make
 * sure that Winsock runs, and the remaining calls rely on that having happened.
 */
#include "platform/TcpLink.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/WideText.h"

#include <mutex>

namespace democore {

namespace {

// Winsock is started once, on first use, and left running until the process ends.
void startWinsock() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

SOCKET asSocket(TcpSocket socket) {
    return static_cast<SOCKET>(socket);
}

} // namespace

std::vector<TcpAddress> resolveTcpAddresses(const std::string& host, uint16_t port) {
    startWinsock();
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    ADDRINFOW* list = nullptr;
    std::vector<TcpAddress> addresses;
    if (GetAddrInfoW(widen(host).c_str(), std::to_wstring(port).c_str(), &hints, &list) != 0) return addresses;
    for (ADDRINFOW* a = list; a != nullptr; a = a->ai_next) {
        // The socket address is copied out byte by byte, since FreeAddrInfoW below releases the
        // list that holds it.
        const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
        addresses.push_back({a->ai_family, a->ai_socktype, a->ai_protocol, {bytes, bytes + a->ai_addrlen}});
    }
    FreeAddrInfoW(list);
    return addresses;
}

int startTcpConnection(const TcpAddress& address, TcpSocket& out) {
    startWinsock();
    const SOCKET s = WSASocketW(address.family, address.socketType, address.protocol, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return WSAGetLastError();
    u_long nonBlocking = 1;
    // Set before connect, which then returns at once with WSAEWOULDBLOCK while the handshake goes
    // on. That code therefore counts as success below.
    ioctlsocket(s, FIONBIO, &nonBlocking);
    if (::connect(s, reinterpret_cast<const sockaddr*>(address.bytes.data()), static_cast<int>(address.bytes.size())) ==
            0 ||
        WSAGetLastError() == WSAEWOULDBLOCK) {
        const BOOL one = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        out = static_cast<TcpSocket>(s);
        return 0;
    }
    // Read before closesocket, which may overwrite the thread's last error.
    const int error = WSAGetLastError();
    closesocket(s);
    return error;
}

bool tcpConnectionAnswered(TcpSocket socket, int& error) {
    // A connection that fails shows in the exception set, one that opens in the write set.
    WSAPOLLFD p{asSocket(socket), POLLWRNORM, 0};
    // The zero timeout makes this a plain look. While the connection is pending the result is
    // false and error keeps its old value.
    if (WSAPoll(&p, 1, 0) <= 0) return false;
    error = 0;
    int length = sizeof error;
    if (::getsockopt(asSocket(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        error = WSAGetLastError();
    // A hang-up without a socket error still needs a nonzero code, because true with error 0 tells
    // the caller that the connection is open.
    if (error == 0 && (p.revents & (POLLERR | POLLHUP))) error = WSAECONNREFUSED;
    return true;
}

TcpIo tcpReceive(TcpSocket socket, void* buffer, size_t size, size_t& got, int& error) {
    const int n = ::recv(asSocket(socket), static_cast<char*>(buffer), static_cast<int>(size), 0);
    if (n > 0) {
        got = static_cast<size_t>(n);
        return TcpIo::Done;
    }
    // Zero bytes from a stream socket mean that the peer has finished sending; got and error are
    // left untouched.
    if (n == 0) return TcpIo::Closed;
    error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return TcpIo::WouldBlock;
    return TcpIo::Failed;
}

TcpIo tcpSend(TcpSocket socket, const void* data, size_t size, size_t& sent, int& error) {
    const int n = ::send(asSocket(socket), static_cast<const char*>(data), static_cast<int>(size), 0);
    if (n >= 0) {
        sent = static_cast<size_t>(n);
        return TcpIo::Done;
    }
    error = WSAGetLastError();
    return error == WSAEWOULDBLOCK ? TcpIo::WouldBlock : TcpIo::Failed;
}

void closeTcpSocket(TcpSocket socket) {
    if (socket != kNoTcpSocket) closesocket(asSocket(socket));
}

std::string tcpErrorText(int error) {
    return win32ErrorText(static_cast<DWORD>(error));
}

int tcpConnectionRefused() {
    return WSAECONNREFUSED;
}

} // namespace democore
