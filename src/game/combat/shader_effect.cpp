// The hit flash over the material instances of a model's renderers.
#include "game/combat/shader_effect.h"

#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/sequence/sequence.h"

namespace {
constexpr const char* kColor = "_Color";
constexpr const char* kBaseColor = "_BaseColor";
}  // namespace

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
    for (const auto& m : mat) rest_.push_back({m->GetColor(kColor), m->GetColor(kBaseColor)});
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
    for (const auto& m : mat) {
        m->SetColor(kColor, HitColor);
        m->SetColor(kBaseColor, HitColor);
    }
    co_await Wait(kFlashSeconds);
    // Only the last of overlapping flashes puts the colours back.
    if (--flashes_ == 0) RestoreColors();
}

void ShaderEffect::RestoreColors() {
    for (size_t i = 0; i < mat.size() && i < rest_.size(); ++i) {
        mat[i]->SetColor(kColor, rest_[i].color);
        mat[i]->SetColor(kBaseColor, rest_[i].baseColor);
    }
}

void ShaderEffect::OnDisable() {
    if (flashes_ == 0) return;
    flashes_ = 0;
    RestoreColors();
}
