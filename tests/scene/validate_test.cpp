// Content validation: a sound folder passes silently; a broken one gets every problem with its
// place, and nothing of it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene/validate.h"
#include "scene_probes.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Adds nothing to SceneTest; each test writes a small content folder with Write, runs
// ValidateContent on it and compares the messages it collected, most of them with the returned
// error count too.
class ValidateTest : public SceneTest {};

TEST_F(ValidateTest, ASoundContentFolderPasses) {
    // The layer "Vehicle" that the tank prefab names has to be in this list, and the one listed
    // path has to have a file, or the run would not stay silent.
    Write("build.json", R"({ "scenes": [ { "name": "City", "path": "scenes/city.json" } ],
                             "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground", "Water", "UI",
                                        "Player", "Enemy", "Building", "Hittable", "Vehicle"] })");
    // The prefab points at an object of the scene that uses it; on its own that stays open.
    Write("prefabs/tank.json", R"({ "id": "Tank", "layer": "Vehicle",
        "components": [ { "type": "Probe", "Target": "#Turret", "Peer": "#Gunner:Probe" } ],
        "children": [ { "id": "Turret" } ] })");
    // Tank1 brings the prefab in next to Gunner, so "#Gunner:Probe" finds its object here, while
    // "#Turret" is already met inside the prefab.
    Write("scenes/city.json", R"({ "name": "City", "objects": [
        { "id": "Gunner", "components": [ { "type": "Probe" } ] },
        { "id": "Tank1", "prefab": "prefabs/tank.json" } ] })");
    std::vector<std::string> messages;
    EXPECT_EQ(ValidateContent(content.path(), messages), 0);
    EXPECT_THAT(messages, IsEmpty());
    // Probes write their lifecycle calls to the journal, so an empty one shows that no Awake,
    // OnEnable or Start reached it.
    EXPECT_TRUE(Journal().empty());
    // The fixture's world must still be the current one afterwards; a validation that left another
    // world, or none, in its place would fail here.
    EXPECT_EQ(World::CurrentOrNull(), &world);
}

TEST_F(ValidateTest, ReportsEveryProblemWithItsPlace) {
    // Positions in the messages count from 0, so /scenes/1 is the second entry. City is listed
    // twice with the same path, yet the error inside city.json is expected once. The path that
    // leaves the folder gets that one message and no second one about a missing file.
    Write("build.json", R"({ "scenes": [
        { "name": "City", "path": "scenes/city.json" }, { "name": "City", "path": "scenes/city.json" },
        { "name": "Gone", "path": "scenes/gone.json" }, { "name": "Out", "path": "../elsewhere.json" } ],
        "layers": ["Default", "Default", 3] })");
    Write("scenes/city.json", R"({ "name": "City", "objects": [
        { "id": "Gunner", "components": [ { "type": "Probe", "Speed": "fast" } ] } ] })");
    Write("prefabs/crate.json", R"({ "id": "Crate", "components": [ { "type": "Box" } ] })");
    Write("prefabs/props/lamp.json", "{ \"id\": \"Lamp\",\n  \"layer\": Default }");
    std::vector<std::string> messages;
    const int errors = ValidateContent(content.path(), messages);
    // ElementsAre fixes the order as well as the texts: the build list first, then the scene, then
    // the prefabs, with the one in the subfolder last.
    EXPECT_THAT(
        messages,
        ElementsAre(
            "content/build.json: /scenes/1/name: the scene name 'City' is listed twice (first at "
            "/scenes/0)",
            "content/build.json: /scenes/2/path: no file content/scenes/gone.json",
            "content/build.json: /scenes/3/path: '../elsewhere.json' leaves the content folder",
            "content/build.json: /layers/1: the layer 'Default' is listed twice (first at "
            "/layers/0)",
            "content/build.json: /layers/2: a layer name is a string, got 3",
            "content/scenes/city.json: /objects/0/components/0/Speed: expected a number, got "
            "\"fast\"",
            "content/prefabs/crate.json: /components/0/type: no component type 'Box'",
            "content/prefabs/props/lamp.json: line 2, column 12: syntax error while parsing value "
            "- "
            "invalid literal; last read: '\"layer\": D'"));
    // The return value counts messages, not files: five for the build list and one for each of the
    // three other files, 8 in all.
    EXPECT_EQ(errors, static_cast<int>(messages.size()));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ValidateTest, AMissingBuildListIsAnError) {
    std::filesystem::remove(std::filesystem::path(content.path()) / "build.json");
    std::vector<std::string> messages;
    // Exactly one error: with no list to read, nothing further is reported about scenes or layers.
    EXPECT_EQ(ValidateContent(content.path(), messages), 1);
    EXPECT_THAT(messages, ElementsAre("content/build.json: no such file"));
}

// What passes here must start: a game with no scene, or a configuration that is not an object,
// stops at once.
TEST_F(ValidateTest, WhatTheGameNeedsToStartIsChecked) {
    Write("build.json", R"({ "scenes": [] })");
    // This is well-formed JSON of the wrong kind, so the message points at the root, "/", and not
    // at a line and column.
    Write("config/build.json", "[1, 2]");
    std::vector<std::string> messages;
    // One error from each file: the empty scene list does not keep the configuration from being
    // checked.
    EXPECT_EQ(ValidateContent(content.path(), messages), 2);
    EXPECT_THAT(messages,
                ElementsAre("content/build.json: /scenes: the list is empty; the game starts at "
                            "its first scene",
                            "content/config/build.json: /: the build configuration is an object"));
}

TEST_F(ValidateTest, IgnoredCollisionsArePairsOfListedLayers) {
    // The first pair is sound and gets no message. The second fails on its second name, hence
    // /1/1; the last two are not pairs at all, so the message points at the whole entry and quotes
    // what it got.
    Write("build.json", R"({ "scenes": [ { "name": "City", "path": "scenes/city.json" } ],
        "layers": ["Default", "Weapon", "Enemy"],
        "ignoreCollisions": [["Weapon", "Enemy"], ["Weapon", "Lava"], ["Weapon"], "Enemy"] })");
    // An empty object list is no error, which leaves the collision pairs as the only source of
    // messages.
    Write("scenes/city.json", R"({ "name": "City", "objects": [] })");
    std::vector<std::string> messages;
    ValidateContent(content.path(), messages);
    EXPECT_THAT(messages,
                ElementsAre("content/build.json: /ignoreCollisions/1/1: no layer 'Lava'",
                            "content/build.json: /ignoreCollisions/2: a pair of layer names "
                            "[\"A\", \"B\"], got [\"Weapon\"]",
                            "content/build.json: /ignoreCollisions/3: a pair of layer names "
                            "[\"A\", \"B\"], got \"Enemy\""));
}

}  // namespace
