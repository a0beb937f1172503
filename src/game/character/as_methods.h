// Static math and transform helpers shared by locomotion, combat, cutscenes and dialogue, and the
// small Align component that offers two of them to scene events.
#pragma once

#include <limits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

class ASMethods {
  public:
    // `target` takes the local position and rotation of `AlighTo` as its world pose.
    static void Align(Transform* target, Transform* AlighTo);
    // Frame-rate independent smoothing: lerp(source, target, 1 - e^(-speed*dt)).
    static float Damp(float source, float target, float speed, float dt);
    static vec3 Damp(vec3 source, vec3 target, float speed, float dt);
    // Turns `t` about the vertical axis only, to face `target`.
    static void LookAt(vec3 target, Transform* t);
    // Tilts `t` about its X axis only, toward `target`.
    static void LookAtX(vec3 target, Transform* t);
    // Smoothed heading turn at `Smoothness` per second of scaled time.
    static void LookAt(vec3 target, Transform* t, float Smoothness);
    // The nearest element to `from` (strictly nearer wins, so ties keep the earlier); nullptr if
    // empty.
    static Transform* GetClosestTranfrom(const std::vector<Transform*>& obj, Transform* from);
    static Transform* GetClosestTranfrom(const std::vector<Transform*>& obj, vec3 from);
    // Over components (colliders among them): the transform of the nearest one.
    template <class C>
    static Transform* GetClosestTranfrom(const std::vector<C*>& obj, Transform* from) {
        if (!from) return nullptr;
        // Straight over the components: a list of their transforms would allocate every attack.
        const vec3 at = from->position();
        Transform* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (C* c : obj) {
            if (!c) continue;
            const float d = math::Distance(c->transform().position(), at);
            if (d < bestDistance) {
                best = &c->transform();
                bestDistance = d;
            }
        }
        return best;
    }
    template <class T>
    static T BoolCondition(bool Condition, T p, T n) {
        return Condition ? p : n;
    }
    // The heading part of a rotation: (0, q.y, 0, q.w) normalised.
    static quat Heading(quat q);
};

class Align : public Component {
  public:
    void AlignTransform(Transform* t);
    void UnParent();
};
