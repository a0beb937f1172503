// What draws a scene object: the Renderer base with its materials, and the MeshRenderer that draws
// one of the primitive meshes. Back-end neutral; the GL back end reads them when it draws.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

class Renderer : public Component {
  public:
    Renderer() = default;
    // A copy shares the materials and makes its own instances when it first needs them.
    Renderer(const Renderer& o)
        : Component(o), sharedMaterials(o.sharedMaterials), castShadows(o.castShadows) {}

    // The material assets, shared with every renderer that names them (scene field "materials").
    std::vector<MaterialRef> sharedMaterials;
    // Whether it darkens what lies under it in the sun's shadow map (scene field "castShadows").
    // Ground, streets and water cast onto nothing a player sees: off spares the map a full layer.
    bool castShadows = true;

    // This renderer's own copies of its shared materials, made on first use: changing them (a hit
    // flash, a fade) touches this renderer only.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The first of materials(), or nullptr without materials.
    Material* material();
    // What the back end draws with: the instance where one was made, else the shared material.
    const Material* DrawnMaterial(size_t index) const;
    size_t materialCount() const { return sharedMaterials.size(); }

    // Replaces the shared materials; instances made from the old ones are dropped.
    void SetSharedMaterials(std::vector<MaterialRef> list);

  private:
    std::vector<std::shared_ptr<Material>> instances_;
};

class MeshRenderer : public Renderer {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;  // scene field "mesh"

    const Mesh& sharedMesh() const { return Mesh::Primitive(mesh); }
};
