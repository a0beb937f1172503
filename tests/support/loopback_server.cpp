// The loopback server: one thread polling its sockets every few milliseconds, so it stops at
// once whatever its clients are waiting for.
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Binds to port 0 so the kernel picks a free port, which lets several servers run side by side. On
// failure it returns -1 and leaves `port` as the caller set it.
int Listen(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    // `a` still holds port 0 here, so the chosen number has to be read back from the socket, in
    // network byte order.
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(Mode mode, double delaySeconds) : mode_(mode), delay_(delaySeconds) {
    listen_ = Listen(port_);
    // The thread starts last because Run() polls listen_; without a listening socket no thread
    // exists and port() stays 0.
    if (listen_ >= 0) thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
    // The order matters: Run() uses listen_ until it sees the flag, so the socket is closed after
    // the join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
}

std::string LoopbackServer::Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Takes a free port from the kernel and gives it up again; the result is 0 if none could be
// opened.
int LoopbackServer::ClosedPort() {
    int port = 0;
    int fd = Listen(port);
    if (fd >= 0) close(fd);
    return port;
}

void LoopbackServer::Run() {
    using clock = std::chrono::steady_clock;
    struct Client {
        int fd;
        std::string received;
        bool complete = false;
        clock::time_point answerAt{};
    };
    std::vector<Client> clients;
    while (!stop_) {
        // Rebuilt on each pass with the listening socket first, so clients[i] is matched by fds[i
        // + 1].
        std::vector<pollfd> fds{{listen_, POLLIN, 0}};
        for (auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
        // The 5 ms timeout bounds how late a stop or a due delayed answer is noticed when no
        // socket is active.
        poll(fds.data(), fds.size(), 5);
        if (fds[0].revents & POLLIN) {
            int fd = accept(listen_, nullptr, nullptr);
            if (fd >= 0) {
                clients.push_back({fd, {}});
                ++connections_;
            }
        }
        const auto now = clock::now();
        for (size_t i = 0; i < clients.size();) {
            Client& c = clients[i];
            bool closed = false;
            // A client accepted in this pass has no entry in fds yet; the bound skips its read
            // until the next pass.
            if (i + 1 < fds.size() && (fds[i + 1].revents & (POLLIN | POLLHUP))) {
                char buf[4096];
                const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0)
                    closed = true;
                else
                    c.received.append(buf, static_cast<size_t>(n));
            }
            // The request may arrive in pieces, so text is gathered until the blank line that ends
            // the headers. `complete` keeps it from being recorded twice.
            if (!c.complete && c.received.find("\r\n\r\n") != std::string::npos) {
                c.complete = true;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(c.received.substr(0, c.received.find("\r\n")));
                }
                c.answerAt =
                    now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(
                              mode_ == Mode::AnswerAfter ? delay_ : 0));
            }
            // Without a delay answerAt equals `now`, so the answer goes out in the same pass. In
            // Never mode the client stays open until it hangs up or the server stops.
            if (!closed && c.complete && mode_ != Mode::Never && now >= c.answerAt) {
                static const char kAnswer[] =
                    "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                // MSG_NOSIGNAL turns a client that has already gone into an error return instead
                // of a SIGPIPE that would end the program.
                send(c.fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
                closed = true;
            }
            if (closed) {
                close(c.fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
                // Both lists lose the entry together, or the later clients would read their
                // neighbour's poll result.
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i + 1));
            } else {
                ++i;
            }
        }
    }
    for (auto& c : clients) close(c.fd);
}
