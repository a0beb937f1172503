// Component conveniences that reach into the world.
#include "platform/core/component.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/sequence/sequence.h"

// Forwards a component's calls to its scene object and, through that object, to the world, which
// keeps the sequences and the delayed calls. `gameObject_` must therefore be set before any call
// that goes through it. Nothing about a sequence or a delayed call is stored here.
Transform& Component::transform() const {
    return gameObject_->transform();
}
World& Component::world() const {
    return gameObject_->world();
}
const std::string& Component::name() const {
    return gameObject_->name;
}
std::string_view Component::typeName() const {
    return type_ ? std::string_view(type_->name) : "Component";
}

void Component::SetEnabled(bool value) {
    world().SetComponentEnabled(*this, value);
}
// False for a component marked destroyed, even while it is enabled and its object is active.
bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy() && !destroyed_;
}

SequenceId Component::StartSequence(TimedSequence sequence) {
    return world().sequences().Start(*this, std::move(sequence));
}
void Component::StopSequence(SequenceId id) {
    world().sequences().Stop(id);
}
void Component::StopAllSequences() {
    world().sequences().StopAll(*this);
}

void Component::Invoke(std::string_view operation, float delay) {
    // A single call is passed as a rate of 0 with repeating off.
    world().AddInvoke(*this, operation, delay, 0, false);
}
void Component::InvokeRepeating(std::string_view operation, float delay, float rate) {
    world().AddInvoke(*this, operation, delay, rate, true);
}
void Component::CancelInvoke() {
    // The last argument asks for every operation, so no name is passed.
    world().CancelInvokes(*this, {}, true);
}
void Component::CancelInvoke(std::string_view operation) {
    world().CancelInvokes(*this, operation, false);
}
bool Component::IsInvoking(std::string_view operation) const {
    return world().IsInvoking(*this, operation);
}
