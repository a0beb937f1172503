// The seeded generator.
#include "platform/core/random.h"

#include "platform/core/world.h"

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // Both ends included: draw on a closed grid of 2^24 steps.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    return min + (max - min) * (static_cast<float>(d(engine_)) / static_cast<float>(1u << 24));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(engine_);
}

Random& Random::Global() {
    return World::Current().random();
}
