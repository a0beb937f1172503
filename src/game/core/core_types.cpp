// Scene-data names of the game core: fields and the operations buttons and events bind to.
#include "game/core/core_types.h"

#include "game/character/as_methods.h"
#include "game/character/controller_input_manager.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/core/world_bounds.h"
#include "platform/animation/animator.h"
#include "platform/reflect/registry.h"
#include "platform/ui/widgets.h"

// Ties string names to the members of the core types, so that scene data can fill fields and scene
// events can call operations by name. Each chain opens with a type and adds its fields and
// operations; the two managers also hand over a function that finds their single instance. The
// strings are the contract with the data: a C++ member can be renamed freely, but changing its
// string detaches whatever refers to it.
void RegisterCoreTypes(Registry& r) {
    r.Component<WorldBounds>("WorldBounds").Field("MinHeight", &WorldBounds::MinHeight);
    // Controller and the three callback lists have no name here because they are filled at run
    // time: InitAllBehavior finds Controller on Player. sidePunch has an empty body, so an event
    // bound to it does nothing.
    r.Component<GameManager>("GameManager")
        .Field("Player", &GameManager::Player)
        .Field("PlayerMesh", &GameManager::PlayerMesh)
        .Field("playerShootPoint", &GameManager::playerShootPoint)
        .Operation("InitAllBehavior", &GameManager::InitAllBehavior)
        .Operation("SetControlls", &GameManager::SetControlls)
        .Operation("SetPlayerPosition", &GameManager::SetPlayerPosition)
        .Operation("TimeScale", &GameManager::TimeScale)
        .Operation("ResetGame", &GameManager::ResetGame)
        .Operation("ShowAdds", &GameManager::ShowAdds)
        .Operation("RewardedAds", &GameManager::RewardedAds)
        .Operation("GoogleAnalytic", &GameManager::GoogleAnalytic)
        .Operation("sidePunch", &GameManager::sidePunch)
        .Instance(&GameManager::InstanceComponent);

    // The element type of ActivityManager's Activity list, registered as a plain record because it
    // is not a component.
    r.Record<ActivityData>("ActivityData")
        .Field("LevelIndex", &ActivityData::LevelIndex)
        .Field("m_Activity", &ActivityData::m_Activity);

    // currentActivity is run-time state and has no name here. The strings repeat the members'
    // spelling, m_CurrentAcvitiyIndex and NexActivityUnlock included, so data has to use the same
    // spelling.
    r.Component<ActivityManager>("ActivityManager")
        .Field("m_CurrentAcvitiyIndex", &ActivityManager::m_CurrentAcvitiyIndex)
        .Field("Activity", &ActivityManager::Activity)
        .Field("BuildingHealthImg", &ActivityManager::BuildingHealthImg)
        .Field("BrakkaHealthImg", &ActivityManager::BrakkaHealthImg)
        .Field("TanksText", &ActivityManager::TanksText)
        .Operation("Init", &ActivityManager::Init)
        .Operation("NextActivity", &ActivityManager::NextActivity)
        .Operation("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete)
        .Operation("CurrentActivityFailed", &ActivityManager::CurrentActivityFailed)
        .Operation("Next", &ActivityManager::Next)
        .Operation("NexActivityUnlock", &ActivityManager::NexActivityUnlock)
        .Operation("timescale", &ActivityManager::timescale)
        .Operation("Animation", &ActivityManager::Animation)
        .Operation("PlayerSetOff", &ActivityManager::PlayerSetOff)
        .Instance(&ActivityManager::InstanceComponent);

    // ActivityComplete is overloaded, and a bare member pointer to it would be ambiguous, so the
    // casts pick the overload. Both go under one name, one taking a float and one taking nothing.
    r.Component<Activity>("Activity")
        .Field("PlayerInitPosition", &Activity::PlayerInitPosition)
        .Field("Cash", &Activity::Cash)
        .Field("OnInitDelayTimer", &Activity::OnInitDelayTimer)
        .Field("OnInit", &Activity::OnInit)
        .Field("OnComplete", &Activity::OnComplete)
        .Field("OnFailed", &Activity::OnFailed)
        .Operation("Init", &Activity::Init)
        .Operation("OnActivityInit", &Activity::OnActivityInit)
        .Operation("ActivityComplete",
                   static_cast<void (Activity::*)(float)>(&Activity::ActivityComplete))
        .Operation("ActivityComplete",
                   static_cast<void (Activity::*)()>(&Activity::ActivityComplete))
        .Operation("ActivityFailed", &Activity::ActivityFailed);
}
