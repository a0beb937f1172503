// Tick registration: components that want a per-frame (or per-physics-step) call register it with
// the game manager instead of having an engine callback of their own.
#pragma once

class IUpdateOptimizer {
  public:
    virtual ~IUpdateOptimizer() = default;
    virtual void AddUpdate() = 0;
    virtual void RemoveUpdate() = 0;
    virtual void TickUpdate() = 0;
};

class IFixedUpdateOptimizer {
  public:
    virtual ~IFixedUpdateOptimizer() = default;
    virtual void AddFixedUpdate() = 0;
    virtual void RemoveFixedUpdate() = 0;
    virtual void FixedTickUpdate() = 0;
};
