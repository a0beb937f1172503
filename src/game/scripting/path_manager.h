// Guidance ribbons: a flat ribbon laid along the walkable route from the player to the active
// path target, shown for a while and faded out, with an optional follower that runs the route
// while the ribbon keeps re-routing from the player. Level scripting calls FindPath.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/nav/nav.h"
#include "platform/render/gradient.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/sequence/sequence.h"

class ParticleSystem;
class SceneObject;
class Transform;

// A place FindPath routes to while active.
class PathTarget : public Component {};
// A marker nothing reads.
class PathFollow : public Component {};
// Points kept with the scene data; nothing reads them.
class Curve : public Component {
  public:
    std::vector<vec3> points;
};
// Pins a HUD element over a world object.
class WorldToScreen : public Component {
  public:
    Ref<Transform> ObjectToFollow;
    void Update() override;
};

class PathManager : public Component {
  public:
    static PathManager* Instance();
    static Component* InstanceComponent() { return Instance(); }

    Ref<Transform> m_PlayerNode;
    Ref<Transform> m_TargetNode;
    float pathOffset = 0;      // metres added to every corner's height
    float pathWidth = 0;       // metres at both ends
    float pathTime = 2;        // seconds at full opacity before the fade
    float pathAlpha = 0.5f;    // opacity the ribbon is shown at
    float followSpeed = 5;     // metres per second of the follower
    Gradient GradientColor;    // along the ribbon while the follower runs
    MaterialRef pathMaterial;  // its "_Alpha" is what fades
    LineTextureMode textreMode = LineTextureMode::Stretch;
    bool hasFollowTrail = false;
    Ref<SceneObject> followObject;

    // Run time.
    std::vector<vec3> corners;
    NavMeshPath path;
    Ref<LineRenderer> pathLine;
    bool canFindPath = true;
    Ref<ParticleSystem> pathTrail;
    std::vector<Ref<PathTarget>> pathtargets;

    void Awake() override;
    void Start() override;

    void InitPath();
    void AssignPath(Transform* source, Transform* destination);
    void AssignPath();
    void FindPath();
    void DeletePath();

    // The material the ribbons draw with: the manager's own copy of pathMaterial, shared by every
    // ribbon it makes, so the fade runs on across a redraw. Null without a pathMaterial.
    Material* ribbonMaterial() const { return material_.get(); }

  private:
    // Queries the route and lays the ribbon along it; nothing is drawn when there is none.
    bool Route(vec3 from, vec3 to, bool withGradient);
    void Draw(bool withGradient);
    TimedSequence Fade();
    TimedSequence Follow();
    static Ref<PathManager> instance_;
    std::shared_ptr<Material> material_;
};
