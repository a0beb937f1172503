// Scenario tests in process: the shipped gameplay scene and city, built with the same systems the
// game runs with, played frame by frame with input written into the touch-controls layer as a
// thumb (or the input script) would.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "support/test_world.h"

class Activity;
class SceneObject;
class TouchControls;

class PlayWorld : public TestWorld {
  protected:
    // `withAds`: the shipped build configuration and the simulated ad networks.
    explicit PlayWorld(bool withAds = false);

    // Stores the level, loads "Gameplay" and plays until the level's activity has started and its
    // start events have fired. False (with the log in the message) when it never starts.
    ::testing::AssertionResult StartLevel(int level, float withinSeconds = 6);

    // Taps the skip button of the cutscene in play (through the pointer, as a thumb would) and
    // plays on until the player has control again. False when control never comes back.
    ::testing::AssertionResult SkipToControl(float withinSeconds = 15);

    TouchControls& input();
    SceneObject& player();  // the object tagged "Player"
    Activity* currentActivity();
    // A tap: pressed now, released a frame later (the frame in between is played).
    void Tap(const std::string& button);
    // Puts the player at `position` facing `headingDegrees` and lets it settle on the ground.
    void PlacePlayer(vec3 position, float headingDegrees);
};
