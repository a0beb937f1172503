// Scene objects: components, activation and paths.
#include "platform/core/scene_object.h"

#include "platform/core/world.h"
#include "platform/reflect/registry.h"

// Builds a scene object, fills and searches its component list, and keeps its scene and activation
// in step with the hierarchy. Activation itself is worked out by the World, so SetActive,
// AddComponent and OnParentChanged all hand over to it. Transform::SetParent calls OnParentChanged
// once the new links are in place.
SceneObject::SceneObject(World& world, std::string objectName)
    : world_(&world), transform_(*this), name(std::move(objectName)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool value) {
    world_->SetObjectActive(*this, value);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component, uint32_t callbackMask) {
    Component* c = component.get();
    c->gameObject_ = this;
    if (!c->type_) c->type_ = Registry::Global().Find(std::type_index(typeid(*c)));
    c->callbacks_ = callbackMask;
    // kAll, the default argument, gives way to the registered type's own mask; a component whose
    // type is not registered keeps kAll.
    if (callbackMask == callbacks::kAll && c->type_) c->callbacks_ = c->type_->callbackMask;
    components_.push_back(std::move(component));
    ++componentsVersion_;
    world_->OnComponentAdded(*c);
    return c;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* want = Registry::Global().Find(typeName);
    if (!want) return nullptr;
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->IsA(want)) return c.get();
    return nullptr;
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->gameObject().name + "/" + p;
    return p;
}

// A tree detached to the root keeps the scene it had, but RefreshActive still runs for it.
void SceneObject::OnParentChanged() {
    // The moved tree joins its new parent's scene.
    if (Transform* p = transform_.parent()) {
        Scene* scene = p->gameObject().scene_;
        std::vector<Transform*> stack{&transform_};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject().scene_ = scene;
            for (Transform* c : t->children()) stack.push_back(c);
        }
    }
    world_->RefreshActive(*this);
}
