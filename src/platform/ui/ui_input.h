// Pointer events for the UI. Devices, the replay and scripts all feed the same queue, which the
// world's input phase turns into presses, drags, releases and clicks on what lies under the
// pointer. One pointer: the primary touch or the left mouse button.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class SceneObject;
class ScrollRect;
class Canvas;
class Transform;

// Implemented by components that want the pointer. Each event goes to the nearest object, from
// the hit object up through its parents, that has an enabled Button or handler; every enabled
// handler on that object gets it. Positions are screen pixels, origin top-left, y down.
class IPointerHandler {
  public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(vec2 /*screen*/) {}
    // While held, to the object that took the press, whatever is under the pointer now.
    virtual void OnPointerDrag(vec2 /*screen*/) {}
    // To the object that took the press.
    virtual void OnPointerUp(vec2 /*screen*/) {}
    // Released over the object that took the press, without the press having become a scroll.
    virtual void OnPointerClick(vec2 /*screen*/) {}
};

// What lies behind every canvas: objects of the 3D scene. A press that hits no UI target at all
// (UI in front always wins) asks the world's scene pointer (a system, see ScenePointer) for the
// object under the pointer; that object, or its nearest parent with an enabled handler, takes the
// press, drags, release and click like a UI object does.
class IScenePointer {
  public:
    virtual ~IScenePointer() = default;
    virtual SceneObject* ObjectUnder(vec2 screen) = 0;
};

class UiInput : public EngineSystem {
  public:
    // Bound to the world current when it is made (AddSystem on a fresh world); the input phase
    // rebinds it to the world that runs it.
    UiInput();
    explicit UiInput(World& world) : world_(&world) {}

    // The current world's, nullptr without a world or without one added to it.
    static UiInput* Current();

    // Queued; handled in the next input phase, in order.
    void PointerDown(vec2 screen);
    void PointerMove(vec2 screen);
    void PointerUp(vec2 screen);

    // As of the last input phase.
    bool pointerHeld() const { return held_; }
    vec2 pointerPosition() const { return position_; }
    // The object (a Button or a handler) that took the press being held; nullptr when none.
    SceneObject* pressedObject() const { return pressed_.get(); }

    // The topmost raycast target under the point: canvases in the reverse of the draw order
    // (layer, then sortingOrder, later canvases first among equals), and within one, later siblings
    // and children before earlier ones and their parents. A target is an active object with a
    // RectTransform and an enabled Image with raycastTarget or an enabled Button, under no group
    // that stops raycasts; a ScrollRect's rect clips its content. A shown canvas on a layer that
    // takes all touches (panels and above) answers with its own object wherever nothing of it was
    // hit.
    SceneObject* HitTest(vec2 screen) const;
    // The object that would take a press at the point: the UI receiver of the topmost UI target,
    // or, when no UI target is there, the receiver of the scene object under it.
    SceneObject* ReceiverAt(vec2 screen) const;

    // Screen pixels the pointer travels before a press on a ScrollRect becomes a scroll (which
    // cancels the click).
    float dragThreshold = 10;

    void SampleInput() override;

  private:
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        vec2 position;
    };
    void Queue(Kind kind, vec2 screen);
    void Down(vec2 p);
    void Move(vec2 p);
    void Up(vec2 p);
    void Drag(vec2 p);
    void EndPress(vec2 p, bool mayClick);

    World* world_ = nullptr;
    std::vector<Event> queue_, processing_;
    mutable std::vector<Canvas*> canvases_;  // scratch of HitTest

    bool held_ = false;
    vec2 position_{0};
    vec2 pressPosition_{0};
    Ref<SceneObject> pressed_;       // the object that took the press (a Button or a handler)
    Ref<ScrollRect> scroll_;         // the scroll view under the press, if any
    bool scrolling_ = false;         // the press has become a scroll
    float scrollStart_[2] = {0, 0};  // scroll bar values when the press began
};

// The centre of the object's RectTransform on screen; false without one.
bool ScreenCenterOf(const SceneObject& o, vec2& out);
