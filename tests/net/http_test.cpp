// Screen views over real HTTP to a server of the test's own on 127.0.0.1: the request line byte
// for byte, and a refused, a slow and a silent server, none of which holds up a frame or says
// anything above debug.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/ads/ad_ids.h"
#include "game/ads/google_analytics.h"
#include "platform/net/http.h"
#include "support/loopback_server.h"
#include "support/test_world.h"

namespace {

class Analytics : public TestWorld {
  protected:
    Analytics() {
        HttpSettings quick;
        quick.timeoutSeconds = 0.3f;  // short, so the test is
        quick.connectTimeoutSeconds = 0.3f;
        http = &world.AddSystem<HttpClient>(quick);
        Application& app = world.application();
        app.version = "1.2.3";
        app.deviceIdentifier = "c1d/2";
        AdIds::propertyID = "UA-1-1";
        AdIds::AnalyticsAccount = "A1";
        sender = world.CreateObject("Analytics").AddComponent<GoogleAnalytics>();
        Step();
    }
    // Frames at the game's pace in real time until `done` or `seconds` have passed; the number
    // of frames played.
    template <class F>
    int PlayUntil(F done, double seconds = 3) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < end) {
            Step();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }
    void ExpectNothingAboveDebug() {
        for (auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Debug) << l.text;
    }
    HttpClient* http = nullptr;
    GoogleAnalytics* sender = nullptr;
};

TEST_F(Analytics, AScreenViewIsOneGetWithTheProtocolsParametersInOrderAndItsTitleEscaped) {
    LoopbackServer server;
    AdIds::AnalyticsEndpoint = server.Address("/collect");
    sender->LogScreen("Café Über Menü");
    EXPECT_EQ(http->inFlight(), 1u);
    PlayUntil([&] { return http->inFlight() == 0; });
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET /collect?v=1&ul=en-us&t=appview&sr=1280x720&an=1&a=A1&tid=UA-1-1&aid=1"
              "&cid=c1d%2F2&_u=.sB&av=1.2.3&_v=ma1b3&cd=Caf%C3%A9%20%C3%9Cber%20Men%C3%BC"
              "&qt=2500&z=185 HTTP/1.1");
    Step();  // the waiting sequence sees it done in the next frame and lets it go
    EXPECT_EQ(world.sequences().liveCount(), 0u);
    ExpectNothingAboveDebug();
}

TEST_F(Analytics, ARefusedSlowOrSilentServerIsDroppedWithOneDebugLineAndFramesGoOn) {
    struct Case {
        const char* name;
        LoopbackServer::Mode mode;
        double delay;
    };
    const Case cases[] = {
        {"refused", LoopbackServer::Mode::Answer, 0},  // on a port nobody listens on
        {"answers after 5 s", LoopbackServer::Mode::AnswerAfter, 5},
        {"never answers", LoopbackServer::Mode::Never, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        LoopbackServer server(c.mode, c.delay);
        AdIds::AnalyticsEndpoint =
            c.delay == 0 && c.mode == LoopbackServer::Mode::Answer
                ? "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/collect"
                : server.Address("/collect");
        sender->LogScreen("Main Menu");
        const auto before = std::chrono::steady_clock::now();
        const int frames = PlayUntil([&] { return http->inFlight() == 0; });
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        EXPECT_EQ(http->inFlight(), 0u);
        EXPECT_LT(took, 2.0);  // cancelled at its timeout, long before the slow answer
        EXPECT_GT(frames, 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text.rfind("HTTP GET http://127.0.0.1:", 0), 0u)
            << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find("/collect dropped: "), std::string::npos);
        ExpectNothingAboveDebug();
    }
}

TEST_F(Analytics, AHandfulAtMostAreInFlightAndTheRestAreDropped) {
    LoopbackServer server(LoopbackServer::Mode::Never);
    AdIds::AnalyticsEndpoint = server.Address("/collect");
    for (int i = 0; i < 10; ++i) sender->LogScreen("Level " + std::to_string(i));
    EXPECT_EQ(http->inFlight(), 8u);
    EXPECT_EQ(log.Count("HTTP GET http://127.0.0.1:" + std::to_string(server.port()) +
                        "/collect dropped: 8 requests already in flight"),
              2u);
    PlayUntil([&] { return http->inFlight() == 0; });
    EXPECT_EQ(http->inFlight(), 0u);
    // A world that goes with requests still running cancels them (nothing leaks).
    sender->LogScreen("Last");
    EXPECT_EQ(http->inFlight(), 1u);
    ExpectNothingAboveDebug();
}

TEST(HttpEscape, OnlyLettersDigitsAndFourMarksStayAsTheyAre) {
    EXPECT_EQ(HttpClient::Escape("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(HttpClient::Escape("a b&c=d?e/f+%"), "a%20b%26c%3Dd%3Fe%2Ff%2B%25");
    EXPECT_EQ(HttpClient::Escape("é"), "%C3%A9");
    EXPECT_EQ(HttpClient::Escape(""), "");
}

TEST(HttpClientAlone, AnAddressThatIsNotHttpIsRefused) {
    World w;
    LogCapture log;
    HttpClient& http = w.AddSystem<HttpClient>();
    EXPECT_EQ(http.Get("file:///etc/passwd"), nullptr);
    EXPECT_EQ(http.Get("gopher://x/"), nullptr);
    EXPECT_EQ(http.inFlight(), 0u);
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
