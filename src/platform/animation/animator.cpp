// Animator parameters.
#include "platform/animation/animator.h"

#include <cmath>

Animator::Param* Animator::Find(std::string_view name, Kind kind) {
    for (auto& p : params_)
        if (p.kind == kind && p.name == name) return &p;
    return nullptr;
}

const Animator::Param* Animator::Find(std::string_view name, Kind kind) const {
    for (auto& p : params_)
        if (p.kind == kind && p.name == name) return &p;
    return nullptr;
}

Animator::Param& Animator::Get(std::string_view name, Kind kind) {
    if (Param* p = Find(name, kind)) return *p;
    params_.push_back({std::string(name), kind, 0});
    return params_.back();
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = Find(name, Kind::Bool);
    return p && p->number != 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    Get(name, Kind::Bool).number = value ? 1.0f : 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = Find(name, Kind::Float);
    return p ? p->number : 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
    Get(name, Kind::Float).number = value;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    Param& p = Get(name, Kind::Float);
    if (dampTime <= 0) {
        p.number = value;
        return;
    }
    // Critically damped approach: the gap shrinks by e^(-dt/damp) each step.
    p.number = value + (p.number - value) * std::exp(-deltaTime / dampTime);
}

int Animator::GetInteger(std::string_view name) const {
    const Param* p = Find(name, Kind::Int);
    return p ? static_cast<int>(p->number) : 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    Get(name, Kind::Int).number = static_cast<float>(value);
}

void Animator::SetTrigger(std::string name) {
    Get(name, Kind::Trigger).number = 1;
}
void Animator::ResetTrigger(std::string name) {
    Get(name, Kind::Trigger).number = 0;
}
bool Animator::GetTrigger(std::string_view name) const {
    const Param* p = Find(name, Kind::Trigger);
    return p && p->number != 0;
}
bool Animator::ConsumeTrigger(std::string_view name) {
    Param* p = Find(name, Kind::Trigger);
    if (!p || p->number == 0) return false;
    p->number = 0;
    return true;
}
