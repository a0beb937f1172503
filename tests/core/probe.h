// A probe component that writes every callback it gets into a shared journal and can be told to
// do something inside any of them; the engine tests read the journal back to check the order.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "support/test_world.h"

// Lines like "Crate.Awake", in the order the callbacks came.
class Journal {
  public:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void Clear() { lines().clear(); }
    static void Add(std::string line) { lines().push_back(std::move(line)); }
    // The lines of one callback ("Awake"), in order.
    static std::vector<std::string> Of(std::string_view callback) {
        std::vector<std::string> out;
        const std::string suffix = "." + std::string(callback);
        for (auto& l : lines())
            if (l.size() > suffix.size() &&
                l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(l);
        return out;
    }
    // The lines that are not per-frame callbacks.
    static std::vector<std::string> Lifecycle() {
        std::vector<std::string> out;
        for (auto& l : lines())
            if (l.find(".Update") == std::string::npos &&
                l.find(".LateUpdate") == std::string::npos &&
                l.find(".FixedUpdate") == std::string::npos)
                out.push_back(l);
        return out;
    }
    // Every line but those of one callback.
    static std::vector<std::string> Without(std::string_view callback) {
        std::vector<std::string> out;
        const std::string suffix = "." + std::string(callback);
        for (auto& l : lines())
            if (!(l.size() > suffix.size() &&
                  l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0))
                out.push_back(l);
        return out;
    }
    // Whether line `a` was written before line `b` (both present).
    static bool Before(std::string_view a, std::string_view b) {
        auto& l = lines();
        auto ia = std::find(l.begin(), l.end(), a), ib = std::find(l.begin(), l.end(), b);
        return ia != l.end() && ib != l.end() && ia < ib;
    }
    static int Count(std::string_view line) {
        return static_cast<int>(std::count(lines().begin(), lines().end(), line));
    }
};

class Probe : public Component {
  public:
    using Hook = std::function<void(Probe&)>;
    Hook awake, enable, start, update, lateUpdate, fixedUpdate, disable, destroy;
    std::string label;  // the journal name; the object's name when empty
    int health = 0;     // a registered field, so copies can be told apart
    float lastDelta = -1;

    std::string Name() const { return label.empty() ? name() : label; }
    void Awake() override { Note("Awake", awake); }
    void OnEnable() override { Note("OnEnable", enable); }
    void Start() override { Note("Start", start); }
    void Update() override {
        lastDelta = Time::deltaTime();
        Note("Update", update);
    }
    void LateUpdate() override { Note("LateUpdate", lateUpdate); }
    void FixedUpdate() override { Note("FixedUpdate", fixedUpdate); }
    void OnDisable() override { Note("OnDisable", disable); }
    void OnDestroy() override { Note("OnDestroy", destroy); }
    void OnApplicationPause(bool paused) override {
        Journal::Add(Name() + (paused ? ".Pause" : ".Resume"));
    }

    // Operations for calls by name.
    void Ping() { Journal::Add(Name() + ".Ping"); }
    // Ends its own object at once, then carries on: its memory must last until the call returns.
    void Boom() {
        world().DestroyNow(gameObject());
        Journal::Add(Name() + ".Boom");
    }

  private:
    void Note(const char* what, const Hook& hook) {
        Journal::Add(Name() + "." + what);
        if (hook) hook(*this);
    }
};

// Overrides only LateUpdate: it must get that and nothing else per frame.
class LateOnly : public Component {
  public:
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};
// Inherits its Update from Probe without overriding anything itself.
class ProbeChild : public Probe {};

inline void RegisterProbeTypes() {
    Registry& r = Registry::Global();
    r.Component<Probe>("Probe")
        .Field("health", &Probe::health)
        .Field("label", &Probe::label)
        .Operation("Ping", &Probe::Ping)
        .Operation("Boom", &Probe::Boom);
    r.Component<ProbeChild, Probe>("ProbeChild");
    r.Component<LateOnly>("LateOnly");
}

// A world with probes registered and an empty journal.
class ProbeWorld : public TestWorld {
  protected:
    ProbeWorld() {
        RegisterProbeTypes();
        Journal::Clear();
    }
    ~ProbeWorld() override { Journal::Clear(); }
    // Hooks capture the test's locals; the world's teardown must not run them.
    void TearDown() override {
        world.ForEachObject([](SceneObject& o) {
            for (auto& c : o.components())
                if (auto* p = dynamic_cast<Probe*>(c.get()))
                    p->awake = p->enable = p->start = p->update = p->lateUpdate = p->fixedUpdate =
                        p->disable = p->destroy = nullptr;
        });
    }

    // An object with a probe, placed at once.
    Probe& MakeProbe(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, nullptr, parent ? &parent->transform() : nullptr);
        return *o.AddComponent<Probe>();
    }
    // An object with a probe, built but not placed (as a scene load builds its tree).
    Probe& MakeUnplaced(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o =
            world.CreateUnplaced(name, nullptr, parent ? &parent->transform() : nullptr);
        return *o.AddComponent<Probe>();
    }
};

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
