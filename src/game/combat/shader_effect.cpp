// The hit flash over the material instances of a model's renderers.
#include "game/combat/shader_effect.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/sequence/sequence.h"

namespace {
constexpr const char* kColor = "_Color";
constexpr const char* kBaseColor = "_BaseColor";
constexpr const char* kEmission = "_EmissionColor";
// How far toward the hit colour a flash starts, and how much of it glows: a bright pulse over
// the model's own colours rather than a flat coat of paint.
constexpr float kTintShare = 0.55f;
constexpr float kGlow = 0.5f;

Color Blend(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
}  // namespace

void ShaderEffect::Awake() {
    TimedSequence::ReserveFrameLike(Flash());
}

void ShaderEffect::Init() {
    if (flashes_ > 0) RestoreColors();  // the running flash ends on the new rest colours
    children.clear();
    mat.clear();
    // Hidden parts (a weapon on the back) are collected too, so they flash once shown.
    std::vector<Renderer*> found;
    gameObject().GetComponentsInChildren<Renderer>(found, true);
    for (Renderer* r : found) {
        children.emplace_back(r);
        for (const auto& m : r->materials()) mat.push_back(m);
    }
    TakeRestColors();
}

void ShaderEffect::TakeRestColors() {
    rest_.clear();
    rest_.reserve(mat.size());
    for (const auto& m : mat)
        rest_.push_back({m->GetColor(kColor), m->GetColor(kBaseColor),
                         m->HasProperty(kEmission) ? m->GetColor(kEmission) : Color::Black()});
}

void ShaderEffect::DamageEffect() {
    if (mat.empty() || !gameObject().activeInHierarchy()) return;
    // Between flashes the materials may have been recoloured (a fade, a timeline): that is what
    // the flash returns to.
    if (flashes_ == 0) TakeRestColors();
    StartSequence(Flash());
}

TimedSequence ShaderEffect::Flash() {
    ++flashes_;
    // Full strength at once, then easing out over the flash (the last of overlapping flashes
    // sets the colours each frame; all of them return to the same rest colours).
    for (float t = 0; t < kFlashSeconds; t += Time::deltaTime()) {
        const float k = 1 - t / kFlashSeconds;
        const float strength = k * k;
        for (size_t i = 0; i < mat.size() && i < rest_.size(); ++i) {
            const Rest& r = rest_[i];
            mat[i]->SetColor(kColor, Blend(r.color, HitColor, kTintShare * strength));
            const Color glow{r.emission.r + HitColor.r * kGlow * strength,
                             r.emission.g + HitColor.g * kGlow * strength,
                             r.emission.b + HitColor.b * kGlow * strength, 1};
            mat[i]->SetColor(kEmission, glow);
        }
        co_await NextFrame();
    }
    // Only the last of overlapping flashes puts the colours back.
    if (--flashes_ == 0) RestoreColors();
}

void ShaderEffect::RestoreColors() {
    for (size_t i = 0; i < mat.size() && i < rest_.size(); ++i) {
        mat[i]->SetColor(kColor, rest_[i].color);
        mat[i]->SetColor(kBaseColor, rest_[i].baseColor);
        mat[i]->SetColor(kEmission, rest_[i].emission);
    }
}

void ShaderEffect::OnDisable() {
    if (flashes_ == 0) return;
    flashes_ = 0;
    RestoreColors();
}
