// Mesh colliders: static triangle geometry from inline lists or a primitive, that bodies land on,
// rays and overlaps find and closest points lie on; broken lists are located load errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

// Scenes are loaded from JSON text into a world that has a PhysicsWorld, stepped so that bodies
// fall and settle, and then checked through transforms and the static Physics queries. Expected
// positions follow from the shapes' sizes and scales, with tolerances for contact and facets. The
// error cases stop at the load result and compare its text.
class MeshColliderTest : public TestWorld {
  protected:
    MeshColliderTest() { world.AddSystem<PhysicsWorld>(); }

    // Takes the inside of the objects array: several objects need their own commas between them,
    // and the first one is /objects/0 in error paths.
    LoadResult Load(const std::string& objects) {
        return LoadSceneString(R"({ "name": "Test", "objects": [ )" + objects + " ] }");
    }
};

// A 20 x 20 street as two triangles, 1 m below the origin.
constexpr const char* kStreet = R"(
    { "id": "Street", "position": [0, -1, 0], "layer": "Ground", "components": [
        { "type": "MeshCollider",
          "vertices": [ [-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10] ],
          "triangles": [ 0, 2, 1, 0, 3, 2 ] },
        { "type": "Rigidbody" } ] })";

// The ball drops at x = z = 2, which lies on the diagonal the two triangles share, so a gap along
// that edge would let it through.
TEST_F(MeshColliderTest, BodiesLandOnAnInlineMeshThatStaysStaticAndRaysFindIt) {
    LoadResult r = Load(std::string(kStreet) + R"(,
        { "id": "Ball", "position": [2, 3, 2], "components": [
            { "type": "SphereCollider", "radius": 0.5 }, { "type": "Rigidbody" } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    // The street's Rigidbody cannot move a triangle mesh: it is ignored, and said so.
    EXPECT_TRUE(log.Contains("MeshCollider on 'Street' is static; its Rigidbody is ignored"));
    StepSeconds(3);
    // Surface at -1 plus the radius of 0.5 puts the resting centre at -0.5.
    EXPECT_NEAR(world.Find("Ball")->transform().position().y, -0.5f, 0.03f);
    EXPECT_NEAR(world.Find("Street")->transform().position().y, -1, 1e-5f);
    EXPECT_EQ(world.Find("Street")->GetComponent<MeshCollider>()->attachedRigidbody(), nullptr);

    RaycastHit hit;
    // The mask has only bit 3 set, so the hit also shows that the street's "Ground" layer is layer
    // 3. The point x = -5, z = 5 lies in the second triangle, away from the ball.
    ASSERT_TRUE(Physics::Raycast({-5, 10, 5}, {0, -1, 0}, hit, 100, 1 << 3));
    EXPECT_EQ(hit.collider->name(), "Street");
    EXPECT_NEAR(hit.point.y, -1, 1e-3f);
    // The index order 0, 2, 1 winds each triangle so that its normal points up; listing them the
    // other way round would turn it down.
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({15, 10, 0}, {0, -1, 0}, hit, 100, 1 << 3));  // past the edge
}

TEST_F(MeshColliderTest, PrimitiveMeshFollowsTheScaleForQueriesAndClosestPoints) {
    LoadResult r = Load(R"(
        { "id": "Dome", "position": [0, 0, 0], "scale": [2, 2, 2], "components": [
            { "type": "MeshCollider", "mesh": "Sphere" } ] },
        { "id": "Pillar", "position": [10, 0, 0], "components": [
            { "type": "MeshCollider", "mesh": "Cylinder" } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    StepSeconds(0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.collider->name(), "Dome");
    EXPECT_NEAR(hit.point.x, -1, 0.02f);  // radius 0.5 scaled by 2, within the facets
    std::vector<Collider*> found;
    // The top is at y = 1: a sphere of 0.3 centred at 1.2 reaches down to 0.9 and touches it,
    // while one centred at 1.6 stops at 1.3 and misses.
    EXPECT_EQ(Physics::OverlapSphere({10, 1.2f, 0}, 0.3f, found), 1u);  // the cylinder's top
    EXPECT_EQ(Physics::OverlapSphere({10, 1.6f, 0}, 0.3f, found), 0u);

    const auto& dome = *world.Find("Dome")->GetComponent<MeshCollider>();
    const auto& pillar = *world.Find("Pillar")->GetComponent<MeshCollider>();
    // Straight above the dome, so the nearest point is its pole at y = 1, the radius 0.5 times the
    // scale 2.
    EXPECT_NEAR(glm::length(Physics::ClosestPoint(dome, {0, 7, 0}) - vec3(0, 1, 0)), 0, 1e-3f);
    // A point inside a mesh goes to the nearest surface: the pillar's top from just below it.
    EXPECT_NEAR(glm::length(Physics::ClosestPoint(pillar, {10, 0.9f, 0}) - vec3(10, 1, 0)), 0,
                1e-3f);
}

TEST_F(MeshColliderTest, TheShippedFountainIsSolidToItsRim) {
    LoadResult r = Load(R"(
        { "id": "Fountain", "prefab": "prefabs/fountain.json", "scale": [6, 0.5, 6] },
        { "id": "Crate", "position": [2, 3, 0], "components": [
            { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] }, { "type": "Rigidbody" } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    StepSeconds(2);
    // The crate is 0.5 high, so a centre at 0.75 means that its underside rests at 0.5. Falling
    // through the mesh would leave it far lower.
    EXPECT_NEAR(world.Find("Crate")->transform().position().y, 0.75f, 0.05f) << "on the basin";
}

TEST_F(MeshColliderTest, ListsThatDoNotMakeTrianglesAreLocatedErrors) {
    struct Case {
        const char* lists;
        const char* where;
        const char* message;
    };
    // Valid indices for three vertices are 0 to 2, so both 3 and -1 are out of range, and the
    // message gives the position in the list as well as the value. The third case puts the
    // triangles before the vertices, to show that the check does not depend on key order.
    const Case cases[] = {
        {R"("vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1])", "/triangles",
         "not a whole number of triangles"},
        {R"("vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3])", "/triangles",
         "triangle index 2 is 3; there are 3 vertices"},
        {R"("triangles": [0, 1, 2, 0], "vertices": [[0,0,0],[1,0,0],[0,0,1]])", "/triangles",
         "4 triangle indices are not"},
        {R"("vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, -1, 2])", "/triangles",
         "is -1"},
        {R"("mesh": "Torus")", "/mesh", "is not a value of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lists);
        LoadResult r =
            Load(std::string(R"({ "id": "A", "components": [ { "type": "MeshCollider", )") +
                 c.lists + " } ] }");
        EXPECT_FALSE(r.ok);
        // Exactly one error: a bad list must not set off further messages about the same collider.
        ASSERT_EQ(r.errors.size(), 1u);
        const std::string prefix =
            std::string("content/scenes/test.json: /objects/0/components/0") + c.where + ": ";
        // rfind with position 0 can match only at the start, so this is a starts-with test: the
        // file and the path to the faulty key must come first, before the message.
        EXPECT_EQ(r.errors[0].rfind(prefix, 0), 0u) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    }
}

// Code that empties the lists after load gets a logged collider that collides with nothing.
TEST_F(MeshColliderTest, AMeshWithoutTrianglesIsLoggedAndCollidesWithNothing) {
    SceneObject& o = world.CreateObject("Empty");
    // Inactive while the component is added and filled, so that the collider comes up with its
    // final lists: two vertices and no triangles.
    o.SetActive(false);
    auto* mc = o.AddComponent<MeshCollider>();
    mc->vertices = {{0, 0, 0}, {1, 0, 0}};
    o.SetActive(true);
    EXPECT_TRUE(log.Contains("MeshCollider on 'Empty': no triangles; it collides with nothing"));
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit, 100));
}

}  // namespace
