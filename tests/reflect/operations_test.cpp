// Operations by name: overloads chosen by the argument, inheritance, class-wide instances, and
// scene events read from data and run.
#include "reflect/reflect_fixture.h"

namespace {

// Sets up one target of each sort: Board with a Switchboard, Sub with a SubBoard, Crate with a
// Probe, and Plain without a component added. The operations write a line to the Journal when they
// run, so the tests can see which one was chosen and with what argument.
class Operations : public ReflectWorld {
  protected:
    Operations() : ctx("content/scenes/ops.json") {
        SceneObject& b = world.CreateObject("Board");
        board = b.AddComponent<Switchboard>();
        crate = &world.CreateObject("Crate");
        crate->AddComponent<Probe>();
        plain = &world.CreateObject("Plain");
        sub = world.CreateObject("Sub").AddComponent<SubBoard>();
        world.ForEachObject([&](SceneObject& o) { ctx.objects[o.name] = &o; });
        // The Journal is shared by all tests and not owned by the fixture, so lines from before
        // this point are dropped.
        Journal::Clear();
    }
    // Reads `json` as a scene event.
    SceneEvent Read(const char* json) {
        SceneEvent e;
        Codec<SceneEvent>::Read(e, Json::parse(json), ctx);
        // Comes after the whole text has been read and before the event is handed out, so the
        // caller gets an event that is ready to invoke and an error list that is complete.
        ctx.ResolveAll();
        return e;
    }
    NamedObjects ctx;
    Switchboard* board = nullptr;
    SubBoard* sub = nullptr;
    SceneObject* crate = nullptr;
    SceneObject* plain = nullptr;
};

// Takes the common base type, so the same helper wraps a scene object or one of its components.
ObjectArg Arg(Object* o) {
    return ObjectArg{Ref<Object>(o)};
}

TEST_F(Operations, OverloadsAreChosenByTheArgument) {
    struct Case {
        const char* op;
        Value arg;
        const char* line;  // "" when the call must be refused
    };
    // The type of the argument picks the overload: 3 goes to the int version of Set and 2.5f to
    // the float one. Objects adapt as well: a Probe given to Set arrives as its object Crate,
    // while Aim, given Crate, needs an object that has a Probe and so refuses Plain.
    const Case cases[] = {
        {"Reset", Value{}, "Reset"},
        {"Set", 3, "int 3"},
        {"Set", 2.5f, "float 2.5"},
        {"Set", std::string("x"), "string x"},
        {"Set", true, "bool true"},
        {"Set", Arg(crate), "object Crate"},
        {"Set", Arg(crate->GetComponent<Probe>()), "object Crate"},
        {"Speed", 2, "speed 2"},  // an int fits a float parameter
        {"Aim", Arg(crate), "aim Crate"},
        {"Follow", Arg(plain), "follow Plain"},
        {"Rename", std::string("Kong"), "rename Kong"},
        {"Feel", 2, "mood 2"},
        {"Aim", Arg(plain), ""},  // Plain has no Probe
        {"Set", Value{}, ""},
        {"Reset", 1, ""},
        {"Speed", std::string("fast"), ""},
        {"Nope", Value{}, ""},
    };
    for (const Case& c : cases) {
        Journal::Clear();
        const bool called = CallOperation(*board, c.op, c.arg);
        // The comparison is true when the expected line is not empty. A refused call must return
        // false and also leave the Journal empty, so that no operation ran with a made-up
        // argument.
        EXPECT_EQ(called, *c.line != 0) << c.op << " -> " << c.line;
        if (*c.line) {
            EXPECT_THAT(Journal::lines(), ElementsAre(c.line)) << c.op;
        } else {
            EXPECT_TRUE(Journal::lines().empty()) << c.op;
        }
    }
}

TEST_F(Operations, DerivedTypesInheritAndOverride) {
    EXPECT_TRUE(CallOperation(*sub, "Set", 3));  // the derived Set hides every base Set
    // The derived class has only an int version in view, and 2.5 is neither rounded to fit it nor
    // passed on to the float version of the base.
    EXPECT_FALSE(CallOperation(*sub, "Set", 2.5f));
    EXPECT_TRUE(CallOperation(*sub, "Reset"));
    EXPECT_TRUE(CallOperation(*sub, "Extra"));
    // Extra belongs to the derived type, so the base has no such operation.
    EXPECT_FALSE(CallOperation(*board, "Extra"));
    // Three lines for five calls: the two that were refused wrote nothing.
    EXPECT_THAT(Journal::lines(), ElementsAre("sub int 3", "Reset", "extra"));
    // Engine operations: the component's own switch, and the scene object's.
    EXPECT_TRUE(CallOperation(*board, "SetEnabled", false));
    EXPECT_FALSE(board->enabled());
    EXPECT_TRUE(CallOperation(*crate, "SetActive", false));
    EXPECT_FALSE(crate->activeSelf());
    // A scene object is asked for its own operations, such as SetActive, and Reset is not one of
    // them.
    EXPECT_FALSE(CallOperation(*crate, "Reset"));
}

TEST_F(Operations, CallInstanceSkipsWhatIsNotThere) {
    // The instance pointer is static and outlives the test. It is set here so as not to depend on
    // what ran earlier, and cleared at the end because the board dies with the fixture.
    Switchboard::instance = nullptr;
    EXPECT_FALSE(CallInstance("Switchboard", "Reset"));  // no instance right now
    Switchboard::instance = board;
    EXPECT_TRUE(CallInstance("Switchboard", "Set", 4));
    EXPECT_FALSE(CallInstance("Switchboard", "Nope"));
    EXPECT_FALSE(CallInstance("NoSuchType", "Reset"));
    EXPECT_FALSE(CallInstance("Probe", "Ping"));  // a type without an instance
    Switchboard::instance = nullptr;
    // Only one of the five calls found both an instance and an operation, and the other four wrote
    // nothing.
    EXPECT_THAT(Journal::lines(), ElementsAre("int 4"));
}

TEST_F(Operations, SceneEventReadsEveryKindOfCall) {
    // A component can be named in the call, as in "Switchboard.Set", or in the target, as in
    // "#Board:Switchboard"; a bare "SetActive" goes to the scene object. The operation decides how
    // a text is read: "#Crate" becomes an object for Set, "Angry" becomes a value for Feel, and
    // "#1 in town" stays plain text for Rename.
    SceneEvent e = Read(R"([
        { "target": "#Board", "call": "Switchboard.Set", "arg": 3 },
        { "target": "#Board:Switchboard", "call": "Set", "arg": 1.5 },
        { "target": "#Board:Switchboard", "call": "Set", "arg": "hello" },
        { "target": "#Board:Switchboard", "call": "Set", "arg": false },
        { "target": "#Board:Switchboard", "call": "Set", "arg": "#Crate" },
        { "target": "#Board:Switchboard", "call": "Aim", "arg": "#Crate:Probe" },
        { "target": "#Board:Switchboard", "call": "Feel", "arg": "Angry" },
        { "target": "#Board:Switchboard", "call": "Feel", "arg": 0 },
        { "target": "#Board:Switchboard", "call": "Rename", "arg": "#1 in town" },
        { "target": "#Board:Switchboard", "call": "Reset" },
        { "target": "#Crate", "call": "Probe.Ping" },
        { "target": "#Plain", "call": "SetActive", "arg": false }
    ])");
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors[0];
    e.Invoke();
    // Compares the whole list in order, which also shows that reading the event did not run any
    // call by itself.
    EXPECT_THAT(Journal::lines(), ElementsAre("int 3", "float 1.5", "string hello", "bool false",
                                              "object Crate", "aim Crate", "mood 2", "mood 0",
                                              "rename #1 in town", "Reset", "Crate.Ping"));
    // SetActive writes no line to the Journal, so its effect is checked on the object.
    EXPECT_FALSE(plain->activeSelf());
}

TEST_F(Operations, SceneEventErrorsNameTheCall) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The number in the path is the call's place in the list, counted from 0. The rest tells which
    // part was bad: /call for an operation that is unknown or does not take the argument, /arg for
    // an argument that is wrong in itself, and /target for an object that is not there.
    const Case cases[] = {
        {R"([{ "target": "#Board:Switchboard", "call": "Nope" }])",
         "/0/call: 'Switchboard' has no operation 'Nope'"},
        {R"([{ "target": "#Board:Switchboard", "call": "Reset", "arg": 1 }])",
         "/0/call: 'Switchboard.Reset' does not take an int"},
        {R"([{ "target": "#Board:Switchboard", "call": "Feel", "arg": "Happy" }])",
         "/0/call: 'Switchboard.Feel' does not take a string"},
        {R"([{ "target": "#Nobody", "call": "Reset" }])", "/0/target: no object '#Nobody'"},
        {R"([{ "target": "#Board", "call": "Nope.Set" }])", "/0/call: no type 'Nope'"},
        {R"([{ "target": "#Plain", "call": "Probe.Ping" }])", "/0/call: the target has no 'Probe'"},
        {R"([{ "target": "#Board:Switchboard", "call": "Aim", "arg": "#Plain" }])",
         "/0/arg: '#Plain' is not Probe"},
        {R"([{ "target": "#Board:Switchboard", "call": "Reset", "arg": "#Crate" }])",
         "/0/call: 'Switchboard.Reset' takes no object argument"},
        {R"([{ "target": "#Board:Switchboard", "call": "Reset", "arg": [1] }])",
         "/0/arg: an argument is a bool, number, string or \"#reference\", got [1]"},
        {R"([{ "target": "#Board:Switchboard", "call": "Reset", "when": 2 }])",
         "/0/when: a call has no key 'when'"},
        {R"([{}, { "call": "Reset" }])", "/1: a call needs a \"target\" reference"},
        {R"([5])", "/0: expected a call {\"target\", \"call\", \"arg\"}, got 5"},
        {R"({"target": "#Board"})", "/: expected a list of calls, got {\"target\":\"#Board\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ctx.errors.clear();
        SceneEvent e = Read(c.json);
        ASSERT_FALSE(ctx.errors.empty());
        // Looks for the message among the errors instead of expecting it alone, because one text
        // can hold more than one bad call: in [{}, { "call": "Reset" }] both lack a target.
        EXPECT_THAT(ctx.errors,
                    ::testing::Contains(std::string("content/scenes/ops.json: ") + c.error));
        Journal::Clear();
        e.Invoke();  // whatever was bad does nothing
        EXPECT_TRUE(Journal::lines().empty());
    }
}

TEST_F(Operations, SceneEventRunsInOrderAndSkipsWhatIsGone) {
    SceneObject& a = world.CreateObject("A");
    a.AddComponent<Probe>();
    SceneObject& b = world.CreateObject("B");
    b.AddComponent<Probe>();
    // The constructor listed the objects before these two were made, so they are added by hand;
    // otherwise "#A" and "#B" would not be found.
    ctx.objects["A"] = &a;
    ctx.objects["B"] = &b;
    SceneEvent e = Read(R"([
        { "target": "#B", "call": "Probe.Ping" }, { "target": "#A", "call": "Probe.Ping" },
        { "target": "#B", "call": "Probe.Ping" }, { "target": "#A", "call": "SetActive", "arg": false }
    ])");
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors[0];
    e.Invoke();
    EXPECT_THAT(Journal::Of("Ping"), ElementsAre("B.Ping", "A.Ping", "B.Ping"));
    EXPECT_FALSE(a.activeSelf());
    Journal::Clear();
    // Destroyed at once, while the event still holds two calls on B.
    world.DestroyNow(b);
    e.Invoke();  // calls reach inactive objects; destroyed ones are skipped
    // The first pass switched A off, and its Ping is still run, while both calls on B are passed
    // over.
    EXPECT_THAT(Journal::Of("Ping"), ElementsAre("A.Ping"));
}

TEST_F(Operations, SceneEventThatChangesItselfWhileRunning) {
    ctx.objects["Crate"] = crate;
    // The event is stored in the board that it calls, so the operations in this test change or
    // destroy the very list that Invoke is working through. Invoke therefore must not rely on a
    // fixed length or on references into that list from one call to the next.
    board->event = Read(R"([
        { "target": "#Board:Switchboard", "call": "Grow" }, { "target": "#Crate", "call": "Probe.Ping" }
    ])");
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors[0];
    board->event.Invoke();  // Grow appends a copy of the last call: it runs in the same pass
    // Two pings: the call from the data and the copy that Grow appended after it.
    EXPECT_THAT(Journal::lines(), ElementsAre("grow", "Crate.Ping", "Crate.Ping"));

    Journal::Clear();
    board->event = Read(R"([
        { "target": "#Board:Switchboard", "call": "Clear" }, { "target": "#Crate", "call": "Probe.Ping" }
    ])");
    board->event.Invoke();
    // Clear came first and emptied the list, so the Ping behind it is never reached.
    EXPECT_THAT(Journal::lines(), ElementsAre("clear"));
    EXPECT_TRUE(board->event.empty());

    // A call that destroys the event's owner, from inside the frame: the rest still runs.
    Journal::Clear();
    board->event = Read(R"([
        { "target": "#Board:Switchboard", "call": "Vanish" }, { "target": "#Crate", "call": "Probe.Ping" }
    ])");
    Probe& caller = *crate->GetComponent<Probe>();
    // A Ref and not the plain pointer, because it turns empty when the board is destroyed and can
    // be tested afterwards.
    Ref<Switchboard> rb(board);
    caller.update = [&](Probe&) {
        // The check keeps a later update from using an event whose board is gone. The lambda holds
        // rb by reference, so no step may run once this test body has ended.
        if (rb) rb->event.Invoke();
    };
    Step();
    // The step logs other lines of its own, so FixedUpdate is left out and the rest only has to
    // contain these two, in any order. Crate.Ping shows that the call after Vanish still ran.
    EXPECT_THAT(Journal::Without("FixedUpdate"),
                ::testing::IsSupersetOf({"vanished Board", "Crate.Ping"}));
    EXPECT_FALSE(rb);
}

}  // namespace
