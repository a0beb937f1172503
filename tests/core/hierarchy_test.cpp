// The object tree: re-parenting, activation through the tree, copies, lookups and references.
#include <glm/gtc/epsilon.hpp>

#include "core/probe.h"
#include "platform/reflect/scene_event.h"

namespace {

// Tests the object tree in a ProbeWorld. The fixture registers Linker, a component holding several
// kinds of reference, so that a copied tree can be checked field by field. Tests build objects,
// change the tree, then compare poses, child order, lookup results or the lines Probe callbacks
// leave in Journal. Journal is shared by all the probes of a test, so it is cleared just before
// the step whose callbacks are compared.
class IHittable {
  public:
    virtual ~IHittable() = default;
    virtual int Hits() const = 0;
};

// The interface comes first on purpose: nothing may assume the Component part sits at the start.
class Linker : public IHittable, public Component {
  public:
    int Hits() const override { return hits; }
    // Records the pose at wake time, which lets the copy test tell a pose set before Awake from
    // one set after it.
    void Awake() override { awakePosition = transform().position(); }

    int hits = 0;
    Ref<Probe> probe;
    Ref<SceneObject> object;
    Ref<Transform> bone;
    Ref<IHittable> hittable;
    std::vector<Ref<SceneObject>> list;
    SceneEvent onHit;
    // Differs from the position the copy test expects, so an Awake that never ran shows up as a
    // mismatch.
    vec3 awakePosition{-1};
};

class Hierarchy : public ProbeWorld {
  protected:
    // Runs again for each test, since gtest builds a new fixture every time, while the registry it
    // fills is global. awakePosition is not registered: each instance fills it in its own Awake.
    Hierarchy() {
        Registry::Global()
            .Component<Linker>("Linker")
            .Field("hits", &Linker::hits)
            .Field("probe", &Linker::probe)
            .Field("object", &Linker::object)
            .Field("bone", &Linker::bone)
            .Field("hittable", &Linker::hittable)
            .Field("list", &Linker::list)
            .Field("onHit", &Linker::onHit);
    }
    // Without a parent the object becomes a root. The null scene puts it in the active one, which
    // the DontDestroyOnLoad test relies on when it unloads that scene.
    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr) {
        return world.CreateObject(name, nullptr, parent ? &parent->transform() : nullptr);
    }
};

// Compares each axis with an absolute tolerance. A failure is reported at this line rather than at
// the caller, so the message prints both vectors.
void ExpectNear(vec3 a, vec3 b) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST_F(Hierarchy, ReparentingKeepsTheWorldPose) {
    struct Pose {
        vec3 position, euler, scale;
    };
    // The parent goes from no turn or scale, through a yaw with uniform scale, to a turn on three
    // axes with uneven scale.
    const Pose parents[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}},
        {{-4, 1, 7}, {30, 45, 60}, {2, 3, 0.5f}},
    };
    for (const Pose& pp : parents) {
        SceneObject& grand = Make("Grand");
        // Raising and turning the grandparent makes the parent's local pose differ from its world
        // pose, so mixing up the two is noticed.
        grand.transform().SetPosition({0, 5, 0});
        grand.transform().SetEulerAngles({0, -30, 0});
        SceneObject& parent = Make("Parent", &grand);
        parent.transform().SetPosition(pp.position);
        parent.transform().SetEulerAngles(pp.euler);
        parent.transform().SetLocalScale(pp.scale);
        SceneObject& child = Make("Child");
        Transform& t = child.transform();
        t.SetPosition({5, -1, 2});
        t.SetEulerAngles({10, 20, 30});
        // Kept by value, because the transform changes below. Rotations are compared by angle
        // since q and -q are the same turn.
        const quat rotation = t.rotation();

        // By default the world pose is kept, so the local position, rotation and scale must be
        // worked out anew against the parent.
        ASSERT_TRUE(t.SetParent(&parent.transform()));
        ExpectNear(t.position(), {5, -1, 2});
        EXPECT_LT(math::Angle(t.rotation(), rotation), 0.01f);
        ExpectNear(t.lossyScale(), {1, 1, 1});
        // The new local position must lead back to the world position through the parent's full
        // transform, and the inverse must undo it.
        ExpectNear(parent.transform().TransformPoint(t.localPosition()), t.position());
        ExpectNear(parent.transform().InverseTransformPoint(t.position()), t.localPosition());

        ASSERT_TRUE(t.SetParent(nullptr));
        ExpectNear(t.position(), {5, -1, 2});
        EXPECT_LT(math::Angle(t.rotation(), rotation), 0.01f);

        // Keeping the local pose instead.
        ASSERT_TRUE(t.SetParent(&parent.transform(), false));
        // As a root the child has {5, -1, 2} as both local and world position. With false the
        // local value stays and the world position follows from the parent.
        ExpectNear(t.localPosition(), {5, -1, 2});
        world.DestroyNow(grand);  // takes the child with it
    }
}

TEST_F(Hierarchy, ParentingIntoOwnSubtreeIsRefused) {
    SceneObject& root = Make("Root");
    SceneObject& child = Make("Child", &root);
    SceneObject& grandchild = Make("Grandchild", &child);
    // Tries the object itself, its child and its grandchild; accepting any of them would close a
    // loop and cut the tree off from its root.
    for (SceneObject* target : {&root, &child, &grandchild})
        EXPECT_FALSE(root.transform().SetParent(&target->transform())) << target->name;
    // After three refusals the tree must be just as it was, down to the path built from its names.
    EXPECT_EQ(root.transform().parent(), nullptr);
    EXPECT_EQ(grandchild.transform().parent(), &child.transform());
    EXPECT_EQ(grandchild.path(), "Root/Child/Grandchild");
}

// A parent holds its first children inline and the rest on the heap: the order must hold across
// that line both ways, through moves among siblings, reparenting and destroys.
TEST_F(Hierarchy, ChildrenKeepTheirOrderHoweverManyComeAndGo) {
    SceneObject& root = Make("Root");
    SceneObject& other = Make("Other");
    // Joins the one-letter names of the children in order, so a whole ordering compares as one
    // string.
    const auto names = [&](const SceneObject& o) {
        std::string s;
        for (Transform* c : o.transform().children()) s += c->gameObject().name;
        return s;
    };
    SceneObject& a = Make("a", &root);
    SceneObject& b = Make("b", &root);
    EXPECT_EQ(names(root), "ab");
    SceneObject& c = Make("c", &root);
    Make("d", &root);
    SceneObject& e = Make("e", &root);
    EXPECT_EQ(names(root), "abcde");
    // Taking e out of "abcde" and putting it at index 1 shifts b, c and d back by one.
    e.transform().SetSiblingIndex(1);
    EXPECT_EQ(names(root), "aebcd");
    EXPECT_EQ(e.transform().GetSiblingIndex(), 1u);
    // An index past the end is clamped: a leaves the front of "aebcd" and lands last.
    a.transform().SetSiblingIndex(99);
    EXPECT_EQ(names(root), "ebcda");
    c.transform().SetParent(&other.transform());
    EXPECT_EQ(names(root), "ebda");
    world.DestroyNow(b);
    EXPECT_EQ(names(root), "eda");
    EXPECT_EQ(root.transform().Find("d")->gameObject().name, "d");
    // Walks a copy of the child list, because SetParent removes entries from the list being read.
    // From "eda" it moves e and d but not a, and they land after the c that Other already has.
    for (Transform* t : std::vector<Transform*>(root.transform().children().begin(),
                                                root.transform().children().end()))
        if (t != &a.transform()) t->SetParent(&other.transform());
    EXPECT_EQ(names(root), "a");
    EXPECT_EQ(names(other), "ced");
    Make("f", &root);
    Make("g", &root);
    EXPECT_EQ(names(root), "afg");
    EXPECT_EQ(root.transform().GetChild(2)->gameObject().name, "g");
    // Three children are left, so index 3 is one past the last and gives null rather than failing.
    EXPECT_EQ(root.transform().GetChild(3), nullptr);
    // Moving the world pose of the parent reaches every child, wherever it is held.
    root.transform().SetPosition({0, 5, 0});
    // Exact comparison works here: nothing is turned or scaled, so each child's height is simply 0
    // + 5.
    for (Transform* t : root.transform().children()) EXPECT_EQ(t->position().y, 5.0f);
}

TEST_F(Hierarchy, ActivationFollowsTheParentThroughReparenting) {
    SceneObject& off = Make("Off");
    off.SetActive(false);
    Probe& mover = MakeProbe("Mover");
    Probe& born = MakeProbe("Born", &off);  // created under an inactive parent: not created yet
    Journal::Clear();

    // Moving under an inactive parent leaves the object's own flag alone; only its state in the
    // hierarchy changes, which runs OnDisable.
    mover.transform().SetParent(&off.transform());
    EXPECT_TRUE(mover.gameObject().activeSelf());
    EXPECT_FALSE(mover.gameObject().activeInHierarchy());
    // Leaving the inactive parent is Born's first activation, so Awake runs now, followed by
    // OnEnable.
    born.transform().SetParent(nullptr);
    EXPECT_TRUE(born.gameObject().activeInHierarchy());
    mover.transform().SetParent(nullptr);
    EXPECT_TRUE(mover.gameObject().activeInHierarchy());
    // Mover was awake before the journal was cleared, so its return brings OnEnable alone, while
    // Born gets both.
    EXPECT_THAT(Journal::lines(),
                ElementsAre("Mover.OnDisable", "Born.Awake", "Born.OnEnable", "Mover.OnEnable"));

    // Switched off itself, it stays off wherever it goes.
    mover.gameObject().SetActive(false);
    // Born is active by now, so only Mover's own flag can be what keeps it off.
    mover.transform().SetParent(&born.transform());
    EXPECT_FALSE(mover.gameObject().activeInHierarchy());
}

TEST_F(Hierarchy, DontDestroyOnLoadKeepsTheWholeRootTree) {
    SceneObject& root = Make("Root");
    SceneObject& child = Make("Child", &root);
    SceneObject& grandchild = Make("Grandchild", &child);
    SceneObject& other = Make("Other");
    // Other is destroyed by the unload, so it is watched through a Ref instead of the plain
    // reference.
    Ref<SceneObject> rOther(&other);
    // Called on the deepest object, yet the tree moves as a whole from its root, since a parent
    // and child cannot sit in different scenes.
    world.DontDestroyOnLoad(grandchild);
    for (SceneObject* o : {&root, &child, &grandchild})
        EXPECT_EQ(o->scene(), &world.dontDestroyOnLoadScene());
    world.UnloadScene(*world.activeScene());
    EXPECT_FALSE(rOther);
    EXPECT_EQ(world.Find("Root/Child/Grandchild"), &grandchild);
}

TEST_F(Hierarchy, InstantiateCopiesTheTreeAndPointsInnerReferencesAtTheCopy) {
    SceneObject& outside = Make("Outside");
    // Unplaced objects run no callbacks until Place, which leaves time to fill in fields and flags
    // first.
    SceneObject& root = world.CreateUnplaced("Root", nullptr);
    root.transform().SetPosition({1, 0, 0});
    Probe* rootProbe = root.AddComponent<Probe>();
    rootProbe->health = 40;
    SceneObject& child = world.CreateUnplaced("Child", nullptr, &root.transform());
    Probe* childProbe = child.AddComponent<Probe>();
    // A disabled component still gets Awake but no OnEnable, and the copy must carry that flag
    // over.
    childProbe->SetEnabled(false);
    SceneObject& hidden = world.CreateUnplaced("Hidden", nullptr, &root.transform());
    hidden.SetActive(false);
    Linker* link = root.AddComponent<Linker>();
    link->hits = 7;
    link->probe = Ref<Probe>(childProbe);
    link->object = Ref<SceneObject>(&child);
    link->bone = Ref<Transform>(&child.transform(), &child);
    // IHittable has no base class, so the Ref is given the interface pointer and the component
    // behind it separately.
    link->hittable = Ref<IHittable>(link, link);
    // One target lies inside the copied tree and one outside: the first must be swapped for its
    // copy, the second kept.
    link->list = {Ref<SceneObject>(&child), Ref<SceneObject>(&outside)};
    std::vector<const OperationInfo*> ping;
    Registry::Global().Find("Probe")->FindOperations("Ping", ping);
    ASSERT_EQ(ping.size(), 1u);
    // The target of a stored call is a reference too, and has to be redirected like the plain
    // fields.
    link->onHit.calls.push_back({Ref<Object>(childProbe), ping[0], Value{}, "#Child Ping"});
    world.Place({&root});
    Journal::Clear();

    SceneObject* copy = world.Instantiate(root, vec3(0, 0, 9), math::Euler({0, 90, 0}));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &root);
    SceneObject* copyChild = &copy->transform().Find("Child")->gameObject();
    SceneObject* copyHidden = &copy->transform().Find("Hidden")->gameObject();
    ASSERT_NE(copyChild, &child);
    EXPECT_FALSE(copyHidden->activeSelf());

    auto* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->hits, 7);
    EXPECT_EQ(cl->probe.get(), copyChild->GetComponent<Probe>());
    EXPECT_EQ(cl->object.get(), copyChild);
    EXPECT_EQ(cl->bone.get(), &copyChild->transform());
    // Must point at the interface part of the copied Linker, which is not where its Component part
    // begins.
    EXPECT_EQ(cl->hittable.get(), static_cast<IHittable*>(cl));
    ASSERT_EQ(cl->list.size(), 2u);
    EXPECT_EQ(cl->list[0].get(), copyChild);
    EXPECT_EQ(cl->list[1].get(), &outside);
    ASSERT_EQ(cl->onHit.calls.size(), 1u);
    EXPECT_EQ(cl->onHit.calls[0].target.get(), copyChild->GetComponent<Probe>());
    EXPECT_EQ(link->probe.get(), childProbe);  // the original is untouched

    EXPECT_EQ(copy->GetComponent<Probe>()->health, 40);
    EXPECT_FALSE(copyChild->GetComponent<Probe>()->enabled());
    // The copy is placed where it was asked for before it wakes.
    ExpectNear(cl->awakePosition, {0, 0, 9});
    ExpectNear(copy->transform().position(), {0, 0, 9});
    // A fresh life: created now, started next frame; the disabled copy only wakes.
    EXPECT_THAT(Journal::lines(), ElementsAre("Root.Awake", "Child.Awake", "Root.OnEnable"));
    Step();
    // Two, because original and copy share the name Root and neither had a frame in which to start
    // before this Step.
    EXPECT_EQ(Journal::Count("Root.Start"), 2);

    // Destroying the copy's inner target empties the copy's references only.
    world.DestroyNow(*copyChild);
    EXPECT_FALSE(cl->object);
    EXPECT_TRUE(link->object);
}

TEST_F(Hierarchy, InstantiatingAChildWithoutAParentKeepsWhereItWas) {
    SceneObject& parent = Make("Parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    SceneObject& child = Make("Child", &parent);
    child.transform().SetLocalPosition({0, 0, 2});
    SceneObject* copy = world.Instantiate(child);
    EXPECT_EQ(copy->transform().parent(), nullptr);
    // The parent's yaw of 90 turns the local {0, 0, 2} into {2, 0, 0}, so the child stands at {12,
    // 0, 0}. A copy that kept only local values would stand at {0, 0, 2}.
    ExpectNear(copy->transform().position(), child.transform().position());

    // With a parent given, the local pose is what carries over.
    SceneObject* under = world.Instantiate(child, &parent.transform());
    EXPECT_EQ(under->transform().parent(), &parent.transform());
    ExpectNear(under->transform().localPosition(), {0, 0, 2});
}

TEST_F(Hierarchy, LookupsSeeOnlyActiveObjectsUnlessAsked) {
    // Shares its name and tag with the active Hud and is created first, so a lookup that ignored
    // activity would return this one.
    SceneObject& shelved = Make("Hud");
    shelved.tag = "Player";
    shelved.AddComponent<Probe>()->label = "Shelved";
    shelved.SetActive(false);
    SceneObject& hud = Make("Hud");
    hud.tag = "Player";
    SceneObject& panel = Make("Panel", &hud);
    SceneObject& button = Make("Button", &panel);
    Probe* buttonProbe = button.AddComponent<Probe>();
    SceneObject& closed = Make("Closed", &hud);
    Linker* closedLinker = closed.AddComponent<Linker>();
    closed.SetActive(false);

    EXPECT_EQ(world.FindFirstActive<Probe>(), buttonProbe);
    // The only Linker so far sits on the inactive Closed object.
    EXPECT_EQ(world.FindFirstActive<Linker>(), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), &hud);
    EXPECT_EQ(world.FindObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);

    struct Case {
        const char* path;
        SceneObject* want;
    };
    // A path starts at a root object, so "Panel" alone finds nothing although Hud/Panel exists,
    // and an inactive object on the path gives null as well.
    const Case finds[] = {{"Hud", &hud},           {"Hud/Panel/Button", &button},
                          {"Hud/Closed", nullptr}, {"Hud/Panel/Nope", nullptr},
                          {"Nope", nullptr},       {"Panel", nullptr}};
    for (const Case& c : finds) EXPECT_EQ(world.Find(c.path), c.want) << c.path;

    EXPECT_EQ(hud.GetComponentInChildren<Probe>(), buttonProbe);
    EXPECT_EQ(hud.GetComponentInChildren<Linker>(), nullptr);
    EXPECT_EQ(hud.GetComponentInChildren<Linker>(true), closedLinker);
    // The search upwards begins at the component's own object, not at its parent.
    EXPECT_EQ(buttonProbe->GetComponentInParent<Probe>(), buttonProbe);
    // Closed hangs beside Panel and is no ancestor of Button, so its Linker does not count.
    EXPECT_EQ(button.GetComponentInParent<Linker>(), nullptr);
    hud.AddComponent<Linker>();
    EXPECT_EQ(button.GetComponentInParent<Linker>(), hud.GetComponent<Linker>());
    // Searching by interface has to find the Linker and return its IHittable part.
    EXPECT_EQ(button.GetComponentInParent<IHittable>(),
              static_cast<IHittable*>(hud.GetComponent<Linker>()));
}

TEST_F(Hierarchy, ReferencesReadNullOnceTheTargetIsGoneEvenWhenItsSlotIsReused) {
    SceneObject& o = Make("Crate");
    Probe* p = o.AddComponent<Probe>();
    Ref<SceneObject> ro(&o);
    Ref<Probe> rp(p);
    // Converting to a base type must keep tracking the same target.
    Ref<Component> widened = rp;
    Ref<Transform> rt(&o.transform(), &o);
    EXPECT_EQ(widened.get(), p);
    // Taken before the destroy, so that the slot can be recognised when a new object gets it.
    const Handle old = ro.handle();
    world.DestroyNow(o);
    Step();  // frees the memory
    for (int i = 0; i < 4; ++i) MakeProbe("New" + std::to_string(i));
    bool reused = false;
    // Without a reused slot the checks below would pass even if references compared slots alone,
    // so the reuse itself is checked first.
    world.ForEachObject([&](SceneObject& n) { reused |= n.handle().slot == old.slot; });
    EXPECT_TRUE(reused) << "the test wants the freed slot taken again";
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(widened);
    EXPECT_FALSE(rt);
    // A reference whose target is gone equals one that was never set.
    EXPECT_EQ(ro, Ref<SceneObject>());
}

}  // namespace
