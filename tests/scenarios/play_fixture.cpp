// The in-process scenario fixture.
#include "play_fixture.h"

#include <stdexcept>

#include "app/game_app.h"
#include "game/character/controller_input_manager.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/cutscenes/timeline_manager.h"
#include "game/persistence/pref_keys.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"

namespace {
// Scenario tests drive the game through this fixture: it installs the game's systems in the test
// world, loads the gameplay scene for a chosen level and then advances it one frame at a time.
// Progress is read from the captured log and from the live managers, and a wait that runs out
// returns a failure carrying the whole log. A level has to be started before the player is used,
// since the lookup throws when no object has the tag.
std::string Joined(const LogCapture& log) {
    std::string all;
    for (auto& l : log.lines()) all += l.text + "\n";
    return all;
}
}  // namespace

PlayWorld::PlayWorld(bool withAds) {
    GameSystems systems;
    systems.contentDir = DefaultContentDir();
    // The ad networks and their pop-ups stay away unless a scenario is about them: the rating
    // prompt would take the touches meant for the HUD.
    systems.withAds = withAds;
    if (withAds) {
        // Configuration errors are reported without stopping: the expectation is non-fatal, so the
        // systems are still added. The message falls back to empty text because errors[0] needs at
        // least one entry.
        std::vector<std::string> errors;
        EXPECT_TRUE(LoadBuildConfig(systems.contentDir + "/config/build.json", "", systems, errors))
            << (errors.empty() ? "" : errors[0]);
    }
    AddGameSystems(world, std::move(systems));
}

::testing::AssertionResult PlayWorld::StartLevel(int level, float withinSeconds) {
    // The stored preference is the only way the level number reaches the game here, so it is
    // written before the scene loads.
    SetPref(PrefKeys::kActivity, level);
    if (!SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single))
        return ::testing::AssertionFailure() << "Gameplay did not load:\n" << Joined(log);
    const std::string started = "Level" + std::to_string(level) + " Activity Start";
    for (float t = 0; t < withinSeconds; t += 1.0f / 60) {
        Step();
        if (log.Contains(started)) {
            // The start events come after the activity's own delay.
            StepSeconds(1.5f);
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no '" << started << "' in:\n" << Joined(log);
}

::testing::AssertionResult PlayWorld::SkipToControl(float withinSeconds) {
    bool tapped = false;
    int steady = 0;  // frames in a row with control: a focus shot may follow the cutscene
    for (float t = 0; t < withinSeconds; t += 1.0f / 60) {
        // Looked up again on each frame; a missing manager or button just means there is nothing
        // to tap yet.
        TimelineManager* m = TimelineManager::Instance();
        Button* skip = m ? m->SkipButton.get() : nullptr;
        vec2 at{0};
        // One tap per call at most, and only once the button is active and has a screen position.
        if (!tapped && skip && skip->gameObject().activeInHierarchy() &&
            ScreenCenterOf(skip->gameObject(), at)) {
            UiInput::Current()->PointerDown(at);
            UiInput::Current()->PointerUp(at);
            tapped = true;
        }
        Step();
        auto* in = player().GetComponent<ControllerInputManager>();
        // A frame without control, or with a timeline playing, resets the count. Control for 20
        // frames followed by another shot starts again from 0; success takes 30 frames in a row,
        // half a second.
        steady = in && in->CanControl && !(m && m->IsTimelinePlaying()) ? steady + 1 : 0;
        if (steady == 30) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the player has no control after " << withinSeconds << " s:\n"
           << Joined(log);
}

TouchControls& PlayWorld::input() {
    return *TouchControls::Current();
}

SceneObject& PlayWorld::player() {
    SceneObject* p = world.FindWithTag("Player");
    if (!p) throw std::runtime_error("no object tagged Player");
    return *p;
}

Activity* PlayWorld::currentActivity() {
    ActivityManager* m = ActivityManager::Instance();
    // Null both without a manager and when no activity is current.
    return m ? m->currentActivity.get() : nullptr;
}

void PlayWorld::Tap(const std::string& button) {
    input().PressButton(button);
    Step();
    // No frame follows the release, so the game first plays with the button up on the caller's
    // next step.
    input().ReleaseButton(button);
}

void PlayWorld::PlacePlayer(vec3 position, float headingDegrees) {
    SceneObject& p = player();
    p.transform().SetPosition(position);
    p.transform().SetRotation(math::Euler({0, headingDegrees, 0}));
    // Speed kept from before the move would carry the body away from its new place while it
    // settles.
    if (auto* body = p.GetComponent<Rigidbody>()) body->SetVelocity(vec3{0});
    StepSeconds(0.5f);
}
