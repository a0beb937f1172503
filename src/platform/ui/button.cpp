// Button clicks: scene-data calls first, then the listeners added in code.
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"

int Button::AddListener(std::function<void()> listener) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

bool Button::IsInteractable() const {
    return interactable && GroupStateOf(gameObject()).interactable;
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // A click may destroy the button (or its panel); the guard keeps its memory until we are out.
    WalkGuard guard(world());
    // The listeners of this click are the ones there when it began: one-shot listeners remove
    // themselves, and those they add wait for the next click.
    const auto listeners = listeners_;
    onClick.Invoke();
    for (const auto& l : listeners)
        if (l.second) l.second();
}
