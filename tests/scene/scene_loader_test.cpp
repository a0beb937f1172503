// Scene data into a world: the tree, prefabs, references, events, the lifecycle at load, and the
// located errors of broken data (which must leave the world as it was).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "scene_probes.h"

using ::testing::ElementsAre;

namespace {

// Positions pass through float scaling and rotation, so they are compared by distance, with a
// tolerance of 0.0001, instead of exactly. A NaN in either vector makes the comparison false and
// fails the test.
bool Near(vec3 a, vec3 b) {
    return glm::length(a - b) < 1e-4f;
}

// Adds nothing to SceneTest; it gives the tests below a suite name of their own.
class SceneLoaderTest : public SceneTest {};

TEST_F(SceneLoaderTest, BuildsTheTreeWithPoseTagsLayersAndActivity) {
    LoadResult r = Load(R"(
        { "id": "Rig", "tag": "Player", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
          "scale": [2, 2, 2],
          "components": [ { "type": "Probe", "Count": 3, "Speed": 1.5, "Label": "hi", "Flag": true,
                            "Offset": [1, 0, 0] } ],
          "children": [
            { "id": "Arm", "name": "LeftArm", "layer": 9, "position": [0, 1, 0],
              "children": [ { "id": "Hand", "components": [ { "type": "Probe", "enabled": false } ] } ] },
            { "id": "Sleeper", "active": false, "components": [ { "type": "Probe" } ],
              "children": [ { "id": "Dreamer", "components": [ { "type": "Probe" } ] } ] } ] },
        { "id": "Second" })");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    // Only the top-level entries are roots, in file order. Arm, Hand, Sleeper and Dreamer hang
    // below Rig and are not listed.
    ASSERT_EQ(r.roots.size(), 2u);
    EXPECT_EQ(r.roots[0]->name, "Rig");
    EXPECT_EQ(r.roots[1]->name, "Second");

    SceneObject& rig = *r.roots[0];
    EXPECT_EQ(rig.tag, "Player");
    // The scene gives the layer by name and the object stores its number: "Player" becomes 6. Arm
    // below gives its layer as the number 9 directly, so both spellings are covered.
    EXPECT_EQ(rig.layer, 6);
    EXPECT_TRUE(Near(rig.transform().localPosition(), {1, 2, 3}));
    // Compared by the angle between the two rotations, because a quaternion and its negation are
    // the same rotation and would differ component by component.
    EXPECT_LT(math::Angle(rig.transform().localRotation(), math::Euler({0, 90, 0})), 0.01f);
    EXPECT_TRUE(Near(rig.transform().localScale(), {2, 2, 2}));
    Probe* p = rig.GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Count, 3);
    EXPECT_FLOAT_EQ(p->Speed, 1.5f);
    EXPECT_EQ(p->Label, "hi");
    EXPECT_TRUE(p->Flag);
    EXPECT_TRUE(Near(p->Offset, {1, 0, 0}));

    // The name wins over the id; the pose is local to the parent.
    SceneObject* arm = Named("Rig/LeftArm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->layer, 9);
    // Arm's local (0, 1, 0) is doubled by Rig's scale to (0, 2, 0), left alone by the 90 degree
    // turn about y, and moved by Rig's (1, 2, 3) to (1, 4, 3). Dropping the parent's scale would
    // give a height of 3.
    EXPECT_TRUE(Near(arm->transform().position(), {1, 4, 3}));

    // A disabled component is created but not enabled; an inactive branch is not even created.
    Probe* hand = ProbeAt("Rig/LeftArm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->enabled());
    SceneObject* sleeper = Named("Rig/Sleeper");
    SceneObject* dreamer = Named("Rig/Sleeper/Dreamer");
    ASSERT_TRUE(sleeper && dreamer);
    EXPECT_FALSE(sleeper->activeSelf());
    // Dreamer's own flag stays true; it is inactive only through its parent. That is why
    // activating Sleeper alone, further down, is enough to wake both.
    EXPECT_TRUE(dreamer->activeSelf());
    EXPECT_FALSE(dreamer->activeInHierarchy());
    // Hand has an Awake but no Enable because its component is disabled. Sleeper and Dreamer are
    // absent altogether, although their objects already exist in the tree.
    EXPECT_THAT(Journal(), ElementsAre("Awake Rig", "Awake Hand", "Enable Rig"));

    // Activated later, the branch is created then.
    sleeper->SetActive(true);
    // The journal is not cleared, so the first three entries are those of the load. The woken
    // branch follows the same order as a load: every Awake from parent to child, then the Enables.
    EXPECT_THAT(Journal(), ElementsAre("Awake Rig", "Awake Hand", "Enable Rig", "Awake Sleeper",
                                       "Awake Dreamer", "Enable Sleeper", "Enable Dreamer"));
}

// Fixes the order that components may rely on: in Awake another object may not be enabled yet, but
// in Enable all objects of the file have been through Awake.
TEST_F(SceneLoaderTest, EveryAwakeRunsBeforeAnyEnableAndStartWaitsForTheNextFrame) {
    LoadResult r = Load(R"(
        { "id": "A", "components": [ { "type": "Probe" } ],
          "children": [ { "id": "A1", "components": [ { "type": "Probe" } ] } ] },
        { "id": "B", "components": [ { "type": "Probe", "Peer": "#A" } ] })");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    // Objects are visited depth first in file order, so A's child A1 comes before the next root B.
    // Both passes use that order, and no Start appears until a frame has run.
    EXPECT_THAT(Journal(),
                ElementsAre("Awake A", "Awake A1", "Awake B", "Enable A", "Enable A1", "Enable B"));
    // One frame is enough for all three Starts, which again run in the order A, A1, B.
    Step();
    EXPECT_THAT(Journal(), ElementsAre("Awake A", "Awake A1", "Awake B", "Enable A", "Enable A1",
                                       "Enable B", "Start A", "Start A1", "Start B"));
}

// The type of the field decides what a reference yields: the same kind of "#id" text gives an
// object, a transform or a component. Hand has no id of its own and is reached by its name, as a
// path below Rig.
TEST_F(SceneLoaderTest, ResolvesReferencesOfEveryForm) {
    // "User" comes first: references are bound once the whole file exists.
    LoadResult r = Load(R"(
        { "id": "User", "components": [ { "type": "Probe",
            "Target": "#Rig", "Anchor": "#Rig/Arm/Hand", "Peer": "#Rig/Arm/Hand:Probe",
            "Peers": [ "#Rig", "#Rig/Arm/Hand:Turret", "#User:Probe" ] },
            { "type": "Marked", "Value": 42 } ] },
        { "id": "Rig", "components": [ { "type": "Plain" }, { "type": "Probe" } ],
          "children": [ { "id": "Arm", "children": [
              { "name": "Hand", "components": [ { "type": "Turret", "Range": 5 } ] } ] } ] })");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    SceneObject* rig = Named("Rig");
    SceneObject* hand = Named("Rig/Arm/Hand");
    Probe* user = ProbeAt("User");
    ASSERT_TRUE(rig && hand && user);
    EXPECT_EQ(user->Target.get(), rig);
    // Anchor names the same path as Peer without a type, yet holds Hand's transform, because that
    // is what the field asks for.
    EXPECT_EQ(user->Anchor.get(), &hand->transform());
    // "#...:Probe" finds the Turret, which is a Probe.
    EXPECT_EQ(user->Peer.get(), hand->GetComponent<Turret>());
    ASSERT_EQ(user->Peers.size(), 3u);
    // "#Rig" names no component, so the loader looks for the one the field needs. Rig lists a
    // Plain first, and the reference still lands on its Probe.
    EXPECT_EQ(user->Peers[0].get(), rig->GetComponent<Probe>());
    EXPECT_EQ(user->Peers[1].get(), hand->GetComponent<Turret>());
    // An object may refer to a component of its own, here User to its own Probe.
    EXPECT_EQ(user->Peers[2].get(), user);
    EXPECT_FLOAT_EQ(hand->GetComponent<Turret>()->Range, 5);

    // A component whose Component base is not its first base gets its fields all the same.
    Marked* m = Named("User")->GetComponent<Marked>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Value, 42);
    // The scene never sets marker, so finding 7 beside a Value of 42 shows that the write reached
    // its own field and did not land on other data of the object.
    EXPECT_EQ(m->marker, 7);
}

// Set is called with true, 2 and 2.5, and the JSON type of the argument picks the bool, int or
// float form. A target that is a bare object can name the component within the call, as in
// "Probe.Set", and a component target can reach its object through "SceneObject.SetActive".
TEST_F(SceneLoaderTest, SceneEventsBindOperationsByNameAndArgumentType) {
    LoadResult r = Load(R"(
        { "id": "Caller", "components": [ { "type": "Probe", "OnFire": [
            { "target": "#Callee:Probe", "call": "Ping" },
            { "target": "#Callee", "call": "Probe.Set", "arg": true },
            { "target": "#Callee:Probe", "call": "Set", "arg": 2 },
            { "target": "#Callee:Probe", "call": "Set", "arg": 2.5 },
            { "target": "#Callee:Probe", "call": "Say", "arg": "hello" },
            { "target": "#Callee:Probe", "call": "Aim", "arg": "#Rig/Arm" },
            { "target": "#Door", "call": "SetActive", "arg": false },
            { "target": "#Lamp:Probe", "call": "SceneObject.SetActive", "arg": true } ] } ] },
        { "id": "Callee", "components": [ { "type": "Probe" } ] },
        { "id": "Rig", "children": [ { "id": "Arm" } ] },
        { "id": "Door" },
        { "id": "Lamp", "active": false, "components": [ { "type": "Probe" } ] })");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    Probe* caller = ProbeAt("Caller");
    Probe* callee = ProbeAt("Callee");
    ASSERT_TRUE(caller && callee);
    // All eight calls are bound at load, including the one to Lamp, which is inactive and whose
    // Probe has not been through Awake. The next check shows that binding by itself calls nothing.
    EXPECT_EQ(caller->OnFire.size(), 8u);
    EXPECT_TRUE(callee->calls.empty());

    caller->OnFire.Invoke();
    // The calls arrive in the order the file lists them. The object argument "#Rig/Arm" has been
    // resolved to the object itself, which the probe notes by the name Arm.
    EXPECT_THAT(callee->calls, ElementsAre("Ping", "bool true", "int 2", "float 2.500000",
                                           "string hello", "object Arm"));
    EXPECT_FALSE(Named("Door")->activeSelf());
    EXPECT_TRUE(Named("Lamp")->activeInHierarchy());
    // Lamp started inactive, so its Awake can only come from the event, which shows that
    // activation through an event runs the lifecycle and does not merely flip a flag.
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Awake Lamp"), Journal().end());
}

// A tank prefab with ids of its own: "#Turret" and "#Tank" mean this instance's, "#Gunner" is
// looked up in the scene that uses it.
constexpr const char* kTankPrefab = R"({
    "id": "Tank", "tag": "Enemy", "layer": "Vehicle", "position": [0, 0, 5],
    "components": [ { "type": "Probe", "Count": 1, "Label": "tank", "Target": "#Turret", "Peer": "#Gunner:Probe" } ],
    "children": [ { "id": "Turret", "components": [ { "type": "Probe", "Speed": 1, "Target": "#Tank" } ],
                    "children": [ { "id": "Barrel" } ] } ] })";

// Ids inside a prefab belong to the instance. The scene holds two tanks and also an object of its
// own with the id "Turret", and none of these collide or are mistaken for one another.
TEST_F(SceneLoaderTest, PrefabInstancesOverrideMergeAndKeepTheirIdsToThemselves) {
    Write("prefabs/tank.json", kTankPrefab);
    Write("prefabs/convoy.json", R"({ "id": "Convoy", "children": [
        { "id": "Lead", "prefab": "prefabs/tank.json" },
        { "id": "Tail", "prefab": "prefabs/tank.json",
          "overrides": [ { "path": "Turret", "type": "Probe", "fields": { "Target": "#Lead" } } ] } ] })");
    // Gunner has to be in this scene, because the tank prefab refers to it and does not contain
    // it. The scene's own Turret is a decoy: a lookup that tried the scene before the instance
    // would bind to it.
    LoadResult r = Load(R"(
        { "id": "Gunner", "components": [ { "type": "Probe" } ] },
        { "id": "Turret" },
        { "id": "TankA", "prefab": "prefabs/tank.json" },
        { "id": "TankB", "prefab": "prefabs/tank.json", "tag": "Boss", "position": [10, 0, 0],
          "components": [ { "type": "Probe", "Count": 9 }, { "type": "Plain" } ],
          "overrides": [ { "path": "Turret", "type": "Probe", "fields": { "Speed": 4, "Target": "#Gunner" } },
                         { "path": "Turret/Barrel", "active": false } ],
          "children": [ { "id": "Flag", "components": [ { "type": "Probe", "Target": "#TankB" } ] } ] },
        { "id": "Spotter", "components": [ { "type": "Probe",
            "Target": "#TankB/Turret", "Peers": [ "#TankA/Turret", "#TankB" ] } ] },
        { "id": "Column", "prefab": "prefabs/convoy.json" })");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    Probe* gunner = ProbeAt("Gunner");

    // An instance as the prefab made it, named by its id.
    SceneObject* a = Named("TankA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, "Enemy");
    EXPECT_EQ(a->layer, 10);
    // TankA gives no position, so the prefab's (0, 0, 5) stands. TankB gives (10, 0, 0), which
    // replaces the prefab's value and is not added to it.
    EXPECT_TRUE(Near(a->transform().localPosition(), {0, 0, 5}));
    Probe* ap = a->GetComponent<Probe>();
    EXPECT_EQ(ap->Count, 1);
    // "#Turret" written in the prefab finds this instance's own child, not the scene's object with
    // the same id.
    EXPECT_EQ(ap->Target.get(), Named("TankA/Turret"));
    // The instance has no Gunner, so the lookup goes on to the scene that uses the prefab.
    EXPECT_EQ(ap->Peer.get(), gunner);
    // "#Tank" is the prefab's own root id. It still means the instance's root, although that
    // object is now called TankA.
    EXPECT_EQ(ProbeAt("TankA/Turret")->Target.get(), a);

    // The instance's keys, merged component fields, added components, overrides and children.
    SceneObject* b = Named("TankB");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->tag, "Boss");
    // TankB replaces the tag but says nothing of the layer, so the prefab's "Vehicle", number 10,
    // remains.
    EXPECT_EQ(b->layer, 10);
    EXPECT_TRUE(Near(b->transform().localPosition(), {10, 0, 0}));
    std::vector<Probe*> probes;
    b->GetComponents(probes);
    // TankB's Probe entry is merged into the prefab's Probe and is not added as a second one.
    // Count becomes 9, while Label and Target, which the entry does not mention, keep the prefab's
    // values. Plain has no counterpart in the prefab and is added.
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0]->Count, 9);
    EXPECT_EQ(probes[0]->Label, "tank");
    EXPECT_EQ(probes[0]->Target.get(), Named("TankB/Turret"));
    EXPECT_NE(b->GetComponent<Plain>(), nullptr);
    Probe* bt = ProbeAt("TankB/Turret");
    EXPECT_FLOAT_EQ(bt->Speed, 4);
    // An override is read with the ids of the file that wrote it, so "#Gunner" here is looked up
    // in the scene. It replaces the prefab's "#Tank".
    EXPECT_EQ(bt->Target.get(), Named("Gunner"));
    EXPECT_FALSE(Named("TankB/Turret/Barrel")->activeSelf());
    // The override that puts TankB's barrel to sleep must not reach the other instance of the same
    // prefab.
    EXPECT_TRUE(Named("TankA/Turret/Barrel")->activeSelf());
    // Flag is a child added by the scene, and "#TankB" is the id the scene gave the instance.
    EXPECT_EQ(ProbeAt("TankB/Flag")->Target.get(), b);

    // From outside, an instance is reached through its id and child names.
    Probe* spotter = ProbeAt("Spotter");
    EXPECT_EQ(spotter->Target.get(), Named("TankB/Turret"));
    EXPECT_EQ(spotter->Peers[0].get(), ProbeAt("TankA/Turret"));
    EXPECT_EQ(spotter->Peers[1].get(), probes[0]);

    // Prefabs in prefabs: an override written in the convoy sees the convoy's ids.
    EXPECT_EQ(ProbeAt("Column/Tail/Turret")->Target.get(), Named("Column/Lead"));
    // Lead has no override, so its turret keeps the prefab's "#Tank", which is Lead itself. Tail's
    // turret would point at Tail without its override, so the two checks tell the cases apart
    // though they expect the same object.
    EXPECT_EQ(ProbeAt("Column/Lead/Turret")->Target.get(), Named("Column/Lead"));
}

// One faulty snippet with the complete error text expected for it. A changed wording in the loader
// therefore has to be changed here too.
struct BrokenCase {
    // Also becomes the name of the test case, so it must stay unique once everything but letters
    // and digits has turned into an underscore.
    const char* what;
    const char* objects;  // object entries of the scene (or the whole document)
    const char* message;
    // When true, `objects` is the whole scene file and is not wrapped, as text with a syntax error
    // needs if its line and column are to be checked.
    bool document = false;
};

// Each snippet is wrong in one way and must say so at the right place.
const BrokenCase kBroken[] = {
    {"unknown type", R"({ "id": "A", "components": [ { "type": "Nope" } ] })",
     "content/scenes/test.json: /objects/0/components/0/type: no component type 'Nope'"},
    {"unknown field", R"({ "id": "A", "components": [ { "type": "Probe", "Cuont": 1 } ] })",
     "content/scenes/test.json: /objects/0/components/0/Cuont: 'Probe' has no field 'Cuont'"},
    {"wrong value type", R"({ "id": "A", "components": [ { "type": "Probe", "Count": "many" } ] })",
     "content/scenes/test.json: /objects/0/components/0/Count: expected an integer, got \"many\""},
    {"unknown key of an object", R"({ "id": "A", "postion": [0, 0, 0] })",
     "content/scenes/test.json: /objects/0/postion: an object has no key 'postion'"},
    {"unknown target id",
     R"({ "id": "A", "components": [ { "type": "Probe", "Target": "#Ghost" } ] })",
     "content/scenes/test.json: /objects/0/components/0/Target: '#Ghost': no object has the id "
     "'Ghost'"},
    {"missing descendant",
     R"({ "id": "A", "components": [ { "type": "Probe", "Target": "#A/Arm" } ] })",
     "content/scenes/test.json: /objects/0/components/0/Target: '#A/Arm': 'A' has no descendant "
     "'Arm'"},
    {"not a reference", R"({ "id": "A", "components": [ { "type": "Probe", "Target": "A" } ] })",
     "content/scenes/test.json: /objects/0/components/0/Target: 'A' is not a reference; write "
     "\"#id\", "
     "\"#id/Child\" or \"#id:Type\""},
    {"component the object lacks",
     R"({ "id": "A", "components": [ { "type": "Probe", "Peer": "#B" } ] }, { "id": "B", "components": [ { "type": "Plain" } ] })",
     "content/scenes/test.json: /objects/0/components/0/Peer: '#B': the object has no Probe"},
    {"named component the object lacks",
     R"({ "id": "A", "components": [ { "type": "Probe", "Peer": "#B:Turret" } ] }, { "id": "B" })",
     "content/scenes/test.json: /objects/0/components/0/Peer: '#B:Turret': 'B' has no Turret"},
    {"unknown operation",
     R"({ "id": "A", "components": [ { "type": "Probe", "OnFire": [ { "target": "#A:Probe", "call": "Pnig" } ] } ] })",
     "content/scenes/test.json: /objects/0/components/0/OnFire/0/call: 'Probe' has no operation "
     "'Pnig'"},
    {"unknown operation of an object",
     R"({ "id": "A", "components": [ { "type": "Probe", "OnFire": [ { "target": "#A", "call": "SetActiv", "arg": true } ] } ] })",
     "content/scenes/test.json: /objects/0/components/0/OnFire/0/call: 'SceneObject' has no "
     "operation 'SetActiv'"},
    {"wrong argument type",
     R"({ "id": "A", "components": [ { "type": "Probe", "OnFire": [ { "target": "#A:Probe", "call": "Say", "arg": 3 } ] } ] })",
     "content/scenes/test.json: /objects/0/components/0/OnFire/0/call: 'Probe.Say' does not take "
     "an int"},
    {"unknown object argument",
     R"({ "id": "A", "components": [ { "type": "Probe", "OnFire": [ { "target": "#A:Probe", "call": "Aim", "arg": "#Nobody" } ] } ] })",
     "content/scenes/test.json: /objects/0/components/0/OnFire/0/arg: '#Nobody': no object has the "
     "id 'Nobody'"},
    {"duplicate id", R"({ "id": "A" }, { "id": "B", "children": [ { "id": "A" } ] })",
     "content/scenes/test.json: /objects/1/children/0/id: the id 'A' is already used at "
     "/objects/0"},
    {"bad layer name", R"({ "id": "A", "layer": "Lava" })",
     "content/scenes/test.json: /objects/0/layer: no layer 'Lava' in content/build.json"},
    {"layer number out of range", R"({ "id": "A", "layer": 40 })",
     "content/scenes/test.json: /objects/0/layer: layer 40 is not in 0..31"},
    {"missing prefab", R"({ "id": "A", "prefab": "prefabs/nothing.json" })",
     "content/scenes/test.json: /objects/0/prefab: no prefab file content/prefabs/nothing.json"},
    {"prefab path leaving the content folder",
     R"({ "id": "A", "prefab": "prefabs/../../secrets.json" })",
     "content/scenes/test.json: /objects/0/prefab: 'prefabs/../../secrets.json' leaves the content "
     "folder"},
    {"absolute prefab path", R"({ "id": "A", "prefab": "/etc/passwd" })",
     "content/scenes/test.json: /objects/0/prefab: '/etc/passwd' is an absolute path; content "
     "paths are relative "
     "to the content folder"},
    {"override of a missing child",
     R"({ "id": "T", "prefab": "prefabs/crate.json", "overrides": [ { "path": "Hatch", "type": "Probe", "fields": {} } ] })",
     "content/scenes/test.json: /objects/0/overrides/0/path: 'T' has no descendant 'Hatch'"},
    {"override of an unknown field",
     R"({ "id": "T", "prefab": "prefabs/crate.json", "overrides": [ { "path": "Lid", "type": "Probe", "fields": { "Spede": 1 } } ] })",
     "content/scenes/test.json: /objects/0/overrides/0/fields/Spede: 'Probe' has no field 'Spede'"},
    {"override of a component the child lacks",
     R"({ "id": "T", "prefab": "prefabs/crate.json", "overrides": [ { "path": "Lid", "type": "Turret", "fields": { "Range": 1 } } ] })",
     "content/scenes/test.json: /objects/0/overrides/0/type: 'Lid' has no Turret"},
    {"prefab reaching for an object the scene lacks",
     R"({ "id": "T", "prefab": "prefabs/tank.json" })",
     "content/prefabs/tank.json: /components/0/Peer: '#Gunner:Probe': no object has the id "
     "'Gunner' (in the "
     "instance at content/scenes/test.json: /objects/0)"},
    {"error inside a prefab", R"({ "id": "A", "prefab": "prefabs/broken.json" })",
     "content/prefabs/broken.json: /children/0/components/0/Count: expected an integer, got true"},
    {"prefab containing itself", R"({ "id": "A", "prefab": "prefabs/loop.json" })",
     "content/prefabs/loop.json: /children/0/prefab: the prefab 'prefabs/loop.json' contains "
     "itself"},
    {"JSON syntax error", "{ \"name\": \"Test\",\n  \"objects\": [\n    { \"id\": \"A\", }\n  ] }",
     "content/scenes/test.json: line 3, column 18: syntax error while parsing object key - "
     "unexpected '}'; "
     "expected string literal",
     true},
};

class BrokenSceneTest : public SceneTest, public ::testing::WithParamInterface<BrokenCase> {};

// Each snippet must yield exactly its one error and leave no trace: no object, no root and no
// lifecycle call.
TEST_P(BrokenSceneTest, ReportsTheLocatedErrorAndLoadsNothing) {
    // All the prefabs are written for every case, since a case does not say which it uses. The
    // scene here has no Gunner, which is what makes the otherwise valid tank prefab fail.
    Write("prefabs/tank.json", kTankPrefab);
    Write(
        "prefabs/crate.json",
        R"({ "id": "Crate", "children": [ { "id": "Lid", "components": [ { "type": "Probe" } ] } ] })");
    Write(
        "prefabs/broken.json",
        R"({ "id": "Crate", "children": [ { "id": "Lid", "components": [ { "type": "Probe", "Count": true } ] } ] })");
    Write("prefabs/loop.json",
          R"({ "id": "L", "children": [ { "id": "Again", "prefab": "prefabs/loop.json" } ] })");
    // Something must already live in the world, or a failed load that emptied it would go
    // unnoticed. The journal is cleared afterwards so that it can only hold calls caused by the
    // load.
    world.CreateObject("Keeper").AddComponent<Probe>();
    Journal().clear();
    const size_t before = world.objectCount();

    const BrokenCase& c = GetParam();
    const std::string text =
        c.document ? std::string(c.objects)
                   : R"({ "name": "Test", "objects": [ )" + std::string(c.objects) + " ] }";
    LoadResult r = LoadSceneString(text, content.path());
    EXPECT_FALSE(r.ok);
    // ElementsAre with one matcher demands a single error, so a fault that sets off further
    // complaints fails as well.
    EXPECT_THAT(r.errors, ElementsAre(c.message)) << c.what;
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(world.objectCount(), before);
    EXPECT_TRUE(Journal().empty()) << ::testing::PrintToString(Journal());
}

INSTANTIATE_TEST_SUITE_P(Snippets, BrokenSceneTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenCase>& i) {
                             std::string n = i.param.what;
                             // Test names may hold only letters, digits and underscores, so "JSON
                             // syntax error" becomes "JSON_syntax_error". The cast to unsigned
                             // char is needed because isalnum is undefined for negative values
                             // other than EOF.
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(SceneLoaderTest, ReportsEveryErrorOfAFileInOrderAndKeepsTheWorldAsItWas) {
    world.CreateObject("Keeper");
    const size_t before = world.objectCount();
    // A's faults are a wrong value and an unknown reference, while B and D are wrong in structure.
    // A is first in the file, yet its two errors are expected last, and 1.5 is refused for an
    // integer field, not rounded.
    LoadResult r = Load(R"(
        { "id": "A", "components": [ { "type": "Probe", "Count": 1.5, "Peer": "#Nowhere" } ] },
        { "id": "B", "layer": "Lava", "children": [ { "id": "C", "components": [ { "type": "Probe" } ] } ] },
        { "id": "D", "components": [ { "type": "Nope" } ] })");
    EXPECT_FALSE(r.ok);
    // Structure first, then values, then references: each pass reports in file order.
    EXPECT_THAT(
        r.errors,
        ElementsAre(
            "content/scenes/test.json: /objects/1/layer: no layer 'Lava' in content/build.json",
            "content/scenes/test.json: /objects/2/components/0/type: no component type 'Nope'",
            "content/scenes/test.json: /objects/0/components/0/Count: expected an integer, got 1.5",
            "content/scenes/test.json: /objects/0/components/0/Peer: '#Nowhere': no object "
            "has the id 'Nowhere'"));
    // C and its Probe are valid, but a file with any error builds nothing, so not even the good
    // parts appear.
    EXPECT_EQ(world.objectCount(), before);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(world.Find("A"), nullptr);
}

// These loads go through LoadSceneFile and an AssetDatabase, unlike the ones above that pass text,
// because the faults lie in finding and reading the file.
TEST_F(SceneLoaderTest, RefusesMissingAndOversizedFiles) {
    AssetDatabase assets(content.path());
    LoadResult missing = LoadSceneFile(world, assets, "scenes/none.json");
    EXPECT_THAT(missing.errors, ElementsAre("content/scenes/none.json: no such file"));

    // One byte over the limit: 8 * 1024 * 1024 is 8388608, and the message reports 8388609. The
    // content is only spaces, which is no JSON, so getting the size error and no syntax error
    // shows that size is checked before parsing.
    Write("scenes/huge.json", std::string(AssetDatabase::kMaxFileBytes + 1, ' '));
    LoadResult huge = LoadSceneFile(world, assets, "scenes/huge.json");
    EXPECT_THAT(
        huge.errors,
        ElementsAre("content/scenes/huge.json: the file has 8388609 bytes; at most 8 MB are read"));

    // A symlink inside the folder that leads out of it is not followed, and nothing of what it
    // points at shows in the message.
    std::filesystem::create_symlink("/etc/passwd", content / "scenes/out.json");
    LoadResult out = LoadSceneFile(world, assets, "scenes/out.json");
    EXPECT_THAT(
        out.errors,
        ElementsAre("content/scenes/out.json: leads out of the content folder (a symlink?)"));
    // /dev/zero never ends, so the link has to be refused before reading; a loader that read first
    // and checked afterwards would not finish.
    std::filesystem::create_symlink("/dev/zero", content / "scenes/zero.json");
    // A relative link target is taken from the link's own folder, so this leads to
    // scenes/huge.json. It stays inside the content folder and is followed, which the size error
    // proves: links as such are not refused. The message names the link and not its target.
    std::filesystem::create_symlink("huge.json", content / "scenes/inside.json");
    EXPECT_THAT(
        LoadSceneFile(world, assets, "scenes/zero.json").errors,
        ElementsAre("content/scenes/zero.json: leads out of the content folder (a symlink?)"));
    EXPECT_THAT(LoadSceneFile(world, assets, "scenes/inside.json").errors,
                ElementsAre("content/scenes/inside.json: the file has 8388609 bytes; at most 8 MB "
                            "are read"));

    // The path itself climbs out of the folder here, without any link, and the message says so
    // instead of reporting a missing file.
    LoadResult escaping = LoadSceneFile(world, assets, "../build.json");
    EXPECT_THAT(escaping.errors,
                ElementsAre("content/../build.json: '../build.json' leaves the content folder"));
}

}  // namespace
