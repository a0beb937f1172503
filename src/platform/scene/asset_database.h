// The content folder: turns content-relative paths ("prefabs/tank.json") into files, refuses paths
// that leave the folder, reads JSON with located syntax errors and keeps parsed prefabs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/build_list.h"

class AssetDatabase {
  public:
    // A file bigger than this is refused rather than parsed (a level stays well under 1 MB).
    static constexpr size_t kMaxFileBytes = 8u << 20;

    // `root` is the content folder; empty means DefaultContentRoot().
    explicit AssetDatabase(std::string root = {});

    // "content" when the working directory holds the shipped content, else the checkout's.
    static std::string DefaultContentRoot();

    const std::string& root() const { return root_; }
    // How messages name a content file: "content/scenes/city.json".
    std::string Label(std::string_view path) const { return "content/" + std::string(path); }
    std::string FullPath(std::string_view path) const { return root_ + "/" + std::string(path); }

    // "" when `path` is a plain content-relative path, else why it is refused (absolute, "..").
    static std::string CheckPath(std::string_view path);
    bool Exists(std::string_view path) const;

    // Reads and parses a content file. On failure returns null and appends one located message
    // ("content/scenes/x.json: line 3, column 7: ...").
    std::shared_ptr<const nlohmann::json> ReadJson(std::string_view path,
                                                   std::vector<std::string>& errors) const;
    // ReadJson for one asset file (a controller, a clip, a material, a data asset): null and
    // `error` set to the one located message on failure.
    std::shared_ptr<const nlohmann::json> ReadAsset(std::string_view path,
                                                    std::string& error) const;
    // The same from text already in hand; `label` names it in messages.
    static std::shared_ptr<const nlohmann::json> ParseJson(std::string_view text,
                                                           const std::string& label,
                                                           std::vector<std::string>& errors);
    // ReadJson through a cache: prefabs are parsed once per database. Failures are not kept.
    std::shared_ptr<const nlohmann::json> CachedJson(std::string_view path,
                                                     std::vector<std::string>& errors);
    void ClearCache() { cache_.clear(); }
    // Puts a file parsed elsewhere (a load's worker) into the cache, unless it is there already.
    void Keep(const std::string& path, std::shared_ptr<const nlohmann::json> doc) {
        cache_.try_emplace(path, std::move(doc));
    }

    // content/build.json, read on first use. A broken or missing list reads as empty and its
    // problems are kept in buildListErrors().
    const BuildList& buildList();
    const std::vector<std::string>& buildListErrors() {
        buildList();
        return buildListErrors_;
    }

  private:
    std::string root_;
    std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> cache_;
    bool buildListRead_ = false;
    BuildList buildList_;
    std::vector<std::string> buildListErrors_;
};
