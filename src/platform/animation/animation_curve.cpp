// Curve evaluation and its scene-data reader.
#include "platform/animation/animation_curve.h"

#include <algorithm>

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    // Written as a negation so that a NaN time also takes the first value. Past this and the next
    // check, time lies strictly between the first and last keys.
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time, which the checks above guarantee exists and has a key
    // before it. Of keys sharing a time the last wins: with [0.5, 1] then [0.5, 3] mid-curve, 0.5
    // gives 3.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    // Smoothstep: the slope is zero at both keys, and u = 0.25 becomes 0.15625.
    if (smooth) u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
}

namespace {

bool ReadKeys(std::vector<AnimationCurve::Key>& keys, const Json& list, LoadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("expected a curve: a list of [time, value] keys, got " + list.dump());
        return false;
    }
    keys.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope at(ctx, i);
        float tv[2];
        if (!reflect_detail::ReadFloats(list[i], ctx, tv, 2, "a key [time, value]")) return false;
        // Equal times pass, which lets a curve jump; the binary search in Evaluate relies on this
        // order.
        if (!keys.empty() && tv[0] < keys.back().time) {
            ctx.Error("keys must be in time order");
            return false;
        }
        keys.push_back({tv[0], tv[1]});
    }
    return true;
}

}  // namespace

// A fault leaves the curve as it was.
void Codec<AnimationCurve>::Read(AnimationCurve& v, const Json& j, LoadContext& ctx) {
    // Filled apart from v, since ReadKeys can fail with some keys already added.
    std::vector<AnimationCurve::Key> keys;
    bool smooth = false;
    if (!j.is_object()) {
        if (!ReadKeys(keys, j, ctx)) return;
    } else {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "keys" && it.key() != "smooth") {
                LoadContext::Scope s(ctx, it.key());
                return ctx.Error("a curve has no key '" + it.key() + "' (keys, smooth)");
            }
        if (!j.contains("keys")) return ctx.Error("a curve needs \"keys\"");
        if (j.contains("smooth")) {
            LoadContext::Scope s(ctx, "smooth");
            // A failed bool read shows only as a grown error list, so the count is compared.
            const size_t before = ctx.errors.size();
            Codec<bool>::Read(smooth, j["smooth"], ctx);
            if (ctx.errors.size() != before) return;
        }
        LoadContext::Scope s(ctx, "keys");
        if (!ReadKeys(keys, j["keys"], ctx)) return;
    }
    v.keys = std::move(keys);
    v.smooth = smooth;
}
