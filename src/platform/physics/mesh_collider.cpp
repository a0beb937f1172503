// The mesh collider's triangles: the inline lists checked, or a primitive's mesh.
#include <string>

#include "platform/physics/physics.h"

// Stops at the first fault, so lists with several report one. An index equal to the vertex count
// already fails: with 4 vertices, 0 to 3 are valid. Empty triangles pass, since 0 % 3 is 0.
std::string MeshCollider::CheckLists(const std::vector<vec3>& vertices,
                                     const std::vector<int>& triangles) {
    if (triangles.size() % 3 != 0)
        return "the " + std::to_string(triangles.size()) +
               " triangle indices are not a whole number of triangles (three each)";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
            return "triangle index " + std::to_string(i) + " is " + std::to_string(triangles[i]) +
                   "; there are " + std::to_string(vertices.size()) + " vertices";
    return "";
}

void MeshCollider::Bake() const {
    // Set before the early returns, so a rejected list also counts as baked and shapeMesh() does
    // not check it again at each call.
    bakedOnce_ = true;
    baked_ = Mesh{};
    if (vertices.empty()) {
        baked_ = Mesh::Primitive(mesh);
        return;
    }
    if (!CheckLists(vertices, triangles).empty()) return;  // no triangles; the builder says why
    baked_.vertices = vertices;
    baked_.indices.assign(triangles.begin(), triangles.end());
}

const Mesh& MeshCollider::shapeMesh() const {
    if (!bakedOnce_) Bake();
    return baked_;
}
