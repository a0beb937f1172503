// Audio sources on the null output: play state against real time, one-shots, the mixed samples,
// placement, lifecycle, scene data and the listener volume.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/reflect/registry.h"
#include "support/test_world.h"

namespace {

// A clip that holds one value all through (per channel), so mixed samples are easy to predict.
AudioClipRef Tone(float seconds, float left = 0.5f, std::optional<float> right = {}) {
    // Rounding to the nearest frame keeps a product that lands just under a whole number, as 0.1f
    // seconds may, from losing its last frame.
    const size_t frames = static_cast<size_t>(std::lround(seconds * AudioClip::kRate));
    std::vector<float> s;
    for (size_t i = 0; i < frames; ++i) {
        // Samples are interleaved by frame, left then right. Without a right value each frame is a
        // single sample, which must agree with the channel count handed to FromSamples below.
        s.push_back(left);
        if (right) s.push_back(*right);
    }
    return AudioClip::FromSamples("tone", right ? 2 : 1, std::move(s));
}

// Fixture for the tests that need an audio system. Source makes speakers in the world, and Mix and
// ExpectMix pull frames straight from Render. Because Tone is constant, the expected values don't
// depend on where the play head stands.
class AudioTest : public TestWorld {
  protected:
    // The fixture's world may come with an audio system already; the tests mix through that one.
    AudioTest()
        : audio(world.GetSystem<AudioSystem>() ? *world.GetSystem<AudioSystem>()
                                               : world.AddSystem<AudioSystem>(true)) {}
    // The listener volume is shared by the whole process, so a test that changed it would make
    // later ones quieter unless it is put back here.
    ~AudioTest() override { AudioListener::SetVolume(1); }

    // Each call makes a new object, so earlier speakers keep sounding and add to the mix until
    // they are stopped. Leave the clip null for a source that only plays one-shots.
    AudioSource& Source(AudioClipRef clip = nullptr, vec3 at = vec3(0)) {
        SceneObject& o = world.CreateObject("Speaker");
        o.transform().SetPosition(at);
        AudioSource& s = *o.AddComponent<AudioSource>();
        // The clip is set after the component was added, so the tests start it with Play
        // themselves instead of counting on play on awake.
        s.clip = std::move(clip);
        return s;
    }
    // The next `frames` stereo frames of the mix.
    std::vector<float> Mix(int frames = 4) {
        // Two floats per frame, so the default 4 frames need 8. The filler -9 is far from any
        // level expected here, so a sample that Render leaves unwritten fails the comparison.
        std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
        EXPECT_TRUE(audio.Render(out));
        return out;
    }
    // Every frame of the next mix is (left, right).
    void ExpectMix(float left, float right) {
        const std::vector<float> m = Mix();
        for (size_t i = 0; i < m.size(); i += 2) {
            EXPECT_NEAR(m[i], left, 1e-5f) << "frame " << i / 2;
            EXPECT_NEAR(m[i + 1], right, 1e-5f) << "frame " << i / 2;
        }
    }

    AudioSystem& audio;
};

TEST_F(AudioTest, IsPlayingFollowsRealTimeWhateverTheTimeScale) {
    // A 0.5 s clip is 30 frames of 1/60 s; time scale never stretches it, pitch does.
    struct Case {
        float timeScale, pitch;
        // Frames until the clip ends, 0.5 * 60 / pitch: 30 at pitch 1, 15 at pitch 2 and 60 at
        // pitch 0.5. The time scale has no part in it, not even at 0.
        int frames;
    } cases[] = {{1, 1, 30}, {0, 1, 30}, {3, 1, 30}, {1, 2, 15}, {0, 0.5f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", pitch " << c.pitch);
        world.clock().timeScale = c.timeScale;
        AudioSource& s = Source(Tone(0.5f));
        s.pitch = c.pitch;
        s.Play();
        EXPECT_TRUE(s.isPlaying());
        // Checking one frame before the end and again at the end pins the length to exactly one
        // frame, so ending early fails as well as ending late.
        Step(c.frames - 1);
        EXPECT_TRUE(s.isPlaying());
        Step(1);
        EXPECT_FALSE(s.isPlaying());
    }
}

TEST_F(AudioTest, ALoopPlaysUntilStopped) {
    AudioSource& s = Source(Tone(0.5f));
    s.loop = true;
    s.Play();
    Step(100);  // over three times round
    EXPECT_TRUE(s.isPlaying());
    // time() wraps with the loop: 100 frames are 1.667 s, less three full rounds of 0.5 s, which
    // leaves about 0.167 s.
    EXPECT_NEAR(s.time(), 100 / 60.0f - 1.5f, 1e-3f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // isPlaying answers right after Stop, while the voice count is read only once a frame has
    // passed.
    Step();
    EXPECT_EQ(audio.activeVoices(), 0);
}

TEST_F(AudioTest, PauseHoldsThePlayHeadAndPlayOrUnPauseResumeIt) {
    AudioSource& s = Source(Tone(0.5f));
    s.Play();
    Step(15);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    // 120 frames are 2 s, four times the clip's length, so a head that kept moving during the
    // pause could not still read 15 / 60 = 0.25 s.
    Step(120);
    EXPECT_NEAR(s.time(), 0.25f, 1e-4f);
    s.Play();  // resumes rather than restarts
    EXPECT_TRUE(s.isPlaying());
    Step(5);
    s.Pause();
    Step(30);
    s.UnPause();
    // Only unpaused frames count towards the 30 of the clip: 15 + 5 + 9 = 29, so it is still
    // playing here and the single step below ends it.
    Step(9);
    EXPECT_TRUE(s.isPlaying());
    Step(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapTheMainClipAndOnlyStopEndsThem) {
    AudioSource& s = Source(Tone(1, 0.25f));
    s.loop = true;
    s.Play();
    s.PlayOneShot(Tone(0.1f, 0.5f));
    // Voices add up: 0.25 from the main clip and 0.5 from the one-shot. Both clips are mono and
    // reach the two sides at full level.
    ExpectMix(0.75f, 0.75f);
    s.Play();  // restarts the main clip, the one-shot plays on
    // The same sum shows two things: a one-shot cut by Play would leave 0.25, and a second main
    // voice beside the old one would give 1.
    ExpectMix(0.75f, 0.75f);
    Step(6);  // the one-shot's 0.1 s are over
    ExpectMix(0.25f, 0.25f);
    s.PlayOneShot(Tone(0.1f, 0.5f), 0.5f);  // at half volume
    // The second argument scales this one-shot alone: 0.25 + 0.5 * 0.5 = 0.5.
    ExpectMix(0.5f, 0.5f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // No frame has passed since the last one-shot began, so it cannot have run out by itself; the
    // silence comes from Stop.
    ExpectMix(0, 0);

    // A source that only plays one-shots is playing while they sound.
    AudioSource& clicks = Source();
    clicks.PlayOneShot(Tone(0.1f));
    EXPECT_TRUE(clicks.isPlaying());
    Step(6);
    EXPECT_FALSE(clicks.isPlaying());
}

TEST_F(AudioTest, VolumeMuteAndListenerVolumeScaleTheMix) {
    struct Case {
        float volume;
        bool mute;
        float listener;
        // The clip's 0.5 times the volume held to 0..1, times the listener volume, or 0 when
        // muted. A volume of 2 therefore still gives 0.5, and -1 gives silence.
        float expected;
    } cases[] = {
        {1, false, 1, 0.5f}, {0.5f, false, 1, 0.25f}, {1, true, 1, 0},   {1, false, 0.5f, 0.25f},
        {0.5f, false, 0, 0}, {2, false, 1, 0.5f},     {-1, false, 1, 0},
    };
    AudioSource& s = Source(Tone(1));
    s.loop = true;
    s.Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << (c.mute ? ", muted" : "")
                                        << ", listener " << c.listener);
        // Settings changed while the clip plays reach its voice.
        s.volume = c.volume;
        s.mute = c.mute;
        AudioListener::SetVolume(c.listener);
        // There is no Step between the changes and the mix, so new settings must be heard without
        // waiting for a frame.
        ExpectMix(c.expected, c.expected);
        EXPECT_TRUE(s.isPlaying());  // muted or silent, it still plays
    }
    // A stereo clip keeps its sides.
    AudioListener::SetVolume(1);
    // The last row left the volume at -1, which is silence, so every setting is restored before
    // the stereo clip is tried.
    s.Stop();
    s.volume = 1;
    s.mute = false;
    s.clip = Tone(1, 0.5f, -0.25f);
    s.Play();
    ExpectMix(0.5f, -0.25f);
}

TEST_F(AudioTest, PlacedSoundsFadeWithDistanceAndPanTowardTheirSide) {
    SceneObject& ears = world.CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    struct Case {
        const char* name;
        vec3 at;
        // The blend weighs falloff and panning separately. At 4 m to the right with blend 0.5, the
        // level is halfway between 1 and 1/4, so 0.5 * 0.625 = 0.3125 on the right; the left side
        // is halfway to silent, which halves that to 0.15625.
        float blend;
        float yaw;  // of the listener, degrees
        // Fully placed, the level is 0.5 divided by the distance, 0.125 at 4 m. It is not raised
        // at 0.5 m, and at 1000 m it is 0.001 = 0.5 / 500, so the falloff has stopped by then.
        float left, right;
    } cases[] = {
        {"plain stereo ignores the place", {4, 0, 0}, 0, 0, 0.5f, 0.5f},
        {"right, four metres", {4, 0, 0}, 1, 0, 0, 0.125f},
        {"left, four metres", {-4, 0, 0}, 1, 0, 0.125f, 0},
        {"listener turned round", {4, 0, 0}, 1, 180, 0.125f, 0},
        {"ahead, inside the near distance", {0, 0, 0.5f}, 1, 0, 0.5f, 0.5f},
        {"half placed", {4, 0, 0}, 0.5f, 0, 0.15625f, 0.3125f},
        {"beyond the far distance", {0, 0, 1000}, 1, 0, 0.001f, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ears.transform().SetRotation(math::Euler({0, c.yaw, 0}));
        AudioSource& s = Source(Tone(1), c.at);
        s.spatialBlend = c.blend;
        s.Play();
        ExpectMix(c.left, c.right);
        // Each row makes a new speaker, so this one must be stopped or it would add to the next
        // row's mix.
        s.Stop();
    }
    // Without an enabled listener placed sounds play plainly.
    ears.SetActive(false);
    AudioSource& s = Source(Tone(1), {4, 0, 0});
    s.spatialBlend = 1;
    s.Play();
    ExpectMix(0.5f, 0.5f);
}

TEST_F(AudioTest, DisablingDeactivatingOrDestroyingASourceSilencesIt) {
    AudioSource& disabled = Source(Tone(1));
    AudioSource& deactivated = Source(Tone(1));
    AudioSource& destroyed = Source(Tone(1));
    for (AudioSource* s : {&disabled, &deactivated, &destroyed}) {
        s->loop = true;
        s->Play();
        // Every source holds a looping clip and a one-shot, so both kinds of voice have to go. The
        // one-shot lasts 1 s, far more than the single step below, and cannot end by itself.
        s->PlayOneShot(Tone(1));
    }
    disabled.SetEnabled(false);
    deactivated.gameObject().SetActive(false);
    world.Destroy(destroyed.gameObject());
    Step();
    // The destroyed source must not be touched after the step, so only the other two are asked;
    // the voice count and the silent mix cover the third.
    EXPECT_FALSE(disabled.isPlaying());
    EXPECT_FALSE(deactivated.isPlaying());
    EXPECT_EQ(audio.activeVoices(), 0);
    ExpectMix(0, 0);
    // Play on awake means on every enable; a disabled source cannot be played.
    disabled.Play();
    EXPECT_FALSE(disabled.isPlaying());
    disabled.SetEnabled(true);
    EXPECT_TRUE(disabled.isPlaying());
}

TEST_F(AudioTest, ACopyTakesTheSettingsAndPlaysOnItsOwn) {
    AudioSource& original = Source(Tone(1));
    original.loop = true;
    original.volume = 0.5f;
    original.Play();
    // The copy is checked without a Step in between, so it has to start playing within
    // Instantiate.
    SceneObject* copyObject = world.Instantiate(original.gameObject());
    AudioSource* copy = copyObject->GetComponent<AudioSource>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->clip, original.clip);
    EXPECT_TRUE(copy->loop);
    EXPECT_TRUE(copy->isPlaying());  // enabled with play on awake
    ExpectMix(0.5f, 0.5f);           // two voices at half volume
    copy->Stop();
    EXPECT_TRUE(original.isPlaying());
    ExpectMix(0.25f, 0.25f);
}

TEST_F(AudioTest, OldestOneShotsGiveWayWhenEveryVoiceIsBusy) {
    AudioSource& music = Source(Tone(1));
    music.loop = true;
    music.Play();
    AudioSource& steps = Source();
    // With the music there are 101 requests for 64 voices, so 37 one-shots give way and 63 remain.
    // The music is the oldest voice of all and still plays: age counts only among one-shots.
    for (int i = 0; i < 100; ++i) steps.PlayOneShot(Tone(1));
    EXPECT_EQ(audio.activeVoices(), 64);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(steps.isPlaying());
}

TEST_F(AudioTest, SceneDataSetsASourceAndPlaysItOnLoad) {
    LoadResult r = LoadSceneString(R"({ "name": "T", "objects": [
        { "id": "Music", "components": [ { "type": "AudioSource", "clip": "audio/music.wav",
            "loop": true, "volume": 0.4, "spatialBlend": 0.5 } ] },
        { "id": "Button", "components": [ { "type": "AudioSource", "clip": "audio/click.wav",
            "playOnAwake": false } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    ASSERT_EQ(r.roots.size(), 2u);
    AudioSource* music = r.roots[0]->GetComponent<AudioSource>();
    AudioSource* button = r.roots[1]->GetComponent<AudioSource>();
    ASSERT_TRUE(music && button);
    // Scene data names clips relative to the content folder; the clip's own name carries the full
    // path.
    EXPECT_EQ(music->clip->name(), "content/audio/music.wav");
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
    EXPECT_FLOAT_EQ(music->spatialBlend, 0.5f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(button->isPlaying());
    // Scene events reach the operations by name; one-shots by content path.
    EXPECT_TRUE(CallOperation(*button, "PlayOneShot", std::string("audio/coin.wav")));
    EXPECT_TRUE(button->isPlaying());
    EXPECT_TRUE(CallOperation(*music, "Stop"));
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(CallOperation(*music, "Play"));
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, BadClipsInSceneDataAreLocatedLoadErrors) {
    struct Case {
        const char* clip;
        const char* expected;
    } cases[] = {
        {R"("audio/nope.wav")",
         "content/scenes/test.json: /objects/0/components/0/clip: "
         "content/audio/nope.wav: no such file"},
        {R"("audio/README.md")",
         "content/scenes/test.json: /objects/0/components/0/clip: "
         "content/audio/README.md: byte 0: not a WAV file (it does not start with "
         "RIFF....WAVE)"},
        {"5",
         "content/scenes/test.json: /objects/0/components/0/clip: expected a sound file like "
         "\"audio/click.wav\", got 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // A failed load must leave the world as it was, so the object count is compared with the
        // one before it.
        const size_t before = world.objectCount();
        // The table's clip text is pasted in as raw JSON, which is why the paths carry their own
        // quotes and 5 arrives as a number.
        LoadResult r = LoadSceneString(std::string(R"({ "name": "T", "objects": [
            { "id": "S", "components": [ { "type": "AudioSource", "clip": )") +
                                       c.clip + "} ] } ] }");
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.expected);
        EXPECT_EQ(world.objectCount(), before);
    }
}

TEST_F(AudioTest, AOneShotByABadPathIsLoggedOnceAndSilent) {
    AudioSource& s = Source();
    // The call counts as successful although the file does not exist: the operation was found, and
    // the failure shows only in the log. The direct call below repeats the path without adding a
    // second line.
    EXPECT_TRUE(CallOperation(s, "PlayOneShot", std::string("audio/nope.wav")));
    s.PlayOneShot(std::string("audio/nope.wav"));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(log.Count("content/audio/nope.wav: no such file"), 1u);
}

TEST(AudioWithoutSystem, SourcesStaySilentAndNothingBreaks) {
    // A plain World gets no audio system here, so every call on the source has to cope without
    // one.
    World w;
    SceneObject& o = w.CreateObject("Speaker");
    AudioSource& s = *o.AddComponent<AudioSource>();
    s.clip = Tone(1);
    s.Play();
    s.PlayOneShot(Tone(1));
    EXPECT_FALSE(s.isPlaying());
    s.Stop();
    w.Frame(1 / 60.0f);
}

TEST(ListenerVolume, BelongsToTheProcessAndOutlivesWorlds) {
    {
        World menu;
        AudioListener::SetVolume(0);  // the menu's sound-off button
    }
    World next;
    AudioSystem& audio = next.AddSystem<AudioSystem>(true);
    AudioSource& s = *next.CreateObject("Music").AddComponent<AudioSource>();
    s.clip = Tone(1);
    s.Play();
    // Filled with -1 so that the zeros checked below must have been written by Render.
    std::vector<float> out(8, -1);
    ASSERT_TRUE(audio.Render(out));
    for (float v : out) EXPECT_EQ(v, 0);
    EXPECT_TRUE(s.isPlaying());

    // Out of range values are clamped; NaN changes nothing.
    AudioListener::SetVolume(2);
    EXPECT_EQ(AudioListener::volume(), 1);
    AudioListener::SetVolume(-3);
    EXPECT_EQ(AudioListener::volume(), 0);
    AudioListener::SetVolume(0.5f);
    // The volume is 0.5 at this point, so a NaN turned into either limit, 0 or 1, would show.
    AudioListener::SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(AudioListener::volume(), 0.5f);
    // There is no fixture here to restore the shared volume, so the test does it itself.
    AudioListener::SetVolume(1);
}

}  // namespace
