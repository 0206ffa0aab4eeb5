#pragma once
// Client TCP connections that never block: the system's sockets (BSD sockets in
// TcpLinkLinux.cpp, winsock in TcpLinkWin32.cpp) behind one face. Errors are the system's
// codes (errno, WSAGetLastError), told in words by tcpErrorText.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace democore {

// One resolved address, as the system's socket address bytes.
struct TcpAddress {
    int family = 0;
    int socketType = 0;
    int protocol = 0;
    std::vector<unsigned char> bytes;
};

using TcpSocket = intptr_t;
constexpr TcpSocket kNoTcpSocket = -1;

// The addresses of `host` for `port`, in the system's order; empty when the name does not
// resolve. May take long (a name look-up): callers run it beside the frame loop.
std::vector<TcpAddress> resolveTcpAddresses(const std::string& host, uint16_t port);

// Starts a non-blocking connection with Nagle's delay off. 0 with the socket in `out` when
// it is under way (or done), else the error code.
int startTcpConnection(const TcpAddress& address, TcpSocket& out);

// Whether a connection under way has opened: false while it is still pending; true once it
// has an answer, with `error` 0 when it opened.
bool tcpConnectionAnswered(TcpSocket socket, int& error);

enum class TcpIo { Done, WouldBlock, Closed, Failed };
// Reads what has arrived, up to `size` bytes: Done with `got` > 0, WouldBlock when nothing
// is there, Closed when the peer closed, Failed with `error`.
TcpIo tcpReceive(TcpSocket socket, void* buffer, size_t size, size_t& got, int& error);
// Sends what the system takes now: Done with `sent` > 0, WouldBlock, or Failed with `error`
// (a peer that went away never raises a signal).
TcpIo tcpSend(TcpSocket socket, const void* data, size_t size, size_t& sent, int& error);

void closeTcpSocket(TcpSocket socket);

std::string tcpErrorText(int error);

// The code of a refused connection, for a list of addresses that all failed.
int tcpConnectionRefused();

} // namespace democore
