// The canvas a UI tree is drawn on, and the canvas groups that fade and lock parts of it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// The top-most Canvas above an object owns its tree: its rect is the whole screen, and reference
// units become pixels by scaleFactor(). A Canvas below another one is laid out like any other UI
// object and sorts with its parent canvas.
class Canvas : public Component {
  public:
    vec2 referenceResolution{1920, 1080};  // reference units the layout is authored in [> 0]
    float matchWidthOrHeight = 0.5f;       // 0 scales by the width, 1 by the height [0..1]
    int sortingOrder = 0;  // higher canvases draw over and take touches before lower

    // Screen pixels per reference unit, for the current screen of the canvas's world: the width
    // and height ratios blended in log space, so a screen twice as wide and half as high as the
    // reference keeps scale 1 at 0.5.
    float scaleFactor() const;
    // The same for any screen size; 1 for a screen or reference of no size.
    float ScaleFor(vec2 screen) const;
};

// Fades a subtree and takes it out of interaction. Groups nest: alphas multiply, and a false
// `interactable` or `blocksRaycasts` holds for every descendant, unless a group below says
// `ignoreParentGroups`, which starts afresh from itself. A disabled group has no effect.
class CanvasGroup : public Component {
  public:
    float alpha = 1;  // [0..1]
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void SetAlpha(float value);
    void SetInteractable(bool value) { interactable = value; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }
};

class SceneObject;

// What the groups above an object (and on it) add up to.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject& object);
// `inherited` combined with the groups on `object` itself, for walks that go down a tree.
GroupState ApplyGroups(const SceneObject& object, GroupState inherited);
