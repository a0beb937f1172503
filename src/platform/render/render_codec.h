// Reads material fields of scene data: a content path ("materials/fur.material.json") or null.
// Include it only in the registration files of types that have material fields.
#pragma once

#include <string>

#include "platform/reflect/codecs.h"
#include "platform/render/material.h"

template <>
struct Codec<MaterialRef, void> {
    // A material that is missing or broken is a load error at the field's place, carrying the
    // material file's own located message; the field keeps what it held.
    static void Read(MaterialRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected a material like \"materials/fur.material.json\", got " +
                             j.dump());
        std::string error;
        if (MaterialRef m = Materials::Load(j.get<std::string>(), error))
            v = std::move(m);
        else
            ctx.Error(error);
    }
    static void Remap(MaterialRef&, const RefRemap&) {}
};
