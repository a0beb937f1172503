// A ribbon through a list of points (guidance paths, beams): widths and colours run from start to
// end, the ribbon faces the camera or lies flat along its object's local z axis, and the material
// ("_Alpha") fades it.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/gradient.h"
#include "platform/render/renderer.h"

// How the main texture runs along the ribbon: stretched once over it, one tile per metre, once
// per segment, or repeated per segment.
enum class LineTextureMode {
    Stretch = 0,
    Tile = 1,
    DistributePerSegment = 2,
    RepeatPerSegment = 3
};
// Which way the ribbon's face points.
enum class LineAlignment { View = 0, TransformZ = 1 };

class LineRenderer : public Renderer {
  public:
    std::vector<vec3> positions;  // world points, or local to the object without useWorldSpace
    bool useWorldSpace = true;
    bool loop = false;       // joins the last point back to the first
    float startWidth = 1;    // metres [>= 0]
    float endWidth = 1;      // metres [>= 0]
    Gradient colorGradient;  // along the ribbon, start to end; multiplies the material colour
    LineTextureMode textureMode = LineTextureMode::Stretch;
    LineAlignment alignment = LineAlignment::View;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Growing keeps the points there and adds copies of the last (or the origin).
    void SetPositionCount(int count);
    // Out-of-range indices are ignored.
    void SetPosition(int index, vec3 position);
    vec3 GetPosition(int index) const;
    void SetPositions(const std::vector<vec3>& points) { positions = points; }
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    // The width at `t` 0..1 along the ribbon.
    float WidthAt(float t) const { return startWidth + (endWidth - startWidth) * t; }
    // The point `index` in world space.
    vec3 WorldPosition(int index) const;
};
