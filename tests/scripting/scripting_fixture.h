// The fixture of the scripting tests: a world with physics, the UI pointer and its ray into the
// scene, tweens, a game manager for ticks, and a probe whose one operation writes what it is told
// into a shared list, so a test reads which scene events fired and in what order.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/camera/scene_pointer.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registry.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_input.h"
#include "support/test_world.h"

inline std::vector<std::string>& Said() {
    static std::vector<std::string> said;
    return said;
}

struct Say : Component {
    void Line(std::string s) { Said().push_back(std::move(s)); }
};

class Scripting : public TestWorld {
  protected:
    Scripting() {
        physics = &world.AddSystem<PhysicsWorld>();
        pointer = &world.AddSystem<UiInput>();
        world.AddSystem<ScenePointer>();
        world.AddSystem<TweenSystem>();
        Registry& r = Registry::Global();
        if (!r.Find("Say")) r.Component<Say>("Say").Operation("Line", &Say::Line);
        Said().clear();
    }

    // Loads these object entries (with a game manager and a "Say" probe) and places them; the test
    // fails on any load error. `gameManager` adds fields to the game manager ("Player": ...).
    void Load(const std::string& objects, const std::string& gameManager = "") {
        LoadResult r = LoadSceneString(
            R"({ "name": "Test", "objects": [
                 { "id": "GameManager", "components": [ { "type": "GameManager" )" +
            (gameManager.empty() ? "" : ", " + gameManager) + R"( } ] },
                 { "id": "Say", "components": [ { "type": "Say" } ] }, )" +
            objects + " ] }");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    }

    // Any live object by its path from the root, active or not.
    SceneObject& Named(const std::string& path) const {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.path() == path) found = &o;
        });
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    template <class T>
    T& Get(const std::string& path) const {
        T* c = Named(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    // Puts a body there and runs physics steps until enter and exit are reported (a leap out
    // of a volume shows in the pairs one step late).
    void MoveTo(const std::string& path, vec3 p) {
        Named(path).transform().SetPosition(p);
        physics->PhysicsStep(0.02f);
        physics->PhysicsStep(0.02f);
    }

    std::vector<std::string> TakeSaid() {
        std::vector<std::string> out;
        out.swap(Said());
        return out;
    }

    PhysicsWorld* physics = nullptr;
    UiInput* pointer = nullptr;
};

// A scene event entry that makes the probe say `text`.
inline std::string SayCall(const std::string& text) {
    return R"({ "target": "#Say:Say", "call": "Line", "arg": ")" + text + R"(" })";
}
