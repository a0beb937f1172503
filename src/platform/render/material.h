// Materials: named colour and float properties plus a main texture, read from material assets
// ("materials/fur.material.json") once per path and shared; renderers hand out their own copies.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/color.h"

class Material {
  public:
    Material() = default;
    explicit Material(std::string materialName) : name(std::move(materialName)) {}

    std::string name;  // the asset path, or the given name of a material made in code
    std::string shader = "Standard";  // which program the back end draws it with
    std::string mainTexture;          // content path of the main texture; empty for none

    // Setting a property the material lacks adds it, so a flash on "_BaseColor" works on any
    // material; reading one it lacks gives the neutral value (white, 0).
    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    // "_Color" when there is one, else white: the tint the back end multiplies by.
    Color color() const { return GetColor("_Color"); }
    // The opacity it draws with: the tint's and base colour's alpha times "_Alpha" (0..1) when
    // set; below 1 the back end draws it as transparent.
    float alpha() const;

    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

  private:
    // A handful of properties each: flat lists beat maps, and changing an existing one allocates
    // nothing.
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
};

using MaterialRef = std::shared_ptr<const Material>;

// The process's material assets, each read once per content path and shared by every renderer.
// Main thread only.
namespace Materials {
// The material at a content path. On failure returns null and sets `error` to a located message
// ("content/materials/x.material.json: /colors/_Color: expected a colour ..."); failures are not
// kept, so a fixed file is read again.
MaterialRef Load(std::string_view path, std::string& error);
// The same from text in hand; `label` names it in messages. Not cached.
MaterialRef Parse(std::string_view text, const std::string& label, std::string& error);
// The folder content paths are read from; empty means the asset database's default. Changing it
// empties the cache.
void SetContentRoot(std::string root);
const std::string& ContentRoot();
void Clear();
}  // namespace Materials

// Scene data names materials by content path; the reader lives in render_codec.h, which only
// registration files include.
template <class T, class Enable>
struct Codec;
template <>
struct Codec<MaterialRef, void>;
