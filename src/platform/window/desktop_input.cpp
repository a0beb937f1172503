// Desktop events into the game's input layers and application state.
#include "platform/window/desktop_input.h"

#include "platform/core/world.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/ui_input.h"

void DesktopInput::Handle(World& world, const DesktopEvent& e) {
    using Kind = DesktopEvent::Kind;
    TouchControls* touch = world.GetSystem<TouchControls>();
    UiInput* ui = world.GetSystem<UiInput>();
    switch (e.kind) {
        case Kind::Quit:
            world.application().Quit();
            break;
        case Kind::FocusLost:
        case Kind::FocusGained: {
            const bool pause = e.kind == Kind::FocusLost;
            if (pause == paused_) break;
            paused_ = pause;
            world.ApplicationPause(pause);
            break;
        }
        case Kind::KeyDown:
            if (touch) touch->KeyDown(e.key);
            break;
        case Kind::KeyUp:
            if (touch) touch->KeyUp(e.key);
            break;
        case Kind::MouseDown:
            // A press on a button or the stick is the UI's; anywhere else turns the camera.
            cameraDrag_ = !(ui && ui->HitTest(e.position));
            if (ui) ui->PointerDown(e.position);
            break;
        case Kind::MouseMove:
            if (!e.leftHeld) break;
            if (ui) ui->PointerMove(e.position);
            if (touch && cameraDrag_) touch->MouseDrag(e.motion);
            break;
        case Kind::MouseUp:
            cameraDrag_ = false;
            if (ui) ui->PointerUp(e.position);
            break;
        // One pointer: the first finger down drives it until it lifts; others are ignored.
        case Kind::FingerDown:
            if (finger_ >= 0) break;
            finger_ = e.finger;
            if (ui) ui->PointerDown(e.position);
            break;
        case Kind::FingerMove:
            if (e.finger == finger_ && ui) ui->PointerMove(e.position);
            break;
        case Kind::FingerUp:
            if (e.finger != finger_) break;
            finger_ = -1;
            if (ui) ui->PointerUp(e.position);
            break;
    }
}
