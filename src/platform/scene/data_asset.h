// Data assets: a JSON file under content/ that holds one registered record, shared by every field
// that names its path ("characters/ape.grounder.json"). Each file is read once per type and kept;
// what reads it gets the same const record.
//
//   { "type": "Grounder", "PositionSpeed": 15, "GroundCheckOffset": [[0, 0, 0.5]] }
//
// "type" is optional; when given it must be the record's registered name, so a file wired into
// the wrong kind of field is refused instead of half read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/reflect/codecs.h"

namespace DataAssets {

// The content folder data assets are read from (AssetDatabase::DefaultContentRoot() until set).
// Setting it forgets every kept asset.
void SetContentRoot(std::string root);
const std::string& ContentRoot();
void Clear();

// Type-erased half of Load<T>: reads `path` into a fresh record made by `make`. On failure returns
// null and sets `error` to a located message ("content/x.json: /Field: ...").
std::shared_ptr<const void> LoadRecord(std::string_view path, std::type_index type,
                                       const std::function<std::shared_ptr<void>()>& make,
                                       std::string& error);

template <class T>
std::shared_ptr<const T> Load(std::string_view path, std::string& error) {
    return std::static_pointer_cast<const T>(LoadRecord(
        path, typeid(T), [] { return std::make_shared<T>(); }, error));
}

}  // namespace DataAssets

// A field that names a data asset. Reads as null until set; copies share the record.
template <class T>
class DataAsset {
  public:
    DataAsset() = default;
    DataAsset(std::shared_ptr<const T> asset, std::string path)
        : asset_(std::move(asset)), path_(std::move(path)) {}

    const T* get() const { return asset_.get(); }
    const T* operator->() const { return asset_.get(); }
    const T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::string& path() const { return path_; }
    void reset() { *this = DataAsset(); }

  private:
    std::shared_ptr<const T> asset_;
    std::string path_;
};

template <class T>
struct Codec<DataAsset<T>> {
    // A missing or broken asset is a load error at the field's place carrying the asset's own
    // located message; the field keeps what it held.
    static void Read(DataAsset<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) return v.reset();
        if (!j.is_string())
            return ctx.Error("expected the content path of a data asset, got " + j.dump());
        std::string error;
        const std::string path = j.get<std::string>();
        if (auto asset = DataAssets::Load<T>(path, error))
            v = DataAsset<T>(std::move(asset), path);
        else
            ctx.Error(error);
    }
    static void Remap(DataAsset<T>&, const RefRemap&) {}
};
