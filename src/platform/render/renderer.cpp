// Renderers: shared materials and the per-renderer instances made from them on first use.
#include "platform/render/renderer.h"

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    // Made once; a list of a different length means the shared list was replaced behind our back.
    if (instances_.size() != sharedMaterials.size()) {
        instances_.clear();
        instances_.reserve(sharedMaterials.size());
        for (const MaterialRef& shared : sharedMaterials)
            instances_.push_back(shared ? std::make_shared<Material>(*shared)
                                        : std::make_shared<Material>());
    }
    return instances_;
}

Material* Renderer::material() {
    const auto& list = materials();
    return list.empty() ? nullptr : list.front().get();
}

const Material* Renderer::DrawnMaterial(size_t index) const {
    if (index < instances_.size() && instances_.size() == sharedMaterials.size())
        return instances_[index].get();
    return index < sharedMaterials.size() ? sharedMaterials[index].get() : nullptr;
}

void Renderer::SetSharedMaterials(std::vector<MaterialRef> list) {
    sharedMaterials = std::move(list);
    instances_.clear();
}
