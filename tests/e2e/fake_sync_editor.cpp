// A stand-in for a sync editor, for the end-to-end tests: a TCP server on the loopback
// speaking the editor's side of the sync tracker protocol. It keeps the keys it is told
// per track name and answers each GET_TRACK with them, as the editors do.
//
// Usage: fake_sync_editor PORT COMMANDS EVENTS
//   PORT      port to listen on (0: any; the port is reported)
//   COMMANDS  a FIFO the test writes command lines to
//   EVENTS    a file this program appends what happens to, one line each:
//             "listening PORT", "connected", "greeting ok", "greeting bad",
//             "track N NAME" (a GET_TRACK, numbered from 0 per connection), "row R" (a
//             SET_ROW from the demo), "pause 0|1" (a PAUSE from the demo), "flood begins",
//             "flood sent" (all of a flood handed to the socket), "closed", "error TEXT"
// Commands: "key NAME ROW VALUE TYPE", "delete NAME ROW", "row R", "pause 0|1", "save",
//           "flood NAME COUNT VALUE" (COUNT step keys of VALUE on rows COUNT-1 down to 0,
//           each below all before it), "garbage" (an unknown command byte), "drop" (close
//           and stop listening), "listen" (listen again), "quit".
// What it sends is queued and written as the demo takes it, so it reads the demo's
// messages all the while.

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

FILE* events = nullptr;
int listener = -1;
int client = -1;
uint16_t port = 0;
std::vector<uint8_t> incoming;
std::vector<uint8_t> outgoing; // queued for the demo
size_t outgoingAt = 0;
bool floodPending = false; // a flood is in `outgoing`
bool greeted = false;
std::vector<std::string> requested; // this connection's GET_TRACKs, in order
std::map<std::string, std::map<uint32_t, std::pair<float, uint8_t>>> keys;

void event(const std::string& text) {
    std::fprintf(events, "%s\n", text.c_str());
    std::fflush(events);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void closeClient();

// Writes what the socket takes now of the queue.
void flushOutgoing() {
    while (client >= 0 && outgoingAt < outgoing.size()) {
        const ssize_t n = ::send(client, outgoing.data() + outgoingAt, outgoing.size() - outgoingAt,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            event("error send failed");
            closeClient();
            return;
        }
        outgoingAt += static_cast<size_t>(n);
    }
    outgoing.clear();
    outgoingAt = 0;
    if (floodPending) {
        floodPending = false;
        event("flood sent");
    }
}

void sendBytes(const std::vector<uint8_t>& bytes) {
    if (client < 0) {
        event("error no demo connected");
        return;
    }
    outgoing.insert(outgoing.end(), bytes.begin(), bytes.end());
    flushOutgoing();
}

void closeClient() {
    if (client < 0) return;
    ::close(client);
    client = -1;
    incoming.clear();
    outgoing.clear();
    outgoingAt = 0;
    floodPending = false;
    greeted = false;
    requested.clear();
    event("closed");
}

bool startListening() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0) {
        event(std::string("error cannot listen: ") + std::strerror(errno));
        ::close(listener);
        listener = -1;
        return false;
    }
    socklen_t length = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    event("listening " + std::to_string(port));
    return true;
}

std::vector<uint8_t> setKeyMessage(uint32_t track, uint32_t row, float value, uint8_t type) {
    std::vector<uint8_t> out{0};
    put32(out, track);
    put32(out, row);
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put32(out, bits);
    out.push_back(type);
    return out;
}

int trackIndex(const std::string& name) {
    for (size_t i = 0; i < requested.size(); ++i)
        if (requested[i] == name) return static_cast<int>(i);
    return -1;
}

// What the demo sent: the greeting, then GET_TRACK and SET_ROW messages.
void readDemo() {
    if (!greeted) {
        if (incoming.size() < 19) return;
        if (std::string(incoming.begin(), incoming.begin() + 19) != "hello, synctracker!") {
            event("greeting bad");
            closeClient();
            return;
        }
        incoming.erase(incoming.begin(), incoming.begin() + 19);
        greeted = true;
        event("greeting ok");
        const char* hello = "hello, demo!";
        sendBytes(std::vector<uint8_t>(hello, hello + 12));
    }
    while (!incoming.empty()) {
        const uint8_t command = incoming[0];
        if (command == 2) {
            if (incoming.size() < 5) return;
            const uint32_t length = get32(&incoming[1]);
            if (length > 4096) {
                event("error track name of " + std::to_string(length) + " bytes");
                closeClient();
                return;
            }
            if (incoming.size() < 5 + length) return;
            const std::string name(incoming.begin() + 5, incoming.begin() + 5 + length);
            incoming.erase(incoming.begin(), incoming.begin() + 5 + length);
            const uint32_t index = static_cast<uint32_t>(requested.size());
            requested.push_back(name);
            event("track " + std::to_string(index) + " " + name);
            for (const auto& [row, key] : keys[name])
                sendBytes(setKeyMessage(index, row, key.first, key.second));
        } else if (command == 3) {
            if (incoming.size() < 5) return;
            event("row " + std::to_string(get32(&incoming[1])));
            incoming.erase(incoming.begin(), incoming.begin() + 5);
        } else if (command == 4) {
            if (incoming.size() < 2) return;
            event(std::string("pause ") + (incoming[1] != 0 ? "1" : "0"));
            incoming.erase(incoming.begin(), incoming.begin() + 2);
        } else {
            event("error unknown command " + std::to_string(command) + " from the demo");
            closeClient();
            return;
        }
    }
}

void runCommand(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "key" || verb == "delete") {
        std::string name;
        uint32_t row = 0;
        float value = 0;
        unsigned type = 0;
        in >> name >> row;
        if (verb == "key") in >> value >> type;
        if (!in) {
            event("error bad command: " + line);
            return;
        }
        if (verb == "key")
            keys[name][row] = {value, static_cast<uint8_t>(type)};
        else
            keys[name].erase(row);
        const int index = trackIndex(name);
        if (index < 0) {
            event("error the demo has not asked for " + name);
            return;
        }
        if (verb == "key") {
            sendBytes(setKeyMessage(static_cast<uint32_t>(index), row, value, static_cast<uint8_t>(type)));
        } else {
            std::vector<uint8_t> out{1};
            put32(out, static_cast<uint32_t>(index));
            put32(out, row);
            sendBytes(out);
        }
    } else if (verb == "row") {
        uint32_t row = 0;
        in >> row;
        std::vector<uint8_t> out{3};
        put32(out, row);
        sendBytes(out);
    } else if (verb == "pause") {
        int flag = 0;
        in >> flag;
        sendBytes({4, static_cast<uint8_t>(flag != 0)});
    } else if (verb == "save") {
        sendBytes({5});
    } else if (verb == "flood") {
        std::string name;
        uint32_t count = 0;
        float value = 0;
        in >> name >> count >> value;
        const int index = trackIndex(name);
        if (!in || index < 0) {
            event("error bad flood: " + line);
            return;
        }
        std::vector<uint8_t> out;
        out.reserve(static_cast<size_t>(count) * 14);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t row = count - 1 - i;
            keys[name][row] = {value, 0};
            const std::vector<uint8_t> key = setKeyMessage(static_cast<uint32_t>(index), row, value, 0);
            out.insert(out.end(), key.begin(), key.end());
        }
        event("flood begins");
        floodPending = true;
        sendBytes(out);
    } else if (verb == "garbage") {
        sendBytes({0xEE});
    } else if (verb == "drop") {
        closeClient();
        if (listener >= 0) ::close(listener);
        listener = -1;
        event("dropped");
    } else if (verb == "listen") {
        if (listener < 0) startListening();
    } else if (verb == "quit") {
        closeClient();
        std::exit(0);
    } else if (!verb.empty()) {
        event("error unknown verb: " + line);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fake_sync_editor PORT COMMANDS EVENTS\n");
        return 2;
    }
    port = static_cast<uint16_t>(std::atoi(argv[1]));
    events = std::fopen(argv[3], "a");
    // Read and write: the FIFO never reports end of file between the test's writers.
    const int commands = ::open(argv[2], O_RDWR | O_CLOEXEC);
    if (events == nullptr || commands < 0) {
        std::fprintf(stderr, "fake_sync_editor: cannot open %s or %s\n", argv[2], argv[3]);
        return 2;
    }
    if (!startListening()) return 1;
    std::string pending;
    for (;;) {
        const short clientEvents = static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT));
        pollfd fds[3] = {{commands, POLLIN, 0}, {listener, POLLIN, 0}, {client, clientEvents, 0}};
        if (::poll(fds, 3, 1000) < 0 && errno != EINTR) return 1;
        if (fds[0].revents & POLLIN) {
            char buffer[512];
            const ssize_t n = ::read(commands, buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                runCommand(line);
            }
        }
        if (listener >= 0 && (fds[1].revents & POLLIN)) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (client >= 0) {
                    ::close(fd); // one demo at a time
                } else {
                    client = fd;
                    event("connected");
                }
            }
        }
        if (client >= 0 && (fds[2].revents & POLLOUT)) flushOutgoing();
        if (client >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closeClient();
            } else {
                incoming.insert(incoming.end(), buffer, buffer + n);
                readDemo();
            }
        }
    }
}
