// Reads clip fields of scene data: a content path ("audio/click.wav") or null. Include it only in
// the registration files of types that have clip fields.
#pragma once

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/reflect/codecs.h"

template <>
struct Codec<AudioClipRef, void> {
    // A file that is missing or damaged is a load error at the field's place; the field keeps
    // what it held.
    static void Read(AudioClipRef& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected a sound file like \"audio/click.wav\", got " + j.dump());
        std::string error;
        if (AudioClipRef clip = AudioClips::Load(j.get<std::string>(), error))
            v = std::move(clip);
        else
            ctx.Error(error);
    }
    static void Remap(AudioClipRef&, const RefRemap&) {}
};
