// Building a scene from its data in three passes: objects and components (ids, prefabs, overrides),
// then fields, then references. Fields are read once, after every prefab value has been merged
// with its overrides: a field read twice would leave late bindings pointing into the list or
// event it replaced.
#include "platform/scene/scene_loader.h"

#include <filesystem>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/asset_database.h"

namespace {

constexpr int kMaxObjectDepth = 64;   // objects nested in objects, prefab contents included
constexpr int kMaxPrefabDepth = 16;   // prefabs inside prefabs
constexpr int kMaxResolveRounds = 8;  // a binding may ask for another (an event's argument)
// Objects of one load, prefab contents included: prefabs holding many instances of prefabs
// multiply, and a few small files could otherwise ask for millions. The stress scene has 5,000.
constexpr size_t kMaxObjects = 100'000;

// One spelling per file ("./prefabs/a.json", "prefabs//a.json" -> "prefabs/a.json"), so a prefab
// that holds itself is caught whatever the path looks like.
std::string NormalPath(std::string_view path) {
    // The normalising is purely lexical: the disk is not touched and links are not followed.
    // generic_string gives forward slashes on every platform, so the result can be compared as
    // plain text with the entries of prefabStack_.
    return std::filesystem::path(path).lexically_normal().generic_string();
}

// A value quoted in a message, kept short.
std::string Quote(const Json& j) {
    std::string s = j.dump();
    // 57 bytes plus the three dots make exactly 60, so a cut value is no longer than the longest
    // uncut one.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// Where "#id" is looked up: a file, or one prefab instance inside it (looked at first).
struct IdScope {
    // Null for the scope of the loaded file itself, which ends the walk in Find.
    IdScope* parent = nullptr;
    struct Entry {
        SceneObject* object;
        // Where the id was first written, kept for the message about a duplicate. It is empty for
        // the root entry of a prefab file.
        std::string pointer;
    };
    std::unordered_map<std::string, Entry> ids;
    std::string instance;  // for a prefab instance: where it is written ("content/scenes/x.json:
                           // /objects/4")
};

}  // namespace

// Holds the state shared by the three passes. Pass 1 makes the objects and fills records_ with one
// FieldSet per field. Pass 2 calls the field readers, which may queue references through
// ResolveLater. Pass 3 looks those up and calls their bind functions. Scenes go through
// BeginScene, Step and Finish, while prefabs go through Run, so a change to one route usually
// needs the same change in the other. The builder keeps raw pointers into the JSON it is given, so
// that document must outlive it.
class SceneBuilder final : public LoadContext {
  public:
    SceneBuilder(World& world, AssetDatabase& assets, Scene* scene, const SceneLoadOptions& options)
        : world_(world),
          assets_(assets),
          scene_(scene ? scene : world.activeScene()),
          options_(options),
          layers_(assets.buildList()) {
        // The first scope belongs to the loaded file and stays at the front of scopes_. Top-level
        // entries and a prefab's root entry are both built with it.
        scopes_.push_back(std::make_unique<IdScope>());
    }

    LoadResult LoadScene(const Json& doc, std::string_view path) {
        BeginScene(doc, path);
        SliceBudget unlimited;
        // The result of Step decides the end, not the budget: if a slice did run out, the loop
        // would simply begin another.
        while (!Step(unlimited)) {
        }
        return Finish();
    }

    // A scene build that can stop between items and go on later: the top-level checks here,
    // then Step until it says the build is over, then Finish.
    void BeginScene(const Json& doc, std::string_view path) {
        // The loaded file takes index 0, which Step relies on when it calls UseFile(0) for each
        // top-level entry.
        UseFile(PushFile(path));
        phase_ = Phase::Objects;
        // The early returns here leave objects_ null. Step then runs through the passes with
        // nothing to do, and Finish reports the error, so callers need no special path for a
        // malformed document.
        if (!doc.is_object())
            return ErrorAt("", "a scene is {\"name\": ..., \"objects\": [...]}, got " + Quote(doc));
        // Unknown keys are reported without stopping, so one load can list several mistakes at
        // once.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "name" && it.key() != "objects")
                ErrorAt("/" + it.key(), "a scene has no key '" + it.key() + "'");
        if (auto n = doc.find("name"); n != doc.end() && !n->is_string())
            ErrorAt("/name", "a scene name is a string, got " + Quote(*n));
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array())
            return ErrorAt("/objects", "a scene needs an \"objects\" list");
        // Points into the caller's document, which has to stay alive and unchanged until the build
        // is over.
        objects_ = &*objects;
    }

    // Works through objects, then fields, then references, one item at a time, until the budget
    // is spent (always at least one item). True once the build is over.
    bool Step(SliceBudget& budget) {
        try {
            // The budget is tested after the work, which is what guarantees progress even with a
            // budget that is already spent. Moving to the next phase takes one turn of the loop
            // and costs no units.
            do {
                switch (phase_) {
                    case Phase::Objects:
                        if (!objects_ || next_ >= objects_->size()) {
                            phase_ = Phase::Fields;
                            next_ = 0;
                            break;
                        }
                        {
                            // A top-level entry is built whole, with its children and prefab
                            // contents, so one item can overrun the budget. The difference in
                            // entries_ charges its real size: an entry with three plain children
                            // costs 4 units.
                            const size_t before = entries_;
                            const size_t i = next_++;
                            UseFile(0);
                            if (SceneObject* o =
                                    BuildEntry((*objects_)[i], "/objects/" + std::to_string(i),
                                               nullptr, scopes_.front().get(), 0))
                                roots_.push_back(o);
                            budget.units += entries_ - before;
                        }
                        break;
                    case Phase::Fields:
                        if (next_ >= records_.size()) {
                            // next_ is shared by the phases as their cursor, so each change of
                            // phase has to set it back to 0.
                            phase_ = Phase::References;
                            next_ = 0;
                            break;
                        }
                        // Charged by the number of fields read, so a component without fields
                        // costs nothing.
                        budget.units += ReadRecord(records_[next_++]);
                        break;
                    case Phase::References:
                        // batch_ starts out empty, so the first turn of this phase comes straight
                        // here and fetches the references queued by pass 2.
                        if (next_ >= batch_.size()) {
                            batch_.clear();
                            next_ = 0;
                            if (pending_.empty()) {
                                phase_ = Phase::Done;
                                break;
                            }
                            // Eight batches are resolved in full. The error comes only if the
                            // eighth has queued yet more, so a chain of eight references, each
                            // asking for the next, still loads and a ninth does not.
                            if (round_ == kMaxResolveRounds) {
                                errors.push_back(
                                    file +
                                    ": references keep asking for more references; giving up");
                                phase_ = Phase::Done;
                                break;
                            }
                            ++round_;
                            // Binds called while this batch is worked through add to pending_, not
                            // to batch_. That keeps the reference handed to ResolveOne valid, and
                            // puts the new requests in the next round.
                            batch_.swap(pending_);
                            break;
                        }
                        ResolveOne(batch_[next_++]);
                        ++budget.units;
                        break;
                    case Phase::Done:
                        break;
                }
            } while (phase_ != Phase::Done && !budget.Spent());
        } catch (const std::exception& e) {
            // An exception ends the build but not the bookkeeping: the error is recorded, and
            // Finish then treats the load as failed.
            errors.push_back(file + ": the load stopped: " + e.what());
            phase_ = Phase::Done;
        }
        return phase_ == Phase::Done;
    }

    // How far the build is, 0..1: objects count for most of it.
    float progress() const {
        // With 50 of 200 top-level entries built this gives 0.7 * 0.25 = 0.175, and with 100 of
        // 200 records read it gives 0.7 + 0.2 * 0.5 = 0.8. Entries count alike whatever their
        // size, so the value can move unevenly. References stay at 0.9, because their number can
        // still grow.
        switch (phase_) {
            case Phase::Objects:
                return objects_ && !objects_->empty()
                           ? 0.7f * static_cast<float>(next_) / static_cast<float>(objects_->size())
                           : 0.0f;
            case Phase::Fields:
                return 0.7f + (records_.empty() ? 0.0f
                                                : 0.2f * static_cast<float>(next_) /
                                                      static_cast<float>(records_.size()));
            case Phase::References:
                return 0.9f;
            case Phase::Done:
                return 1.0f;
        }
        return 0;
    }

    LoadResult LoadPrefab(const Json& doc, std::string_view path) {
        return Run(path, [&] {
            // The file being loaded goes on the stack too, so a prefab that names itself is caught
            // at the first nested instance. It also uses up one of the kMaxPrefabDepth levels.
            prefabStack_.push_back(NormalPath(path));
            if (SceneObject* o = BuildEntry(doc, "", nullptr, scopes_.front().get(), 0))
                roots_.push_back(o);
        });
    }

    void ResolveLater(std::string text,
                      std::function<std::string(const RefTarget&)> bind) override {
        // The file, pointer and scope are those current at the time of the call, because by pass 3
        // the builder has moved on. They decide where an error is reported and where the id is
        // looked up. A bind that calls this again passes on the place of its own reference, since
        // ResolveOne has restored it.
        pending_.push_back({std::move(text), std::move(bind), fileIndex_, pointer(), scope_});
    }

    int LayerOf(std::string_view name) const override { return layers_.LayerOf(name); }

  private:
    struct FieldSet {
        // One field's winning value, with all that is needed to read it later as if still at the
        // place where it was written. The value and key point into JSON documents and are not
        // copied.
        const FieldInfo* field;
        const Json* value;
        uint32_t file;
        uint32_t base;         // index in bases_: the pointer of the entry holding the key
        std::string_view key;  // a key of a JSON object kept alive by docs_
        IdScope* scope;
    };
    struct ComponentRecord {
        // What pass 2 reads for one component. The fields are gathered from prefab, instance and
        // overrides, with at most one entry per field.
        Component* component;
        const TypeInfo* type;
        std::vector<FieldSet> fields;
    };
    struct Pending {
        std::string text;
        std::function<std::string(const RefTarget&)> bind;
        uint32_t file;
        std::string pointer;
        IdScope* scope;
    };

    template <class F>
    LoadResult Run(std::string_view path, F&& build) {
        // The prefab file becomes index 0, as the scene file does in BeginScene.
        UseFile(PushFile(path));
        try {
            // The order matters: fields are read once all merging is done, and reading them is
            // what fills pending_ for ResolveAll.
            build();
            ReadFields();
            ResolveAll();
        } catch (const std::exception& e) {
            // Nothing of ours throws; a component's constructor or setter might.
            errors.push_back(file + ": the load stopped: " + e.what());
        }
        return Finish();
    }

  public:
    // The outcome: with any error, nothing built stays.
    LoadResult Finish() {
        // Meant to run once, when the build is over: it moves the errors and roots out of the
        // builder. Errors keep the order in which they were found, with repeats dropped.
        LoadResult r;
        r.scene = scene_;
        // A prefab used by many instances reports its own problems once.
        std::unordered_set<std::string> seen;
        for (auto& e : errors)
            if (seen.insert(e).second) r.errors.push_back(std::move(e));
        errors.clear();
        pending_.clear();
        r.ok = r.errors.empty();
        if (!r.ok) {
            // Only top-level objects are listed in roots_. Their children and prefab contents hang
            // below them in the hierarchy.
            for (SceneObject* o : roots_) world_.DestroyNow(*o);
            return r;
        }
        r.roots = std::move(roots_);
        // Objects are made with CreateUnplaced and placed here, after fields and references are
        // set. A caller that turns options_.place off receives the roots still unplaced.
        if (options_.place) world_.Place(r.roots);
        return r;
    }

  private:
    uint32_t PushFile(std::string_view path) {
        // Not deduplicated: each prefab instance adds an entry, even for a file already listed.
        // Indices stay valid because nothing is removed from files_.
        files_.push_back(assets_.Label(path));
        return static_cast<uint32_t>(files_.size() - 1);
    }
    void UseFile(uint32_t index) {
        // fileIndex_ and file have to change together: the index is stored with field values and
        // references, while the label is what messages start with.
        fileIndex_ = index;
        file = files_[index];
    }
    uint32_t PushBase(std::string pointer) {
        bases_.push_back(std::move(pointer));
        return static_cast<uint32_t>(bases_.size() - 1);
    }

    // -----------------------------------------------------------------------------------------
    // Pass 1: objects and components

    static bool IsObjectKey(std::string_view k) {
        return k == "id" || k == "name" || k == "tag" || k == "layer" || k == "active" ||
               k == "position" || k == "rotation" || k == "scale" || k == "components" ||
               k == "children" || k == "prefab" || k == "overrides";
    }

    // Builds one entry and everything below it, and returns null only when no object was made for
    // it. Later steps win over earlier ones: first the prefab's contents, then this entry's own
    // keys and components, then its overrides. Mistakes inside an entry are reported and the rest
    // is still read, so that a single load shows as many of them as it can.
    SceneObject* BuildEntry(const Json& e, const std::string& at, Transform* parent, IdScope* scope,
                            int depth) {
        if (!e.is_object()) {
            ErrorAt(at, "an object entry is {\"id\": ..., ...}, got " + Quote(e));
            return nullptr;
        }
        // Top-level entries have depth 0, so depth 64 is still built and 65 is refused. A prefab's
        // root is built one deeper than the entry that names it, so instances use up levels as
        // well.
        if (depth > kMaxObjectDepth) {
            ErrorAt(at, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        // Counts entries, not objects: an instance and the root entry of its prefab add 2 although
        // they share one object. The 100,000th entry is built. The next one reports the error and
        // those after it return null silently, which avoids one message per refused entry.
        if (++entries_ > kMaxObjects) {
            if (entries_ == kMaxObjects + 1)
                ErrorAt(at, "the load makes more than " + std::to_string(kMaxObjects) +
                                " objects (prefabs holding prefabs multiply)");
            return nullptr;
        }
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!IsObjectKey(it.key()))
                ErrorAt(at + "/" + it.key(), "an object has no key '" + it.key() + "'");

        std::string id;
        if (auto v = e.find("id"); v != e.end()) {
            if (v->is_string() && !v->get_ref<const std::string&>().empty())
                id = v->get<std::string>();
            else
                ErrorAt(at + "/id", "an id is a non-empty string, got " + Quote(*v));
        }

        SceneObject* obj = nullptr;
        IdScope* inner = scope;               // where this entry's own field values look up ids
        std::vector<Component*> prefabParts;  // the prefab root's components, open for merging
        auto prefab = e.find("prefab");
        if (prefab != e.end())
            obj = BuildPrefab(*prefab, at + "/prefab", parent, scope, depth, inner, prefabParts);
        else if (auto ov = e.find("overrides"); ov != e.end())
            ErrorAt(at + "/overrides", "overrides belong to prefab instances");
        // A stand-in keeps ids and children of a broken instance, so its errors come alone.
        if (!obj) obj = &world_.CreateUnplaced(id.empty() ? "Object" : id, scene_, parent);
        // An ordinary object got its id as a name when it was created, but a prefab's root arrives
        // with the name from its own file. For an instance the id replaces that, and a "name" key,
        // applied below, replaces the id in turn.
        if (prefab != e.end() && !id.empty()) obj->name = id;

        if (!id.empty()) {
            // Ids go into the scope of the file that holds the entry, not into the prefab's inner
            // scope. Two instances of one prefab therefore do not clash over the ids inside it. On
            // a duplicate the first object keeps the id, and the message gives its place.
            auto [it, fresh] = scope->ids.try_emplace(id, IdScope::Entry{obj, at});
            if (!fresh)
                ErrorAt(at + "/id", "the id '" + id + "' is already used at " +
                                        (it->second.pointer.empty() ? "/" : it->second.pointer));
        }
        ApplyObjectKeys(*obj, e, at);

        if (auto cs = e.find("components"); cs != e.end()) {
            if (!cs->is_array()) {
                ErrorAt(at + "/components", "components are a list, got " + Quote(*cs));
            } else {
                for (size_t i = 0; i < cs->size(); ++i)
                    ReadComponent(*obj, (*cs)[i], at + "/components/" + std::to_string(i), inner,
                                  prefab != e.end() ? &prefabParts : nullptr);
            }
        }
        // Overrides run after the components, so they win over both the prefab and the instance.
        // They run before the children, so their paths are searched while the root holds just what
        // the prefab gave it.
        if (prefab != e.end())
            if (auto ov = e.find("overrides"); ov != e.end())
                ApplyOverrides(*obj, *ov, at + "/overrides", inner);

        if (auto ch = e.find("children"); ch != e.end()) {
            if (!ch->is_array()) {
                ErrorAt(at + "/children", "children are a list, got " + Quote(*ch));
            } else {
                // Children get the scope of this file, not `inner`: they are written here, so
                // their ids must be visible to the rest of the file and do not see the ids inside
                // the prefab.
                for (size_t i = 0; i < ch->size(); ++i)
                    BuildEntry((*ch)[i], at + "/children/" + std::to_string(i), &obj->transform(),
                               scope, depth + 1);
            }
        }
        return obj;
    }

    // Builds the prefab's tree under `parent` in a scope of its own; null when it cannot.
    SceneObject* BuildPrefab(const Json& v, const std::string& at, Transform* parent,
                             IdScope* outer, int depth, IdScope*& inner,
                             std::vector<Component*>& rootParts) {
        if (!v.is_string()) {
            ErrorAt(at, "a prefab is a content path like \"prefabs/tank.json\", got " + Quote(v));
            return nullptr;
        }
        const std::string& written = v.get_ref<const std::string&>();
        // Checked on the path as written, before NormalPath could fold parts of it away.
        if (std::string why = AssetDatabase::CheckPath(written); !why.empty()) {
            ErrorAt(at, why);
            return nullptr;
        }
        const std::string path = NormalPath(written);
        // The stack holds just the prefabs being built at this moment, so using the same prefab
        // twice side by side is fine and only real nesting is refused.
        for (auto& p : prefabStack_)
            if (p == path) {
                ErrorAt(at, "the prefab '" + path + "' contains itself");
                return nullptr;
            }
        if (prefabStack_.size() >= static_cast<size_t>(kMaxPrefabDepth)) {
            ErrorAt(at, "prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) + " levels");
            return nullptr;
        }
        if (!assets_.Exists(path)) {
            ErrorAt(at, "no prefab file " + assets_.Label(path));
            return nullptr;
        }
        auto doc = assets_.CachedJson(path, errors);
        if (!doc) return nullptr;
        // Field values and keys point into this document until pass 2 is over, so a share of it is
        // kept for the life of the builder.
        docs_.push_back(doc);

        scopes_.push_back(std::make_unique<IdScope>());
        // Set here so that the instance's own components and overrides look up ids inside the
        // prefab first. When a check above fails, `inner` stays at the file's scope.
        inner = scopes_.back().get();
        inner->parent = outer;
        // Cuts the 7 characters of "/prefab" off the end: "/objects/4/prefab" becomes
        // "/objects/4". When the root entry of a file is itself an instance, `at` is just
        // "/prefab" and "/" is written. `file` must still be the outer file here, so this comes
        // before UseFile below.
        inner->instance =
            file + ": " + (at.size() > 7 ? at.substr(0, at.size() - 7) : std::string("/"));
        const uint32_t outerFile = fileIndex_;
        UseFile(PushFile(path));
        prefabStack_.push_back(path);
        SceneObject* root = BuildEntry(*doc, "", parent, inner, depth + 1);
        prefabStack_.pop_back();
        // Back to the outer file: the rest of the instance is read next, and its errors and field
        // values belong there.
        UseFile(outerFile);
        // Only components of the root are offered for merging. Components deeper in the prefab are
        // reached through an override's path.
        if (root)
            for (auto& c : root->components()) rootParts.push_back(c.get());
        return root;
    }

    bool ReadVec3(const Json& j, const std::string& at, vec3& out) {
        if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() &&
            j[2].is_number()) {
            out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
            return true;
        }
        ErrorAt(at, "expected [x, y, z], got " + Quote(j));
        return false;
    }

    // name, tag, layer, active and the local pose: of an entry, or of an override's target.
    void ApplyObjectKeys(SceneObject& o, const Json& e, const std::string& at) {
        // Keys that are missing leave the object as it is. That is what lets an instance or an
        // override change one property and keep the others from the prefab. These values are set
        // at once in pass 1, so the last one applied wins.
        if (auto v = e.find("name"); v != e.end()) {
            if (v->is_string())
                o.name = v->get<std::string>();
            else
                ErrorAt(at + "/name", "a name is a string, got " + Quote(*v));
        }
        if (auto v = e.find("tag"); v != e.end()) {
            if (v->is_string())
                o.tag = v->get<std::string>();
            else
                ErrorAt(at + "/tag", "a tag is a string, got " + Quote(*v));
        }
        if (auto v = e.find("layer"); v != e.end()) ReadLayer(o, *v, at + "/layer");
        if (auto v = e.find("active"); v != e.end()) {
            if (v->is_boolean())
                o.SetActive(v->get<bool>());
            else
                ErrorAt(at + "/active", "expected true or false, got " + Quote(*v));
        }
        vec3 p;
        if (auto v = e.find("position"); v != e.end() && ReadVec3(*v, at + "/position", p))
            o.transform().SetLocalPosition(p);
        if (auto v = e.find("rotation"); v != e.end() && ReadVec3(*v, at + "/rotation", p))
            o.transform().SetLocalEulerAngles(p);
        if (auto v = e.find("scale"); v != e.end() && ReadVec3(*v, at + "/scale", p))
            o.transform().SetLocalScale(p);
    }

    void ReadLayer(SceneObject& o, const Json& v, const std::string& at) {
        if (v.is_number_integer()) {
            // An unsigned number too large for int64_t turns negative here and is refused by the
            // range check. A number with a fraction part, even 3.0, is not an integer to the JSON
            // library and ends in the last branch.
            const int64_t n = v.get<int64_t>();
            if (n < 0 || n >= BuildList::kMaxLayers)
                return ErrorAt(at, "layer " + std::to_string(n) + " is not in 0..31");
            o.layer = static_cast<int>(n);
        } else if (v.is_string()) {
            // A negative result means that the name is unknown. The message mentions a build list
            // that failed to load, since the name may then be spelled correctly.
            const int n = layers_.LayerOf(v.get_ref<const std::string&>());
            if (n < 0)
                return ErrorAt(
                    at, "no layer '" + v.get<std::string>() + "' in " +
                            assets_.Label(BuildList::kPath) +
                            (assets_.buildListErrors().empty() ? ""
                                                               : " (the build list did not load)"));
            o.layer = n;
        } else {
            ErrorAt(at, "a layer is a name from the build list or a number 0..31, got " + Quote(v));
        }
    }

    ComponentRecord& RecordOf(Component* c) {
        // The map holds indices because records_ may move its elements as it grows. For the same
        // reason the returned reference is good only until the next new record is added.
        auto [it, fresh] = recordIndex_.try_emplace(c, records_.size());
        if (fresh) records_.push_back({c, c->type(), {}});
        return records_[it->second];
    }

    // Sets a field's value for pass 2; a later value of the same field (an instance over its
    // prefab, an override) replaces the earlier one.
    void SetField(Component* c, const FieldInfo* f, const Json* value, uint32_t base,
                  std::string_view key, IdScope* scope) {
        ComponentRecord& r = RecordOf(c);
        const FieldSet fs{f, value, fileIndex_, base, key, scope};
        for (auto& old : r.fields)
            if (old.field == f) {
                // The whole FieldSet is replaced, not just the value. If a prefab says 5 and the
                // instance says 8, only the 8 is read, an error in it names the instance's file,
                // and a reference in it is looked up from the instance's scope.
                old = fs;
                return;
            }
        r.fields.push_back(fs);
    }

    // The keys of a component entry (or an override's "fields") onto a component.
    void ReadFieldKeys(Component* c, const TypeInfo& type, const Json& keys, const std::string& at,
                       IdScope* scope, bool skipType) {
        // The pointer is stored at the first real field and shared by the others, so an entry
        // without fields adds nothing to bases_.
        uint32_t base = UINT32_MAX;
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            const std::string& key = it.key();
            // In a component entry "type" names the component. Inside an override's "fields" it
            // has no special meaning and is looked up like any other field.
            if (skipType && key == "type") continue;
            // Not a reflected field: it is applied at once instead of being recorded, and a later
            // entry or override simply sets it again.
            if (key == "enabled") {
                if (it->is_boolean())
                    c->SetEnabled(it->get<bool>());
                else
                    ErrorAt(at + "/enabled", "expected true or false, got " + Quote(*it));
                continue;
            }
            const FieldInfo* f = type.FindField(key);
            if (!f) {
                ErrorAt(at + "/" + key, "'" + type.name + "' has no field '" + key + "'");
                continue;
            }
            if (base == UINT32_MAX) base = PushBase(at);
            SetField(c, f, &*it, base, key, scope);
        }
    }

    void ReadComponent(SceneObject& o, const Json& e, const std::string& at, IdScope* scope,
                       std::vector<Component*>* mergeable) {
        if (!e.is_object())
            return ErrorAt(at, "a component entry is {\"type\": \"...\", ...}, got " + Quote(e));
        auto t = e.find("type");
        if (t == e.end() || !t->is_string())
            return ErrorAt(at, "a component entry needs a \"type\"");
        const std::string& typeName = t->get_ref<const std::string&>();
        const TypeInfo* type = Registry::Global().Find(typeName);
        if (!type || !type->isComponent)
            return ErrorAt(at + "/type", "no component type '" + typeName + "'");
        Component* c = nullptr;
        // An instance's entry changes the first component of its type that no earlier entry has
        // claimed. If the prefab's root has one such component and the instance lists two entries,
        // the first merges and the second adds a component. Outside an instance `mergeable` is
        // null and each entry adds its own.
        if (mergeable)
            for (auto& m : *mergeable)
                if (m && m->type() == type) {
                    c = m;
                    m = nullptr;  // a second entry of the type adds a second component
                    break;
                }
        if (!c) {
            if (!type->create)
                return ErrorAt(at + "/type",
                               "'" + typeName + "' cannot be created from scene data");
            // The type's callbackMask is handed over together with the new component.
            c = o.AddComponent(type->create(), type->callbackMask);
        }
        RecordOf(c);  // components without fields keep their place in scene order too
        ReadFieldKeys(c, *type, e, at, scope, true);
    }

    void ApplyOverrides(SceneObject& root, const Json& list, const std::string& at,
                        IdScope* scope) {
        if (!list.is_array()) return ErrorAt(at, "overrides are a list, got " + Quote(list));
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string oat = at + "/" + std::to_string(i);
            const Json& ov = list[i];
            if (!ov.is_object()) {
                ErrorAt(oat,
                        "an override is {\"path\": ..., \"type\": ..., \"fields\": {...}}, got " +
                            Quote(ov));
                continue;
            }
            bool bad = false;
            // Every unknown key is reported before the override is dropped by the `bad` test
            // below, which comes after the path check so that a wrong path is reported as well.
            for (auto it = ov.begin(); it != ov.end(); ++it) {
                const std::string& k = it.key();
                const bool objectKey = k == "name" || k == "tag" || k == "layer" || k == "active" ||
                                       k == "position" || k == "rotation" || k == "scale";
                if (k != "path" && k != "type" && k != "fields" && !objectKey) {
                    ErrorAt(oat + "/" + k, "an override has no key '" + k + "'");
                    bad = true;
                }
            }
            // Without a path, or with an empty one, the override applies to the root of the
            // instance.
            SceneObject* target = &root;
            if (auto p = ov.find("path"); p != ov.end()) {
                if (!p->is_string()) {
                    ErrorAt(oat + "/path", "a path is a string of child names, got " + Quote(*p));
                    continue;
                }
                const std::string& path = p->get_ref<const std::string&>();
                if (!path.empty()) {
                    Transform* t = root.transform().Find(path);
                    if (!t) {
                        ErrorAt(oat + "/path",
                                "'" + root.name + "' has no descendant '" + path + "'");
                        continue;
                    }
                    target = &t->gameObject();
                }
            }
            if (bad) continue;
            // Object keys need no "type": an override may move or rename a descendant without
            // touching a component.
            ApplyObjectKeys(*target, ov, oat);
            auto type = ov.find("type");
            auto fields = ov.find("fields");
            if (type == ov.end()) {
                if (fields != ov.end())
                    ErrorAt(oat + "/type", "an override with fields names the component \"type\"");
                continue;
            }
            if (!type->is_string()) {
                ErrorAt(oat + "/type", "a type is a string, got " + Quote(*type));
                continue;
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const TypeInfo* info = Registry::Global().Find(typeName);
            if (!info || !info->isComponent) {
                ErrorAt(oat + "/type", "no component type '" + typeName + "'");
                continue;
            }
            Component* c = target->GetComponent(typeName);
            if (!c) {
                ErrorAt(oat + "/type", "'" + target->name + "' has no " + typeName);
                continue;
            }
            // Naming a type without fields changes nothing, but the component must still exist.
            if (fields == ov.end()) continue;
            if (!fields->is_object()) {
                ErrorAt(oat + "/fields",
                        "fields are an object {\"Field\": value}, got " + Quote(*fields));
                continue;
            }
            // The values land in the same records as the prefab's own, through SetField, so they
            // replace them before any field is read. `scope` is the instance's inner one, so "#id"
            // here can name an object inside the prefab.
            ReadFieldKeys(c, *c->type(), *fields, oat + "/fields", scope, false);
        }
    }

    // -----------------------------------------------------------------------------------------
    // Pass 2: fields

    void ReadFields() {
        for (auto& r : records_) ReadRecord(r);
    }
    // The fields of one component; how many.
    size_t ReadRecord(ComponentRecord& r) {
        for (auto& f : r.fields) {
            // File, pointer and scope are restored for each field, because the fields of one
            // component can come from different files. The reader reports errors through them, and
            // ResolveLater copies them for pass 3.
            UseFile(f.file);
            At at(*this, bases_[f.base]);
            Scope key(*this, f.key);
            scope_ = f.scope;
            // Component fields take the Component subobject (see reflect_detail::FieldSelf).
            f.field->read(static_cast<void*>(r.component), *f.value, *this);
        }
        return r.fields.size();
    }

    // -----------------------------------------------------------------------------------------
    // Pass 3: references

    // Finds what `text` names, looking in `scope` and then its parents. "" or why not.
    std::string Find(const std::string& text, IdScope* scope, RefTarget& out, bool& open) const {
        // `open` is true only for an id that is missing while open references are allowed. The
        // result is then "" as for success, but `out` is not set, so callers must test `open`
        // first.
        open = false;
        if (text.empty() || text[0] != '#')
            return "'" + text +
                   "' is not a reference; write \"#id\", \"#id/Child\" or \"#id:Type\"";
        // For "#turret/Barrel:Gun" the colon is at 14, so head is the 13 characters
        // "turret/Barrel". The slash at 6 splits it into the id "turret" and the path "Barrel",
        // and "Gun" is the type. Without a colon or a slash the part runs to the end.
        const size_t colon = text.find(':', 1);
        const std::string_view head = std::string_view(text).substr(
            1, colon == std::string::npos ? std::string::npos : colon - 1);
        const size_t slash = head.find('/');
        const std::string id(head.substr(0, slash));
        if (id.empty()) return "'" + text + "' names no id";
        SceneObject* o = nullptr;
        // The innermost scope wins, so an id inside a prefab hides the same id in the file that
        // uses it. An id the prefab lacks is searched for outwards.
        for (IdScope* s = scope; s && !o; s = s->parent)
            if (auto it = s->ids.find(id); it != s->ids.end()) o = it->second.object;
        if (!o) {
            // This covers unknown ids alone. A wrong child path or a missing component on an
            // object that was found remains an error.
            if (options_.allowOpenReferences) {
                open = true;
                return "";
            }
            std::string why = "'" + text + "': no object has the id '" + id + "'";
            // A prefab that reaches out of itself depends on where it is used.
            for (IdScope* s = scope; s; s = s->parent)
                if (!s->instance.empty()) return why + " (in the instance at " + s->instance + ")";
            return why;
        }
        if (slash != std::string_view::npos) {
            const std::string_view path = head.substr(slash + 1);
            // "#id/" with nothing after the slash is refused here and does not fall back to the
            // object itself.
            Transform* t = path.empty() ? nullptr : o->transform().Find(path);
            if (!t)
                return "'" + text + "': '" + o->name + "' has no descendant '" + std::string(path) +
                       "'";
            o = &t->gameObject();
        }
        out.object = o;
        out.component = nullptr;
        if (colon != std::string::npos) {
            const std::string typeName = text.substr(colon + 1);
            const Registry& reg = Registry::Global();
            const TypeInfo* type = reg.Find(typeName);
            if (!type) return "'" + text + "': no type '" + typeName + "'";
            // The object is the whole answer for these two types, so out.component stays null and
            // no component is searched for.
            if (type == reg.Find<SceneObject>() || type == reg.Find<Transform>()) return "";
            if (!type->isComponent)
                return "'" + text + "': '" + typeName + "' is not a component type";
            out.component = o->GetComponent(typeName);
            if (!out.component) return "'" + text + "': '" + o->name + "' has no " + typeName;
        }
        return "";
    }

    void ResolveAll() {
        for (int round = 0; !pending_.empty(); ++round) {
            if (round == kMaxResolveRounds) {
                errors.push_back(file + ": references keep asking for more references; giving up");
                return;
            }
            // Swapped out before the loop because a bind may add to pending_, which would
            // invalidate references into the vector being walked. The rounds are counted as in
            // Step.
            std::vector<Pending> batch;
            batch.swap(pending_);
            for (auto& p : batch) ResolveOne(p);
        }
    }

    void ResolveOne(Pending& p) {
        // Restores the place where the reference was written, both for error messages and for
        // anything the bind queues in turn.
        UseFile(p.file);
        At at(*this, p.pointer);
        scope_ = p.scope;
        RefTarget target;
        bool open = false;
        if (std::string why = Find(p.text, p.scope, target, open); !why.empty()) {
            Error(why);
            return;
        }
        // The bind is not called for an open reference, so whatever the field reader left in place
        // stays.
        if (open) return;
        // The bind checks whether the target suits the field, and returns "" or the reason why
        // not.
        if (std::string why = p.bind(target); !why.empty()) Error("'" + p.text + "': " + why);
    }

    World& world_;
    AssetDatabase& assets_;
    Scene* scene_;
    SceneLoadOptions options_;
    const BuildList& layers_;

    std::vector<std::string> files_;  // labels, "content/prefabs/tank.json"
    uint32_t fileIndex_ = 0;
    std::vector<std::string> bases_;
    // Held by pointer so that scopes keep their addresses while the vector grows: FieldSet,
    // Pending and child scopes refer to them directly.
    std::vector<std::unique_ptr<IdScope>> scopes_;
    IdScope* scope_ = nullptr;
    std::vector<std::shared_ptr<const Json>> docs_;
    std::vector<std::string> prefabStack_;
    std::vector<ComponentRecord> records_;
    std::unordered_map<Component*, size_t> recordIndex_;
    std::vector<Pending> pending_;
    std::vector<SceneObject*> roots_;
    size_t entries_ = 0;  // object entries built, against kMaxObjects

    // Where a build spread over frames stands.
    enum class Phase { Objects, Fields, References, Done };
    Phase phase_ = Phase::Objects;
    const Json* objects_ = nullptr;
    size_t next_ = 0;  // the next object entry, record or reference of the phase
    int round_ = 0;    // reference batches begun
    std::vector<Pending> batch_;
};

SceneBuild::SceneBuild(World& world, AssetDatabase& assets,
                       std::shared_ptr<const nlohmann::json> doc, std::string_view path,
                       Scene* scene, const SceneLoadOptions& options)
    : doc_(std::move(doc)),
      builder_(std::make_unique<SceneBuilder>(world, assets, scene, options)) {
    // The document must not be null. doc_ shares ownership of it because the builder points into
    // it from one Step to the next.
    builder_->BeginScene(*doc_, path);
}

// Defined here, where SceneBuilder is a complete type, as the unique_ptr needs that to delete it.
SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(SliceBudget& budget) {
    if (done_) return true;
    done_ = builder_->Step(budget);
    return done_;
}

float SceneBuild::progress() const {
    return builder_->progress();
}

LoadResult SceneBuild::Finish() {
    // To be called after Step has returned true. Stopping earlier would leave fields unread and
    // references unbound.
    return builder_->Finish();
}

LoadResult LoadSceneJson(World& world, AssetDatabase& assets, const nlohmann::json& doc,
                         std::string_view path, Scene* scene, const SceneLoadOptions& options) {
    // The builder lives for this call alone, so a document passed by reference is enough.
    SceneBuilder b(world, assets, scene, options);
    return b.LoadScene(doc, path);
}

LoadResult LoadSceneFile(World& world, AssetDatabase& assets, std::string_view path, Scene* scene,
                         const SceneLoadOptions& options) {
    LoadResult r;
    // Reading and parsing problems go straight into r.errors, and no builder is made when there is
    // no document.
    auto doc = assets.ReadJson(path, r.errors);
    if (!doc) return r;
    return LoadSceneJson(world, assets, *doc, path, scene, options);
}

LoadResult LoadSceneText(World& world, AssetDatabase& assets, std::string_view text,
                         std::string_view path, Scene* scene, const SceneLoadOptions& options) {
    LoadResult r;
    // Checked before parsing, so oversized text costs no parse. Text of exactly the limit is
    // accepted. `path` only labels messages here, as nothing is read from disk for the text
    // itself.
    if (text.size() > AssetDatabase::kMaxFileBytes) {
        r.errors.push_back(assets.Label(path) +
                           ": the text is larger than the 8 MB a content file may be");
        return r;
    }
    auto doc = AssetDatabase::ParseJson(text, assets.Label(path), r.errors);
    if (!doc) return r;
    return LoadSceneJson(world, assets, *doc, path, scene, options);
}

LoadResult LoadPrefabFile(World& world, AssetDatabase& assets, std::string_view path, Scene* scene,
                          const SceneLoadOptions& options) {
    LoadResult r;
    // The local `doc` keeps the top-level prefab alive during the load: docs_ holds just the
    // prefabs nested inside it.
    auto doc = assets.CachedJson(path, r.errors);
    if (!doc) return r;
    SceneBuilder b(world, assets, scene, options);
    return b.LoadPrefab(*doc, path);
}
