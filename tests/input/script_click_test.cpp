// Script clicks go through the UI pointer like a finger: they land on buttons, and whatever
// takes touches above a button takes the script's too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_script.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

using ::testing::ElementsAre;

namespace {

// A 1280 x 720 menu in screen pixels: the Play button covers (100, 100)-(300, 200), and a veil
// over the whole screen whose group decides whether it takes touches.
constexpr const char* kMenu = R"({"name": "Menu", "objects": [
  {"id": "Plain"},
  {"id": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [1280, 720]}, {"type": "RectTransform"}],
   "children": [
     {"id": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [100, -100], "sizeDelta": [200, 100]},
        {"type": "Image"}, {"type": "Button"}]},
     {"id": "Veil", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": false},
        {"type": "Image"}]}]}]})";

class ScriptClicks : public TestWorld {
  protected:
    void SetUp() override {
        world.application().screenWidth = 1280;
        world.application().screenHeight = 720;
        LoadResult r = LoadSceneString(kMenu);
        ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
        SceneObject* play = world.Find("Canvas/Play");
        ASSERT_TRUE(play);
        play->GetComponent<Button>()->AddListener([this] { clicks.push_back(Time::frameCount()); });
        veil = world.Find("Canvas/Veil")->GetComponent<CanvasGroup>();
    }
    void Play(const std::string& text) {
        std::vector<std::string> errors;
        auto s = InputScript::ParseText(text, "run.json", errors);
        ASSERT_TRUE(s) << ::testing::PrintToString(errors);
        // The app's order: the script, then the layers it writes into.
        world.AddSystem<InputScriptPlayer>(std::move(*s));
        world.AddSystem<TouchControls>();
        world.AddSystem<UiInput>();
    }
    std::vector<int64_t> clicks;
    CanvasGroup* veil = nullptr;
};

TEST_F(ScriptClicks, AClickByPathAndARawTapBothPressTheButtonInTheirFrame) {
    Play(R"({"actions": [
        {"at": 0.5, "click": "Canvas/Play"},
        {"at": 1, "pointerDown": [150, 120]},
        {"at": 1, "pointerUp": [290, 190]},
        {"at": 1.5, "pointerDown": [150, 120]},
        {"at": 1.5, "pointerUp": [700, 500]}]})");
    StepSeconds(2);
    // The last press slid off the button before its release: no click.
    EXPECT_THAT(clicks, ElementsAre(30, 60));
    EXPECT_FALSE(log.Contains("run.json"));
}

TEST_F(ScriptClicks, WhatBlocksTouchesBlocksTheScript) {
    Play(R"({"actions": [
        {"at": 0.1, "click": "Canvas/Play"},
        {"at": 0.5, "click": "Canvas/Play"},
        {"at": 0.5, "click": "Plain"}]})");
    veil->blocksRaycasts = true;  // the fade-out veil is up and takes every touch
    StepSeconds(0.2f);
    EXPECT_TRUE(clicks.empty());
    veil->blocksRaycasts = false;
    StepSeconds(0.5f);
    EXPECT_THAT(clicks, ElementsAre(30));
    EXPECT_TRUE(log.Has("run.json: /actions/2/click: 'Plain' has no place on the screen to click"));
}

}  // namespace
