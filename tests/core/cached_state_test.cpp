// What the world keeps instead of searching: cached world poses that follow every kind of write,
// the live lists of components that systems walk, and the lookups remembered per object until its
// components change.
#include <glm/gtc/epsilon.hpp>

#include "core/probe.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace {

void ExpectNear(vec3 a, vec3 b) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

class CachedState : public ProbeWorld {
  protected:
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
        return world.CreateObject(name, nullptr, parent ? &parent->transform() : nullptr);
    }
    // The names of the probes on a kind's live list, in list order.
    std::vector<std::string> LiveProbes() {
        std::vector<std::string> out;
        for (Probe* p : world.Live<Probe>()) out.push_back(p->Name());
        return out;
    }
};

// A chain of three read after each kind of write on any link: every read sees the write, however
// the write was made and whatever was read (and cached) before it.
TEST_F(CachedState, WorldPosesFollowEveryWriteAboveThem) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B", &a);
    SceneObject& c = Make("C", &b);
    b.transform().SetLocalPosition({0, 1, 0});
    c.transform().SetLocalPosition({0, 0, 2});
    ExpectNear(c.transform().position(), {0, 1, 2});  // cached from here on

    a.transform().SetPosition({10, 0, 0});
    ExpectNear(c.transform().position(), {10, 1, 2});
    a.transform().SetEulerAngles({0, 90, 0});  // +z turns to +x
    ExpectNear(c.transform().position(), {12, 1, 0});
    ExpectNear(c.transform().forward(), {1, 0, 0});
    a.transform().SetLocalScale({2, 2, 2});
    ExpectNear(c.transform().position(), {14, 2, 0});
    ExpectNear(c.transform().lossyScale(), {2, 2, 2});
    b.transform().Translate({0, 1, 0});
    ExpectNear(c.transform().position(), {14, 3, 0});
    b.transform().Rotate({0, -90, 0});  // turns back: the child's offset lies along +z again
    ExpectNear(c.transform().position(), {10, 3, 4});

    // Writing the child first and the parent after (the order an animator may pose bones in).
    c.transform().SetLocalPosition({0, 0, 1});
    b.transform().SetLocalPosition({0, 0, 0});
    ExpectNear(c.transform().position(), {10, 0, 2});

    // A moved subtree follows its new parent (B keeps its local quarter turn left, so C's offset
    // lies along -x); a detached one keeps where it was.
    SceneObject& d = Make("D");
    d.transform().SetPosition({0, 100, 0});
    ASSERT_TRUE(b.transform().SetParent(&d.transform(), false));
    ExpectNear(c.transform().position(), {-1, 100, 0});
    d.transform().SetPosition({0, 50, 0});
    ExpectNear(c.transform().position(), {-1, 50, 0});
    ASSERT_TRUE(b.transform().SetParent(nullptr));
    d.transform().SetPosition({0, 0, 0});
    ExpectNear(c.transform().position(), {-1, 50, 0});

    // A copy stands where it was put, its children with it.
    SceneObject* copy = world.Instantiate(b, vec3{5, 0, 0}, math::kIdentity);
    ASSERT_NE(copy, nullptr);
    ExpectNear(copy->transform().GetChild(0)->position(), {5, 0, 1});
}

// The world pose worked out from the local poses up the chain, with nothing cached.
struct Pose {
    vec3 position;
    quat rotation;
    vec3 scale;
};
Pose Uncached(const Transform& t) {
    if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
    const Pose p = Uncached(*t.parent());
    return {p.position + p.rotation * (p.scale * t.localPosition()),
            glm::normalize(p.rotation * t.localRotation()), p.scale * t.localScale()};
}

// The cache must not move anything: poses read through it are, to the last bit, the ones the
// hierarchy arithmetic gives, after writes anywhere in the chain.
TEST_F(CachedState, CachedPosesAreBitForBitTheComputedOnes) {
    SceneObject& root = Make("Root");
    root.transform().SetPosition({1.5f, -2.25f, 3.125f});
    root.transform().SetEulerAngles({12, 34, 56});
    root.transform().SetLocalScale({1.1f, 0.9f, 1.3f});
    std::vector<Transform*> chain{&root.transform()};
    for (int i = 0; i < 8; ++i) {
        SceneObject& bone = Make("Bone" + std::to_string(i), &chain.back()->gameObject());
        bone.transform().SetLocalPosition({0.1f * i, 0.3f, -0.2f});
        bone.transform().SetLocalEulerAngles({5.0f * i, -3.0f * i, 7});
        chain.push_back(&bone.transform());
    }
    for (int round = 0; round < 4; ++round) {
        chain[static_cast<size_t>(round * 2)]->SetLocalEulerAngles({1.0f * round, 2, 3});
        chain[static_cast<size_t>(round + 1)]->SetPosition({0.5f, round * 0.25f, 1});
        for (Transform* t : chain) {
            const Pose want = Uncached(*t);
            EXPECT_EQ(t->position(), want.position);
            EXPECT_EQ(t->rotation(), want.rotation);
            EXPECT_EQ(t->lossyScale(), want.scale);
        }
    }
}

TEST_F(CachedState, LiveListsHoldEnabledComponentsOnActiveObjectsInCreationOrder) {
    SceneObject& a = Make("A");
    a.AddComponent<Probe>();
    SceneObject& b = Make("B");
    auto* pb = b.AddComponent<Probe>();
    SceneObject& c = Make("C", &b);
    c.AddComponent<ProbeChild>();  // a derived type is on its base's list
    SceneObject& off = world.CreateUnplaced("Off", nullptr);
    off.SetActive(false);
    off.AddComponent<Probe>();
    world.Place({&off});
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"A", "B", "C"}));

    pb->SetEnabled(false);
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"A", "C"}));
    pb->SetEnabled(true);  // back in its place, not at the end
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"A", "B", "C"}));
    b.SetActive(false);  // takes its child off too
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"A"}));
    b.SetActive(true);
    off.SetActive(true);
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"A", "B", "C", "Off"}));
    world.DestroyNow(a);
    world.Destroy(b);
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"B", "C", "Off"}));
    Step();  // the deferred destroy lands
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"Off"}));
}

// A component that leaves the list during a walk is skipped; one that joins waits for the next.
TEST_F(CachedState, LiveListWalksSkipWhatLeavesAndDeferWhatJoins) {
    auto* first = Make("First").AddComponent<Probe>();
    auto* second = Make("Second").AddComponent<Probe>();
    SceneObject& late = world.CreateUnplaced("Late", nullptr);
    late.SetActive(false);
    late.AddComponent<Probe>();
    world.Place({&late});
    std::vector<std::string> walked;
    for (Probe* p : world.Live<Probe>()) {
        walked.push_back(p->Name());
        if (p == first) {
            world.DestroyNow(second->gameObject());
            late.SetActive(true);
        }
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"First"}));
    EXPECT_EQ(LiveProbes(), (std::vector<std::string>{"First", "Late"}));
}

// A body's collider and the main camera are remembered, not searched for each time: they must
// follow components added, disabled, retagged and destroyed (a stale collider would be freed
// memory).
TEST_F(CachedState, RememberedLookupsFollowTheComponentsOfTheirObjects) {
    SceneObject& o = Make("Body");
    auto* body = o.AddComponent<Rigidbody>();
    EXPECT_EQ(body->collider(), nullptr);
    auto* box = o.AddComponent<BoxCollider>();
    EXPECT_EQ(body->collider(), box);
    world.DestroyNow(*box);
    EXPECT_EQ(body->collider(), nullptr);
    auto* ball = o.AddComponent<SphereCollider>();
    EXPECT_EQ(body->collider(), ball);
    world.Destroy(*ball);
    world.Frame(1.0f / 60);
    EXPECT_EQ(body->collider(), nullptr);

    EXPECT_EQ(Camera::main(), nullptr);
    auto* first = Make("First").AddComponent<Camera>();
    SceneObject& tagged = Make("Tagged");
    auto* second = tagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);  // no camera tagged yet: the first one
    tagged.tag = "MainCamera";
    EXPECT_EQ(Camera::main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    second->SetEnabled(true);
    tagged.SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    tagged.SetActive(true);
    world.DestroyNow(first->gameObject());
    EXPECT_EQ(Camera::main(), second);
    world.DestroyNow(tagged);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
