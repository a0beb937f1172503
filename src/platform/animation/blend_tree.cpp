// Blend tree weights: one axis by thresholds, two axes by direction or by gradient bands.
#include "platform/animation/blend_tree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEpsilon = 1e-6f;

// The counterclockwise angle from `from` to `to`, in 0..2pi.
float CcwAngle(float from, float to) {
    float d = std::fmod(to - from, 2 * math::kPi);
    return d < 0 ? d + 2 * math::kPi : d;
}

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

namespace blend {

void Weights1D(const float* t, int n, float x, float* out) {
    std::fill(out, out + n, 0.0f);
    if (n <= 0) return;
    if (x <= t[0]) {
        out[0] = 1;
        return;
    }
    if (x >= t[n - 1]) {
        out[n - 1] = 1;
        return;
    }
    for (int i = 0; i + 1 < n; ++i)
        if (x < t[i + 1]) {
            const float f = (x - t[i]) / (t[i + 1] - t[i]);  // t[i] <= x < t[i+1]: no zero span
            out[i] = 1 - f;
            out[i + 1] = f;
            return;
        }
}

void WeightsDirectional(const vec2* pos, int n, vec2 p, float* out) {
    std::fill(out, out + n, 0.0f);
    if (n <= 0) return;
    int centre = -1;
    for (int i = 0; i < n; ++i)
        if (glm::dot(pos[i], pos[i]) < kEpsilon) centre = i;
    if (glm::dot(p, p) < kEpsilon || (centre >= 0 && n == 1)) {
        if (centre >= 0) {
            out[centre] = 1;
        } else {
            std::fill(out, out + n, 1.0f / static_cast<float>(n));
        }
        return;
    }
    // The nearest child on each side of the point's direction.
    const float angle = std::atan2(p.y, p.x);
    int cw = -1, ccw = -1;
    float cwGap = 0, ccwGap = 0;
    for (int i = 0; i < n; ++i) {
        if (i == centre) continue;
        const float a = std::atan2(pos[i].y, pos[i].x);
        const float back = CcwAngle(a, angle);  // from the child round to the point
        const float ahead = CcwAngle(angle, a);
        if (cw < 0 || back < cwGap) cw = i, cwGap = back;
        if (ahead > 0 && (ccw < 0 || ahead < ccwGap)) ccw = i, ccwGap = ahead;
    }
    float a = 0, b = 0;
    if (ccw < 0 || ccw == cw || cwGap + ccwGap >= math::kPi) {
        // Outside the fan of children (or one alone): the child nearest in angle, by projection.
        const int k = ccw < 0 || cwGap <= ccwGap ? cw : ccw;
        const float w =
            centre >= 0 ? math::Clamp01(glm::dot(p, pos[k]) / glm::dot(pos[k], pos[k])) : 1.0f;
        out[k] = w;
        if (centre >= 0) out[centre] = 1 - w;
        return;
    }
    // p = a * pos[cw] + b * pos[ccw], the two spanning less than half a turn.
    const vec2 u = pos[cw], v = pos[ccw];
    const float det = u.x * v.y - u.y * v.x;
    a = std::max(0.0f, (p.x * v.y - p.y * v.x) / det);
    b = std::max(0.0f, (u.x * p.y - u.y * p.x) / det);
    const float sum = a + b;
    if (centre < 0 || sum > 1) {
        a /= sum;
        b /= sum;
    }
    out[cw] = a;
    out[ccw] = b;
    if (centre >= 0) out[centre] = std::max(0.0f, 1 - a - b);
}

void WeightsFreeform(const vec2* pos, int n, vec2 p, float* out) {
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        float h = 1;
        for (int j = 0; j < n && h > 0; ++j) {
            if (j == i) continue;
            const vec2 d = pos[j] - pos[i];
            const float len2 = glm::dot(d, d);
            if (len2 < kEpsilon) continue;
            h = std::min(h, math::Clamp01(1 - glm::dot(p - pos[i], d) / len2));
        }
        out[i] = h;
        sum += h;
    }
    if (sum > 0) {
        for (int i = 0; i < n; ++i) out[i] /= sum;
        return;
    }
    // Not reachable with distinct positions; the nearest child then takes it all.
    int nearest = 0;
    for (int i = 1; i < n; ++i)
        if (glm::dot(p - pos[i], p - pos[i]) < glm::dot(p - pos[nearest], p - pos[nearest]))
            nearest = i;
    if (n > 0) out[nearest] = 1;
}

}  // namespace blend

void BlendTree::ChildWeights(vec2 p, float* out) const {
    const int n = static_cast<int>(children.size());
    switch (type) {
        case Type::Simple1D:
            return blend::Weights1D(thresholds.data(), n, p.x, out);
        case Type::SimpleDirectional2D:
            return blend::WeightsDirectional(positions.data(), n, p, out);
        case Type::FreeformCartesian2D:
            return blend::WeightsFreeform(positions.data(), n, p, out);
    }
}

void BlendTree::LeafWeights(const float* params, float scale, float* leaf, float* scratch) const {
    const vec2 p{parameterX >= 0 ? Finite(params[parameterX]) : 0.0f,
                 parameterY >= 0 ? Finite(params[parameterY]) : 0.0f};
    float* w = scratch;
    ChildWeights(p, w);
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        const float s = scale * w[i];
        if (s <= 0) continue;
        if (children[i].tree)
            children[i].tree->LeafWeights(params, s, leaf, scratch + n);
        else
            leaf[children[i].leaf] += s;
    }
}
