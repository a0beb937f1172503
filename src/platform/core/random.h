// The one seeded generator of a run, so a headless run replays the same for the same seed.
#pragma once

#include <cstdint>
#include <random>

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Uniform in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform in [min, max), like the engine's integer range; min when the range is empty.
    int Range(int min, int maxExclusive);
    float value() { return Range(0.0f, 1.0f); }

    // The current world's generator.
    static Random& Global();

  private:
    std::mt19937_64 engine_;
};
