// The guidance ribbon: routing, drawing, the fade, the follower and the HUD pin.
#include "game/scripting/path_manager.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

// Lays a ribbon on the ground along a navigation route from the player to a target, and pins
// elements to points of the 3D scene. FindPath picks the ends, AssignPath builds a new ribbon,
// Route fills `corners` and Draw copies them to the line. Two sequences then share that state:
// Fade dims the ribbon and reopens canFindPath, while Follow walks an object along the corners and
// routes again every frame.
Ref<PathManager> PathManager::instance_;

PathManager* PathManager::Instance() {
    return StoredOrFirstActive(instance_);
}

void PathManager::Awake() {
    if (!instance_) instance_ = Ref<PathManager>(this);
}

void PathManager::Start() {
    InitPath();
}

void PathManager::InitPath() {
    // A private copy, so that fading _Alpha leaves the source material alone. It is made once and
    // reused by every later ribbon.
    if (pathMaterial && !material_) material_ = std::make_shared<Material>(*pathMaterial);
    SceneObject& line = world().CreateObject("PathLine", gameObject().scene());
    // The ribbon faces along its own z; turned a quarter about x it lies flat on the ground.
    line.transform().SetRotation(math::Euler({90, 0, 0}));
    auto* ribbon = line.AddComponent<LineRenderer>();
    if (material_) ribbon->SetSharedMaterials({material_});
    ribbon->textureMode = textreMode;
    ribbon->alignment = LineAlignment::TransformZ;
    // The corners are world positions; the turn given to the line object above must not move them.
    ribbon->useWorldSpace = true;
    ribbon->SetPositionCount(0);
    pathLine = Ref<LineRenderer>(ribbon);
    // A particle system on the follower itself is preferred to one on its children.
    if (SceneObject* follower = followObject.get())
        pathTrail =
            Ref<ParticleSystem>(follower->GetComponent<ParticleSystem>()
                                    ? follower->GetComponent<ParticleSystem>()
                                    : follower->GetComponentInChildren<ParticleSystem>(true));
}

void PathManager::DeletePath() {
    // Destroyed at once and the reference emptied, because AssignPath tests pathLine right
    // afterwards to decide whether to build a new ribbon.
    if (LineRenderer* line = pathLine.get()) world().DestroyNow(line->gameObject());
    pathLine.reset();
}

// Refills `corners` and redraws in either case. A status other than PathInvalid counts as a route
// as long as it has corners; otherwise the list is emptied and false is returned.
bool PathManager::Route(vec3 from, vec3 to, bool withGradient) {
    // No route leaves nothing on the ground: an old ribbon would point the wrong way.
    const bool found = Navigation::CalculatePath(from, to, NavMesh::kAllAreas, path) &&
                       path.status != NavMeshPathStatus::PathInvalid && !path.corners.empty();
    if (found) {
        corners = path.corners;
        // Lifts the copy by pathOffset and leaves the navigation result as it was computed.
        for (vec3& c : corners) c.y += pathOffset;
    } else {
        corners.clear();
    }
    Draw(withGradient);
    return found;
}

void PathManager::Draw(bool withGradient) {
    LineRenderer* line = pathLine.get();
    if (!line) return;
    line->SetWidth(pathWidth, pathWidth);
    line->SetPositions(corners);
    // Without the flag the line keeps the gradient it already has.
    if (withGradient) line->colorGradient = GradientColor;
}

void PathManager::AssignPath(Transform* source, Transform* destination) {
    DeletePath();
    if (!pathLine) InitPath();
    // The null tests come first, so positions are read only when both ends exist.
    if (!source || !destination || !Route(source->position(), destination->position(), false)) {
        Log::Error("No Path Found");
        corners.clear();
        Draw(false);
    }
    // Started after a failed route as well: Fade is what sets canFindPath again, and without it
    // later FindPath calls would keep returning early.
    StartSequence(Fade());
}

void PathManager::AssignPath() {
    AssignPath(m_PlayerNode.get(), m_TargetNode.get());
    canFindPath = false;
    if (ParticleSystem* trail = pathTrail.get()) trail->Play();
}

void PathManager::FindPath() {
    // Requests made while a ribbon is still showing or fading are dropped, not queued.
    if (!canFindPath) return;
    GameManager* game = GameManager::Instance();
    Animator* player = game ? game->Player.get() : nullptr;
    if (!player) {
        Log::Error("No Player TAG Found");
        return;
    }
    std::vector<PathTarget*> found;
    world().FindAll(found);
    pathtargets.clear();
    for (PathTarget* t : found)
        if (t->isActiveAndEnabled()) pathtargets.emplace_back(t);
    if (pathtargets.empty()) {
        Log::Error("No Path Found");
        return;
    }
    m_PlayerNode = Ref<Transform>(&player->transform(), &player->gameObject());
    // The goal is the first active target in the order found, not the nearest. Follow reads the
    // same front entry when it routes again.
    AssignPath(&player->transform(), &pathtargets.front()->transform());
    // Has to come after AssignPath, because Follow ends at once when `corners` is empty.
    if (hasFollowTrail && followObject) StartSequence(Follow());
    canFindPath = false;
    if (ParticleSystem* trail = pathTrail.get()) trail->Play();
}

TimedSequence PathManager::Fade() {
    // The material is shared by successive ribbons and the last fade left it at 0, so full
    // strength is restored first.
    if (material_) material_->SetFloat("_Alpha", pathAlpha);
    co_await Wait(pathTime);
    // Steps of 0.05 down to 0; the small allowance keeps float sums from adding a step.
    for (float value = pathAlpha; value > -0.05f + 1e-4f; value -= 0.05f) {
        // From a pathAlpha of 0.1 the values written are 0.1, 0.05 and 0, each held for 0.05 s. A
        // float sum that lands just beside zero is written as exactly 0.
        if (material_) material_->SetFloat("_Alpha", std::abs(value) < 1e-4f ? 0 : value);
        co_await Wait(0.05f);
    }
    canFindPath = true;
}

TimedSequence PathManager::Follow() {
    SceneObject* follower = followObject.get();
    if (!follower || corners.empty()) co_return;
    follower->transform().SetPosition(corners.front());
    follower->SetActive(true);
    // The follower already stands on corner 0, so it heads for corner 1.
    size_t index = 1;
    while (index != 0) {
        follower = followObject.get();
        // The list is replaced each frame while the index stays, so a route that has become
        // shorter, or empty, can leave the index past its end. A route with a single corner ends
        // here on the first pass.
        if (!follower || index >= corners.size()) co_return;  // the trail keeps playing
        const vec3 at = follower->transform().position();
        const vec3 to = corners[index];
        const float step = followSpeed * Time::deltaTime();
        const vec3 d = to - at;
        const float len = glm::length(d);
        // Never steps past the corner: with a step of 0.1 and 0.06 to go, it lands exactly on it.
        // The 1e-6 test keeps the division away from a zero length.
        follower->transform().SetPosition(len <= step || len < 1e-6f ? to : at + d / len * step);
        // Within 1 unit the corner counts as reached. After the last one the remainder wraps to 0,
        // which ends the loop: three corners give 1, 2, 0.
        if (glm::length(corners[index] - follower->transform().position()) < 1)
            index = (index + 1) % corners.size();
        // The ribbon follows the player as it walks; the same ribbon object is laid again.
        if (!pathLine) InitPath();
        Transform* from = m_PlayerNode.get();
        PathTarget* goal = pathtargets.empty() ? nullptr : pathtargets.front().get();
        if (from && goal)
            Route(from->position(), goal->transform().position(), true);
        else {
            // With the player or the target gone the ribbon is cleared, and the size test ends the
            // follower on the next pass.
            corners.clear();
            Draw(true);
        }
        co_await NextFrame();
    }
    // Reached only when the last corner has been passed; the early returns above skip it.
    if (ParticleSystem* trail = pathTrail.get()) trail->Stop();
}

void WorldToScreen::Update() {
    Transform* target = ObjectToFollow.get();
    Camera* cam = Camera::main();
    if (!target || !cam) return;
    const Application& app = world().application();
    const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
    // The height is kept at 1 or more so that a zero-sized screen does not divide by zero.
    const vec4 clip = cam->ProjectionMatrix(w / std::max(h, 1.0f)) * cam->ViewMatrix() *
                      vec4(target->position(), 1);
    // Points level with or behind the camera have no valid projection, since dividing by a
    // negative w would mirror them; the element stays where it last was.
    if (clip.w <= 1e-6f) return;
    const vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Maps -1..1 to 0..size: the centre, (0, 0), on a 1920 by 1080 screen becomes (960, 540).
    const vec2 pixels((ndc.x + 1) * 0.5f * w, (ndc.y + 1) * 0.5f * h);  // from the bottom left
    // A HUD element is placed by its rect, not its transform: it is pinned from the bottom-left
    // corner of its (full-screen) parent, in the canvas's reference units.
    if (auto* rect = GetComponent<RectTransform>()) {
        const Canvas* canvas = GetComponentInParent<Canvas>();
        const float scale = canvas ? std::max(canvas->scaleFactor(), 1e-6f) : 1.0f;
        rect->anchorMin = rect->anchorMax = vec2(0);
        // Dividing by the canvas scale turns pixels into reference units: 960 pixels at a scale of
        // 2 is 480.
        rect->anchoredPosition = pixels / scale;
        return;
    }
    // Without a rect the pixel position is used directly as the transform's position.
    transform().SetPosition({pixels.x, pixels.y, 0});
}
