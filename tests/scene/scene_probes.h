// Test-only components for the scene tests: a probe with one field of each kind that records its
// lifecycle and the calls it gets, and a fixture that writes small content folders.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/reflect/registry.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"
#include "support/test_world.h"

// Lifecycle callbacks of every probe, in the order they ran ("Awake A", "Enable A", "Start A").
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

struct Probe : Component {
    int Count = 0;
    float Speed = 0;
    std::string Label;
    bool Flag = false;
    vec3 Offset{0};
    Ref<SceneObject> Target;
    Ref<Transform> Anchor;
    Ref<Probe> Peer;
    std::vector<Ref<Probe>> Peers;
    SceneEvent OnFire;

    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Set(bool v) { calls.push_back(std::string("bool ") + (v ? "true" : "false")); }
    void Set(int v) { calls.push_back("int " + std::to_string(v)); }
    void Set(float v) { calls.push_back("float " + std::to_string(v)); }
    void Say(std::string v) { calls.push_back("string " + v); }
    void Aim(SceneObject* o) { calls.push_back("object " + (o ? o->name : std::string("null"))); }

    void Awake() override { Journal().push_back("Awake " + name()); }
    void OnEnable() override { Journal().push_back("Enable " + name()); }
    void Start() override { Journal().push_back("Start " + name()); }
    void OnDestroy() override { Journal().push_back("Destroy " + name()); }
};

// Derived from Probe, registered with Probe as its base: "#id:Probe" finds it.
struct Turret : Probe {
    float Range = 0;
};

// A component nobody asks for, so references to one can miss.
struct Plain : Component {};

// Its Component base is not its first base: fields must still land in the right place.
struct IMarker {
    virtual ~IMarker() = default;
    int marker = 7;
};
struct Marked : IMarker, Component {
    int Value = 0;
};

inline void RegisterProbes() {
    Registry& r = Registry::Global();
    r.Component<Probe>("Probe")
        .Field("Count", &Probe::Count)
        .Field("Speed", &Probe::Speed)
        .Field("Label", &Probe::Label)
        .Field("Flag", &Probe::Flag)
        .Field("Offset", &Probe::Offset)
        .Field("Target", &Probe::Target)
        .Field("Anchor", &Probe::Anchor)
        .Field("Peer", &Probe::Peer)
        .Field("Peers", &Probe::Peers)
        .Field("OnFire", &Probe::OnFire)
        .Operation("Ping", &Probe::Ping)
        .Operation("Set", static_cast<void (Probe::*)(bool)>(&Probe::Set))
        .Operation("Set", static_cast<void (Probe::*)(int)>(&Probe::Set))
        .Operation("Set", static_cast<void (Probe::*)(float)>(&Probe::Set))
        .Operation("Say", &Probe::Say)
        .Operation("Aim", &Probe::Aim);
    r.Component<Turret, Probe>("Turret").Field("Range", &Turret::Range);
    r.Component<Plain>("Plain");
    r.Component<Marked>("Marked").Field("Value", &Marked::Value);
}

// A world with the probes registered and a content folder of its own.
class SceneTest : public TestWorld {
  protected:
    SceneTest() {
        RegisterProbes();
        Journal().clear();
        Write("build.json",
              R"({ "scenes": [], "layers": ["Default", "TransparentFX", "Ignore Raycast", "Ground",
            "Water", "UI", "Player", "Enemy", "Building", "Hittable", "Vehicle", "Prop"] })");
    }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = std::filesystem::path(content.path()) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

    // A scene document of these object entries, loaded from text and placed.
    LoadResult Load(const std::string& objects) {
        return LoadSceneString(R"({ "name": "Test", "objects": [ )" + objects + " ] }",
                               content.path());
    }

    // Any live object by its path from the root ("Rig/Arm"), active or not.
    SceneObject* Named(const std::string& path) const {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.path() == path) found = &o;
        });
        return found;
    }
    Probe* ProbeAt(const std::string& path) const {
        SceneObject* o = Named(path);
        return o ? o->GetComponent<Probe>() : nullptr;
    }

    TempDir content;
};
