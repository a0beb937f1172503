// A scene object: name, tag, layer, activation, a transform and the components it owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

struct Scene;

class SceneObject : public Object {
  public:
    SceneObject(World& world, std::string objectName);
    ~SceneObject() override;

    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component; it is created (Awake) at once if the object is active in the hierarchy.
    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> component,
                            uint32_t callbackMask = callbacks::kAll);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Moves on whenever a component is added or destroyed: a list of them gathered once holds
    // while this stays the same.
    uint32_t componentsVersion() const { return componentsVersion_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (Transform* c : transform_.children())
            c->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    // The component of the registered type with this name (or a type derived from it).
    Component* GetComponent(std::string_view typeName) const;

    // Path from the scene root, "Root/Child/Grandchild".
    std::string path() const;
    bool destroyed() const { return destroyed_; }
    // Creation order among the world's objects.
    uint64_t serial() const { return serial_; }

  private:
    friend class World;
    friend class Transform;
    void OnParentChanged();

    // What a frame reads of an object (its world, activation and components) shares the first
    // cache line with the object's header; the transform's two lines follow; names and
    // bookkeeping come last.
    World* world_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the world places the object
    bool destroyed_ = false;
    bool placed_ =
        false;  // the world has finished building it (scene loads build first, wake later)
    uint32_t componentsVersion_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;

  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

  private:
    size_t storeIndex_ = 0;  // position in the world's object list
    uint64_t serial_ = 0;    // creation order among the world's objects
};

template <class T>
T* SceneObject::AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>(), CallbackMaskOf<T>()));
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
