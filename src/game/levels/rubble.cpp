// Rubble: the thrower's pool and the chunks' flight, sleep and shrink.
#include "game/levels/rubble.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

void RubbleChunk::Launch(vec3 velocity, vec3 spin) {
    scale_ = transform().localScale();
    age_ = shrink_ = 0;
    vanishing_ = false;
    launched_ = true;
    if (auto* body = GetComponent<Rigidbody>()) {
        body->SetVelocity(velocity);
        body->SetAngularVelocity(spin);
    }
}

void RubbleChunk::Update() {
    if (!launched_) return;
    const float dt = Time::deltaTime();
    age_ += dt;
    if (!vanishing_) {
        const Rigidbody* body = GetComponent<Rigidbody>();
        vanishing_ = age_ >= Lifetime || (body && body->IsSleeping());
        return;
    }
    shrink_ += dt;
    const float left = ShrinkTime > 0 ? 1 - shrink_ / ShrinkTime : 0;
    if (left > 0) {
        transform().SetLocalScale(scale_ * left);
        return;
    }
    launched_ = false;
    Despawn(gameObject(), 0);
}

void RubbleThrower::Start() {
    SceneObject* chunk = Chunk.get();
    if (!chunk) return;
    if (!chunk->GetComponent<RubbleChunk>() || !chunk->GetComponent<Rigidbody>())
        Log::Warn("RubbleThrower '{}': the chunk '{}' needs a RubbleChunk and a Rigidbody",
                  gameObject().path(), chunk->path());
    if (PhysicsWorld* physics = PhysicsWorld::Current())
        for (int layer = 0; layer < 32; ++layer)
            if (PassThrough.Contains(layer)) physics->IgnoreLayerCollision(chunk->layer, layer);
    // The chunks are made now, not in the frame a tower falls.
    pool_.Reserve(*chunk, static_cast<size_t>(std::min(std::clamp(ReadyChunks, 0, 256),
                                                       std::clamp(MaxChunks, 0, 256))));
}

void RubbleThrower::OnDestroy() {
    pool_.Clear();
}

void RubbleThrower::Throw(vec3 foot, vec3 size) {
    SceneObject* chunk = Chunk.get();
    if (!chunk) return;
    const vec3 half = glm::abs(size) * 0.5f;
    const float top = std::clamp(std::min(std::abs(size.y), MaxHeight), 1.0f, 200.0f);
    const int count = std::clamp(ChunksPerCollapse, 0, 64);
    for (int i = 0; i < count && live() < static_cast<size_t>(std::clamp(MaxChunks, 0, 256)); ++i) {
        // Round the four walls in turn, at a random place along the wall and up it.
        const int wall = i % 4;
        const vec3 out = wall == 0   ? vec3{1, 0, 0}
                         : wall == 1 ? vec3{-1, 0, 0}
                         : wall == 2 ? vec3{0, 0, 1}
                                     : vec3{0, 0, -1};
        const vec3 along{out.z, 0, out.x};
        const float edge = std::clamp(random_.Range(ChunkSize.min, ChunkSize.max), 0.05f, 20.0f);
        const float reach = std::abs(glm::dot(along, half));
        const float wallOut = std::abs(glm::dot(out, half));
        // Clear of the wall by the chunk's own size, so it does not start inside the building.
        const vec3 at = foot + out * (wallOut + edge) + along * random_.Range(-reach, reach) +
                        vec3{0, random_.Range(edge, top), 0};
        // The body takes its shape from the size it has when it is switched on.
        const vec3 scale{edge, edge * random_.Range(0.5f, 1.0f), edge * random_.Range(0.6f, 1.0f)};
        SceneObject* copy = pool_.Spawn(*chunk, at, math::kIdentity, scale);
        if (!copy) return;
        // Within what a collapse could throw, whatever the data says.
        const float outward =
            std::clamp(random_.Range(OutwardSpeed.min, OutwardSpeed.max), 0.0f, 50.0f);
        const float upward =
            std::clamp(random_.Range(UpwardSpeed.min, UpwardSpeed.max), 0.0f, 50.0f);
        const vec3 velocity =
            out * outward + along * random_.Range(-2.0f, 2.0f) + vec3{0, upward, 0};
        const vec3 spin{random_.Range(-4.0f, 4.0f), random_.Range(-4.0f, 4.0f),
                        random_.Range(-4.0f, 4.0f)};
        if (auto* c = copy->GetComponent<RubbleChunk>()) c->Launch(velocity, spin);
    }
}
