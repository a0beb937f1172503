// A set of object layers for queries and filters. Scene data writes it as a list of layer names
// from the build list (["Ground", "Building"]), or as the bit mask itself (an integer, -1: all).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/reflect/codecs.h"

struct LayerMask {
    int value = 0;  // bit n set: layer n is in the set

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: a mask reads as its bits
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (value >> layer & 1) != 0;
    }
};

template <>
struct Codec<LayerMask> {
    static void Read(LayerMask& m, const Json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            int bits = 0;
            Codec<int>::Read(bits, j, ctx);
            m.value = bits;
            return;
        }
        if (!j.is_array())
            return ctx.Error(
                "a layer mask is a list of layer names or numbers, or an integer, got " + j.dump());
        int bits = 0;
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope at(ctx, i);
            const Json& e = j[i];
            int layer = -1;
            if (e.is_string()) {
                layer = ctx.LayerOf(e.get_ref<const std::string&>());
                if (layer < 0) {
                    ctx.Error("no layer '" + e.get<std::string>() + "' in the build list");
                    continue;
                }
            } else if (e.is_number_integer() && e.get<int64_t>() >= 0 && e.get<int64_t>() < 32) {
                layer = static_cast<int>(e.get<int64_t>());
            } else {
                ctx.Error("a layer is a name from the build list or a number 0..31, got " +
                          e.dump());
                continue;
            }
            bits |= 1 << layer;
        }
        m.value = bits;
    }
    static void Remap(LayerMask&, const RefRemap&) {}
};
