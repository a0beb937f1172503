// Shared pieces of the camera tests: a world with touch controls, rigs and a brain made in code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/camera/camera_brain.h"
#include "platform/camera/impulse_source.h"
#include "platform/camera/virtual_camera.h"
#include "platform/input/touch_controls.h"
#include "platform/render/camera.h"
#include "support/test_world.h"

class CameraWorld : public TestWorld {
  protected:
    CameraWorld() : input(world.AddSystem<TouchControls>()) {}

    CameraBrain& MakeBrain(CameraBlendDefinition blend = {BlendStyle::Cut, 0}) {
        SceneObject& o = world.CreateObject("Main Camera");
        o.tag = "MainCamera";
        o.AddComponent<Camera>();
        auto* b = o.AddComponent<CameraBrain>();
        b->defaultBlend = blend;
        return *b;
    }
    // A fixed rig at `position` looking along +z.
    VirtualCamera& MakeRig(const std::string& name, int priority, vec3 position, float fov = 40) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        auto* v = o.AddComponent<VirtualCamera>();
        v->Priority = priority;
        v->fieldOfView = fov;
        return *v;
    }
    static vec3 Where(const CameraBrain& b) { return b.transform().position(); }

    TouchControls& input;
};

inline Ref<Transform> RefTo(SceneObject& o) {
    return Ref<Transform>(&o.transform(), &o);
}
