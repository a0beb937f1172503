// A small HTTP server on 127.0.0.1 for tests and benchmarks of the game's requests: it records
// each request line as it arrived and answers at once, after a delay, or never.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
  public:
    enum class Mode { Answer, AnswerAfter, Never };

    explicit LoopbackServer(Mode mode = Mode::Answer, double delaySeconds = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string Address(const std::string& path = "/collect") const;
    // The request lines received so far ("GET /collect?v=1... HTTP/1.1"), byte for byte.
    std::vector<std::string> requests() const;
    size_t connections() const { return connections_; }

    // A port on 127.0.0.1 where nothing listens (connections are refused).
    static int ClosedPort();

  private:
    void Run();

    Mode mode_;
    double delay_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
