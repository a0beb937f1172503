// The debug overlay: the lines each toggle gathers (colliders, hit boxes in their state's
// colour), nothing while hidden, and the panel and lines drawn over a real frame.
#include "game/combat/hit_box.h"
#include "overlay_fixture.h"

namespace {

class DebugOverlayTest : public OverlayWorld {
  protected:
    void LoadBoxes() {
        // A falling crate and a hit box well away from it, in front of the fallback camera.
        LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
          { "id": "Crate", "position": [0, 2, 0], "components": [
            { "type": "BoxCollider", "size": [4, 4, 4] }, { "type": "Rigidbody" } ] },
          { "id": "Fist", "position": [12, 2, 0], "components": [
            { "type": "HitBox", "BoxSize": [1, 1, 1], "inactiveColor": "#ffffff",
              "collisionOpenColor": "#ffff00", "collidingColor": "#ff0000" } ] } ] })");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        Step();
        hitBox = world.Find("Fist")->GetComponent<HitBox>();
    }

    // The segments gathered for one frame, counted by colour.
    int Count(Color c) {
        out.clear();
        overlay->debug().BuildLines(world, OverlayFrame{kWidth, kHeight}, out);
        int n = 0;
        for (const DebugSegment& s : overlay->debug().lines().segments()) n += s.color == c;
        return n;
    }

    HitBox* hitBox = nullptr;
    std::vector<float> out;
};

TEST_F(DebugOverlayTest, EachToggleGathersItsShapesAndHitBoxesShowTheirState) {
    LoadBoxes();
    DebugOverlay& debug = overlay->debug();
    const Color body{0.3f, 1, 0.4f, 1};
    struct Case {
        unsigned layers;
        ColliderState state;
        int bodyEdges;
        Color hitColour;
        int hitEdges;
    };
    const Case cases[] = {
        {kDebugColliders | kDebugHitBoxes, ColliderState::Closed, 12, Hex(0xffffff), 12},
        {kDebugHitBoxes, ColliderState::Open, 0, Hex(0xffff00), 12},
        {kDebugHitBoxes, ColliderState::Colliding, 0, Hex(0xff0000), 12},
        {kDebugColliders, ColliderState::Colliding, 12, Hex(0xff0000), 0},
    };
    debug.visible = true;
    for (const Case& c : cases) {
        debug.layers = c.layers;
        hitBox->_state = c.state;
        EXPECT_EQ(Count(body), c.bodyEdges) << c.layers;
        EXPECT_EQ(Count(c.hitColour), c.hitEdges) << c.layers << " state " << int(c.state);
    }
    EXPECT_FALSE(out.empty()) << "the edges become screen quads";

    // A hit box marked Debuging shows with the hit-box toggle off.
    debug.layers = kDebugColliders;
    hitBox->Debuging = true;
    EXPECT_EQ(Count(Hex(0xff0000)), 12);

    // Ground rays: one line per ray of the character's ground check, red while it is airborne.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Walker", "position": [0, 30, 0], "components": [
        { "type": "CharacterController", "m_Grounder": "characters/ape.grounder.json" } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Step();
    debug.layers = kDebugGroundRays;
    hitBox->Debuging = false;
    EXPECT_EQ(Count(Color{1, 0.2f, 0.2f, 1}), 5);
    EXPECT_EQ(static_cast<int>(debug.lines().segments().size()), 5);

    debug.visible = false;
    EXPECT_EQ(Count(body), 0);
    EXPECT_TRUE(out.empty()) << "nothing is gathered while hidden";
}

TEST_F(DebugOverlayTest, ThePanelAndTheLinesAreDrawnOverTheFrame) {
    LoadBoxes();
    const Bitmap hidden = Shot("debug_hidden");
    overlay->debug().visible = true;
    overlay->debug().layers = kDebugColliders | kDebugHitBoxes;
    Step(2);  // the panel sizes itself to its contents over its first frames
    Shot("debug_shown");
    int changedInPanel = 0, changedElsewhere = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const bool changed = Distance(frame.At(x, y), hidden.At(x, y)) > 0.3f;
            (x < 150 && y < 60 ? changedInPanel : changedElsewhere) += changed;
        }
    EXPECT_GT(changedInPanel, 200) << "the panel's top-left corner";
    EXPECT_GT(changedElsewhere, 100) << "the crate's and the fist's edges";
}

}  // namespace
