// Field values read from scene data: every kind reads, and every bad value is an error naming the
// file and the JSON pointer that leaves the field as it was.
#include "reflect/reflect_fixture.h"

namespace {

// Builds a small scene for references to point at: Crate with a Probe, Lid as its child, Plain
// without a component added, and Holder with the Everything that the tests read into. Plain is
// there for references that need an object but must not find a Probe.
class Codecs : public ReflectWorld {
  protected:
    Codecs() : ctx("content/scenes/test.json") {
        SceneObject& crate = world.CreateObject("Crate");
        probe = crate.AddComponent<Probe>();
        world.CreateObject("Lid", nullptr, &crate.transform());
        world.CreateObject("Plain");
        SceneObject& holder = world.CreateObject("Holder");
        e = holder.AddComponent<Everything>();
        // Lists the objects under their names, which is how "#Crate" in the JSON finds its object.
        // It has to come last, since objects made afterwards are not in the list.
        world.ForEachObject([&](SceneObject& o) { ctx.objects[o.name] = &o; });
    }
    NamedObjects ctx;
    Probe* probe = nullptr;
    Everything* e = nullptr;
};

TEST_F(Codecs, EveryKindOfFieldReads) {
    ReadComponent(*e, Json::parse(R"({
        "flag": true, "count": 12, "speed": 2.5, "title": "Brakka",
        "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "turn": [0, 90, 0],
        "tint": "#ff8000", "mood": "Angry", "weights": [0.5, 1, 2],
        "hits": [ { "damage": 3, "force": 1.5, "source": "#Crate", "tags": [1, 2] }, { "damage": 4 } ],
        "main": { "damage": 9 },
        "probe": "#Crate", "bone": "#Lid", "target": "#Plain", "scored": "#Holder:Everything",
        "enabled": false
    })"),
                  ctx);
    // The text after << is evaluated only when the check fails, so errors[0] is never read from an
    // empty list.
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors[0];
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 12);
    EXPECT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->title, "Brakka");
    EXPECT_EQ(e->v2, vec2(1, 2));
    EXPECT_EQ(e->v3, vec3(1, 2, 3));
    EXPECT_EQ(e->v4, vec4(1, 2, 3, 4));
    // Compared by the angle between the two rotations, so rounding in the conversion from Euler
    // degrees does no harm.
    EXPECT_LT(math::Angle(e->turn, math::Euler({0, 90, 0})), 0.01f);
    // The hex pair 80 is 128, hence 128 / 255. Six digits give no alpha, which is then 1.
    EXPECT_EQ(e->tint, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->weights, (std::vector<float>{0.5f, 1, 2}));
    ASSERT_EQ(e->hits.size(), 2u);
    EXPECT_EQ(e->hits[0].damage, 3);
    EXPECT_EQ(e->hits[0].force, 1.5f);
    EXPECT_EQ(e->hits[0].source.get(), &probe->gameObject());
    EXPECT_EQ(e->hits[0].tags, (std::vector<int>{1, 2}));
    EXPECT_EQ(e->hits[1].damage, 4);
    EXPECT_EQ(e->main.damage, 9);
    // The same "#Crate" gave the scene object for hits[0].source and gives its Probe here: the
    // type of the field decides what is taken from the object. In the same way bone gets Lid's
    // transform.
    EXPECT_EQ(e->probe.get(), probe);
    EXPECT_EQ(e->bone.get(), &ctx.objects["Lid"]->transform());
    EXPECT_EQ(e->target.get(), ctx.objects["Plain"]);
    // The field refers to an interface, and the text names the component's type after the colon.
    // The cast yields the interface part of e, whose address may differ from that of e itself.
    EXPECT_EQ(e->scored.get(), static_cast<IScored*>(e));
    EXPECT_FALSE(e->enabled());  // inherited from Component
}

bool Tinted(const Everything& x, float r, float g, float b, float a) {
    return x.tint == Color{r, g, b, a};
}

TEST_F(Codecs, OtherSpellingsOfTheSameValues) {
    struct Case {
        const char* json;
        // Each case looks at another field, so it brings its own check; std::function lets the
        // different lambdas share one array.
        std::function<bool(const Everything&)> holds;
    };
    // 3.0 has no fraction and so passes as an integer, and -2147483648 is the lowest int, which a
    // range check must still let through. Colours given as three numbers get alpha 1, and an enum
    // may be given by its number as well as by its name.
    const Case cases[] = {
        {R"({"flag": 1})", [](auto& x) { return x.flag; }},
        {R"({"count": 3.0})", [](auto& x) { return x.count == 3; }},
        {R"({"count": -2147483648})", [](auto& x) { return x.count == INT32_MIN; }},
        {R"({"speed": 4})", [](auto& x) { return x.speed == 4.0f; }},
        {R"({"mood": 2})", [](auto& x) { return x.mood == Mood::Angry; }},
        {R"({"tint": [1, 0.5, 0]})", [](auto& x) { return Tinted(x, 1, 0.5f, 0, 1); }},
        {R"({"tint": [1, 0, 0, 0.25]})", [](auto& x) { return Tinted(x, 1, 0, 0, 0.25f); }},
        {R"({"tint": "#FF000080"})", [](auto& x) { return Tinted(x, 1, 0, 0, 128 / 255.0f); }},
        {R"({"probe": null})", [](auto& x) { return !x.probe; }},
        {R"({"weights": []})", [](auto& x) { return x.weights.empty(); }},
        {R"({"onDone": null})", [](auto& x) { return x.onDone.empty(); }},
    };
    for (const Case& c : cases) {
        // Cleared each round, so an error is counted against the case that caused it. The
        // component itself is not reset and keeps what earlier cases wrote.
        ctx.errors.clear();
        ReadComponent(*e, Json::parse(c.json), ctx);
        EXPECT_TRUE(ctx.errors.empty()) << c.json << ": " << ctx.errors[0];
        EXPECT_TRUE(c.holds(*e)) << c.json;
    }
}

TEST_F(Codecs, BadValuesAreLocatedErrorsAndLeaveTheFieldAlone) {
    struct Case {
        // Two of the colours, "#-1-2-3" and "# 1 2 3", have the right length, and a common number
        // parser would take a sign or a blank before a digit. They make sure that each character
        // is checked to be a hex digit.
        const char* json;
        const char* error;  // the whole message after the file name
    };
    // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits, so the range must
    // be checked before narrowing. 1e300 is a valid JSON number, but the largest float is about
    // 3.4e38. In a list the path also carries the index, as in /weights/1 for the second element.
    const Case cases[] = {
        {R"({"flag": "yes"})", "/flag: expected true or false, got \"yes\""},
        {R"({"flag": 2})", "/flag: expected true or false, got 2"},
        {R"({"count": 1.5})", "/count: expected an integer, got 1.5"},
        {R"({"count": 1e20})", "/count: expected an integer, got 1e+20"},
        {R"({"count": 4294967296})", "/count: expected an integer, got 4294967296"},
        {R"({"count": -3000000000})", "/count: expected an integer, got -3000000000"},
        {R"({"speed": "fast"})", "/speed: expected a number, got \"fast\""},
        {R"({"speed": 1e300})", "/speed: expected a number, got 1e+300"},
        {R"({"title": 3})", "/title: expected a string, got 3"},
        {R"({"v2": [1, 2, 3]})", "/v2: expected [x, y], got [1,2,3]"},
        {R"({"v3": [1, "a", 3]})", "/v3: expected [x, y, z], got [1,\"a\",3]"},
        {R"({"v4": 4})", "/v4: expected [x, y, z, w], got 4"},
        {R"({"v3": [1, 2, 1e300]})", "/v3: expected [x, y, z], got [1,2,1e+300]"},
        {R"({"turn": [0, 90]})", "/turn: expected Euler degrees [x, y, z], got [0,90]"},
        {R"({"tint": "#12345"})",
         "/tint: expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got \"#12345\""},
        {R"({"tint": "#12345g"})",
         "/tint: expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got \"#12345g\""},
        {R"({"tint": "#-1-2-3"})",
         "/tint: expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got \"#-1-2-3\""},
        {R"({"tint": "# 1 2 3"})",
         "/tint: expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got \"# 1 2 3\""},
        {R"({"tint": [1, 2]})",
         "/tint: expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got [1,2]"},
        {R"({"mood": "Happy"})", "/mood: '\"Happy\"' is not a value of Mood"},
        {R"({"mood": 1})", "/mood: '1' is not a value of Mood"},
        {R"({"weights": 3})", "/weights: expected a list, got 3"},
        {R"({"weights": [1, "x"]})", "/weights/1: expected a number, got \"x\""},
        {R"({"hits": [{"damage": "x"}]})", "/hits/0/damage: expected an integer, got \"x\""},
        {R"({"hits": [{}, {"dmg": 1}]})", "/hits/1/dmg: 'Hit' has no field 'dmg'"},
        {R"({"main": [1]})", "/main: expected an object of Hit, got [1]"},
        {R"({"hits": [{"source": "#Nobody"}]})", "/hits/0/source: no object '#Nobody'"},
        {R"({"probe": "#Plain"})", "/probe: the object has no Probe"},
        {R"({"probe": 5})", "/probe: expected a reference like \"#id\", got 5"},
        {R"({"scored": "#Crate:Probe"})", "/scored: the component is not a IScored"},
        {R"({"colour": 1})", "/colour: 'Everything' has no field 'colour'"},
    };
    // Gives these fields values of their own first, so that a bad value which reset a field to its
    // default would be noticed too.
    e->turn = math::Euler({0, 45, 0});
    e->probe = Ref<Probe>(probe);
    e->tint = Color{0.5f, 0.5f, 0.5f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ctx.errors.clear();
        // Copied anew for each case and compared with the component after the read.
        const Everything before = *e;
        ReadComponent(*e, Json::parse(c.json), ctx);
        ASSERT_EQ(ctx.errors.size(), 1u);
        // Compares the whole message, file name and path included, so any change of wording has to
        // be made here as well.
        EXPECT_EQ(ctx.errors[0], std::string("content/scenes/test.json: ") + c.error);
        // Nothing of the bad value was kept.
        EXPECT_EQ(e->flag, before.flag);
        EXPECT_EQ(e->count, before.count);
        EXPECT_EQ(e->speed, before.speed);
        EXPECT_EQ(e->v3, before.v3);
        EXPECT_EQ(e->tint, before.tint);
        EXPECT_EQ(e->mood, before.mood);
        EXPECT_EQ(e->probe.get(), before.probe.get());
        // Compared exactly and not by angle: nothing may have written to the field, so there is no
        // rounding to allow for.
        EXPECT_EQ(e->turn, before.turn);
    }
}

TEST_F(Codecs, GoodFieldsNextToABadOneStillRead) {
    // The two bad fields stand among the two good ones, so the reader has to go on after an error
    // instead of giving up on the component.
    ReadComponent(
        *e, Json::parse(R"({"count": "many", "speed": 3, "v3": [1, 2], "title": "kept"})"), ctx);
    EXPECT_EQ(ctx.errors.size(), 2u);
    EXPECT_EQ(e->speed, 3.0f);
    EXPECT_EQ(e->title, "kept");
    // -1 is what the field held before the read, as nothing in this test or the fixture sets it.
    // The same goes for v3 below.
    EXPECT_EQ(e->count, -1);
    EXPECT_EQ(e->v3, vec3(-1));
}

TEST_F(Codecs, PlainContextRefusesReferences) {
    // This context is given a file name but no objects, so there is nothing a reference could be
    // looked up in.
    PlainLoadContext plain;
    plain.file = "settings.json";
    Hit h;
    // Reads a bare struct through its codec, without a component around it. That makes the struct
    // the root, so the path in the error is just /source.
    Codec<Hit>::Read(h, Json::parse(R"({"damage": 2, "source": "#Crate"})"), plain);
    // The refused reference does not stop the rest of the struct from being read.
    EXPECT_EQ(h.damage, 2);
    ASSERT_EQ(plain.errors.size(), 1u);
    EXPECT_EQ(plain.errors[0],
              "settings.json: /source: references ('#Crate') are not allowed here");
}

}  // namespace
