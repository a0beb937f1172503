// Scene files the fuzzer found mishandled, each cut down to the smallest text that showed it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scene_probes.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SceneFuzzRegressionTest : public SceneTest {};

// A number too big for a double is refused by the JSON reader with an out-of-range error rather
// than a syntax error; it still has to say where it is, like every other bad character.
TEST_F(SceneFuzzRegressionTest, NumberTooBigForADoubleIsLocated) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{ \"name\": \"Test\",\n  \"objects\": [ { \"position\": [0, 1e999, 0] } ] }",
         "content/scenes/test.json: line 2, column 34: number overflow parsing '1e999'"},
        {R"({ "objects": [ { "components": [ { "type": "Activity", "Cash": -2e308 } ] } ] })",
         "content/scenes/test.json: line 1, column 64: number overflow parsing '-2e308'"},
        {"1e400", "content/scenes/test.json: line 1, column 1: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        LoadResult r = LoadSceneString(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_THAT(r.errors, ElementsAre(c.error)) << c.text;
    }
    EXPECT_EQ(world.objectCount(), 0u);
}

// "./prefabs/p.json" and "prefabs//p.json" are the same file as "prefabs/p.json". Told apart, a
// prefab holding itself under a few spellings was instanced once per ordering of them: ten
// spellings in a 400-byte file kept the loader busy for minutes.
TEST_F(SceneFuzzRegressionTest, PrefabHoldingItselfUnderAnotherSpellingContainsItself) {
    for (const char* spelling : {"./prefabs/p.json", "prefabs//p.json", "prefabs/./p.json"}) {
        Write("prefabs/p.json",
              std::string(R"({ "id": "P", "children": [ { "prefab": ")") + spelling + R"(" } ] })");
        LoadResult r = Load(R"({ "id": "A", "prefab": "prefabs/p.json" })");
        EXPECT_FALSE(r.ok) << spelling;
        EXPECT_THAT(r.errors, ElementsAre("content/prefabs/p.json: /children/0/prefab: the prefab "
                                          "'prefabs/p.json' contains itself"))
            << spelling;
    }
    std::string many = R"({ "id": "P", "children": [ { "prefab": "prefabs/p.json" })";
    for (std::string dots; dots.size() < 20; dots += "./")
        many += R"(, { "prefab": ")" + dots + R"(prefabs/p.json" })";
    Write("prefabs/p.json", many + " ] }");
    LoadResult r = Load(R"({ "id": "A", "prefab": "./prefabs/p.json" })");
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.errors, Contains(HasSubstr("the prefab 'prefabs/p.json' contains itself")));
    EXPECT_EQ(world.objectCount(), 0u);
}

// Three prefabs of sixty instances each multiply to 220,000 objects from a few hundred bytes; the
// load stops at its object limit instead of building them all.
TEST_F(SceneFuzzRegressionTest, PrefabsThatMultiplyPastTheObjectLimitFail) {
    auto sixty = [](const std::string& entry) {
        std::string list;
        for (int i = 0; i < 60; ++i) list += (i ? ", " : "") + entry;
        return R"({ "children": [ )" + list + " ] }";
    };
    Write("prefabs/a.json", sixty(R"({ "prefab": "prefabs/b.json" })"));
    Write("prefabs/b.json", sixty(R"({ "prefab": "prefabs/c.json" })"));
    Write("prefabs/c.json", sixty("{}"));
    LoadResult r = Load(R"({ "id": "Small" }, { "id": "Swarm", "prefab": "prefabs/a.json" })");
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.errors, Contains(HasSubstr("more than 100000 objects")));
    EXPECT_EQ(world.objectCount(), 0u);
}

}  // namespace
