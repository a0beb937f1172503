// Chooses the one activity of the gameplay scene that this run plays, by the stored level number,
// and offers the small mission operations that level scripting binds to.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Activity;
class Image;
class Text;

struct ActivityData {
    int LevelIndex = 0;  // the level number this activity plays
    Ref<Activity> m_Activity;
};

class ActivityManager : public Component {
  public:
    // The stored manager; no lookup (none until one is created).
    static ActivityManager* Instance() { return instance_.get(); }
    static Component* InstanceComponent();

    int m_CurrentAcvitiyIndex = 0;
    std::vector<ActivityData> Activity;
    Ref<::Activity> currentActivity;
    Ref<Image> BuildingHealthImg;  // share of buildings left, lowered as they fall
    Ref<Image> BrakkaHealthImg;    // the giant ape's health
    Ref<Text> TanksText;           // tanks left in the tank level

    void Awake() override;

    void Init();
    void NextActivity();
    void CurrentActivityComplete();
    void CurrentActivityFailed();
    void Next();
    void NexActivityUnlock();
    void timescale(float t);
    void Animation();
    void PlayerSetOff();

  private:
    static Ref<ActivityManager> instance_;
};
