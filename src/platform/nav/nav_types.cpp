// Navigation types for scene data.
#include "platform/nav/nav.h"
#include "platform/reflect/registry.h"

namespace {
// Zero fails, and so does NaN, since every comparison with NaN is false. Infinity passes: there is
// no upper bound.
bool Positive(float v) {
    return v > 0;
}
// Accepts zero where Positive refuses it, so an agent may have speed 0 but not radius 0.
bool NotNegative(float v) {
    return v >= 0;
}
}  // namespace

// Binds field names to struct members through chained calls on each component's handle. A checked
// field carries a predicate and a text stating the accepted range. The two are separate literals,
// so a changed limit has to be edited in both.
void RegisterNavTypes(Registry& r) {
    auto surface = r.Component<NavMeshSurface>("NavMeshSurface");
    // cellSize has a gap in its range: 0 passes as a special value and 0.05 passes, but 0.03 is
    // refused. layers and useCache are bound without a check.
    surface
        .Field(
            "agentRadius", &NavMeshSurface::agentRadius, [](float v) { return v > 0 && v <= 50; },
            "a radius above 0 and at most 50 metres")
        .Field(
            "agentHeight", &NavMeshSurface::agentHeight, [](float v) { return v > 0 && v <= 200; },
            "a height above 0 and at most 200 metres")
        .Field(
            "agentClimb", &NavMeshSurface::agentClimb, [](float v) { return v >= 0 && v <= 50; },
            "a climb of 0 to 50 metres")
        .Field(
            "agentSlope", &NavMeshSurface::agentSlope, [](float v) { return v >= 0 && v < 90; },
            "a slope of 0 to 89 degrees")
        .Field(
            "cellSize", &NavMeshSurface::cellSize,
            [](float v) { return v == 0 || (v >= 0.05f && v <= 10); },
            "0 (a third of the radius) or 0.05 to 10 metres")
        .Field(
            "cellHeight", &NavMeshSurface::cellHeight, [](float v) { return v >= 0.02f && v <= 5; },
            "0.02 to 5 metres")
        .Field(
            "tileSize", &NavMeshSurface::tileSize, [](int v) { return v >= 16 && v <= 256; },
            "16 to 256 voxels")
        .Field("layers", &NavMeshSurface::layers)
        .Field("useCache", &NavMeshSurface::useCache);

    // Each axis of size is tested by itself, so a flat (2, 0, 2) passes while (2, -1, 2) fails.
    // center may be negative and has no predicate.
    auto obstacle = r.Component<NavMeshObstacle>("NavMeshObstacle");
    obstacle.Field("center", &NavMeshObstacle::center)
        .Field(
            "size", &NavMeshObstacle::size, [](vec3 v) { return v.x >= 0 && v.y >= 0 && v.z >= 0; },
            "three sizes of 0 or more");

    // ResetPath is a member function, so it goes through Operation instead of Field.
    auto agent = r.Component<NavMeshAgent>("NavMeshAgent");
    agent.Field("speed", &NavMeshAgent::speed, NotNegative, "a speed of 0 or more")
        .Field("acceleration", &NavMeshAgent::acceleration, NotNegative,
               "an acceleration of 0 or more")
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance, NotNegative,
               "a distance of 0 or more")
        .Field("radius", &NavMeshAgent::radius, Positive, "a radius above 0")
        .Field("height", &NavMeshAgent::height, Positive, "a height above 0")
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Operation("ResetPath", &NavMeshAgent::ResetPath);
}
