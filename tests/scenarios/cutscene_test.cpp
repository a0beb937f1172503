// The city's intro cutscene in the shipped gameplay scene: played to its end, and skipped with the
// HUD's skip button, both hand control back the same way.
#include <gtest/gtest.h>

#include <string>

#include "game/camera/camera_manager.h"
#include "game/character/controller_input_manager.h"
#include "game/cutscenes/timeline_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/transform.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"
#include "play_fixture.h"

namespace {

struct EndState {
    vec3 position{0};
    CameraBrain::UpdateMethod method = CameraBrain::UpdateMethod::ManualUpdate;
    bool musicMuted = true;
    bool canControl = false;
    bool skipShown = true;
    bool subtitleShown = true;
    std::string hint;
};

class CityIntro : public PlayWorld {
  protected:
    void SetUp() override {
        // The menu's music object, as it arrives from the splash scene.
        SceneObject& music = world.CreateObject("Music");
        music.tag = "BGM";
        music.AddComponent<AudioSource>()->playOnAwake = false;
        world.DontDestroyOnLoad(music);
        music_ = Ref<AudioSource>(music.GetComponent<AudioSource>());
        // The intro starts 1.5 s after the level, once the screen has faded in; a second more.
        ASSERT_TRUE(StartLevel(0));
        StepSeconds(1);
        director_ =
            Ref<PlayableDirector>(world.Find("Level0/Intro")->GetComponent<PlayableDirector>());
        ASSERT_TRUE(director_);
        director_->AddStoppedListener([this](PlayableDirector&) { ++stops_; });
    }

    ControllerInputManager& controls() { return *player().GetComponent<ControllerInputManager>(); }
    CameraBrain& brain() { return *CameraManager::Instance()->CameraBrain; }
    TimelineManager& manager() { return *TimelineManager::Instance(); }

    void ExpectCutsceneMode() {
        EXPECT_TRUE(manager().IsTimelinePlaying());
        EXPECT_TRUE(director_->isPlaying());
        EXPECT_FALSE(controls().CanControl);
        EXPECT_EQ(brain().updateMethod, CameraBrain::UpdateMethod::SmartUpdate);
        EXPECT_TRUE(music_->mute);
        EXPECT_TRUE(manager().SkipButton->gameObject().activeInHierarchy());
        EXPECT_TRUE(brain().HasTimelineShot());
    }

    // Plays until the focus shot after the cutscene has given control back.
    EndState PlayToControl() {
        for (int i = 0; i < 20 * 60 && director_->isPlaying(); ++i) Step();
        EXPECT_FALSE(director_->isPlaying());
        EndState s;
        s.method = brain().updateMethod;
        s.musicMuted = music_->mute;
        s.skipShown = manager().SkipButton->gameObject().activeInHierarchy();
        s.subtitleShown = world.Find("HUD/Subtitle/Text") != nullptr;
        int steady = 0;
        for (int i = 0; i < 10 * 60 && steady < 30; ++i) {
            Step();
            steady = controls().CanControl ? steady + 1 : 0;
        }
        s.canControl = controls().CanControl;
        s.position = player().transform().position();
        s.hint = UIManager::Instance()->HintTxt->text;
        return s;
    }

    Ref<AudioSource> music_;
    Ref<PlayableDirector> director_;
    int stops_ = 0;
};

void ExpectHandedBack(const EndState& s) {
    EXPECT_EQ(s.method, CameraBrain::UpdateMethod::FixedUpdate);
    EXPECT_FALSE(s.musicMuted);
    EXPECT_FALSE(s.skipShown);
    EXPECT_FALSE(s.subtitleShown);
    EXPECT_TRUE(s.canControl);
    EXPECT_EQ(s.hint, "Smash every building in the city");
}

TEST_F(CityIntro, PlayedToItsEndGivesControlBack) {
    ExpectCutsceneMode();
    EXPECT_TRUE(world.Find("HUD/Subtitle/Text"));  // the first subtitle is up
    const EndState s = PlayToControl();
    ExpectHandedBack(s);
    EXPECT_EQ(stops_, 1);
    EXPECT_LT(glm::length(s.position - vec3(0, 0, -20)), 0.05f);  // where the level put it
}

TEST_F(CityIntro, SkippedAtOneSecondEndsTheSameWay) {
    ExpectCutsceneMode();
    EXPECT_NEAR(director_->time(), 1.0, 0.05);
    vec2 at{0};
    ASSERT_TRUE(ScreenCenterOf(manager().SkipButton->gameObject(), at));
    UiInput::Current()->PointerDown(at);
    UiInput::Current()->PointerUp(at);
    Step();
    // It lands in the last tenth of a second and plays it out.
    EXPECT_GT(director_->time(), director_->duration() - 0.1);
    // A second tap during that last moment changes nothing.
    UiInput::Current()->PointerDown(at);
    UiInput::Current()->PointerUp(at);
    const EndState s = PlayToControl();
    ExpectHandedBack(s);
    EXPECT_EQ(stops_, 1);
    EXPECT_LT(glm::length(s.position - vec3(0, 0, -20)), 0.05f);
}

TEST_F(CityIntro, TheBotSkipsItAndPlaysOn) {
    // As --autoplay does: the skip button, then the level.
    TimelineManager& m = manager();
    for (int i = 0; i < 60 && m.IsTimelinePlaying(); ++i) {
        m.SkipCutscene();
        Step();
    }
    EXPECT_FALSE(m.IsTimelinePlaying());
    EXPECT_EQ(stops_, 1);
    m.SkipCutscene();  // nothing in play: nothing happens
    Step();
    EXPECT_EQ(stops_, 1);
}

}  // namespace
