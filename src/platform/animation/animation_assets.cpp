// Clip and controller assets: reading their JSON with located errors, and the caches by path.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/state_hook.h"
#include "platform/reflect/codecs.h"
#include "platform/scene/asset_database.h"

namespace {

// Turns JSON into shared, read-only clips and controllers. The Load functions look in the cache
// first, then read the asset and store it only if no error was recorded; the Parse functions run
// the same readers on given text and leave the caches alone. Readers go on after an error so that
// one run gathers as many as it can, and a single error discards the whole asset. Names become
// indices as they are read, so parameters must come before layers and states before transitions. A
// controller gets its clips through LoadClip, so controllers naming the same path share one clip.
struct Caches {
    std::string root;
    std::unordered_map<std::string, AnimationClipRef> clips;
    std::unordered_map<std::string, AnimatorControllerRef> controllers;
};
// A function-local static is built on first use, so assets can be requested from other static
// initialisers whatever order those run in.
Caches& caches() {
    static Caches c;
    return c;
}

// Members of an object, each read only when present; `required` ones report their absence.
class Reader {
  public:
    explicit Reader(LoadContext& ctx) : ctx_(ctx) {}

    // The error lands on whatever location the open scopes describe, so callers open the scope of
    // an element before checking it and then simply skip it on false.
    bool Object(const Json& j) {
        if (j.is_object()) return true;
        ctx_.Error("expected an object, got " + j.dump());
        return false;
    }
    // An absent list is a silent false, while a value of another type is reported here. A caller
    // that requires the list has to report absence itself, and must not report a wrong type a
    // second time.
    bool Array(const Json& j, std::string_view key) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (it->is_array()) return true;
        LoadContext::Scope s(ctx_, key);
        ctx_.Error("expected a list, got " + it->dump());
        return false;
    }
    // False means either absent or unreadable, and callers that care about the difference check
    // for the key themselves. An absent key leaves `out` as it was, which is how the defaults of
    // the structs survive.
    template <class T>
    bool Get(const Json& j, std::string_view key, T& out, bool required = false) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) ctx_.Error("'" + std::string(key) + "' is missing");
            return false;
        }
        LoadContext::Scope s(ctx_, key);
        // Errors pile up over the whole asset, so success is judged by whether this read added
        // any. With two earlier errors and still two afterwards, the read succeeded.
        const size_t before = ctx_.errors.size();
        Codec<T>::Read(out, *it, ctx_);
        return ctx_.errors.size() == before;
    }

  private:
    LoadContext& ctx_;
};

template <class Key>
void SortKeys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// On false `t` may still hold the out-of-range value, so callers must go by the result and not
// store the key.
bool ReadTime(Reader& rd, const Json& j, float& t, LoadContext& ctx) {
    if (!rd.Get(j, "time", t, true)) return false;
    if (t < 0 || t > 1) {
        LoadContext::Scope s(ctx, "time");
        ctx.Error("a normalized time lies in 0..1, got " + j["time"].dump());
        return false;
    }
    return true;
}

// The order of the tests picks the stored type: 3 becomes an int, while 3.0 is not an integer in
// JSON terms and becomes a float. An integer beyond plus or minus 2147483647 falls through to the
// float test. Null gives an empty value without an error.
Value ReadArg(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer() && std::abs(j.get<double>()) <= 2147483647.0)
        return static_cast<int>(j.get<int64_t>());
    if (j.is_number() && reflect_detail::FitsFloat(j)) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    ctx.Error("an event argument is a bool, a number or a string, got " + j.dump());
    return {};
}

void ReadClip(AnimationClip& clip, const Json& j, LoadContext& ctx) {
    Reader rd(ctx);
    if (!rd.Object(j)) return;
    // The length must be positive because ControllerState::Length falls back on it when the
    // weights add up to nothing.
    if (rd.Get(j, "length", clip.length, true) && !(clip.length > 0)) {
        LoadContext::Scope s(ctx, "length");
        ctx.Error("a clip lasts more than 0 seconds");
    }
    rd.Get(j, "loop", clip.loop);
    if (rd.Array(j, "rootMotion")) {
        LoadContext::Scope s(ctx, "rootMotion");
        const Json& keys = j["rootMotion"];
        for (size_t i = 0; i < keys.size(); ++i) {
            LoadContext::Scope si(ctx, i);
            if (!rd.Object(keys[i])) continue;
            AnimationClip::PositionKey k{0, vec3(0)};
            // The time is checked first and its result kept, instead of skipping the key at once,
            // so that a key with a bad time and a bad position reports both.
            const bool timed = ReadTime(rd, keys[i], k.time, ctx);
            if (rd.Get(keys[i], "position", k.position, true) && timed)
                clip.rootMotion.push_back(k);
        }
        SortKeys(clip.rootMotion);
    }
    if (rd.Array(j, "events")) {
        LoadContext::Scope s(ctx, "events");
        const Json& events = j["events"];
        for (size_t i = 0; i < events.size(); ++i) {
            LoadContext::Scope si(ctx, i);
            if (!rd.Object(events[i])) continue;
            AnimationEvent e;
            bool ok = ReadTime(rd, events[i], e.time, ctx);
            // `&=` evaluates its right side even when the time has failed, so a missing function
            // name is still reported.
            ok &= rd.Get(events[i], "function", e.function, true);
            // An empty string reads without error and needs its own test. Testing `ok` first
            // avoids a second message for a name that was missing altogether.
            if (ok && e.function.empty()) {
                LoadContext::Scope sf(ctx, "function");
                ctx.Error("an event names the operation it calls");
                ok = false;
            }
            // The argument is checked even for an event that is already rejected. A bad one does
            // not clear `ok`, but its error still fails the whole clip.
            if (auto it = events[i].find("arg"); it != events[i].end()) {
                LoadContext::Scope sa(ctx, "arg");
                e.arg = ReadArg(*it, ctx);
            }
            if (ok) clip.events.push_back(std::move(e));
        }
        SortKeys(clip.events);
    }
    if (auto it = j.find("bones"); it != j.end()) {
        LoadContext::Scope s(ctx, "bones");
        if (!it->is_object())
            return ctx.Error("expected bone names and their keys, got " + it->dump());
        for (auto b = it->begin(); b != it->end(); ++b) {
            LoadContext::Scope sb(ctx, b.key());
            if (!b->is_array()) {
                ctx.Error("expected a list of keys, got " + b->dump());
                continue;
            }
            // Rotations and positions are kept in separate lists because a bone may have them at
            // different times, and each list is sorted and sampled on its own.
            AnimationClip::BoneCurve curve{b.key(), {}, {}};
            for (size_t i = 0; i < b->size(); ++i) {
                LoadContext::Scope si(ctx, i);
                const Json& key = (*b)[i];
                if (!rd.Object(key)) continue;
                float time = 0;
                const bool timed = ReadTime(rd, key, time, ctx);
                // One JSON key can feed both lists. Each part is added only if it is present,
                // readable and timed, so a key with just a rotation does not pull the bone's
                // position to zero.
                const bool turns = key.contains("rotation"), moves = key.contains("position");
                if (!turns && !moves) {
                    ctx.Error("a bone key has a 'rotation', a 'position' or both");
                    continue;
                }
                AnimationClip::RotationKey r{time, math::kIdentity};
                if (turns && rd.Get(key, "rotation", r.rotation) && timed) curve.keys.push_back(r);
                AnimationClip::PositionKey p{time, vec3(0)};
                if (moves && rd.Get(key, "position", p.position) && timed)
                    curve.positions.push_back(p);
            }
            SortKeys(curve.keys);
            // This has to follow the sort: each arc belongs to a key and its next neighbour, and
            // reordering afterwards would leave keys with arcs to the wrong rotation.
            AnimationClip::PrepareArcs(curve.keys);
            SortKeys(curve.positions);
            // A bone without usable keys leaves no curve, so it does not enter the layer's bone
            // list in IndexBones either.
            if (!curve.keys.empty() || !curve.positions.empty())
                clip.bones.push_back(std::move(curve));
        }
    }
}

// Names match exactly, including case, and `out` is left untouched when none does.
bool ParseParameterType(const std::string& s, ParameterType& out) {
    static const std::pair<const char*, ParameterType> kTypes[] = {
        {"bool", ParameterType::Bool},
        {"float", ParameterType::Float},
        {"int", ParameterType::Int},
        {"trigger", ParameterType::Trigger}};
    // The comma assigns the type and then yields true, so a match both fills `out` and ends the
    // search.
    for (auto& [name, type] : kTypes)
        if (s == name) return out = type, true;
    return false;
}

bool ParseMode(const std::string& s, ConditionMode& out) {
    static const std::pair<const char*, ConditionMode> kModes[] = {
        {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
        {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
        {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual}};
    for (auto& [name, mode] : kModes)
        if (s == name) return out = mode, true;
    return false;
}

// `ok` is shared with the transition being read: this function may clear it but does not set it,
// so an earlier failure is kept.
void ReadCondition(const AnimatorController& c, TransitionCondition& cond, const Json& j,
                   LoadContext& ctx, bool& ok) {
    Reader rd(ctx);
    if (!rd.Object(j)) return void(ok = false);
    std::string param, mode;
    const bool named = rd.Get(j, "parameter", param, true);
    // The mode is read before `named` is tested, so a condition lacking both members gets both
    // errors.
    if (!rd.Get(j, "mode", mode, true) || !named) return void(ok = false);
    auto it = std::find_if(c.parameters.begin(), c.parameters.end(),
                           [&](const ControllerParameter& p) { return p.name == param; });
    if (it == c.parameters.end()) {
        LoadContext::Scope s(ctx, "parameter");
        ctx.Error("no parameter named '" + param + "'");
        return void(ok = false);
    }
    // The position in the list stands for the name from here on, so parameters must not be
    // reordered or removed once conditions refer to them.
    cond.parameter = static_cast<int>(it - c.parameters.begin());
    if (!ParseMode(mode, cond.mode)) {
        LoadContext::Scope s(ctx, "mode");
        ctx.Error("'" + mode + "' is not a condition (If, IfNot, Greater, Less, Equals, NotEqual)");
        return void(ok = false);
    }
    const bool flag = it->type == ParameterType::Bool || it->type == ParameterType::Trigger;
    const bool flagMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
    // Flags and numbers take different modes. A float parameter with If gives flag false and
    // flagMode true, which is refused, as is a trigger with Greater.
    if (flag != flagMode) {
        LoadContext::Scope s(ctx, "mode");
        ctx.Error(flag ? "'" + param + "' is a bool or trigger: use If or IfNot"
                       : "'" + param +
                             "' is a number: compare it with Greater, Less, Equals or NotEqual");
        return void(ok = false);
    }
    // Only number comparisons need a threshold; for a bool or trigger one in the file is not even
    // read.
    if (!flag && !rd.Get(j, "threshold", cond.threshold, true)) ok = false;
}

// ReadMotion starts at depth 1, so eight nested levels pass and the ninth is refused. This also
// bounds the recursion.
constexpr int kMaxTreeDepth = 8;  // trees in trees

// Null has two meanings: no 'clip' member, which is not an error here, or a clip that failed to
// load, which is. The clip's own message is recorded at this place in the controller, so a broken
// clip fails every controller that names it.
AnimationClipRef ReadClipPath(const Json& j, LoadContext& ctx) {
    std::string path;
    Reader rd(ctx);
    if (!rd.Get(j, "clip", path)) return nullptr;
    std::string error;
    AnimationClipRef clip = AnimationAssets::LoadClip(path, error);
    if (!clip) {
        LoadContext::Scope s(ctx, "clip");
        ctx.Error(error);
    }
    return clip;
}

// The float parameter a tree reads; -1 (and an error) for any other name.
int BlendParameter(const AnimatorController& c, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) {
        ctx.Error("expected the name of a float parameter, got " + j.dump());
        return -1;
    }
    const std::string name = j.get<std::string>();
    for (size_t i = 0; i < c.parameters.size(); ++i)
        if (c.parameters[i].name == name) {
            // The index is what the tree keeps; callers treat anything below zero as already
            // reported.
            if (c.parameters[i].type == ParameterType::Float) return static_cast<int>(i);
            ctx.Error("'" + name + "' is not a float parameter: a blend tree reads floats");
            return -1;
        }
    ctx.Error("no parameter named '" + name + "'");
    return -1;
}

// `leaves` is one list for the whole tree, filled depth first, and every clip child stores its
// slot in it. That slot is also its place in the weights that ControllerState::LeafWeights writes.
// On failure the list may be partly filled, and the caller has to clear it.
std::shared_ptr<BlendTree> ReadBlendTree(const AnimatorController& c, const Json& j,
                                         LoadContext& ctx, int depth,
                                         std::vector<AnimationClipRef>& leaves) {
    Reader rd(ctx);
    if (!rd.Object(j)) return nullptr;
    if (depth > kMaxTreeDepth) {
        ctx.Error("blend trees nest deeper than " + std::to_string(kMaxTreeDepth) + " levels");
        return nullptr;
    }
    auto tree = std::make_shared<BlendTree>();
    // From here on most faults only clear `ok`, so the children are still read and report their
    // own errors before the tree is given up.
    bool ok = true;
    std::string type;
    if (!rd.Get(j, "type", type, true)) return nullptr;
    static const std::pair<const char*, BlendTree::Type> kTypes[] = {
        {"Simple1D", BlendTree::Type::Simple1D},
        {"SimpleDirectional2D", BlendTree::Type::SimpleDirectional2D},
        {"FreeformCartesian2D", BlendTree::Type::FreeformCartesian2D}};
    auto known = std::find_if(std::begin(kTypes), std::end(kTypes),
                              [&](const auto& k) { return type == k.first; });
    if (known == std::end(kTypes)) {
        LoadContext::Scope s(ctx, "type");
        ctx.Error("'" + type +
                  "' is not a blend tree (Simple1D, SimpleDirectional2D, FreeformCartesian2D)");
        return nullptr;
    }
    tree->type = known->second;
    const bool twoD = tree->type != BlendTree::Type::Simple1D;
    if (!twoD) {
        if (auto it = j.find("parameter"); it == j.end()) {
            ctx.Error("'parameter' is missing");
            ok = false;
        } else {
            LoadContext::Scope s(ctx, "parameter");
            tree->parameterX = BlendParameter(c, *it, ctx);
            ok &= tree->parameterX >= 0;
        }
    } else {
        auto it = j.find("parameters");
        if (it == j.end()) {
            ctx.Error("'parameters' is missing");
            ok = false;
        } else {
            LoadContext::Scope s(ctx, "parameters");
            if (!it->is_array() || it->size() != 2) {
                ctx.Error("expected two float parameters [x, y], got " + it->dump());
                ok = false;
            } else {
                {
                    // The inner block closes this scope before the second one opens; otherwise an
                    // error in the y parameter would be located inside the x entry.
                    LoadContext::Scope s0(ctx, size_t(0));
                    tree->parameterX = BlendParameter(c, (*it)[0], ctx);
                }
                LoadContext::Scope s1(ctx, size_t(1));
                tree->parameterY = BlendParameter(c, (*it)[1], ctx);
                ok &= tree->parameterX >= 0 && tree->parameterY >= 0;
            }
        }
    }
    if (!rd.Array(j, "children") || j["children"].empty()) {
        // A value that is not a list was already reported by Array, so only an absent or empty
        // list is reported here. `contains` comes first because indexing a const object with a
        // missing key is not allowed.
        if (!j.contains("children") || j["children"].is_array())
            ctx.Error("a blend tree has at least one child ('children')");
        return nullptr;
    }
    LoadContext::Scope sc(ctx, "children");
    const Json& children = j["children"];
    // Keeps threshold and position together with their child, so that sorting moves all three at
    // once.
    struct Entry {
        BlendTree::Child child;
        float threshold = 0;
        vec2 position{0};
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < children.size(); ++i) {
        LoadContext::Scope si(ctx, i);
        const Json& cj = children[i];
        if (!rd.Object(cj)) {
            ok = false;
            continue;
        }
        Entry e;
        const bool hasClip = cj.contains("clip"), hasTree = cj.contains("blendTree");
        // Equal flags mean both or neither, and each is refused with its own message.
        if (hasClip == hasTree) {
            ctx.Error(hasClip ? "a child is a clip or a blend tree, not both"
                              : "a child names a 'clip' or a 'blendTree'");
            ok = false;
        } else if (hasClip) {
            e.child.clip = ReadClipPath(cj, ctx);
            // The slot is taken before the push, so the first clip gets 0 and the next 1. It
            // travels with the child, and the later sort by threshold therefore does not disturb
            // it.
            e.child.leaf = static_cast<int>(leaves.size());
            leaves.push_back(e.child.clip);
            ok &= e.child.clip != nullptr;
        } else {
            LoadContext::Scope st(ctx, "blendTree");
            e.child.tree = ReadBlendTree(c, cj["blendTree"], ctx, depth + 1, leaves);
            ok &= e.child.tree != nullptr;
        }
        if (!twoD) {
            ok &= rd.Get(cj, "threshold", e.threshold, true);
        } else if (rd.Get(cj, "position", e.position, true)) {
            // Positions are compared exactly with the children read so far, so the error falls on
            // the later of the two. Simple1D accepts equal thresholds and keeps them in file
            // order.
            for (const Entry& other : entries)
                if (other.position == e.position) {
                    LoadContext::Scope sp(ctx, "position");
                    ctx.Error("two children at the same position");
                    ok = false;
                }
        } else {
            ok = false;
        }
        entries.push_back(std::move(e));
    }
    if (!ok) return nullptr;
    // One axis reads its children in threshold order, whatever order the file lists them in.
    if (!twoD)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.threshold < b.threshold; });
    // Sibling trees can use the same scratch space in turn, so only the largest need counts, not
    // the sum. Three children, two of them trees needing 2 and 4, give 3 + 4 = 7.
    int below = 0;
    for (Entry& e : entries) {
        // Must be read before the child is moved out of the entry below.
        if (e.child.tree) below = std::max(below, e.child.tree->scratchSize);
        // Both lists are filled for every type, so thresholds, positions and children share one
        // index; the one the type does not use just holds zeros.
        tree->thresholds.push_back(e.threshold);
        tree->positions.push_back(e.position);
        tree->children.push_back(std::move(e.child));
    }
    tree->scratchSize = static_cast<int>(tree->children.size()) + below;
    return tree;
}

// A state's motion: a clip, a blend tree, or nothing.
void ReadMotion(const AnimatorController& c, ControllerState& st, const Json& j, LoadContext& ctx) {
    const bool hasTree = j.contains("blendTree");
    if (hasTree && j.contains("clip")) {
        ctx.Error("a state plays a 'clip' or a 'blendTree', not both");
        return;
    }
    if (!hasTree) {
        // A state without a clip is allowed: it gets no leaves, and its loop flag comes out false.
        st.clip = ReadClipPath(j, ctx);
        if (st.clip) st.leaves.push_back(st.clip);
    } else {
        LoadContext::Scope s(ctx, "blendTree");
        st.tree = ReadBlendTree(c, j["blendTree"], ctx, 1, st.leaves);
        // A failed tree may have left null clips behind, and IndexBones dereferences every leaf.
        if (!st.tree) st.leaves.clear();
    }
    // A state loops when everything it plays does, unless it says otherwise.
    st.loop = !st.leaves.empty() &&
              std::all_of(st.leaves.begin(), st.leaves.end(),
                          [](const AnimationClipRef& clip) { return clip && clip->loop; });
}

// The layer's bones, and for every clip of every state where its curve of each bone is.
void IndexBones(ControllerLayer& layer) {
    // Collects the union of bone names in the order they are first met. `bonesMove` runs parallel
    // to it and becomes 1 as soon as one clip has position keys for that bone.
    for (const ControllerState& st : layer.states)
        for (const AnimationClipRef& clip : st.leaves)
            for (const AnimationClip::BoneCurve& curve : clip->bones) {
                auto it = std::find(layer.bones.begin(), layer.bones.end(), curve.bone);
                if (it == layer.bones.end()) {
                    layer.bones.push_back(curve.bone);
                    layer.bonesMove.push_back(0);
                    // The push may reallocate the list and invalidate `it`, which is needed again
                    // just below.
                    it = layer.bones.end() - 1;
                }
                if (!curve.positions.empty()) layer.bonesMove[it - layer.bones.begin()] = 1;
            }
    for (ControllerState& st : layer.states) {
        // One row per leaf and one column per layer bone, holding the index of the curve or -1 for
        // none. With layer bones Hip and Arm, a clip that only has an Arm curve gets the row -1,
        // 0.
        st.leafCurves.assign(st.leaves.size(), std::vector<int>(layer.bones.size(), -1));
        for (size_t l = 0; l < st.leaves.size(); ++l) {
            const auto& curves = st.leaves[l]->bones;
            for (size_t b = 0; b < layer.bones.size(); ++b)
                for (size_t k = 0; k < curves.size(); ++k)
                    if (curves[k].bone == layer.bones[b]) st.leafCurves[l][b] = static_cast<int>(k);
        }
    }
}

// Gives the state's index, -1 for "Any" where that is allowed, or -2 once an error is recorded.
// Where allowed, "Any" wins over a state of that name.
int StateIndex(const ControllerLayer& layer, const Json& j, std::string_view key, bool allowAny,
               LoadContext& ctx) {
    std::string name;
    Reader rd(ctx);
    if (!rd.Get(j, key, name, true)) return -2;
    if (allowAny && name == "Any") return -1;
    const int i = layer.FindState(name);
    if (i < 0) {
        LoadContext::Scope s(ctx, key);
        ctx.Error("no state named '" + name + "' in this layer");
        return -2;
    }
    return i;
}

void ReadLayer(const AnimatorController& c, ControllerLayer& layer, const Json& j,
               LoadContext& ctx) {
    Reader rd(ctx);
    if (!rd.Object(j)) return;
    rd.Get(j, "name", layer.name);
    if (!rd.Array(j, "states") || j["states"].empty()) {
        // Absent and empty lists get separate messages at separate places; a value of the wrong
        // type falls through both because Array has reported it.
        if (!j.contains("states"))
            ctx.Error("a layer has at least one state ('states')");
        else if (j["states"].is_array()) {
            LoadContext::Scope s(ctx, "states");
            ctx.Error("a layer has at least one state");
        }
        return;
    }
    {
        // The block ends the "states" scope, so errors in the default state and the transitions
        // are not located under it.
        LoadContext::Scope s(ctx, "states");
        const Json& states = j["states"];
        for (size_t i = 0; i < states.size(); ++i) {
            LoadContext::Scope si(ctx, i);
            ControllerState st;
            if (!rd.Object(states[i])) continue;
            // The lookup runs before the new state is added, so it cannot find itself.
            if (rd.Get(states[i], "name", st.name, true) && layer.FindState(st.name) >= 0) {
                LoadContext::Scope sn(ctx, "name");
                ctx.Error("a second state named '" + st.name + "'");
            }
            ReadMotion(c, st, states[i], ctx);
            rd.Get(states[i], "speed", st.speed);
            // Must come after ReadMotion, which derives the flag from the clips; an absent member
            // then leaves the derived value standing.
            rd.Get(states[i], "loop", st.loop);
            if (rd.Array(states[i], "hooks")) {
                LoadContext::Scope sh(ctx, "hooks");
                const Json& hooks = states[i]["hooks"];
                for (size_t h = 0; h < hooks.size(); ++h) {
                    LoadContext::Scope shi(ctx, h);
                    HookSpec spec;
                    if (!rd.Object(hooks[h]) || !rd.Get(hooks[h], "type", spec.type, true))
                        continue;
                    spec.fields = hooks[h];
                    // The type chooses the hook and is not one of its fields, so it is taken out
                    // of the copy before Create sees it.
                    spec.fields.erase("type");
                    // Made once here so a wrong type or field is reported with the file.
                    if (state_hooks::Create(spec.type, spec.fields, ctx))
                        st.hooks.push_back(std::move(spec));
                }
            }
            layer.states.push_back(std::move(st));
        }
        // Waits until all states are in, because the rows of each state are as long as the
        // finished bone list.
        IndexBones(layer);
    }
    if (auto it = j.find("defaultState"); it != j.end()) {
        const int d = StateIndex(layer, j, "defaultState", false, ctx);
        if (d >= 0) layer.defaultState = d;
    }
    if (rd.Array(j, "transitions")) {
        LoadContext::Scope s(ctx, "transitions");
        const Json& list = j["transitions"];
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope si(ctx, i);
            const Json& tj = list[i];
            if (!rd.Object(tj)) continue;
            StateTransition t;
            const int from = StateIndex(layer, tj, "from", true, ctx);
            const int to = StateIndex(layer, tj, "to", false, ctx);
            // "Any" is a valid source but not a valid target, hence the different lower limits.
            bool ok = from >= -1 && to >= 0;
            t.from = from;
            // Keeps the index non-negative after a failed lookup; `ok` is false then and the
            // transition is dropped.
            t.to = std::max(to, 0);
            rd.Get(tj, "hasExitTime", t.hasExitTime);
            // Zero is accepted and there is no upper limit, so an exit time beyond 1 passes too.
            if (rd.Get(tj, "exitTime", t.exitTime) && t.exitTime < 0) {
                LoadContext::Scope se(ctx, "exitTime");
                ctx.Error("an exit time is not negative");
                ok = false;
            }
            if (rd.Get(tj, "duration", t.duration) && t.duration < 0) {
                LoadContext::Scope sd(ctx, "duration");
                ctx.Error("a cross-fade lasts 0 seconds or more");
                ok = false;
            }
            if (rd.Array(tj, "conditions")) {
                LoadContext::Scope sc(ctx, "conditions");
                const Json& conds = tj["conditions"];
                for (size_t k = 0; k < conds.size(); ++k) {
                    LoadContext::Scope sk(ctx, k);
                    TransitionCondition cond;
                    ReadCondition(c, cond, conds[k], ctx, ok);
                    t.conditions.push_back(cond);
                }
            }
            // With neither conditions nor an exit time nothing would decide when to leave the
            // state. `ok` is tested first so that a transition already refused gets no second
            // message.
            if (ok && t.conditions.empty() && !t.hasExitTime) {
                ctx.Error("a transition needs conditions or an exit time");
                ok = false;
            }
            if (ok) layer.transitions.push_back(std::move(t));
        }
    }
}

void ReadController(AnimatorController& c, const Json& j, LoadContext& ctx) {
    Reader rd(ctx);
    if (!rd.Object(j)) return;
    if (rd.Array(j, "parameters")) {
        LoadContext::Scope s(ctx, "parameters");
        const Json& params = j["parameters"];
        for (size_t i = 0; i < params.size(); ++i) {
            LoadContext::Scope si(ctx, i);
            if (!rd.Object(params[i])) continue;
            ControllerParameter p;
            std::string type;
            const bool named = rd.Get(params[i], "name", p.name, true);
            if (!rd.Get(params[i], "type", type, true) || !named) continue;
            if (!ParseParameterType(type, p.type)) {
                LoadContext::Scope st(ctx, "type");
                ctx.Error("'" + type + "' is not a parameter type (bool, float, int, trigger)");
                continue;
            }
            // All types share one float default, but each is read as its own type first, so that a
            // bool given for an int is judged by the int codec. True becomes 1, false 0, and an
            // int is converted, exactly so up to 16777216.
            if (params[i].contains("default")) {
                switch (p.type) {
                    case ParameterType::Bool:
                    case ParameterType::Trigger: {
                        bool b = false;
                        rd.Get(params[i], "default", b);
                        p.defaultValue = b ? 1.0f : 0.0f;
                        break;
                    }
                    case ParameterType::Int: {
                        int n = 0;
                        rd.Get(params[i], "default", n);
                        p.defaultValue = static_cast<float>(n);
                        break;
                    }
                    case ParameterType::Float:
                        rd.Get(params[i], "default", p.defaultValue);
                        break;
                }
            }
            c.parameters.push_back(std::move(p));
        }
    }
    if (!rd.Array(j, "layers") || j["layers"].empty()) {
        if (!j.contains("layers") || j["layers"].is_array())
            ctx.Error("a controller has at least one layer ('layers')");
        return;
    }
    LoadContext::Scope s(ctx, "layers");
    const Json& layers = j["layers"];
    for (size_t i = 0; i < layers.size(); ++i) {
        LoadContext::Scope si(ctx, i);
        // The layer is added first and filled in place. The reference stays valid because
        // ReadLayer adds no layers, only reads the controller's parameters.
        c.layers.emplace_back();
        ReadLayer(c, c.layers.back(), layers[i], ctx);
    }
}

// Unlike Load, this leaves the asset's `path` unset, because the text has no place in the content.
// `label` only serves to name the source in messages.
template <class T, class ReadFn>
std::shared_ptr<const T> Parse(std::string_view text, const std::string& label, std::string& error,
                               ReadFn read) {
    std::vector<std::string> errors;
    auto json = AssetDatabase::ParseJson(text, label, errors);
    if (!json) {
        // Covers a parser that fails without giving a message, so a null result still comes with a
        // text.
        error = errors.empty() ? label + ": unreadable" : errors.front();
        return nullptr;
    }
    PlainLoadContext ctx;
    ctx.file = label;
    auto asset = std::make_shared<T>();
    read(*asset, *json, ctx);
    if (ctx.failed()) {
        error = ctx.errors.front();
        // The caller gets one string: the first error and a count of the others, so three errors
        // end in "(and 2 more)".
        if (ctx.errors.size() > 1)
            error += " (and " + std::to_string(ctx.errors.size() - 1) + " more)";
        return nullptr;
    }
    return asset;
}

template <class T, class ReadFn>
std::shared_ptr<const T> Load(std::unordered_map<std::string, std::shared_ptr<const T>>& cache,
                              std::string_view path, std::string& error, ReadFn read) {
    const std::string key(path);
    // The key is the path exactly as given, so two spellings of one path make two entries. A hit
    // leaves `error` as it was.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    AssetDatabase db(AnimationAssets::ContentRoot());
    auto json = db.ReadAsset(path, error);
    if (!json) return nullptr;
    PlainLoadContext ctx;
    ctx.file = db.Label(path);
    auto asset = std::make_shared<T>();
    asset->path = key;
    read(*asset, *json, ctx);
    // A failure is not cached, so the next call reads the file again. Clips that a failed
    // controller loaded successfully stay in their own cache.
    if (ctx.failed()) {
        error = ctx.errors.front();
        if (ctx.errors.size() > 1)
            error += " (and " + std::to_string(ctx.errors.size() - 1) + " more)";
        return nullptr;
    }
    cache[key] = asset;
    return asset;
}

}  // namespace

// Holds the first key before its time and the last key after its own, and blends linearly in
// between. With x = 0 at 0.2 and x = 4 at 0.6, t = 0.3 gives a fraction of 0.1 / 0.4 = 0.25 and x
// = 1. No keys give zero.
vec3 AnimationClip::Sample(const std::vector<PositionKey>& keys, float t) {
    if (keys.empty()) return vec3(0);
    t = math::Clamp01(t);
    if (t <= keys.front().time) return keys.front().position;
    for (size_t i = 1; i < keys.size(); ++i) {
        const PositionKey& b = keys[i];
        if (t <= b.time) {
            const PositionKey& a = keys[i - 1];
            const float span = b.time - a.time;
            return span > 0 ? math::Lerp(a.position, b.position, (t - a.time) / span) : b.position;
        }
    }
    return keys.back().position;
}

vec3 AnimationClip::RootPosition(float t) const {
    return Sample(rootMotion, t);
}

// Travel since the start of the clip, so a path that does not begin at zero causes no jump. When
// looping, each completed pass adds the full travel: moving evenly from 0 to 2, time 2.25 gives 2
// * 2 + 0.5 = 4.5. Without looping, Sample clamps the time and the result stays at 2.
vec3 AnimationClip::RootOffset(float normalizedTime, bool looping) const {
    if (rootMotion.empty()) return vec3(0);
    const vec3 start = RootPosition(0);
    if (!looping) return RootPosition(normalizedTime) - start;
    // floor, not truncation, keeps the remainder in 0..1 for negative times too: -0.25 is pass -1
    // with 0.75 left.
    const float passes = std::floor(normalizedTime);
    return passes * (RootPosition(1) - start) + RootPosition(normalizedTime - passes) - start;
}

// Needs no clamp, since times outside the keys return the first or last rotation. No keys give the
// identity.
quat AnimationClip::Sample(const std::vector<RotationKey>& keys, float t) {
    if (keys.empty()) return math::kIdentity;
    if (t <= keys.front().time) return keys.front().rotation;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const RotationKey& a = keys[i - 1];
            const float span = keys[i].time - a.time;
            if (!(span > 0)) return keys[i].rotation;
            const float u = (t - a.time) / span;
            // The target prepared by PrepareArcs is used if there is one; keys that did not go
            // through it are blended straight towards the next rotation.
            return a.hasArc ? math::Slerp(a.rotation, a.arc, u)
                            : math::Slerp(a.rotation, keys[i].rotation, u);
        }
    }
    return keys.back().rotation;
}

// Expects sorted keys, and has to run again if their order or rotations change. The last key has
// no successor and gets no arc. Writing the bound as `i + 1 < size` also keeps an empty list from
// wrapping around.
void AnimationClip::PrepareArcs(std::vector<RotationKey>& keys) {
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        keys[i].arc = math::Arc(keys[i].rotation, keys[i + 1].rotation);
        keys[i].hasArc = true;
    }
}

// `out` needs room for one float per leaf and `scratch` for the tree's scratchSize; a single clip
// ignores `scratch` and takes the full weight. Clearing first matters because the tree need not
// write every leaf. A state without leaves writes nothing.
void ControllerState::LeafWeights(const float* params, float* out, float* scratch) const {
    std::fill(out, out + leaves.size(), 0.0f);
    if (tree)
        tree->LeafWeights(params, 1, out, scratch);
    else if (!leaves.empty())
        out[0] = 1;
}

// The weighted mean of the clip lengths: 0.25 of a 2 second clip and 0.75 of a 1 second clip last
// 1.25 seconds. Without leaves it is 1, and if the weights are all zero the first clip's length,
// so the result stays positive for loaded clips.
float ControllerState::Length(const float* weights) const {
    if (leaves.empty()) return 1;
    float length = 0;
    for (size_t i = 0; i < leaves.size(); ++i) length += weights[i] * leaves[i]->length;
    return length > 0 ? length : leaves[0]->length;
}

// The first exact match wins. ReadLayer also calls this while the list is still growing, to spot
// repeated names.
int ControllerLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace AnimationAssets {

AnimationClipRef LoadClip(std::string_view path, std::string& error) {
    return Load(caches().clips, path, error, ReadClip);
}
AnimationClipRef ParseClip(std::string_view text, const std::string& label, std::string& error) {
    return Parse<AnimationClip>(text, label, error, ReadClip);
}

AnimatorControllerRef LoadController(std::string_view path, std::string& error) {
    return Load(caches().controllers, path, error, ReadController);
}
AnimatorControllerRef ParseController(std::string_view text, const std::string& label,
                                      std::string& error) {
    return Parse<AnimatorController>(text, label, error, ReadController);
}

// Cached assets are keyed by path alone, so entries from the old root would answer for the new one
// if they were kept.
void SetContentRoot(std::string root) {
    Clear();
    caches().root = std::move(root);
}
const std::string& ContentRoot() {
    Caches& c = caches();
    // An empty root means none was chosen, so the default is looked up on first need and
    // remembered. Clear leaves the root as it is.
    if (c.root.empty()) c.root = AssetDatabase::DefaultContentRoot();
    return c.root;
}
// Only the caches let go. Assets still referenced elsewhere live on, and a controller keeps its
// clips, but the next load makes new objects.
void Clear() {
    caches().clips.clear();
    caches().controllers.clear();
}

}  // namespace AnimationAssets
