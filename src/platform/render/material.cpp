// Material properties and the material assets: reading their JSON with located errors, and the
// cache by content path.
#include "platform/render/material.h"

#include <algorithm>
#include <unordered_map>

#include "platform/reflect/codecs.h"
#include "platform/scene/asset_database.h"

namespace {

// Turns material JSON into shared, read-only materials and looks up their properties by name. Load
// and Parse both fill a fresh Material through ReadMaterial, which gathers problems in the load
// context, and Finish then hands out either the material or an error. Load alone goes through the
// cache, which keeps successes only and sits beside the content root in one process-wide object
// without a lock.
template <class T>
T* FindIn(std::vector<std::pair<std::string, T>>& list, std::string_view key) {
    for (auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}
template <class T>
const T* FindIn(const std::vector<std::pair<std::string, T>>& list, std::string_view key) {
    for (auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}

// An empty root means not resolved yet. Materials are keyed by the path text exactly as given, so
// two spellings of one path become two entries.
struct Cache {
    std::string root;
    std::unordered_map<std::string, MaterialRef> materials;
};
Cache& cache() {
    static Cache c;
    return c;
}

// The material asset:
//   { "shader": "Standard", "mainTexture": "textures/fur.png",
//     "colors": { "_Color": [0.4, 0.3, 0.2, 1] }, "floats": { "_Alpha": 1 } }
void ReadMaterial(Material& m, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected a material object, got " + j.dump());
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // Scopes nest to locate errors: with this one and the inner one open, a bad colour is
        // reported at /colors/_Color. Reading carries on after an error, so one pass finds
        // several.
        LoadContext::Scope s(ctx, key);
        if (key == "shader") {
            Codec<std::string>::Read(m.shader, *it, ctx);
        } else if (key == "mainTexture") {
            std::string path;
            Codec<std::string>::Read(path, *it, ctx);
            // An empty path means no texture, so it is exempt from the check's complaint.
            if (std::string why = AssetDatabase::CheckPath(path); !path.empty() && !why.empty())
                ctx.Error(why);
            else
                m.mainTexture = path;
        } else if (key == "colors" || key == "floats") {
            if (!it->is_object()) {
                ctx.Error("expected an object of property names, got " + it->dump());
                continue;
            }
            for (auto p = it->begin(); p != it->end(); ++p) {
                LoadContext::Scope ps(ctx, p.key());
                if (key == "colors") {
                    Color c;
                    if (reflect_detail::ReadColor(*p, ctx, c)) m.SetColor(p.key(), c);
                } else if (reflect_detail::FitsFloat(*p)) {
                    m.SetFloat(p.key(), p->get<float>());
                } else {
                    ctx.Error("expected a number, got " + p->dump());
                }
            }
        } else {
            ctx.Error("unknown key '" + key +
                      "' (a material has \"shader\", \"mainTexture\", \"colors\", \"floats\")");
        }
    }
}

// A single error discards the whole material. Three errors give the first one's text followed by "
// (and 2 more)"; on success `error` is left as it was.
MaterialRef Finish(std::shared_ptr<Material> m, PlainLoadContext& ctx, std::string& error) {
    if (!ctx.failed()) return m;
    error = ctx.errors.front();
    if (ctx.errors.size() > 1) error += " (and " + std::to_string(ctx.errors.size() - 1) + " more)";
    return nullptr;
}

}  // namespace

void Material::SetColor(std::string_view property, Color value) {
    if (Color* c = FindIn(colors_, property))
        *c = value;
    else
        colors_.emplace_back(std::string(property), value);
}
Color Material::GetColor(std::string_view property) const {
    const Color* c = FindIn(colors_, property);
    return c ? *c : Color::White();
}
void Material::SetFloat(std::string_view property, float value) {
    if (float* f = FindIn(floats_, property))
        *f = value;
    else
        floats_.emplace_back(std::string(property), value);
}
float Material::GetFloat(std::string_view property) const {
    const float* f = FindIn(floats_, property);
    return f ? *f : 0.0f;
}
// Colours that are not set count as white and leave the product alone. Alphas of 0.5 and 0.8 with
// "_Alpha" at 0.5 give 0.2. The HasProperty test matters because an absent float reads as 0, which
// would make the material invisible.
float Material::alpha() const {
    const float a = GetColor("_Color").a * GetColor("_BaseColor").a;
    return HasProperty("_Alpha") ? a * std::clamp(GetFloat("_Alpha"), 0.0f, 1.0f) : a;
}

bool Material::HasProperty(std::string_view property) const {
    return FindIn(colors_, property) || FindIn(floats_, property) ||
           (property == "_MainTex" && !mainTexture.empty());
}

namespace Materials {

MaterialRef Load(std::string_view path, std::string& error) {
    const std::string key(path);
    Cache& c = cache();
    if (auto it = c.materials.find(key); it != c.materials.end()) return it->second;
    AssetDatabase db(ContentRoot());
    auto json = db.ReadAsset(path, error);
    if (!json) return nullptr;
    PlainLoadContext ctx;
    ctx.file = db.Label(path);
    auto m = std::make_shared<Material>(key);
    ReadMaterial(*m, *json, ctx);
    MaterialRef result = Finish(std::move(m), ctx, error);
    // Storing only successes lets a failed path be read again on the next call.
    if (result) c.materials[key] = result;
    return result;
}

MaterialRef Parse(std::string_view text, const std::string& label, std::string& error) {
    std::vector<std::string> errors;
    auto json = AssetDatabase::ParseJson(text, label, errors);
    if (!json) {
        error = errors.empty() ? label + ": cannot be read" : errors.front();
        return nullptr;
    }
    PlainLoadContext ctx;
    ctx.file = label;
    auto m = std::make_shared<Material>(label);
    ReadMaterial(*m, *json, ctx);
    return Finish(std::move(m), ctx, error);
}

// The cache goes first because its keys are relative to the old root.
void SetContentRoot(std::string root) {
    Clear();
    cache().root = std::move(root);
}
const std::string& ContentRoot() {
    Cache& c = cache();
    // The default is looked up on first need and then kept until the root is set again.
    if (c.root.empty()) c.root = AssetDatabase::DefaultContentRoot();
    return c.root;
}
// Materials still held elsewhere stay alive through their shared pointers; a later Load of the
// same path builds a separate object.
void Clear() {
    cache().materials.clear();
}

}  // namespace Materials
