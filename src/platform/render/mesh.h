// Triangle meshes as plain data (positions, normals, indices), and the primitive shapes generated
// in code that every model of the game is built from. The GL back end uploads them as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

// The built-in shapes, each centred on the origin:
//   Box       1 x 1 x 1
//   Sphere    diameter 1
//   Capsule   diameter 1, height 2 along y (hemispherical ends)
//   Cylinder  diameter 1, height 2 along y
//   Cone      base diameter 1 at y = -0.5, tip at y = 0.5
//   Plane     1 x 1 in x and z, facing +y
enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Cone, Plane };

struct Mesh {
    std::vector<vec3> vertices;
    std::vector<vec3> normals;      // one per vertex, unit length
    std::vector<uint32_t> indices;  // three per triangle; cross(b - a, c - a) points outward

    size_t triangleCount() const { return indices.size() / 3; }
    // Smallest and largest corner of the vertices; zero for an empty mesh.
    vec3 boundsMin() const;
    vec3 boundsMax() const;

    // The shared mesh of a primitive, generated on first use.
    static const Mesh& Primitive(PrimitiveMesh shape);
};
