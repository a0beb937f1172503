// The fixture of engine and game tests: a world with a temporary data folder, every type
// registered, log capture, and frames stepped at the headless fixed step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

// A fresh temporary folder, removed with everything in it when the value goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes `text` to `name` inside the folder, making its parent folders; returns the path.
    std::string Write(const std::string& name, const std::string& text) const;

  private:
    std::string path_;
};

class TestWorld : public ::testing::Test {
  protected:
    TestWorld();
    ~TestWorld() override;

    // Runs `frames` frames of 1/60 s real time each.
    void Step(int frames = 1, float dt = 1.0f / 60.0f);
    // Runs frames until `seconds` of real time have passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f);
    // Loads a scene document given as text into the active scene and places it (Awake, OnEnable).
    // Prefabs and layer names come from `contentRoot` (the shipped content when empty); messages
    // name the text "content/scenes/test.json".
    LoadResult LoadSceneString(const std::string& json, const std::string& contentRoot = {});

    TempDir dataDir;
    LogCapture log;
    std::unique_ptr<World> worldPtr;
    World& world;
};
