// The canvas a UI tree is drawn on, and the canvas groups that fade and lock parts of it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// What is drawn over what, from back to front (the 3D scene lies under all of them). A canvas
// names its layer; sortingOrder only orders canvases within one layer. Panels and everything
// above them take every touch on the screen while they are shown, so nothing behind an open
// panel, dialog, ad or loading screen can be pressed. The fader takes touches only where its own
// raycast targets are (its group decides while it fades).
enum class UiLayer {
    WorldSpace = 0,   // labels and markers that stand in the world
    Hud = 1,          // the touch controls, bars and labels of play
    Environment = 2,  // the level's own buttons (pause, skip, help)
    Panels = 3,       // mission and pause panels
    Modal = 4,        // dialogs and pop-ups asking the player something
    FullScreenAd = 5,
    Loading = 6,  // the loading overlay between scenes
    Fader = 7,    // the full-screen fade to and from black
};
// True for the layers that take every touch while they are shown.
constexpr bool TakesAllTouches(UiLayer layer) {
    return layer >= UiLayer::Panels && layer <= UiLayer::Loading;
}

// The top-most Canvas above an object owns its tree: its rect is the whole screen, and reference
// units become pixels by scaleFactor(). A Canvas below another one is laid out like any other UI
// object; with `overrideSorting` it is drawn and hit-tested on its own layer (a panel inside the
// HUD's tree that must cover the level's buttons), otherwise it sorts with its parent canvas.
class Canvas : public Component {
  public:
    vec2 referenceResolution{1920, 1080};  // reference units the layout is authored in [> 0]
    float matchWidthOrHeight = 0.5f;       // 0 scales by the width, 1 by the height [0..1]
    UiLayer layer = UiLayer::Hud;
    int sortingOrder = 0;  // within a layer, higher canvases draw over and take touches first
    bool overrideSorting = false;  // a nested canvas that sorts on its own layer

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
