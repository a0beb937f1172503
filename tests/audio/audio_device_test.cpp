// The SDL output: SDL's dummy driver stands in for a sound card, so the device path runs here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {

// A world of its own (no audio system yet) with SDL's audio driver chosen for the test.
class DriverTest : public ::testing::Test {
  protected:
    AudioSystem& Open(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        return world.AddSystem<AudioSystem>(false);
    }
    AudioSource& Speaker(float seconds) {
        AudioSource& s = *world.CreateObject("Speaker").AddComponent<AudioSource>();
        s.clip = AudioClip::FromSamples(
            "blip", 1, std::vector<float>(static_cast<size_t>(seconds * AudioClip::kRate), 0.5f));
        return s;
    }
    ~DriverTest() override { unsetenv("SDL_AUDIODRIVER"); }

    LogCapture log;
    World world;
};

TEST_F(DriverTest, TheDevicesThreadPlaysSoundsToTheirEnd) {
    AudioSystem& audio = Open("dummy");
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.outputName(), "SDL dummy");
    std::vector<float> out(8);
    EXPECT_FALSE(audio.Render(out));  // the device mixes, nobody else

    AudioSource& s = Speaker(0.05f);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // No frame is stepped: only the device's thread can end it. The deadline only keeps a
    // broken device path from hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s.isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(DriverTest, WithoutADeviceOneLineIsLoggedAndTheNullOutputPlays) {
    AudioSystem& audio = Open("no-such-driver");
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(audio.outputName(), "null");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Audio: no sound device ("));

    AudioSource& s = Speaker(0.1f);
    s.Play();
    for (int i = 0; i < 5; ++i) world.Frame(1 / 60.0f);
    EXPECT_TRUE(s.isPlaying());
    world.Frame(1 / 60.0f);
    EXPECT_FALSE(s.isPlaying());
}

}  // namespace
