/*
 * Wraps BSD sockets so that only the name look-up can wait. An address from resolveTcpAddresses
 * goes to startTcpConnection, whose socket is polled with tcpConnectionAnswered until it has an
 * answer; with error 0, tcpReceive and tcpSend can then move data. No state is kept here: the
 * caller owns the socket and ends it with closeTcpSocket, also after a failed answer.
 */
#include "platform/TcpLink.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace democore {

std::vector<TcpAddress> resolveTcpAddresses(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    std::vector<TcpAddress> addresses;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return addresses;
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
        // Copies the address bytes out of the list node, so the result stays valid after
        // freeaddrinfo.
        addresses.push_back({a->ai_family, a->ai_socktype, a->ai_protocol, {bytes, bytes + a->ai_addrlen}});
    }
    freeaddrinfo(list);
    return addresses;
}

int startTcpConnection(const TcpAddress& address, TcpSocket& out) {
    const int fd = ::socket(address.family, address.socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd < 0) return errno;
    // A non-blocking connect normally returns -1 with EINPROGRESS, which counts as started; an
    // immediate success takes the same path.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                  static_cast<socklen_t>(address.bytes.size())) == 0 ||
        errno == EINPROGRESS) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        out = fd;
        return 0;
    }
    // Read before close, which may change errno.
    const int error = errno;
    ::close(fd);
    return error;
}

bool tcpConnectionAnswered(TcpSocket socket, int& error) {
    pollfd p{static_cast<int>(socket), POLLOUT, 0};
    // The zero timeout makes this a mere look. An interrupted or failed poll also reads as
    // pending, so the caller simply asks again.
    if (::poll(&p, 1, 0) <= 0) return false;
    error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the connect, 0 when it opened; reading it clears it, so a
    // second call does not repeat the error.
    if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    return true;
}

TcpIo tcpReceive(TcpSocket socket, void* buffer, size_t size, size_t& got, int& error) {
    for (;;) {
        // `size` must be above 0: a zero-length read also returns 0 and would be taken for a
        // closed peer.
        const ssize_t n = ::recv(static_cast<int>(socket), buffer, size, MSG_DONTWAIT);
        if (n > 0) {
            got = static_cast<size_t>(n);
            return TcpIo::Done;
        }
        if (n == 0) return TcpIo::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return TcpIo::WouldBlock;
        error = errno;
        return TcpIo::Failed;
    }
}

TcpIo tcpSend(TcpSocket socket, const void* data, size_t size, size_t& sent, int& error) {
    for (;;) {
        // May take less than `size`: if 1000 of 4000 bytes fit, `sent` is 1000 and the caller must
        // offer the other 3000 again. MSG_NOSIGNAL turns SIGPIPE into a plain EPIPE error.
        const ssize_t n = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent = static_cast<size_t>(n);
            return TcpIo::Done;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return TcpIo::WouldBlock;
        error = errno;
        return TcpIo::Failed;
    }
}

void closeTcpSocket(TcpSocket socket) {
    // Lets kNoTcpSocket (-1) be passed without effect.
    if (socket >= 0) ::close(static_cast<int>(socket));
}

std::string tcpErrorText(int error) {
    return std::strerror(error);
}

int tcpConnectionRefused() {
    return ECONNREFUSED;
}

} // namespace democore
