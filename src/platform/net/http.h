// HTTP GET for the game, on libcurl's multi interface: requests run while the frame goes on, and
// the frame polls them once without waiting. Completions are seen on the main thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"
#include "platform/sequence/sequence.h"

struct HttpSettings {
    float timeoutSeconds = 10;        // a request older than this is cancelled [0.05..300]
    float connectTimeoutSeconds = 5;  // connecting alone may take this long [0.05..300]
    int maxInFlight = 8;              // more at once are refused [1..64]
};

// One GET. The body is not kept: the game's requests only report something.
class HttpRequest : public Awaitable {
  public:
    enum class State { Running, Succeeded, Failed };

    bool isDone() const override { return state_ != State::Running; }
    State state() const { return state_; }
    long status() const { return status_; }  // the HTTP status; 0 without an answer
    const std::string& url() const { return url_; }
    const std::string& error() const { return error_; }  // why it failed; empty otherwise

  private:
    friend class HttpClient;
    std::string url_;
    std::string error_;
    State state_ = State::Running;
    long status_ = 0;
    std::chrono::steady_clock::time_point started_;
    void* easy_ = nullptr;  // the transfer while it runs
};

class HttpClient : public EngineSystem {
  public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The current world's client; nullptr when the world has none.
    static HttpClient* Current();

    // Starts a GET of an http or https address. Refused (nullptr, one debug line) for any other
    // address and when `maxInFlight` requests are running.
    std::shared_ptr<HttpRequest> Get(std::string url);
    size_t inFlight() const { return running_.size(); }
    const HttpSettings& settings() const { return settings_; }

    // Percent-encodes a query value: everything but ASCII letters, digits and "-._~", byte by
    // byte (UTF-8 text becomes its bytes' %XX).
    static std::string Escape(std::string_view value);

    // Polls every transfer once (never waits) and ends the finished, failed and overdue ones.
    void Update() override;
    // Cancels what is still running.
    void Shutdown() override;

  private:
    void Finish(size_t index, HttpRequest::State state, long status, std::string error);

    HttpSettings settings_;
    void* multi_ = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> running_;
};

// Whether the device can reach a network: some interface other than loopback is up.
class Reachability {
  public:
    static bool Reachable();
    // Pins the answer (tests, scripted runs); Unpin() goes back to asking the system.
    static void Pin(bool reachable);
    static void Unpin();
};
