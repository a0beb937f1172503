// Types with a field of every kind and operations of every argument kind, and a load context that
// resolves "#name" and "#name:Type" against objects the test made.
#pragma once

#include <map>

#include "core/probe.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/scene_event.h"

// Registers test types with the reflection registry, fills them from JSON and records which
// operations ran. ReflectWorld does the registering when it is built. ReadComponent then matches
// each JSON key to a registered field, whose reader can queue a reference with NamedObjects, and
// the queue is resolved after the last key. Switchboard operations write the kind and value of
// their argument to the Journal, which is how a test tells overloads apart. Angry is 2 but second
// in the list, so an enum's value and its position differ.
enum class Mood { Calm = 0, Angry = 2 };

// Holds a reference and a list of its own, so reading one, alone or as an element of
// Everything::hits, goes through both inside a record.
struct Hit {
    int damage = 0;
    float force = 0;
    Ref<SceneObject> source;
    std::vector<int> tags;
};

// Unrelated to Component by inheritance, so going from a Component pointer to this interface takes
// a cast that knows the concrete class.
class IScored {
  public:
    virtual ~IScored() = default;
    virtual int Score() const = 0;
};

// Every kind of field, behind an interface base so nothing may assume where Component sits.
class Everything : public IScored, public Component {
  public:
    int Score() const override { return count; }
    bool flag = false;
    // A start value other than zero lets a test tell a field that was never read from one that was
    // read as 0.
    int count = -1;
    float speed = -1;
    std::string title = "unset";
    // The single number fills every component, so this starts as (-1, -1).
    vec2 v2{-1};
    vec3 v3{-1};
    vec4 v4{-1};
    quat turn{math::kIdentity};
    Color tint = Color::Black();
    Mood mood = Mood::Calm;
    std::vector<float> weights;
    std::vector<Hit> hits;
    Hit main;
    Ref<Probe> probe;
    Ref<Transform> bone;
    Ref<SceneObject> target;
    Ref<IScored> scored;
    SceneEvent onDone;
};

// Operations of each argument kind, with overloads told apart by the argument.
class Switchboard : public Component {
  public:
    void Reset() { Journal::Add("Reset"); }
    // The leading word names the overload that ran: 2 passed as an int gives "int 2", and a bool
    // gives "bool true".
    void Set(int v) { Journal::Add("int " + std::to_string(v)); }
    void Set(float v) { Journal::Add("float " + fmt::format("{}", v)); }
    // In a direct C++ call a string literal picks the bool overload, because pointer to bool is a
    // built-in conversion; pass a std::string to land here.
    void Set(std::string v) { Journal::Add("string " + v); }
    void Set(bool v) { Journal::Add(std::string("bool ") + (v ? "true" : "false")); }
    void Set(SceneObject* o) { Journal::Add("object " + (o ? o->name : std::string("null"))); }
    void Speed(float v) { Journal::Add("speed " + fmt::format("{}", v)); }
    void Feel(Mood m) { Journal::Add("mood " + std::to_string(static_cast<int>(m))); }
    void Aim(Probe* p) { Journal::Add("aim " + (p ? p->Name() : std::string("null"))); }
    void Follow(Transform* t) {
        Journal::Add("follow " + (t ? t->gameObject().name : std::string("null")));
    }
    void Rename(const std::string& s) { Journal::Add("rename " + s); }

    // Scene events that change themselves while they run.
    SceneEvent event;
    // Lengthens the list that may be running this very call, up to four entries. The list must
    // hold at least one call, since back() has no meaning on an empty one.
    void Grow() {
        Journal::Add("grow");
        if (event.calls.size() < 4) event.calls.push_back(event.calls.back());
    }
    void Clear() {
        Journal::Add("clear");
        event.calls.clear();
    }
    void Vanish() {
        world().DestroyNow(gameObject());
        Journal::Add("vanished " + name());
    }

    // Null until a test assigns it, and Instance() hands it out unchecked. Being static, it keeps
    // its value from one test to the next in the same process.
    static Switchboard* instance;
    static Component* Instance() { return instance; }
};
inline Switchboard* Switchboard::instance = nullptr;

// Set is not virtual: a call through a Switchboard pointer still runs the base version. By name it
// also hides all the base overloads, so direct calls on a SubBoard see only the int one.
class SubBoard : public Switchboard {
  public:
    void Set(int v) { Journal::Add("sub int " + std::to_string(v)); }
    void Extra() { Journal::Add("extra"); }
};

// Runs again for every ReflectWorld built, against the one global registry. Types are registered
// ahead of those that use them: Mood and Hit before Everything, Switchboard before SubBoard.
inline void RegisterReflectTypes() {
    RegisterProbeTypes();
    Registry& r = Registry::Global();
    r.Enum<Mood>("Mood", {{"Calm", 0}, {"Angry", 2}});
    r.Record<Hit>("Hit")
        .Field("damage", &Hit::damage)
        .Field("force", &Hit::force)
        .Field("source", &Hit::source)
        .Field("tags", &Hit::tags);
    // These strings are the keys ReadComponent looks up; a new member needs an entry here or its
    // key is reported as an unknown field.
    r.Component<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("title", &Everything::title)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("turn", &Everything::turn)
        .Field("tint", &Everything::tint)
        .Field("mood", &Everything::mood)
        .Field("weights", &Everything::weights)
        .Field("hits", &Everything::hits)
        .Field("main", &Everything::main)
        .Field("probe", &Everything::probe)
        .Field("bone", &Everything::bone)
        .Field("target", &Everything::target)
        .Field("scored", &Everything::scored)
        .Field("onDone", &Everything::onDone);
    using S = Switchboard;
    // The casts are needed because &S::Set alone names five functions. All five share the name
    // "Set", so only the argument type separates them.
    r.Component<Switchboard>("Switchboard")
        .Field("event", &S::event)
        .Operation("Reset", &S::Reset)
        .Operation("Set", static_cast<void (S::*)(int)>(&S::Set))
        .Operation("Set", static_cast<void (S::*)(float)>(&S::Set))
        .Operation("Set", static_cast<void (S::*)(std::string)>(&S::Set))
        .Operation("Set", static_cast<void (S::*)(bool)>(&S::Set))
        .Operation("Set", static_cast<void (S::*)(SceneObject*)>(&S::Set))
        .Operation("Speed", &S::Speed)
        .Operation("Feel", &S::Feel)
        .Operation("Aim", &S::Aim)
        .Operation("Follow", &S::Follow)
        .Operation("Rename", &S::Rename)
        .Operation("Grow", &S::Grow)
        .Operation("Clear", &S::Clear)
        .Operation("Vanish", &S::Vanish)
        .Instance(&S::Instance);
    r.Component<SubBoard, Switchboard>("SubBoard")
        .Operation("Set", static_cast<void (SubBoard::*)(int)>(&SubBoard::Set))
        .Operation("Extra", &SubBoard::Extra);
}

// Resolves references by object name once the whole value is read, as a scene loader does.
class NamedObjects : public LoadContext {
  public:
    explicit NamedObjects(std::string fileName) { file = std::move(fileName); }
    // Keys are names without the '#'. The pointers are not owned and must stay valid until
    // ResolveAll returns.
    std::map<std::string, SceneObject*> objects;

    void ResolveLater(std::string text,
                      std::function<std::string(const RefTarget&)> bind) override {
        // The JSON position is taken now, because by the time the reference is resolved the reader
        // has left this key.
        pending_.push_back({std::move(text), std::move(bind), pointer()});
    }
    // Resolutions may ask for more (an event's object argument): run until none is left.
    void ResolveAll() {
        while (!pending_.empty()) {
            // The batch is moved out because bind may call ResolveLater, and growing the vector
            // being looped over would invalidate the loop.
            auto batch = std::move(pending_);
            pending_.clear();
            for (auto& p : batch) {
                RefTarget t;
                // Drops the first character, so "#Tower:Probe" becomes name "Tower" and type
                // "Probe". Empty text starts at 0, since substr(1) would throw.
                std::string name = p.text.substr(p.text.empty() ? 0 : 1);
                std::string typeName;
                if (auto colon = name.find(':'); colon != std::string::npos) {
                    typeName = name.substr(colon + 1);
                    name = name.substr(0, colon);
                }
                auto it = objects.find(name);
                if (p.text.empty() || p.text[0] != '#' || it == objects.end()) {
                    ErrorAt(p.pointer, "no object '" + p.text + "'");
                    continue;
                }
                t.object = it->second;
                // Without a type name the component is left as it was, and bind gets the object
                // alone.
                if (!typeName.empty() && !(t.component = t.object->GetComponent(typeName))) {
                    ErrorAt(p.pointer, "'" + name + "' has no " + typeName);
                    continue;
                }
                // An empty string from bind means success; other text is the reason, reported
                // where the reference was read.
                if (std::string why = p.bind(t); !why.empty()) ErrorAt(p.pointer, why);
            }
        }
    }

  private:
    struct Pending {
        std::string text;
        std::function<std::string(const RefTarget&)> bind;
        std::string pointer;
    };
    std::vector<Pending> pending_;
};

// Reads the fields of `json` into component `c` the way a scene loader does, then resolves.
inline void ReadComponent(Component& c, const Json& json, NamedObjects& ctx) {
    const TypeInfo* type = c.type();
    // A failed ASSERT returns from this function only, so the calling test carries on.
    ASSERT_NE(type, nullptr);
    for (auto it = json.begin(); it != json.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        const FieldInfo* f = type->FindField(it.key());
        if (!f) {
            ctx.Error("'" + type->name + "' has no field '" + it.key() + "'");
            continue;
        }
        f->read(&c, it.value(), ctx);
    }
    ctx.ResolveAll();
}

class ReflectWorld : public ProbeWorld {
  protected:
    ReflectWorld() { RegisterReflectTypes(); }
};
