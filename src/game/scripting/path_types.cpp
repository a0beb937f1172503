// Path guidance types for scene data.
#include "game/scripting/path_types.h"

#include "game/scripting/path_manager.h"
#include "platform/core/transform.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_codec.h"

// Ties the names that scene data uses for the path guidance types to their C++ members.
// PathManager gets the most: its settings, with a range check on each single number, and the calls
// it offers by name. Curve and WorldToScreen expose one field each, and the two marker types only
// their names.
void RegisterPathTypes(Registry& r) {
    r.Component<PathTarget>("PathTarget");
    r.Component<PathFollow>("PathFollow");
    r.Component<Curve>("Curve").Field("points", &Curve::points);
    r.Component<WorldToScreen>("WorldToScreen")
        .Field("ObjectToFollow", &WorldToScreen::ObjectToFollow);
    // Each check is paired with a text stating the same range, so the two must change together.
    // Both ends are allowed and NaN fails, as comparisons with it are false: a pathWidth of 0
    // passes, -0.1 does not. AssignPath is overloaded, so the cast is needed to pick the version
    // without arguments.
    r.Component<PathManager>("PathManager")
        .Field("m_PlayerNode", &PathManager::m_PlayerNode)
        .Field("m_TargetNode", &PathManager::m_TargetNode)
        .Field(
            "pathOffset", &PathManager::pathOffset, [](float v) { return v >= -10 && v <= 10; },
            "-10 to 10 metres")
        .Field(
            "pathWidth", &PathManager::pathWidth, [](float v) { return v >= 0 && v <= 100; },
            "0 to 100 metres")
        .Field(
            "pathTime", &PathManager::pathTime, [](float v) { return v >= 0 && v <= 3600; },
            "0 to 3600 seconds")
        .Field(
            "pathAlpha", &PathManager::pathAlpha, [](float v) { return v >= 0 && v <= 1; },
            "an opacity of 0 to 1")
        .Field(
            "followSpeed", &PathManager::followSpeed, [](float v) { return v >= 0 && v <= 1000; },
            "0 to 1000 metres per second")
        .Field("GradientColor", &PathManager::GradientColor)
        .Field("pathMaterial", &PathManager::pathMaterial)
        .Field("textreMode", &PathManager::textreMode)
        .Field("hasFollowTrail", &PathManager::hasFollowTrail)
        .Field("followObject", &PathManager::followObject)
        .Field("corners", &PathManager::corners)
        .Operation("InitPath", &PathManager::InitPath)
        .Operation("AssignPath", static_cast<void (PathManager::*)()>(&PathManager::AssignPath))
        .Operation("FindPath", &PathManager::FindPath)
        .Operation("DeletePath", &PathManager::DeletePath);
}
