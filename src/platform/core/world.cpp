// The object lifecycle and the frame. While a callback list is walked, removals leave holes that
// are closed after the walk, additions wait for the next frame, and memory of objects destroyed
// at once is kept until no walk can still touch it.
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "platform/core/log.h"
#include "platform/reflect/registry.h"
#include "platform/sequence/sequence.h"

namespace {
// Set by the constructor, by MakeCurrent and at the top of each Frame, so callbacks that ask for
// World::Current get the world whose frame is running, even when several are alive.
World* gCurrent = nullptr;
// Every live world, oldest first: when the current one goes, the newest survivor takes over.
std::vector<World*>& LiveWorlds() {
    // Built on first use, inside the first World constructor. A world with static storage
    // therefore finds the list ready when it is built, and still finds it there when it is
    // destroyed at exit.
    static std::vector<World*> worlds;
    return worlds;
}

using Clk = std::chrono::steady_clock;
double Ms(Clk::time_point a, Clk::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

World::World() : sequences_(std::make_unique<SequenceScheduler>(*this)) {
    LiveWorlds().push_back(this);
    gCurrent = this;
    application_.persistentDataPath = Application::DefaultDataPath();
    persistent_ = &CreateScene("DontDestroyOnLoad");
    activeScene_ = &CreateScene("Untitled");
    // Room for the destroys of a busy frame, so the first ones of a fight make no list.
    pendingDestroys_.reserve(64);
    dueDestroys_.reserve(64);
    graveyard_.reserve(64);
    componentGraveyard_.reserve(64);
    invokes_.reserve(64);
}

// Shutdown comes first, while this world is still listed, so the callbacks it triggers can still
// look it up. With worlds A, B, C alive and C current, destroying C makes B current; destroying A
// instead leaves C in place.
World::~World() {
    Shutdown();
    auto& live = LiveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (gCurrent == this) gCurrent = live.empty() ? nullptr : live.back();
}

// Needs a live world. Code that may run before the first one or after the last calls CurrentOrNull
// and tests the result.
World& World::Current() {
    assert(gCurrent && "no world exists");
    return *gCurrent;
}
World* World::CurrentOrNull() {
    return gCurrent;
}
void World::MakeCurrent() {
    gCurrent = this;
}

void World::Shutdown() {
    if (shutDown_) return;
    // Set before any callback runs, so a nested call, or the destructor after an explicit
    // Shutdown, returns at the first line.
    shutDown_ = true;
    // Objects go first, so what their OnDisable and OnDestroy store is still written by the
    // systems' own shutdown (the preference store commits there). Roots first; each takes its
    // children with it. The guard keeps objects_ from being compacted under the index while the
    // loop runs.
    {
        WalkGuard guard(*this);
        // The size is read afresh each turn: a root created by an OnDestroy lands at the end of
        // objects_ and is destroyed by this same loop. Slots already emptied read null and are
        // stepped over.
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i] && !objects_[i]->destroyed_ && !objects_[i]->transform_.parent())
                DestroyObjectNow(*objects_[i]);
    }
    sequences_->Clear();
    // Inside the guard the destroys only moved objects to the graveyard. With the guard closed
    // their memory goes here, before the systems shut down, unless an outer walk is still open.
    FreeGraveyard();
    ForEachSystem([&](EngineSystem& sys) { sys.Shutdown(); });
    objects_.clear();
    systems_.clear();
    systemCache_.clear();
}

size_t World::NextSystemSlot() {
    // One counter for the whole process: the first call gives 0, the next 1, and a number is not
    // handed out twice, so a slot means the same thing in each world.
    static size_t next = 0;
    return next++;
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& World::CreateScene(std::string name, int buildIndex, std::string path) {
    auto s = std::make_unique<Scene>();
    s->name = std::move(name);
    s->buildIndex = buildIndex;
    s->path = std::move(path);
    s->id = nextSceneId_++;
    // The reference outlives growth of scenes_: the vector holds owning pointers, so a
    // reallocation moves those and not the scenes. It ends when UnloadScene erases the scene.
    Scene& ref = *s;
    scenes_.push_back(std::move(s));
    return ref;
}

Scene* World::FindScene(std::string_view name) const {
    // The oldest scene of that name wins. The persistent scene is passed over, so asking for its
    // name finds nothing unless an ordinary scene shares it.
    for (auto& s : scenes_)
        if (s->name == name && s.get() != persistent_) return s.get();
    return nullptr;
}

// Destroys the scene's roots, each taking its children along, then the scene itself; the caller's
// reference is dead afterwards. The persistent scene is left alone, which is what keeps objects
// moved there by DontDestroyOnLoad.
void World::UnloadScene(Scene& scene) {
    if (&scene == persistent_) return;
    {
        // Freeing a destroyed tree compacts objects_; hold that off until the loop is through.
        WalkGuard guard(*this);
        for (size_t i = 0; i < objects_.size(); ++i) {
            SceneObject* o = objects_[i].get();
            if (o && !o->destroyed_ && o->scene_ == &scene && !o->transform_.parent())
                DestroyObjectNow(*o);
        }
    }
    FreeGraveyard();
    const bool wasActive = activeScene_ == &scene;
    auto it =
        std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) scenes_.erase(it);
    if (wasActive) {
        // The loop has no break, so the last ordinary scene in the list wins: with A, B, C created
        // in that order and C unloaded, B becomes active. With none left, activeScene_ stays null.
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != persistent_) activeScene_ = s.get();
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& World::CreateUnplaced(std::string name, Scene* scene, Transform* parent) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    ref.scene_ = scene ? scene : (parent ? parent->gameObject().scene_ : activeScene_);
    if (!ref.scene_) ref.scene_ = &CreateScene("Untitled");
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
    }
    // Taken before the push, so it is the slot the object is about to fill. ReleaseObject finds
    // the object through it, and FreeGraveyard renumbers it whenever it closes holes in objects_.
    ref.storeIndex_ = objects_.size();
    ref.serial_ = nextObjectSerial_++;
    objects_.push_back(std::move(o));
    ++liveObjects_;
    return ref;
}

SceneObject& World::CreateObject(std::string name, Scene* scene, Transform* parent) {
    SceneObject& o = CreateUnplaced(std::move(name), scene, parent);
    Place({&o});
    return o;
}

// Borrows a list from the world's spares, or starts with an empty one when all are out. Nested
// calls, such as an Awake that places more objects, thus each hold their own list, and the
// capacity is reused once it comes back.
World::ObjectScratch::ObjectScratch(World& w) : w_(w) {
    if (!w.spareObjectLists_.empty()) {
        items = std::move(w.spareObjectLists_.back());
        w.spareObjectLists_.pop_back();
    }
}

World::ObjectScratch::~ObjectScratch() {
    items.clear();
    w_.spareObjectLists_.push_back(std::move(items));
}

// Parents come before their children in the result. For A holding B (switched off) holding C, the
// plain walk gives A, B, C; with `stopAtInactive` it gives only A, because an object switched off
// hides its whole subtree whatever the children's own switches say.
void World::CollectTree(SceneObject& root, std::vector<SceneObject*>& out,
                        bool stopAtInactive) const {
    if (stopAtInactive && !root.activeSelf_) return;
    out.push_back(&root);
    for (Transform* c : root.transform_.children())
        CollectTree(c->gameObject(), out, stopAtInactive);
}

// Wakes trees built by CreateUnplaced. All objects are marked placed before the first callback, so
// a component that an Awake adds to another object of the batch is treated as one on a finished
// object.
void World::Place(std::span<SceneObject* const> roots) {
    WalkGuard guard(*this);  // an Awake or OnEnable may destroy objects still on the lists below
    {
        ObjectScratch all(*this);
        for (SceneObject* r : roots) CollectTree(*r, all.items, false);
        for (SceneObject* o : all.items) o->placed_ = true;
    }
    // Work out who is active, then create (Awake) everything active before enabling anything.
    ObjectScratch active(*this);
    for (SceneObject* r : roots) {
        const Transform* p = r->transform_.parent();
        // Under an inactive parent the tree is placed but stays asleep; ActivateTree wakes it when
        // the parent becomes active.
        if (p && !p->gameObject().activeInHierarchy_) continue;
        CollectTree(*r, active.items, true);
    }
    // All flags go up before the first Awake. A component added meanwhile to a later object wakes
    // at once in OnComponentAdded, and the loops below then pass it by on its own flags. They test
    // the object's flag at each component because a callback may have deactivated or destroyed it.
    for (SceneObject* o : active.items) o->activeInHierarchy_ = true;
    for (SceneObject* o : active.items)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (o->activeInHierarchy_ && !o->destroyed_) Awaken(*o->components_[i]);
    for (SceneObject* o : active.items)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (o->activeInHierarchy_ && !o->destroyed_) EnableComponent(*o->components_[i]);
}

// Only records the roots; no callback runs until ContinuePlace. The caller keeps the returned
// object and passes it to each slice.
std::unique_ptr<World::Placement> World::BeginPlace(const std::vector<SceneObject*>& roots) {
    auto p = std::make_unique<Placement>();
    p->roots_.assign(roots.begin(), roots.end());
    return p;
}

// Does the work of Place in slices: collect, Awake, enable, with a cursor for each phase kept in
// `p`. Returns false when time ran out and it must be called again with the same `p`, true when
// all is done. The deadline is tested after an item, so even one already past lets each call move
// on by at least one.
bool World::ContinuePlace(Placement& p, std::chrono::steady_clock::time_point deadline) {
    WalkGuard guard(*this);
    // Between slices the game runs on: what it destroyed meanwhile reads null and is skipped.
    const auto spent = [&] { return std::chrono::steady_clock::now() >= deadline; };
    std::vector<SceneObject*> tree;
    while (p.collected_ < p.roots_.size()) {
        if (SceneObject* r = p.roots_[p.collected_++].get()) {
            tree.clear();
            CollectTree(*r, tree, false);
            for (SceneObject* o : tree) o->placed_ = true;
            const Transform* t = r->transform_.parent();
            if (!t || t->gameObject().activeInHierarchy_) {
                tree.clear();
                CollectTree(*r, tree, true);
                for (SceneObject* o : tree) {
                    o->activeInHierarchy_ = true;
                    p.active_.emplace_back(o);
                }
            }
        }
        if (spent()) return false;
    }
    while (p.awoken_ < p.active_.size()) {
        if (SceneObject* o = p.active_[p.awoken_++].get())
            for (size_t i = 0; i < o->components_.size(); ++i)
                if (o->activeInHierarchy_ && !o->destroyed_) Awaken(*o->components_[i]);
        if (spent()) return false;
    }
    std::vector<Ref<Component>>* outer = startSink_;
    // Starts gather in the placement while it is being enabled, since frames run between slices
    // and would otherwise start its first components before the last were enabled. They join
    // pendingStarts_ together at the end. The previous sink is put back on both ways out, so a
    // nested placement doesn't disturb an outer one.
    startSink_ = &p.starts_;
    while (p.enabled_ < p.active_.size()) {
        if (SceneObject* o = p.active_[p.enabled_++].get())
            for (size_t i = 0; i < o->components_.size(); ++i)
                if (o->activeInHierarchy_ && !o->destroyed_) EnableComponent(*o->components_[i]);
        // Once the last object is enabled the deadline no longer counts: the call falls through
        // and hands over the starts instead of spending another slice on it.
        if (spent() && p.enabled_ < p.active_.size()) {
            startSink_ = outer;
            return false;
        }
    }
    startSink_ = outer;
    pendingStarts_.insert(pendingStarts_.end(), p.starts_.begin(), p.starts_.end());
    p.starts_.clear();
    return true;
}

// Ignores enabled_: a disabled component on an active object still gets its Awake, and only its
// OnEnable waits. The flag goes up before the call, so whatever Awake sets off can't run it a
// second time.
void World::Awaken(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    c.Awake();
}

// Every path to OnEnable ends here, and the tests make extra calls harmless. The component joins
// the live lists before OnEnable, but the Update lists only after Start, through RunPendingStarts.
void World::EnableComponent(Component& c) {
    if (c.destroyed_ || !c.awoken_ || !c.enabled_ || c.enableCalled_) return;
    if (!c.gameObject_->activeInHierarchy_) return;
    c.enableCalled_ = true;
    JoinLiveLists(c);
    c.OnEnable();
    if (!c.enableCalled_) return;  // it disabled itself inside OnEnable
    // A component that was started before goes straight back to its callback lists. One that was
    // not is queued once: enabled, disabled and enabled again before the next frame, it still has
    // one entry and one Start, because startQueued_ holds until RunPendingStarts takes the entry.
    if (!c.started_) {
        if (!c.startQueued_) {
            c.startQueued_ = true;
            (startSink_ ? *startSink_ : pendingStarts_).push_back(Ref<Component>(&c));
        }
    } else {
        Track(c);
    }
}

// enableCalled_ pairs the two callbacks: without an OnEnable there is no OnDisable. It is cleared
// first, so a nested disable returns at once, and the component is out of all lists before its
// OnDisable runs.
void World::DisableComponent(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    Untrack(c);
    LeaveLiveLists(c);
    c.OnDisable();
}

// ---------------------------------------------------------------------------------------------
// Live lists

namespace {
// Kinds are process-wide (one per type a system asks for); each world keeps lists only for the
// kinds its systems walk.
[[maybe_unused]] constexpr size_t kMaxKinds = 64;
std::vector<bool (*)(const Component*)>& Kinds() {
    static std::vector<bool (*)(const Component*)> kinds;
    return kinds;
}
// Creation order, by object and then by component: component 9 of object 3 comes before component
// 7 of object 5. LiveListOf fills a list in this same order, so a sorted list and a freshly
// gathered one agree.
bool Earlier(const Component* a, const Component* b) {
    const uint64_t oa = a->gameObject().serial(), ob = b->gameObject().serial();
    return oa != ob ? oa < ob : a->serial() < b->serial();
}
}  // namespace

uint8_t World::RegisterKind(KindTest test) {
    auto& kinds = Kinds();
    assert(kinds.size() < kMaxKinds && "more live-list kinds than a component's mask holds");
    kinds.push_back(test);
    // The number is both the index into Kinds() and the bit in a component's mask: kind 3 is the
    // bit of value 8. Kinds are not removed, so a number stays valid for the life of the process.
    return static_cast<uint8_t>(kinds.size() - 1);
}

LiveList& World::LiveListOf(uint8_t kind) {
    if (live_.size() <= kind) live_.resize(kind + 1u);
    if (!live_[kind]) {
        // First asked for in this world: gather the components already live, in creation order
        // (objects_ is in creation order, and so is each object's component list).
        auto list = std::make_unique<LiveList>();
        list->kind_ = kind;
        list->world_ = this;
        live_[kind] = std::move(list);
        // Makes all cached kind masks out of date. Without it, components seen before this list
        // existed would keep a mask lacking the new bit and would not join it on their next
        // enable.
        ++kindEpoch_;
        const KindTest test = Kinds()[kind];
        LiveList& l = *live_[kind];
        for (auto& o : objects_)
            if (o && !o->destroyed_)
                for (auto& cp : o->components_)
                    if (!cp->destroyed_ && test(cp.get())) ++l.members_;
        // Room is counted from all members, enabled or not, since the disabled ones may join
        // later: 300 members reserve 600 places, 10 reserve the minimum of 256.
        l.items_.reserve(std::max<size_t>(256, 2 * l.members_));
        for (auto& o : objects_) {
            if (!o || o->destroyed_) continue;
            for (auto& cp : o->components_) {
                Component& c = *cp;
                // Only components between OnEnable and OnDisable go in; the rest join through
                // JoinLiveLists when enabled. Index and kind are recorded in the component so that
                // it can leave without a search.
                if (!c.enableCalled_ || c.destroyed_ || !test(&c)) continue;
                if (c.liveCount_ == Component::kMaxLiveLists) continue;
                c.liveKind_[c.liveCount_] = kind;
                c.liveIndex_[c.liveCount_] = static_cast<int32_t>(live_[kind]->items_.size());
                ++c.liveCount_;
                live_[kind]->items_.push_back(&c);
                live_[kind]->lastObject_ = o->serial_;
                live_[kind]->lastComponent_ = c.serial_;
            }
        }
    }
    return *live_[kind];
}

// The mask is cached twice, per component and per dynamic type, and both copies are good only for
// the current epoch. The tests run once per type and epoch, so a kind test must depend on the
// component's type alone and not on its state.
uint64_t World::KindMaskOf(Component& c) {
    if (c.kindEpoch_ != kindEpoch_) {
        KindMask& m = kindMasks_[std::type_index(typeid(c))];
        if (m.epoch != kindEpoch_) {
            m.mask = 0;
            for (size_t k = 0; k < live_.size(); ++k)
                if (live_[k] && Kinds()[k](&c)) m.mask |= uint64_t{1} << k;
            m.epoch = kindEpoch_;
        }
        c.kindMask_ = m.mask;
        c.kindEpoch_ = kindEpoch_;
    }
    return c.kindMask_;
}

// Follows how many components of each kind exist, enabled or not, so the growth happens when one
// is added and not when it is enabled in play. The fifth member of a list with room for 8 needs 10
// places, and the list grows to 16.
void World::CountMember(Component& c, int change) {
    if (live_.empty()) return;
    // `m &= m - 1` clears the lowest set bit, so the loop visits just the kinds that match: mask
    // 20 gives kind 2, then 16 gives kind 4, then 0 ends it.
    for (uint64_t m = KindMaskOf(c); m; m &= m - 1) {
        LiveList& l = *live_[static_cast<size_t>(__builtin_ctzll(m))];
        if (change < 0) {
            if (l.members_ > 0) --l.members_;
            continue;
        }
        // Twice the members: each may leave (a hole until the next walk) and join again.
        if (++l.members_ * 2 > l.items_.capacity())
            l.items_.reserve(std::max(l.members_ * 2, l.items_.capacity() * 2));
    }
}

// Appends the component to the list of each kind it matches, up to kMaxLiveLists. Joining at the
// end keeps the cost constant; order is restored later by TidyLiveList, and only when a join came
// out of turn.
void World::JoinLiveLists(Component& c) {
    if (live_.empty()) return;
    for (uint64_t m = KindMaskOf(c); m && c.liveCount_ < Component::kMaxLiveLists; m &= m - 1) {
        const auto kind = static_cast<uint8_t>(__builtin_ctzll(m));
        LiveList& l = *live_[kind];
        const uint64_t o = c.gameObject_->serial_;
        if (o < l.lastObject_ || (o == l.lastObject_ && c.serial_ < l.lastComponent_))
            l.unsorted_ = true;  // re-enabled: its place is further up, found when tidied
        // May move backwards: after object 7, a re-enabled object 3 leaves 3 here, and object 5
        // then looks in order. That does no harm, as unsorted_ is already set and stays so until
        // the sort, which takes these values from the true last entry.
        l.lastObject_ = o;
        l.lastComponent_ = c.serial_;
        c.liveKind_[c.liveCount_] = kind;
        c.liveIndex_[c.liveCount_] = static_cast<int32_t>(l.items_.size());
        ++c.liveCount_;
        l.items_.push_back(&c);
    }
}

// Leaves a null in each list instead of erasing, so the indexes held by the other members stay
// right. Walks over a live list have to step over nulls.
void World::LeaveLiveLists(Component& c) {
    for (int i = 0; i < c.liveCount_; ++i) {
        LiveList& l = *live_[c.liveKind_[i]];
        l.items_[static_cast<size_t>(c.liveIndex_[i])] = nullptr;
        ++l.holes_;
    }
    c.liveCount_ = 0;
}

// Entries move here, so nobody may be stepping through the list by index. Holes go first because
// the sort's comparison reads through each pointer; the indexes are rewritten last, when both
// steps have settled the positions.
void World::TidyLiveList(LiveList& l) {
    auto& v = l.items_;
    if (l.holes_) {
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        l.holes_ = 0;
    }
    if (l.unsorted_) {
        std::sort(v.begin(), v.end(), Earlier);
        l.unsorted_ = false;
        if (!v.empty()) {
            l.lastObject_ = v.back()->gameObject_->serial_;
            l.lastComponent_ = v.back()->serial_;
        }
    }
    for (size_t i = 0; i < v.size(); ++i) {
        Component& c = *v[i];
        for (int k = 0; k < c.liveCount_; ++k)
            if (c.liveKind_[k] == l.kind_) c.liveIndex_[k] = static_cast<int32_t>(i);
    }
}

void World::Track(Component& c) {
    // The masks must stand in the order of the List values, since the same `l` picks the mask, the
    // list and the component's index. An index below 0 means "not in this list", which makes
    // tracking twice harmless.
    const uint32_t masks[kListCount] = {callbacks::kUpdate, callbacks::kLateUpdate,
                                        callbacks::kFixedUpdate};
    for (int l = 0; l < kListCount; ++l)
        if ((c.callbacks_ & masks[l]) && c.listIndex_[l] < 0) {
            c.listIndex_[l] = static_cast<int32_t>(lists_[l].size());
            lists_[l].push_back(&c);
        }
}

// Leaves a null that WalkList skips, so disabling or destroying a component in the middle of a
// walk shifts nobody. CompactLists closes the gap later.
void World::Untrack(Component& c) {
    for (int l = 0; l < kListCount; ++l)
        if (c.listIndex_[l] >= 0) {
            lists_[l][static_cast<size_t>(c.listIndex_[l])] = nullptr;
            c.listIndex_[l] = -1;
            listsDirty_ = true;
        }
}

// Closes the holes without changing the order: A, null, B, null, C becomes A, B, C with indexes 0,
// 1, 2. It does nothing during a walk, whose index would otherwise skip entries, and leaves
// listsDirty_ set for a later call.
void World::CompactLists() {
    if (!listsDirty_ || walking()) return;
    for (int l = 0; l < kListCount; ++l) {
        auto& v = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r)
            if (v[r]) {
                v[r]->listIndex_[l] = static_cast<int32_t>(w);
                v[w++] = v[r];
            }
        v.resize(w);
    }
    listsDirty_ = false;
}

// The serial is given first, since the live lists are ordered by it. On an object that is unplaced
// or inactive it stops after the count, and Place or ActivateTree does the waking later; otherwise
// Awake and OnEnable run before this returns.
void World::OnComponentAdded(Component& c) {
    c.serial_ = nextComponentSerial_++;
    CountMember(c, +1);
    SceneObject& o = *c.gameObject_;
    if (!o.placed_ || !o.activeInHierarchy_) return;
    Awaken(c);
    EnableComponent(c);
}

void World::SetComponentEnabled(Component& c, bool value) {
    if (c.enabled_ == value || c.destroyed_) return;
    // Stored even when the object is inactive or unplaced: EnableComponent reads it when the
    // object wakes.
    c.enabled_ = value;
    if (!c.gameObject_->placed_ || !c.gameObject_->activeInHierarchy_) return;
    if (value)
        EnableComponent(c);
    else
        DisableComponent(c);
}

void World::SetObjectActive(SceneObject& o, bool value) {
    if (o.activeSelf_ == value || o.destroyed_) return;
    o.activeSelf_ = value;
    if (!o.placed_) return;
    RefreshActive(o);
}

void World::RefreshActive(SceneObject& o) {
    if (!o.placed_ || o.destroyed_) return;
    const Transform* p = o.transform_.parent();
    // An object counts as active only if its own switch is on and its parent counts as active.
    // Switching on a child of an inactive parent gives false, equal to what it was, so nothing
    // runs; ActivateTree on the parent picks the child up later.
    const bool should = o.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (should == o.activeInHierarchy_) return;
    if (should)
        ActivateTree(o);
    else
        DeactivateTree(o);
}

// Goes in the same order as Place: all flags, then each Awake, then each OnEnable. Components that
// woke before skip their Awake and are only enabled again.
void World::ActivateTree(SceneObject& root) {
    WalkGuard guard(*this);
    ObjectScratch tree(*this);
    CollectTree(root, tree.items, true);
    for (SceneObject* o : tree.items) o->activeInHierarchy_ = true;
    for (SceneObject* o : tree.items)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (o->activeInHierarchy_ && !o->destroyed_) Awaken(*o->components_[i]);
    for (SceneObject* o : tree.items)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (o->activeInHierarchy_ && !o->destroyed_) EnableComponent(*o->components_[i]);
}

void World::DeactivateTree(SceneObject& root) {
    WalkGuard guard(*this);  // an OnDisable may destroy a descendant still on the list
    ObjectScratch wasActive(*this);
    {
        ObjectScratch tree(*this);
        CollectTree(root, tree.items, false);
        // All flags drop before the first OnDisable, so the callbacks see the whole tree inactive
        // and can't enable a component inside it. activeSelf_ is left alone: on reactivation,
        // children that were switched off by themselves stay off.
        for (SceneObject* o : tree.items)
            if (o->activeInHierarchy_) {
                o->activeInHierarchy_ = false;
                wasActive.items.push_back(o);
            }
    }
    // Parents before children; sequences stop with the deactivation.
    for (SceneObject* o : wasActive.items)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            sequences_->StopAll(c);
            DisableComponent(c);
        }
}

void World::DontDestroyOnLoad(SceneObject& object) {
    // Works on the whole tree even when given a child, because UnloadScene destroys from the roots
    // down: a child moved alone would still go with its root.
    SceneObject* root = &object.transform_.root()->gameObject();
    ObjectScratch tree(*this);
    CollectTree(*root, tree.items, false);
    for (SceneObject* o : tree.items) o->scene_ = persistent_;
}

// ---------------------------------------------------------------------------------------------
// Instantiate

SceneObject* World::Instantiate(SceneObject& original, Transform* parent) {
    SceneObject* root = CopyTree(original, parent);
    Place({root});
    return root;
}

SceneObject* World::Instantiate(SceneObject& original, vec3 position, quat rotation,
                                Transform* parent) {
    // Posed before it wakes: Awake and OnEnable of the copy see where it was put.
    SceneObject* root = CopyTree(original, parent);
    // The parent is already linked, so this world pose is turned into a local one against it. The
    // scale stays as CopyTree set it.
    root->transform_.SetPositionAndRotation(position, rotation);
    Place({root});
    return root;
}

// Builds the copy in passes: the tree with its components, then the root's pose or parent, then
// the references. Nothing wakes here; the caller places the result, so callbacks see a finished
// copy.
SceneObject* World::CopyTree(SceneObject& original, Transform* parent) {
    RefRemap remap;
    std::vector<std::pair<Component*, Component*>> copies;
    std::vector<SceneObject*> made;
    // Build the copy unplaced, mirroring the original tree.
    std::function<SceneObject*(SceneObject&, Transform*)> copy = [&](SceneObject& src,
                                                                     Transform* into) {
        SceneObject& dst =
            CreateUnplaced(src.name, into ? nullptr : (parent ? nullptr : activeScene_), into);
        dst.tag = src.tag;
        dst.layer = src.layer;
        dst.activeSelf_ = src.activeSelf_;
        // Written straight to the fields, without marking stale: a new transform starts out stale
        // and nothing has read its world pose yet.
        dst.transform_.localPosition_ = src.transform_.localPosition_;
        dst.transform_.localRotation_ = src.transform_.localRotation_;
        dst.transform_.localScale_ = src.transform_.localScale_;
        remap.map[&src] = &dst;
        made.push_back(&dst);
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const TypeInfo* t = c->type_;
            // A component whose type has no registered clone is left out with a warning, and the
            // rest of the tree is still copied.
            if (!t || !t->clone) {
                Log::Warn("Instantiate: component '{}' of '{}' cannot be copied", c->typeName(),
                          src.name);
                continue;
            }
            std::unique_ptr<Component> nc = t->clone(*c);
            Component* raw = dst.AddComponent(std::move(nc), t->callbackMask);
            remap.map[c.get()] = raw;
            copies.emplace_back(c.get(), raw);
        }
        for (Transform* ch : src.transform_.children()) copy(ch->gameObject(), &dst.transform_);
        return &dst;
    };
    // Copied without the parent, which is linked only afterwards. If `parent` lies inside the
    // original tree, linking first would let the recursion come upon the copy itself and never
    // end.
    SceneObject* root = copy(original, nullptr);
    // The world pose of the original becomes the local pose of the new root. A child at local (1,
    // 0, 0) under an unrotated, unscaled parent at (5, 0, 0) gives a copy at (6, 0, 0).
    if (!parent) {
        // A copy without a parent stands where the original stands, even a copy of a child.
        root->transform_.localPosition_ = original.transform_.position();
        root->transform_.localRotation_ = original.transform_.rotation();
        root->transform_.localScale_ = original.transform_.lossyScale();
    } else {
        root->scene_ = parent->gameObject().scene_;
        root->transform_.parent_ = parent;
        parent->children_.push_back(&root->transform_);
        // The objects were built before the parent was linked and so took the active scene; here
        // the whole copy moves to the parent's.
        for (SceneObject* o : made) o->scene_ = root->scene_;
    }
    // Re-point references inside the copied tree.
    for (auto& [from, to] : copies) {
        (void)from;
        // Runs after the whole tree is copied, since a component may refer to one further down
        // that had no copy yet. Following `base` reaches the fields declared by parent types as
        // well.
        for (const TypeInfo* t = to->type_; t; t = t->base)
            for (auto& f : t->fields)
                if (f.remap) f.remap(to, remap);
    }
    return root;
}

// ---------------------------------------------------------------------------------------------
// Destroy

void World::Destroy(SceneObject& object, float delay) {
    if (object.destroyed_) return;
    pendingDestroys_.push_back({Ref<Object>(&object), clock_.time + std::max(0.0f, delay)});
}

void World::Destroy(Component& component, float delay) {
    if (component.destroyed_) return;
    pendingDestroys_.push_back({Ref<Object>(&component), clock_.time + std::max(0.0f, delay)});
}

void World::DestroyNow(SceneObject& object) {
    DestroyObjectNow(object);
}
void World::DestroyNow(Component& component) {
    DestroyComponentNow(component);
}

// Ends a component's life at once: sequences stopped, OnDisable if it was enabled, OnDestroy if it
// ever woke. The callbacks run here, but the memory outlives the call, so a component may destroy
// itself from its own method.
void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    {
        WalkGuard guard(*this);  // OnDisable/OnDestroy may even destroy the component's object
        sequences_->StopAll(c);
        DisableComponent(c);
        CountMember(c, -1);
        // Set before OnDestroy, so a destroy asked for inside it returns at once and the component
        // can't be enabled again.
        c.destroyed_ = true;
        ++c.gameObject_->componentsVersion_;
        if (c.awoken_) c.OnDestroy();
        sequences_->StopAll(c);  // anything OnDestroy started
        Untrack(c);
        c.ReleaseHandle();
    }
    // Free the memory once nothing can be running inside it.
    SceneObject& o = *c.gameObject_;
    if (o.destroyed_) return;  // the object frees it with itself
    if (walking()) {
        // A walk may be stepping through this object's components by index: erasing now would
        // make it skip the next one. The sweep at the end of the walk takes it out.
        componentSweeps_.push_back(Ref<SceneObject>(&o));
        return;
    }
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) {
        // Only moved aside; the next FreeGraveyard frees it. The call may have come from a method
        // of this very component, which still has to return.
        componentGraveyard_.push_back(std::move(*it));
        o.components_.erase(it);
        ++o.componentsVersion_;
    }
}

void World::DestroyObjectNow(SceneObject& o) {
    if (o.destroyed_) return;
    {
        // The callbacks below may destroy more of the tree; keep its memory until the end.
        WalkGuard guard(*this);
        DestroyTreeNow(o);
    }
    FreeGraveyard();  // at once, unless an outer walk still runs
}

// Expects the caller to hold a WalkGuard, as DestroyObjectNow does: the pointers in `tree` are
// used down to the last line, and ReleaseObject would free them on the way if no walk were open.
void World::DestroyTreeNow(SceneObject& o) {
    // Disable the whole tree (parents first), then destroy it (children first).
    ObjectScratch scratch(*this);
    std::vector<SceneObject*>& tree = scratch.items;
    CollectTree(o, tree, false);
    for (SceneObject* t : tree) {
        if (t->activeInHierarchy_)
            for (size_t i = 0; i < t->components_.size(); ++i) {
                sequences_->StopAll(*t->components_[i]);
                DisableComponent(*t->components_[i]);
            }
        t->activeInHierarchy_ = false;
    }
    // Going backwards through a parents-first list puts children before parents: A, B, C, D is
    // destroyed as D, C, B, A.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject* t = *it;
        // Set before its components go, so DestroyComponentNow leaves them in the object's list
        // and the index loop below meets each one.
        t->destroyed_ = true;
        for (size_t i = 0; i < t->components_.size(); ++i) DestroyComponentNow(*t->components_[i]);
        t->ReleaseHandle();
    }
    // Only the top is cut from its parent, which lives on and must not keep a pointer to it. Links
    // inside the tree stay until FreeGraveyard.
    o.transform_.DetachFromParent();
    for (SceneObject* t : tree) ReleaseObject(*t);
}

void World::ReleaseObject(SceneObject& o) {
    // Each object knows its place in objects_, so a large tree goes in linear time.
    if (o.storeIndex_ < objects_.size() && objects_[o.storeIndex_].get() == &o) {
        // Moving the pointer out leaves a null slot, which is why loops over objects_ test for
        // null. A second release of the same object finds the slot empty and does nothing.
        graveyard_.push_back(std::move(objects_[o.storeIndex_]));
        objectsDirty_ = true;
        --liveObjects_;
    }
    if (!walking()) FreeGraveyard();
}

// The one place where the memory of destroyed objects and components is let go, and only when no
// walk is open; otherwise everything stays queued for a later call.
void World::FreeGraveyard() {
    if (walking()) return;
    for (auto& r : componentSweeps_)
        if (SceneObject* o = r.get()) {
            // Moving a pointer out leaves a null for the erase below. An object queued twice,
            // after losing two components in one walk, finds nothing left to take the second time.
            for (auto& c : o->components_)
                if (c->destroyed_) componentGraveyard_.push_back(std::move(c));
            o->components_.erase(std::remove(o->components_.begin(), o->components_.end(), nullptr),
                                 o->components_.end());
            ++o->componentsVersion_;
        }
    componentSweeps_.clear();
    // Children are in the graveyard with their parents; cut the links before freeing.
    for (auto& o : graveyard_) {
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
    }
    graveyard_.clear();
    componentGraveyard_.clear();
    if (objectsDirty_) {
        // Keeps the order, on which LiveListOf and the lookups rely, and renumbers storeIndex_ so
        // that ReleaseObject still finds its slot.
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->storeIndex_ = i;
        objectsDirty_ = false;
    }
}

void World::RunDeferredDestroys() {
    if (pendingDestroys_.empty()) return;
    // Split in place into a list kept for the purpose: a pending destroy allocates nothing per
    // frame while it waits. The callbacks below may ask for more destroys; they join the list.
    dueDestroys_.clear();
    // With entries due at 5, 9 and 6 and the time at 6, the first and last move to the due list
    // and 9 slides to the front. The small margin absorbs rounding in the sum of frame times.
    size_t kept = 0;
    for (auto& p : pendingDestroys_)
        if (p.at <= clock_.time + 1e-9)
            dueDestroys_.push_back(p);
        else
            pendingDestroys_[kept++] = p;
    pendingDestroys_.resize(kept);
    for (auto& p : dueDestroys_) {
        Object* t = p.target.get();
        // The target may be gone already, for instance a child whose parent stood earlier in the
        // list.
        if (!t) continue;
        if (auto* o = dynamic_cast<SceneObject*>(t))
            DestroyObjectNow(*o);
        else if (auto* c = dynamic_cast<Component*>(t))
            DestroyComponentNow(*c);
    }
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void World::AddInvoke(Component& c, std::string_view op, float delay, float rate, bool repeating) {
    if (c.destroyed_) return;
    static thread_local std::vector<const OperationInfo*> ops;  // kept: a hit may call this
    ops.clear();
    if (c.type_) c.type_->FindOperations(op, ops);
    // The name is checked when the call is asked for, so a wrong one is logged here and not when
    // the delay has passed. Only an overload that takes no arguments will do.
    if (!ChooseOverload(ops, Value{})) {
        Log::Error("Invoke: '{}' has no operation '{}' without arguments", c.typeName(), op);
        return;
    }
    invokes_.push_back({Ref<Component>(&c), std::string(op), clock_.time + std::max(0.0f, delay),
                        std::max(0.0f, rate), repeating});
}

// Entries are only marked, since RunInvokes may be stepping through them by index; it erases them
// at its end.
void World::CancelInvokes(Component& c, std::string_view op, bool all) {
    for (auto& e : invokes_)
        if (e.target.get() == &c && (all || e.op == op)) e.cancelled = true;
}

bool World::IsInvoking(const Component& c, std::string_view op) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.target.get() == &c && e.op == op) return true;
    return false;
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    // Calls may add or cancel invokes: walk a snapshot of the count and index afresh each time.
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || invokes_[i].at > clock_.time + 1e-9) continue;
        Component* c = invokes_[i].target.get();
        if (!c) {
            invokes_[i].cancelled = true;
            continue;
        }
        // A copy, because the call may add invokes and move the entries in memory.
        const std::string op = invokes_[i].op;
        // Rescheduled before the call, so an operation that cancels itself has the last word. The
        // next time counts from the due time, not from now: due at 1.0 with rate 0.5 and run at
        // 1.2, it is next due at 1.5. A repeating entry with rate 0 runs once.
        if (invokes_[i].repeating && invokes_[i].rate > 0)
            invokes_[i].at += invokes_[i].rate;
        else
            invokes_[i].cancelled = true;
        CallOperation(*c, op);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled || !e.target; }),
                   invokes_.end());
}

// ---------------------------------------------------------------------------------------------
// Lookups

SceneObject* World::FindWithTag(std::string_view tag) const {
    // A linear search in creation order, so the oldest active match wins. Destroyed objects need
    // no test of their own, as DestroyTreeNow clears their active flag.
    for (auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// For "Level/Door/Handle" it looks for a root named "Level" and asks its transform for
// "Door/Handle". Several roots may share a name: if the first lacks the path or the object found
// is inactive, the next is tried.
SceneObject* World::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (auto& o : objects_) {
        if (!o || o->destroyed_ || o->transform_.parent() || o->name != rootName) continue;
        if (slash == std::string_view::npos) {
            if (o->activeInHierarchy_) return o.get();
            continue;
        }
        if (Transform* t = o->transform_.Find(path.substr(slash + 1));
            t && t->gameObject().activeInHierarchy_)
            return &t->gameObject();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunPendingStarts() {
    if (pendingStarts_.empty()) return;
    // The list runs from the spare buffer while new starts go to the other: both keep their
    // capacity from frame to frame.
    std::vector<Ref<Component>> starts = std::move(spareStarts_);
    starts.clear();
    starts.swap(pendingStarts_);
    WalkGuard guard(*this);
    for (auto& r : starts) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared before the test below, so a component skipped because it is disabled can be
        // queued again when enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->enableCalled_)
            continue;  // disabled before its start: it starts when enabled
        // Set before Start: if Start disables and enables its own component, EnableComponent
        // tracks it and doesn't queue a second start. Types without a Start are marked as well,
        // since only started components get their updates.
        c->started_ = true;
        if (c->callbacks_ & callbacks::kStart) c->Start();
        if (c->enableCalled_) Track(*c);
    }
    starts.clear();
    spareStarts_ = std::move(starts);
}

void World::WalkList(List list) {
    WalkGuard guard(*this);
    auto& v = lists_[list];
    // Memory comes in ahead of the calls: a component's first line (where its type lives) far
    // ahead, what its call will touch (Component::Prefetch, which reads that line) nearer.
    constexpr size_t kObjectAhead = 8, kHookAhead = 4;
    // The count is fixed at the start, so a component tracked during the walk waits for the next
    // one. The first prefetch needs no null test because a prefetch of a bad address doesn't
    // fault; the second calls a method and does need it.
    for (size_t i = 0, n = v.size(); i < n; ++i) {
        if (i + kObjectAhead < n) __builtin_prefetch(v[i + kObjectAhead]);
        if (i + kHookAhead < n)
            if (const Component* ahead = v[i + kHookAhead]) ahead->Prefetch();
        Component* c = v[i];
        if (!c) continue;
        switch (list) {
            case kUpdateList:
                c->Update();
                break;
            case kLateList:
                c->LateUpdate();
                break;
            case kFixedList:
                c->FixedUpdate();
                break;
            default:
                break;
        }
    }
}

void World::Frame(float realDt) {
    MakeCurrent();
    const auto t0 = Clk::now();
    FrameProfile p;
    // The whole frame is one walk: whatever is destroyed at once inside it (from a callback, a
    // sequence, a delayed call or a system) keeps its memory until the frame's last lines.
    std::optional<WalkGuard> frameGuard(std::in_place, *this);

    clock_.unscaledDeltaTime = realDt;
    // A timeScale of 0 stops clock_.time and the physics steps, while Update still runs, with a
    // deltaTime of 0.
    clock_.deltaTime = realDt * clock_.timeScale;
    clock_.unscaledTime += realDt;
    clock_.realtimeSinceStartup += realDt;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;
    RunPendingStarts();

    // 1. Physics steps of the scaled time that passed, at most maximumDeltaTime of it.
    fixedAccumulator_ += std::min(clock_.deltaTime, clock_.maximumDeltaTime);
    const float fixedDt = clock_.fixedDeltaTime;
    const float frameDt = clock_.deltaTime;
    // With steps of 0.02 and a frame of 0.05, two steps run and 0.01 is carried into the next
    // frame. The margin keeps rounding from losing a step, and a fixedDt of 0 would loop without
    // end if it weren't tested.
    while (fixedDt > 0 && fixedAccumulator_ + 1e-7 >= fixedDt) {
        fixedAccumulator_ -= fixedDt;
        clock_.fixedTime += fixedDt;
        clock_.inFixedStep = true;
        // Callbacks and systems inside the step read the step length as deltaTime; the frame's own
        // value is put back after each step, before anything later in the frame reads it.
        clock_.deltaTime = fixedDt;
        WalkList(kFixedList);
        ForEachSystem([&](EngineSystem& sys) { sys.PhysicsStep(fixedDt); });
        sequences_->ResumePhysicsStep();
        clock_.inFixedStep = false;
        clock_.deltaTime = frameDt;
        ++p.physicsSteps;
        CompactLists();
    }
    const auto t1 = Clk::now();

    // 2. Input.
    ForEachSystem([&](EngineSystem& sys) { sys.SampleInput(); });
    const auto t2 = Clk::now();

    // 3. Update, then sequences and delayed calls.
    RunPendingStarts();
    // Components enabled during physics or input were started just above, so they get their first
    // Update in this frame.
    WalkList(kUpdateList);
    CompactLists();
    const auto t3 = Clk::now();
    sequences_->ResumeFrame();
    RunInvokes();
    ForEachSystem([&](EngineSystem& sys) { sys.Update(); });
    const auto t4 = Clk::now();

    // 4. Timelines, 5. animators.
    ForEachSystem([&](EngineSystem& sys) { sys.EvaluateTimelines(); });
    const auto t5 = Clk::now();
    ForEachSystem([&](EngineSystem& sys) { sys.AdvanceAnimators(); });
    const auto t6 = Clk::now();

    // 6. LateUpdate.
    WalkList(kLateList);
    CompactLists();
    const auto t7 = Clk::now();

    // 7. Render, then the end of the frame.
    ForEachSystem([&](EngineSystem& sys) { sys.Render(); });
    const auto t8 = Clk::now();
    sequences_->ResumeEndOfFrame();
    // Comes after Render: an object whose destroy was asked for in Update still has its LateUpdate
    // and can be drawn before it goes.
    RunDeferredDestroys();
    ForEachSystem([&](EngineSystem& sys) { sys.EndOfFrame(); });
    // The guard has to end before the next two calls, which return at once while a walk is open.
    frameGuard.reset();
    FreeGraveyard();
    CompactLists();
    const auto t9 = Clk::now();

    // The spans hold more than their names say: physics includes the clock and the first round of
    // starts, update the second round, and sequences also the delayed calls and the systems'
    // Update.
    p.physics = Ms(t0, t1);
    p.input = Ms(t1, t2);
    p.update = Ms(t2, t3);
    p.sequences = Ms(t3, t4);
    p.timeline = Ms(t4, t5);
    p.animation = Ms(t5, t6);
    p.lateUpdate = Ms(t6, t7);
    p.render = Ms(t7, t8);
    p.endOfFrame = Ms(t8, t9);
    p.total = Ms(t0, t9);
    profile_ = p;
}

void World::ApplicationPause(bool paused) {
    {
        WalkGuard guard(*this);
        for (size_t i = 0; i < objects_.size(); ++i) {
            SceneObject* o = objects_[i].get();
            if (!o || !o->activeInHierarchy_) continue;
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Component& c = *o->components_[k];
                // Only components between OnEnable and OnDisable are told. The flags are read at
                // each one because an earlier handler may have disabled or destroyed it; the guard
                // keeps its memory until the loops end.
                if (c.enableCalled_ && !c.destroyed_) c.OnApplicationPause(paused);
            }
        }
    }
    ForEachSystem([&](EngineSystem& sys) { sys.ApplicationPause(paused); });
    FreeGraveyard();
    CompactLists();
}
