// Agents on the mesh through DetourCrowd, the surface that bakes, the obstacles that cut, and the
// crowd's frame: follow moved transforms, send new destinations, step, hand back velocities.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_impl.h"

namespace {

// A destination that moved less than this keeps the path it has (the crowd replans it anyway
// when its corridor goes stale); a target that walks on is followed in steps of this.
constexpr float kReplanDistance = 0.25f;
// Farther than this from where the agent put itself, a transform move is a jump, not a walk.
constexpr float kFollowDistance = 2;

// Gives callers one pointer to test: null covers a missing crowd, an agent without a slot and a
// slot that is no longer active.
const dtCrowdAgent* CrowdAgent(const NavMesh::Impl& m, const NavMeshAgent& /*a*/, int index) {
    if (!m.crowd || index < 0) return nullptr;
    const dtCrowdAgent* ag = m.crowd->getAgent(index);
    return ag && ag->active ? ag : nullptr;
}

}  // namespace

// ---- NavMeshSurface -------------------------------------------------------------------------

NavMeshBuildSettings NavMeshSurface::settings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.layers = layers;
    return s;
}

void NavMeshSurface::Start() {
    NavMesh* nav = world().GetSystem<NavMesh>();
    if (!nav) return;
    // An empty folder turns the cache off in Bake, so a missing data path has the same effect as
    // useCache being false.
    const std::string folder = useCache && !world().application().persistentDataPath.empty()
                                   ? world().application().persistentDataPath
                                   : std::string();
    // With background bakes, true can also mean that the bake is still under way, so OnDestroy
    // clears an unfinished one too.
    baked_ = nav->Bake(world(), settings(), folder);
}

void NavMeshSurface::OnDestroy() {
    if (!baked_) return;
    if (NavMesh* nav = world().GetSystem<NavMesh>()) nav->Clear();
}

// ---- NavMeshObstacle ------------------------------------------------------------------------

void NavMeshObstacle::Bounds(vec3& min, vec3& max) const {
    const Transform& t = transform();
    // Inside-out bounds, so the first corner replaces both.
    min = vec3(INFINITY);
    max = vec3(-INFINITY);
    for (int i = 0; i < 8; ++i) {
        // Three bits of i pick the sides: i = 5 sets bits 0 and 2, giving (0.5, -0.5, 0.5). With
        // size (2, 1, 4) that corner lies (1, -0.5, 2) from the centre.
        const vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const vec3 w = t.TransformPoint(center + corner * size);
        min = glm::min(min, w);
        max = glm::max(max, w);
    }
}

// An obstacle enabled while the mesh is not ready reports nothing from here.
void NavMeshObstacle::OnEnable() {
    if (NavMesh* nav = world().GetSystem<NavMesh>(); nav && nav->ready())
        nav->ObstacleChanged(*this, true);
}

void NavMeshObstacle::OnDisable() {
    if (NavMesh* nav = world().GetSystem<NavMesh>(); nav && nav->ready())
        nav->ObstacleChanged(*this, false);
}

// ---- NavMeshAgent ---------------------------------------------------------------------------

NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o),
      speed(o.speed),
      acceleration(o.acceleration),
      stoppingDistance(o.stoppingDistance),
      radius(o.radius),
      height(o.height),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation),
      isStopped(o.isStopped) {}

// The system lists agents by raw pointer, so this one must be off the list before its memory goes.
// Coming here after OnDisable is harmless, as RemoveAgent returns when the agent is not listed.
NavMeshAgent::~NavMeshAgent() {
    if (World* w = World::CurrentOrNull())
        if (NavMesh* nav = w->GetSystem<NavMesh>()) nav->RemoveAgent(*this);
}

// Joining the list gives no place in the crowd yet; Update gets one through Warp.
void NavMeshAgent::OnEnable() {
    if (NavMesh* nav = world().GetSystem<NavMesh>()) nav->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (NavMesh* nav = world().GetSystem<NavMesh>()) nav->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(vec3 target) {
    // Rejected before any field changes, so the previous destination stays in force.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    // Measured from where the crowd was last sent, not from the previous target, so small steps
    // add up. A target moving 0.1 m per call is 0.1, 0.2, then 0.3 m away, and the third call asks
    // for a new path.
    if (!wantsPath_ || glm::length(target - requestedAt_) > kReplanDistance) requested_ = false;
    destination_ = target;
    wantsPath_ = true;
    // The destination is kept even when this is false; Update sends it once the agent has a place
    // on the mesh.
    return isOnNavMesh();
}

// The agent keeps its slot in the crowd and only loses its target. Update then holds it still,
// because wantsPath_ is false.
void NavMeshAgent::ResetPath() {
    wantsPath_ = false;
    requested_ = false;
    status_ = NavMeshPathStatus::PathInvalid;
    velocity_ = vec3(0);
    NavMesh* nav = world().GetSystem<NavMesh>();
    if (nav && nav->impl_->crowd && crowdIndex_ >= 0)
        nav->impl_->crowd->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::isOnNavMesh() const {
    NavMesh* nav = world().GetSystem<NavMesh>();
    const dtCrowdAgent* ag = nav ? CrowdAgent(*nav->impl_, *this, crowdIndex_) : nullptr;
    // A slot alone is not enough: the agent must be walking and its corridor must hold at least
    // one polygon.
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING && ag->corridor.getPathCount() > 0;
}

bool NavMeshAgent::pathPending() const {
    if (!wantsPath_) return false;
    // Update has not passed the destination to the crowd yet, which counts as pending.
    if (!requested_) return true;
    NavMesh* nav = world().GetSystem<NavMesh>();
    const dtCrowdAgent* ag = nav ? CrowdAgent(*nav->impl_, *this, crowdIndex_) : nullptr;
    if (!ag) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    // A new request hides the old route at once, even though the crowd may still be walking it
    // until the next Update.
    if (!wantsPath_ || pathPending()) return false;
    NavMesh* nav = world().GetSystem<NavMesh>();
    const dtCrowdAgent* ag = nav ? CrowdAgent(*nav->impl_, *this, crowdIndex_) : nullptr;
    return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavMeshAgent::remainingDistance() const {
    // No destination counts as nothing left to walk, while a destination without a path gives
    // infinity, so waiting for a path does not look like arrival.
    if (!wantsPath_) return 0;
    if (!hasPath()) return INFINITY;
    NavMesh* nav = world().GetSystem<NavMesh>();
    // No null checks here: hasPath has just found both the system and an active agent.
    const dtCrowdAgent* ag = CrowdAgent(*nav->impl_, *this, crowdIndex_);
    float total = 0;
    const float* from = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
        total += dtVdist(from, &ag->cornerVerts[i * 3]);
        from = &ag->cornerVerts[i * 3];
    }
    // Only the next few corners are known; the rest is counted as the crow flies.
    const bool ended =
        ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    // With corners 3 m and then 4 m along and the target 10 m beyond the last, the result is 17.
    // Bends in that last stretch are not counted, so the value can be too short but grows accurate
    // on approach.
    if (!ended) total += dtVdist(from, ag->targetPos);
    return total;
}

void NavMeshAgent::PathCorners(std::vector<vec3>& out) const {
    out.clear();
    NavMesh* nav = world().GetSystem<NavMesh>();
    const dtCrowdAgent* ag = nav ? CrowdAgent(*nav->impl_, *this, crowdIndex_) : nullptr;
    // The output was cleared first, so each early return leaves it empty rather than holding an
    // older route.
    if (!ag || !hasPath() || !nav->impl_->query) return;
    constexpr int kMax = 256;
    float straight[kMax * 3];
    int n = 0;
    // The crowd agent stores just its next few corners, so the whole route is drawn afresh through
    // the corridor's polygons, up to kMax corners.
    if (dtStatusFailed(nav->impl_->query->findStraightPath(
            ag->npos, ag->targetPos, ag->corridor.getPath(), ag->corridor.getPathCount(), straight,
            nullptr, nullptr, &n, kMax)))
        return;
    for (int i = 0; i < n; ++i)
        out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
}

bool NavMeshAgent::Warp(vec3 position) {
    NavMesh* nav = world().GetSystem<NavMesh>();
    if (!nav || !nav->impl_->crowd) return false;
    NavMesh::Impl& m = *nav->impl_;
    // Half extents of the search box: a radius of 0.5 and a height of 2 look 2 m to each side and
    // 2 m up and down.
    const float ext[3] = {radius * 2 + 1, height, radius * 2 + 1};
    vec3 at;
    const dtPolyRef ref = m.Nearest(position, ext, &at);
    // Nothing has been changed yet, so a failed jump leaves the agent where it was in the crowd.
    if (!ref) return false;
    // A jump is a new agent at the new place; the destination is asked for again.
    if (crowdIndex_ >= 0) m.crowd->removeAgent(crowdIndex_);
    // Cleared before addAgent, since the new slot has no target and Update must send the
    // destination again.
    crowdIndex_ = -1;
    requested_ = false;
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = height;
    p.maxAcceleration = acceleration;
    p.maxSpeed = speed;
    // Both ranges grow with the radius: 0.5 m gives 6 m for neighbours and walls and 15 m for path
    // shortcuts. They are set here alone, so a later change of radius leaves them until the next
    // Warp.
    p.collisionQueryRange = radius * 12;
    p.pathOptimizationRange = radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    crowdIndex_ = m.crowd->addAgent(&at.x, &p);
    // A full crowd gives -1, and Update tries again next frame.
    if (crowdIndex_ < 0) return false;
    if (updatePosition) transform().SetPosition(at);
    // Read back from the transform instead of using `at`: with updatePosition off the transform
    // has not moved, and the difference would look like an outside move in Update.
    lastWritten_ = transform().position();
    velocity_ = vec3(0);
    return true;
}

void NavMeshAgent::DrawDebug(unsigned layers, DebugLines& out) const {
    // Tested first, so the path query is not paid for while the layer is hidden.
    if (!(layers & kDebugNavPaths)) return;
    constexpr Color kPath{1, 0.85f, 0.1f, 1};
    constexpr Color kCorner{1, 0.3f, 0.1f, 1};
    static thread_local std::vector<vec3> corners;  // the overlay's scratch, kept between frames
    PathCorners(corners);
    const vec3 lift(0, 0.3f, 0);
    // Adding to i keeps an empty list out of the loop; subtracting 1 from an unsigned size of 0
    // would wrap.
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        out.Line(corners[i] + lift, corners[i + 1] + lift, kPath);
    for (const vec3& c : corners) out.Line(c, c + vec3(0, 1.5f, 0), kCorner);
}

// ---- the crowd's frame ----------------------------------------------------------------------

void NavMesh::AddAgent(NavMeshAgent& a) {
    // A second entry would make Update handle the agent twice per frame.
    if (std::find(impl_->agents.begin(), impl_->agents.end(), &a) == impl_->agents.end())
        impl_->agents.push_back(&a);
}

// Gives up the crowd slot but leaves wantsPath_ and the destination alone, so an agent enabled
// again heads for the same place.
void NavMesh::RemoveAgent(NavMeshAgent& a) {
    auto& list = impl_->agents;
    auto it = std::find(list.begin(), list.end(), &a);
    if (it == list.end()) return;
    if (impl_->crowd && a.crowdIndex_ >= 0) impl_->crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.requested_ = false;
    a.velocity_ = vec3(0);
    *it = list.back();
    // The last entry has taken the freed place, which avoids shifting the list but changes its
    // order. Update walks this same list, so agents must not be removed inside its loops.
    list.pop_back();
}

int NavMesh::agentCount() const {
    return static_cast<int>(impl_->agents.size());
}

void NavMesh::Update() {
    Impl& m = *impl_;
    // A wait of zero seconds only polls, so a bake still running does not hold up the frame. The
    // boxes that FinishBake returns have their tiles queued for rebuilding.
    if (m.bake && m.bake->tiles.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        for (const NavBox& b : m.FinishBake(settings_)) RebuildArea(b.min, b.max);
    if (!m.mesh || !m.crowd) return;
    // Tiles whose time has come go in; waiting ones start building off this thread.
    m.FinishJobs(false);
    m.StartJobs(settings_);

    const float dt = Time::deltaTime();
    for (NavMeshAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) {
            // Not on the mesh yet (placed before the bake, or off it): try where it stands.
            const vec3 p = a->transform().position();
            // Failure is not final: the agent stays listed and is tried again each frame, for
            // instance until it is moved near the mesh.
            if (!a->Warp(p)) continue;
        }
        dtCrowdAgent* ag = m.crowd->getEditableAgent(a->crowdIndex_);
        if (!ag || !ag->active) continue;
        // Something moved the transform (the body it is glued to): follow along the surface.
        const vec3 p = a->transform().position();
        // Compared with the agent's own last write, so its own walking reads as zero. A push of 1
        // m is followed along the surface, one of 3 m becomes a Warp, and rounding noise is
        // ignored.
        const float moved = glm::length(p - a->lastWritten_);
        if (moved > kFollowDistance) {
            // If there is no mesh near the new place, the agent keeps its old one, and with
            // updatePosition the second loop puts the transform back there.
            a->Warp(p);
            // Warp may have moved the agent to another slot, so the pointer is fetched again.
            ag = m.crowd->getEditableAgent(a->crowdIndex_);
        } else if (moved > 1e-5f && ag->corridor.getPathCount() > 0) {
            ag->corridor.movePosition(&p.x, m.query, &m.filter);
            // The crowd steers from npos, so it has to match the corridor's new start.
            dtVcopy(ag->npos, ag->corridor.getPos());
        }
        // Copied each frame so that changes to the fields take effect on a walking agent.
        ag->params.radius = a->radius;
        ag->params.height = a->height;
        ag->params.maxAcceleration = a->acceleration;
        // Arrived (or told to stand): the crowd holds it where it is.
        const bool hold = a->isStopped || !a->wantsPath_ ||
                          (a->hasPath() && a->remainingDistance() <= a->stoppingDistance);
        // Zero speed holds the agent without dropping its target, so clearing isStopped lets it
        // walk on along the same path.
        ag->params.maxSpeed = hold ? 0 : a->speed;
        if (a->wantsPath_ && !a->requested_) {
            const float* ext = m.crowd->getQueryHalfExtents();
            vec3 at;
            const dtPolyRef ref = m.Nearest(a->destination_, ext, &at);
            a->requestedAt_ = a->destination_;
            // Marked as sent even when no polygon is found, so a hopeless destination is not
            // searched for every frame. A target more than kReplanDistance away, a reset or a Warp
            // allows another try.
            a->requested_ = true;
            a->destinationPoly_ = ref;
            if (ref)
                m.crowd->requestMoveTarget(a->crowdIndex_, ref, &at.x);
            else {
                // Without this the agent would walk on to its previous target.
                m.crowd->resetMoveTarget(a->crowdIndex_);
                a->status_ = NavMeshPathStatus::PathInvalid;
            }
        }
    }
    // A paused frame takes no step, yet the loop below still runs and publishes the agents' state.
    if (dt > 0) m.crowd->update(dt, nullptr);

    // A second pass, because the crowd steps all agents together and the results exist only after
    // that.
    for (NavMeshAgent* a : m.agents) {
        dtCrowdAgent* ag =
            a->crowdIndex_ >= 0 ? m.crowd->getEditableAgent(a->crowdIndex_) : nullptr;
        if (!ag || !ag->active) {
            a->velocity_ = vec3(0);
            continue;
        }
        // A corridor ending in the destination's polygon reaches it; one ending elsewhere got only
        // as close as it could. While a path is pending the status keeps its last value.
        if (a->wantsPath_ && a->destinationPoly_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID)
            a->status_ = ag->corridor.getLastPoly() == a->destinationPoly_
                             ? NavMeshPathStatus::PathComplete
                             : NavMeshPathStatus::PathPartial;
        else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
            a->status_ = NavMeshPathStatus::PathInvalid;
        vec3 v(ag->vel[0], ag->vel[1], ag->vel[2]);
        // Inside the stopping distance, or told to stand: no velocity at all (the crowd's last
        // step of slowing down counts as standing).
        const bool stand = a->isStopped || !a->wantsPath_ ||
                           (a->hasPath() && a->remainingDistance() <= a->stoppingDistance);
        if (stand) {
            v = vec3(0);
            // The crowd's own velocities are cleared too, or the next step would start from the
            // old motion instead of from rest.
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
        }
        a->velocity_ = v;
        // When off, the transform is left to other code, which can move it by velocity().
        if (a->updatePosition)
            a->transform().SetPosition(vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
        // Height is dropped so that slopes do not tilt the agent. Below 0.1 m/s it keeps its
        // facing, which avoids jitter and a look direction of zero length.
        if (a->updateRotation && glm::length(vec3(v.x, 0, v.z)) > 0.1f)
            a->transform().SetRotation(math::LookRotation(vec3(v.x, 0, v.z)));
        // Taken after the writes above, so next frame's comparison sees just what others did to
        // the transform.
        a->lastWritten_ = a->transform().position();
    }
}
