// A button: scene-data calls and code listeners run when it is clicked.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/reflect/scene_event.h"

class Button : public Component {
  public:
    Button() = default;
    // A copy keeps the settings and the scene-data calls; listeners added in code stay behind.
    Button(const Button& o) : Component(o), interactable(o.interactable), onClick(o.onClick) {}

    bool interactable = true;
    SceneEvent onClick;  // scene-data calls, run before the listeners

    // Listeners run in the order they were added. The id is never 0 and never reused.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    // Runs onClick, then the listeners, when the button is active, enabled and interactable
    // (its own flag and every canvas group above it). Listeners added or removed while a click
    // runs take effect from the next click.
    void Click();
    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }

  private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};
