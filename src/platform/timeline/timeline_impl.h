// Template half of timeline.h: a track whose clips are one registered record each.
#pragma once

#include "platform/reflect/codecs.h"

template <class Binding, class ClipData>
void TypedTrack<Binding, ClipData>::ReadClip(size_t index, const nlohmann::json& j,
                                             LoadContext& ctx) {
    if (data.size() <= index) data.resize(index + 1);
    if (j.empty()) return;  // every key of the clip is a common one
    Codec<ClipData>::Read(data[index], j, ctx);
}

template <class Binding, class ClipData>
std::string TypedTrack<Binding, ClipData>::BindingKind() const {
    return reflect_detail::TypeLabel(typeid(Binding));
}

template <class Binding, class ClipData>
std::string TypedTrack<Binding, ClipData>::Bind(const RefTarget& target, Ref<Object>& out) const {
    Binding* p = nullptr;
    const Object* owner = nullptr;
    std::string why = BindTarget<Binding>(target, p, owner);
    if (!why.empty()) return why;
    if constexpr (std::is_base_of_v<Object, Binding>)
        out = Ref<Object>(static_cast<Object*>(p), owner);
    else
        out = Ref<Object>(dynamic_cast<Object*>(p), owner);
    return "";
}
