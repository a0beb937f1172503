// Touch on 3D objects: a press that no UI takes goes down a ray from the main camera to the first
// collider, whose object (or nearest parent with a handler) gets the press, release and click.
#include "platform/camera/scene_pointer.h"

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "ui_fixture.h"

namespace {

struct Touched : Component, IPointerHandler {
    std::vector<std::string> got;
    void OnPointerDown(vec2) override { got.push_back("down"); }
    void OnPointerUp(vec2) override { got.push_back("up"); }
    void OnPointerClick(vec2) override { got.push_back("click"); }
};

class ScenePointerTest : public UiTest {
  protected:
    ScenePointerTest() {
        world.AddSystem<PhysicsWorld>();
        world.AddSystem<ScenePointer>();
        SceneObject& eye = world.CreateObject("Eye");
        eye.tag = "MainCamera";
        eye.AddComponent<Camera>()->fieldOfView = 60;
        // A stand 10 m ahead, a little right: its touch area is a child trigger volume.
        SceneObject& stand = world.CreateObject("Stand");
        stand.transform().SetPosition({2, 0, 10});
        touched = stand.AddComponent<Touched>();
        area = &world.CreateObject("Area", nullptr, &stand.transform());
        auto* box = area->AddComponent<BoxCollider>();
        box->size = vec3(2);
        box->isTrigger = true;
        Step();
    }
    void Tap(vec2 p) {
        input.PointerDown(p);
        input.PointerUp(p);
        Step();
    }
    vec2 StandOnScreen() {
        vec2 p;
        EXPECT_TRUE(Camera::main()->WorldToScreenPoint({2, 0, 10}, {1000, 1000}, p));
        return p;
    }
    Touched* touched = nullptr;
    SceneObject* area = nullptr;
};

TEST_F(ScenePointerTest, ATapOnTheColliderReachesItsHandlerAndAMissReachesNothing) {
    const vec2 p = StandOnScreen();
    EXPECT_GT(p.x, 500);
    EXPECT_NEAR(p.y, 500, 1);
    Tap(p);
    EXPECT_EQ(touched->got, (std::vector<std::string>{"down", "up", "click"}));
    touched->got.clear();
    Tap({100, 500});
    EXPECT_TRUE(touched->got.empty());

    // Released off the object: pressed and let go, but no click.
    input.PointerDown(p);
    input.PointerUp({100, 500});
    Step();
    EXPECT_EQ(touched->got, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ScenePointerTest, UiInFrontAndTheIgnoreRaycastLayerKeepTheTouchFromTheObject) {
    const vec2 p = StandOnScreen();
    SceneObject& panel = Rect("Panel", *canvas, p.x - 50, p.y - 50, 100, 100);
    panel.AddComponent<Image>();  // a plain picture takes touches too
    Tap(p);
    EXPECT_TRUE(touched->got.empty());
    panel.SetActive(false);
    Tap(p);
    EXPECT_EQ(touched->got.size(), 3u) << "with the panel gone the stand is touched";
    touched->got.clear();

    area->layer = ScenePointer::kIgnoreRaycastLayer;
    area->SetActive(false);  // the layer is read when the collider enters the physics world
    area->SetActive(true);
    Tap(p);
    EXPECT_TRUE(touched->got.empty());
}

}  // namespace
