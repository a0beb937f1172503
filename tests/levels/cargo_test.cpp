// The containers, stone and cars levels: what a throw counts and when the last one wins, where a
// lifted load goes, which car stands on the lifter, and what too-short lists in the scene data get
// (a located error at load, a skipped step with one line at run time).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>

#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/levels/cargo_handlers.h"
#include "platform/animation/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/scene/validate.h"
#include "support/test_world.h"

namespace {

// A list of references "#<prefix>0", "#<prefix>1", ... of `n` entries.
std::string Refs(const std::string& prefix, int n) {
    // Two entries with the prefix "T" give "#T0", "#T1", quotes included. The caller supplies the
    // brackets, and zero entries give an empty list.
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ", \"#" : "\"#") + prefix + std::to_string(i) + "\"";
    return s;
}

// Objects "<prefix>0".."<prefix>(n-1)"; all but the first hidden when `firstOnly`.
std::string Objects(const std::string& prefix, int n, bool firstOnly,
                    const std::string& extra = "") {
    // Each object starts with a comma, so the text has to follow an object already in the list.
    // `extra` goes in just before the closing brace and therefore needs a leading comma of its
    // own.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += R"(, {"id": ")" + prefix + std::to_string(i) + "\"" +
             (firstOnly && i > 0 ? R"(, "active": false)" : "") + extra + "}";
    return s;
}

class CargoTest : public TestWorld {
  protected:
    // Walks the objects one by one because a lookup by path misses hidden ones, and most triggers
    // start hidden. The first match wins; an unknown name gives null, which callers must not
    // dereference.
    SceneObject* Object(const std::string& name) {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.name == name) found = &o;
        });
        return found;
    }
    // Reads the object's own switch and not its parents'. An object that is gone counts as not
    // shown, so a false here means hidden or removed.
    bool Shown(const std::string& name) {
        SceneObject* o = Object(name);
        return o && o->activeSelf();
    }
    // The ape (its carry points 7 m up on it), the HUD, the mission and one handler with
    // `handler` as its settings; `objects` adds scene objects.
    void Load(const std::string& handler, const std::string& objects) {
        const LoadResult r =
            LoadSceneString(R"({"name": "T", "objects": [
          {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Ape:Animator"}]},
          {"id": "Ape", "components": [{"type": "Animator"}], "children": [
             {"id": "ContainerTrans", "position": [0, 7, 0.2]},
             {"id": "CarPoint", "position": [0, 6.8, 0.3]}]},
          {"id": "HUD", "components": [{"type": "UIManager", "Controls": [)" +
                            Refs("Control", 5) + R"(],
             "ContainerTrans": "#ContainerTrans", "CarPoint": "#CarPoint"}]},
          {"id": "Mission", "components": [{"type": "Activity"}]},
          {"id": "Activities", "components": [{"type": "ActivityManager"}]},
          {"id": "Handler", "components": [)" +
                            handler + "]}" + Objects("Control", 5, false) + objects + "]}");
        ASSERT_TRUE(r.ok) << r.errors.front();
        // The handlers finish whichever activity is current, so the mission must be made current
        // before a test can win.
        ActivityManager::Instance()->currentActivity =
            Ref<Activity>(Object("Mission")->GetComponent<Activity>());
        // One frame, so that the components have started before a test calls the handler.
        Step();
    }
    Animator& Ape() { return *Object("Ape")->GetComponent<Animator>(); }
    // The log line begins with the name of the mission's object, so it has to match the id
    // "Mission" given in Load.
    bool Won() { return log.Has("Mission Activity Completed"); }
};

// ---- containers

class ContainersTest : public CargoTest {
  protected:
    void SetUp() override {
        // A thrown container flies as a rigid body, and the speeds checked below come from this
        // system.
        world.AddSystem<PhysicsWorld>();
        // Trigger0 alone is shown at the start, and the handler reveals the others one by one. The
        // four containers are visible from the beginning, each with a collider that lifting has to
        // switch off.
        Load(R"({"type": "Level7Handler", "ThrowButton": "#ThrowButton",
                 "ContainersTrigger": [)" +
                 Refs("Trigger", 4) + "]}",
             R"(, {"id": "ThrowButton"})" + Objects("Trigger", 4, true) +
                 Objects("Container", 4, false,
                         R"(, "components": [{"type": "BoxCollider", "size": [2, 2, 4]}])"));
        handler = Object("Handler")->GetComponent<Level7Handler>();
    }
    // Lifts container `i` and throws it; the press comes 0.5 s after the lift.
    void LiftAndThrow(int i) {
        // The lift happens inside this call. The throw takes longer: ThrowContainer starts it, and
        // the container leaves the ape some frames later, so callers must step on before they look
        // at the result.
        handler->Contanier(&Object("Container" + std::to_string(i))->transform());
        StepSeconds(0.5f);
        handler->ThrowContainer();
    }
    Level7Handler* handler = nullptr;
};

TEST_F(ContainersTest, TheCounterStopsAtThreeAndTheFourthThrowWinsThreePointTwoSecondsLater) {
    // Throws 0 to 2 raise the counter to 1, 2 and 3 and reveal Trigger1 to Trigger3. The fourth
    // throw has no further trigger to show.
    for (int i = 0; i < 3; ++i) {
        LiftAndThrow(i);
        StepSeconds(1);
        EXPECT_EQ(handler->ContainersNo, i + 1);
        EXPECT_TRUE(Shown("Trigger" + std::to_string(i + 1))) << "the next container is offered";
    }
    LiftAndThrow(3);
    // 3.1 s and then 3.3 s after the press put the win between the two, at 3.2 s, with the counter
    // still at three.
    StepSeconds(3.1f);
    EXPECT_EQ(handler->ContainersNo, 3);
    EXPECT_FALSE(Won());
    StepSeconds(0.2f);
    EXPECT_TRUE(Won());
}

TEST_F(ContainersTest, AThrowLeavesTheApeStraightAheadOfItAndCountsOnceHoweverOftenItIsPressed) {
    // The ape faces east: the container must fly east, whatever its turn.
    Object("Ape")->transform().SetRotation(math::Euler({0, 90, 0}));
    LiftAndThrow(0);
    // The carrying pose ends with the press itself, before the container has left the ape.
    EXPECT_TRUE(Ape().GetBool("Container") == false);
    // The first throw is still under way. If this press started another one, the count at the end
    // would be 2.
    handler->ThrowContainer();  // pressed again during the swing
    StepSeconds(0.3f);
    Transform& container = Object("Container0")->transform();
    EXPECT_EQ(container.parent(), nullptr);
    EXPECT_EQ(container.gameObject().tag, "Container");
    // The scene gives the container a collider but no rigid body, so the body found here was added
    // on the way to the throw.
    Rigidbody* body = container.gameObject().GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(container.gameObject().GetComponent<BoxCollider>()->enabled());
    // East is +x: the speed must lie along it, with next to nothing sideways on z.
    EXPECT_GT(body->velocity().x, 6);
    EXPECT_NEAR(body->velocity().z, 0, 0.5f);
    EXPECT_NEAR(body->velocity().y, 0, 0.5f) << "weightless for half a second";
    // Now 1.3 s after the press, past the weightless half second, so gravity has had time to pull
    // it down.
    StepSeconds(1);
    EXPECT_EQ(handler->ContainersNo, 1);
    EXPECT_LT(body->velocity().y, -1) << "then it falls";
    EXPECT_FALSE(Shown("ThrowButton"));
}

TEST_F(ContainersTest, ALiftedContainerSitsOnTheCarryPointWithItsTurn) {
    // The ape is moved and turned first. A container left at the origin or with its old rotation
    // would otherwise look correct.
    Object("Ape")->transform().SetPositionAndRotation({5, 0, 5}, math::Euler({0, 45, 0}));
    Transform& container = Object("Container2")->transform();
    handler->Contanier(&container);
    EXPECT_EQ(container.parent(), &Object("ContainerTrans")->transform());
    EXPECT_NEAR(
        glm::distance(container.position(), Object("ContainerTrans")->transform().position()), 0,
        1e-4f);
    // The container takes over the ape's turn of 45 degrees, whereas the stone below keeps its
    // own.
    EXPECT_NEAR(container.eulerAngles().y, 45, 0.01f);
    EXPECT_TRUE(Ape().GetBool("Container"));
    EXPECT_FALSE(container.gameObject().GetComponent<BoxCollider>()->enabled())
        << "a load on the shoulders does not shove the ape";
    EXPECT_FALSE(Shown("Control0")) << "the run button goes";
}

// ---- the stone

TEST_F(CargoTest, TheStoneGoesToTheCarryPointKeepingItsOwnTurnAndIsLaterPutAway) {
    // The stone is turned by 30 degrees while the ape faces straight ahead, so keeping its own
    // turn can be told from taking the ape's.
    Load(R"({"type": "level9Handler"})", R"(, {"id": "Stone", "rotation": [0, 30, 0]})");
    auto* handler = Object("Handler")->GetComponent<level9Handler>();
    Transform& stone = Object("Stone")->transform();
    handler->Contanier(&stone);
    EXPECT_NEAR(glm::distance(stone.position(), Object("ContainerTrans")->transform().position()),
                0, 1e-4f);
    EXPECT_NEAR(stone.eulerAngles().y, 30, 0.01f);
    EXPECT_EQ(stone.parent(), &Object("ContainerTrans")->transform());
    EXPECT_TRUE(Ape().GetBool("Container"));
    // Neither the fade nor putting the stone away may complete the mission, which the last check
    // confirms.
    handler->FadingScreen();
    handler->DestroyStone();
    EXPECT_FALSE(Ape().GetBool("Container"));
    EXPECT_FALSE(Shown("Stone"));
    EXPECT_FALSE(Won()) << "the scene data ends this level";
}

// ---- cars

class CarsTest : public CargoTest {
  protected:
    void SetUp() override {
        // Four triggers serve three cars, because one more is shown after the last. The lifted
        // cars are written out by hand since all three must start hidden, and Objects would leave
        // the first one visible.
        Load(R"({"type": "Level10handler", "Triggers": [)" + Refs("Trigger", 4) +
                 R"(], "CarsOnlifter": [)" + Refs("Lifted", 3) + "]}",
             Objects("Trigger", 4, true) + Objects("Car", 3, false) +
                 R"(, {"id": "Lifted0", "active": false}, {"id": "Lifted1", "active": false},
                    {"id": "Lifted2", "active": false})");
        handler = Object("Handler")->GetComponent<Level10handler>();
    }
    void Deliver(int i) {
        // Pick-up and placement follow each other with no frame between them, so whatever is
        // checked afterwards was done inside these two calls.
        handler->car(&Object("Car" + std::to_string(i))->transform());
        handler->CarPlacement();
    }
    Level10handler* handler = nullptr;
};

TEST_F(CarsTest, PickingUpTheNextCarTakesTheLastOneOffTheLifterAndTheThirdWinsAtOnce) {
    Deliver(0);
    EXPECT_TRUE(Shown("Lifted0"));
    EXPECT_TRUE(Shown("Trigger1"));
    EXPECT_FALSE(Shown("Car0"));
    // Picked up without being placed, to look at the state in between: the first car is already
    // off the lifter and the second is in the ape's hands.
    handler->car(&Object("Car1")->transform());
    EXPECT_FALSE(Shown("Lifted0")) << "the first car leaves the lifter at the second pick-up";
    EXPECT_TRUE(Ape().GetBool("CarHolding"));
    EXPECT_EQ(Object("Car1")->transform().parent(), &Object("CarPoint")->transform());
    handler->CarPlacement();
    EXPECT_TRUE(Shown("Lifted1"));
    EXPECT_FALSE(Ape().GetBool("CarHolding"));
    EXPECT_FALSE(Won());
    Deliver(2);
    // No step since the placement, so the win must come from within CarPlacement itself.
    EXPECT_TRUE(Won()) << "no delay after the third car";
    EXPECT_TRUE(Shown("Trigger3"));
}

TEST_F(CarsTest, APlacementWithNoCarInTheApesHandsCountsNothing) {
    // If this empty placement counted, car 0 would be taken for the second one and Lifted1 would
    // appear in place of Lifted0.
    handler->CarPlacement();  // nothing picked up yet
    Deliver(0);
    handler->CarPlacement();  // the same car again
    handler->CarPlacement();
    // Four placements were made, but a car was in hand for just one of them.
    EXPECT_EQ(handler->CurrentIndex, 1);
    EXPECT_FALSE(Shown("Lifted1"));
    EXPECT_FALSE(Won());
}

// ---- lists too short for the level

TEST_F(CargoTest, ValidateNamesTheFileAndTheFieldOfAListTooShortForItsLevel) {
    struct Case {
        const char* handler;
        const char* field;
        int entries;
        const char* message;
    };
    // Each row gives a list one entry short of what its level needs. The Level10handler rows name
    // one of its two lists and still expect a single message, so a list that is absent from the
    // data is not reported.
    const Case cases[] = {
        {"Level7Handler", "ContainersTrigger", 3,
         "expected at least 4 pick-up triggers, one per container, got 3"},
        {"Level10handler", "Triggers", 3,
         "expected at least 4 pick-up triggers, one per car and one after the last, got 3"},
        {"Level10handler", "CarsOnlifter", 2,
         "expected at least 3 cars on the lifter, one per car, got 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A new folder for each case keeps the files of the previous one out of the check.
        TempDir content;
        std::filesystem::create_directories(content / "scenes");
        std::ofstream(content / "build.json")
            << R"({"scenes": [{"name": "Yard", "path": "scenes/yard.json"}], "layers": ["Default"]})";
        // The handler is the first component of the first object, which gives the path
        // /objects/0/components/0 in the message. T0 to T2 cover the longest list used here, so no
        // reference is left dangling to add a second message.
        std::ofstream(content / "scenes/yard.json")
            << R"({"name": "Yard", "objects": [{"id": "Handler", "components": [{"type": ")"
            << c.handler << R"(", ")" << c.field << R"(": [)" << Refs("T", c.entries) << "]}]}"
            << Objects("T", 3, false) << "]}";
        std::vector<std::string> messages;
        EXPECT_EQ(ValidateContent(content.path(), messages), 1);
        // ElementsAre also fails on extra messages, so the short list must be the single
        // complaint.
        EXPECT_THAT(messages,
                    ::testing::ElementsAre(
                        std::string("content/scenes/yard.json: /objects/0/components/0/") +
                        c.field + ": " + c.message));
    }
}

TEST_F(CargoTest, AtRunTimeAMissingEntryIsSkippedWithOneLine) {
    // Built without its lists (as from data that never named them), the handler plays on.
    Load(R"({"type": "Level10handler"})", Objects("Car", 1, false));
    auto* handler = Object("Handler")->GetComponent<Level10handler>();
    handler->car(&Object("Car0")->transform());
    handler->CarPlacement();
    // Placing car 0 asks for entry 0 of the lifter and then for entry 1 of the triggers, the one
    // that offers the next car. Each missing entry gets its own line.
    EXPECT_TRUE(
        log.Has("Level10handler on 'Handler': CarsOnlifter has no entry 0 (0 listed); skipped"));
    EXPECT_TRUE(
        log.Has("Level10handler on 'Handler': Triggers has no entry 1 (0 listed); skipped"));
    // The count moves on although both entries were skipped, so the level can still be played to
    // its end.
    EXPECT_EQ(handler->CurrentIndex, 1);
}

}  // namespace
