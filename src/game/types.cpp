// Registers every type scene data can name, one call per subsystem.
#include "game/types.h"

#include "game/ads/ads_types.h"
#include "game/camera/camera_types.h"
#include "game/character/character_types.h"
#include "game/combat/combat_types.h"
#include "game/core/core_types.h"
#include "game/cutscenes/cutscene_types.h"
#include "game/levels/levels_types.h"
#include "game/levels/vorgath_fire.h"
#include "game/persistence/persistence_types.h"
#include "game/scripting/path_types.h"
#include "game/scripting/scripting_types.h"
#include "game/ui/front_end_types.h"
#include "game/ui/hud_types.h"
#include "game/weapons/weapons_types.h"
#include "platform/animation/animation_types.h"
#include "platform/audio/audio_types.h"
#include "platform/camera/camera_types.h"
#include "platform/ik/ik_types.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_types.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui_types.h"

// RegisterAllTypes fills the global registry, engine groups first, and then passes the same
// registry to RegisterGameTypes for the game's own groups. Only RegisterAllTypes is guarded
// against repeats; RegisterGameTypes takes whatever registry it is given and runs its whole list
// on each call. A new subsystem needs its call added to one of the two lists.
void RegisterGameTypes(Registry& r) {
    RegisterCoreTypes(r);
    RegisterPersistenceTypes(r);
    RegisterCharacterTypes(r);
    RegisterCombatTypes(r);
    RegisterGameCameraTypes(r);
    RegisterLevelTypes(r);
    RegisterVorgathFireTypes(r);
    RegisterWeaponTypes(r);
    RegisterScriptingTypes(r);
    RegisterPathTypes(r);
    RegisterHudTypes(r);
    RegisterCutsceneTypes(r);
    RegisterFrontEndTypes(r);
    RegisterAdsTypes(r);
}

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call made during registration returns at once
    // instead of recursing, and finds the registry only partly filled.
    done = true;
    Registry& r = Registry::Global();
    RegisterEngineTypes(r);
    RegisterAnimationTypes(r);
    RegisterAudioTypes(r);
    RegisterPhysicsTypes(r);
    RegisterNavTypes(r);
    RegisterCameraTypes(r);
    RegisterIkTypes(r);
    RegisterRenderTypes(r);
    RegisterTimelineTypes(r);
    RegisterUiTypes(r);
    RegisterTweenTypes(r);
    // Last, so the engine's groups are already in the registry when the game's registrars run.
    RegisterGameTypes(r);
}
