// A world with a 1000 x 1000 screen, a canvas whose reference matches it (one unit, one pixel)
// and helpers that place UI rects by their top-left corner in the parent, y down, as on screen.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "support/test_world.h"

class UiTest : public TestWorld {
  protected:
    UiTest() : input(world.AddSystem<UiInput>()) {
        world.application().screenWidth = 1000;
        world.application().screenHeight = 1000;
        canvas = &MakeCanvas("Canvas", 0);
    }

    SceneObject& MakeCanvas(const std::string& name, int sortingOrder) {
        SceneObject& o = world.CreateObject(name);
        Canvas* c = o.AddComponent<Canvas>();
        c->referenceResolution = {1000, 1000};
        c->sortingOrder = sortingOrder;
        o.AddComponent<RectTransform>();
        return o;
    }

    // A rect at (x, y) from the parent's top-left, w x h reference units.
    SceneObject& Rect(const std::string& name, SceneObject& parent, float x, float y, float w,
                      float h) {
        SceneObject& o = world.CreateObject(name, nullptr, &parent.transform());
        RectTransform* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {x, -y};
        rt->sizeDelta = {w, h};
        return o;
    }
    SceneObject& ImageAt(const std::string& name, SceneObject& parent, float x, float y, float w,
                         float h) {
        SceneObject& o = Rect(name, parent, x, y, w, h);
        o.AddComponent<Image>();
        return o;
    }
    // A button that counts its clicks into `clicks` under its name.
    Button& ButtonAt(const std::string& name, SceneObject& parent, float x, float y, float w,
                     float h) {
        SceneObject& o = Rect(name, parent, x, y, w, h);
        o.AddComponent<Image>();
        Button* b = o.AddComponent<Button>();
        b->AddListener([this, name] { clicks.push_back(name); });
        return *b;
    }

    // A tap: press and release at one point, handled in the next frame.
    void Tap(vec2 p) {
        input.PointerDown(p);
        input.PointerUp(p);
        Step();
    }
    std::string HitName(vec2 p) const {
        SceneObject* o = input.HitTest(p);
        return o ? o->name : "";
    }

    UiInput& input;
    SceneObject* canvas = nullptr;
    std::vector<std::string> clicks;
};
