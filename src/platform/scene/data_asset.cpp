// Data assets read through the registry's record readers, kept per type and path.
#include "platform/scene/data_asset.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/reflect/registry.h"
#include "platform/scene/asset_database.h"

namespace DataAssets {
namespace {

// Loads a JSON file into a registered record and hands the same shared instance to later callers.
// One process-wide store holds the content root and the finished records, keyed by type and path,
// so one file read as two types gives two records. Records are held as void pointers; the type in
// the key is what makes the cast back in Load valid.
struct Store {
    std::string root;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> kept;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

void SetContentRoot(std::string root) {
    store().root = std::move(root);
    // The keys do not include the root, so records from the old folder would otherwise be returned
    // for the new one. Callers that still hold a record keep it alive.
    store().kept.clear();
}

const std::string& ContentRoot() {
    Store& s = store();
    if (s.root.empty()) s.root = AssetDatabase::DefaultContentRoot();
    return s.root;
}

void Clear() {
    store().kept.clear();
}

std::shared_ptr<const void> LoadRecord(std::string_view path, std::type_index type,
                                       const std::function<std::shared_ptr<void>()>& make,
                                       std::string& error) {
    Store& s = store();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = s.kept.find(key); it != s.kept.end()) return it->second;

    AssetDatabase db(ContentRoot());
    const std::string label = db.Label(path);
    if (std::string why = AssetDatabase::CheckPath(path); !why.empty()) {
        error = label + ": " + why;
        return nullptr;
    }
    const TypeInfo* info = Registry::Global().Find(type);
    if (!info) {
        error = label + ": the asset's record type is not registered";
        return nullptr;
    }
    auto json = db.ReadAsset(path, error);
    if (!json) return nullptr;
    PlainLoadContext ctx;
    ctx.file = label;
    if (!json->is_object()) {
        error = label + ": /: expected an object of " + info->name + ", got " +
                std::string(json->type_name());
        return nullptr;
    }
    // The parsed document is const, so "type" is removed from a copy; it names the record and is
    // not one of its fields.
    Json fields = *json;
    if (auto t = fields.find("type"); t != fields.end()) {
        if (!t->is_string() || t->get<std::string>() != info->name) {
            error = label + ": /type: expected \"" + info->name + "\", got " + t->dump();
            return nullptr;
        }
        fields.erase(t);
    }
    std::shared_ptr<void> record = make();
    reflect_detail::ReadRecord(*info, record.get(), fields, ctx);
    // A partly filled record is dropped here and never stored, so a later call reads the file
    // afresh.
    if (ctx.failed()) {
        error = ctx.errors.front();
        if (ctx.errors.size() > 1)
            error += " (and " + std::to_string(ctx.errors.size() - 1) + " more)";
        return nullptr;
    }
    s.kept.emplace(std::move(key), record);
    return record;
}

}  // namespace DataAssets
