// Reads controller fields of scene data: a content path ("animation/hero.controller.json") or
// null. Include it only in the registration files of types that have controller fields.
#pragma once

#include <string>

#include "platform/animation/animator_controller.h"
#include "platform/reflect/codecs.h"

template <>
struct Codec<AnimatorControllerRef, void> {
    // A controller that is missing or broken is a load error at the field's place, carrying the
    // controller file's own located message; the field keeps what it held.
    static void Read(AnimatorControllerRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected a controller like \"animation/hero.controller.json\", got " +
                             j.dump());
        std::string error;
        if (AnimatorControllerRef c = AnimationAssets::LoadController(j.get<std::string>(), error))
            v = std::move(c);
        else
            ctx.Error(error);
    }
    static void Remap(AnimatorControllerRef&, const RefRemap&) {}
};
