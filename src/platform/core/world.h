// The world: loaded scenes, every scene object, the lifecycle and the frame. One thread.
//
// Frame(realDt) runs, top to bottom:
//   1. physics steps (0..n of the fixed step): FixedUpdate, the physics system, physics-step waits
//   2. input sampling
//   3. Start of new components, Update, timed sequences and delayed calls, systems' Update (tweens)
//   4. timeline directors   5. animators   6. LateUpdate
//   7. render, end-of-frame waits, deferred destroys, finished scene loads, end-of-frame systems
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

class SequenceScheduler;

struct Scene {
    std::string name;
    std::string path;     // content-relative file, empty for scenes made in code
    int buildIndex = -1;  // position in the build list, -1 when not from it
    int id = 0;
    bool isLoaded = true;
};

// An engine subsystem that takes part in the frame (physics, input, animators, render, the scene
// loader, the preference store). Each phase hook is optional.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void PhysicsStep(float /*fixedDt*/) {}
    virtual void SampleInput() {}
    // After the components' Update and the frame's sequences (tweens advance here).
    virtual void Update() {}
    virtual void EvaluateTimelines() {}
    virtual void AdvanceAnimators() {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    virtual void ApplicationPause(bool /*paused*/) {}
    virtual void Shutdown() {}
};

// The live components of one kind: those between their OnEnable and OnDisable (enabled, on an
// object active in the hierarchy), in creation order, kept by the world as components are
// enabled, disabled and destroyed. A system walks its kind's list instead of every object.
// Leaving the list leaves a hole (null) that is closed when no walk is in progress; joining
// appends, and the order is restored then too.
class LiveList {
  public:
    // Entries, holes included.
    size_t slots() const { return items_.size(); }
    Component* at(size_t i) const { return items_[i]; }
    size_t size() const { return items_.size() - holes_; }

  private:
    friend class World;
    template <class>
    friend class LiveComponents;
    std::vector<Component*> items_;
    size_t holes_ = 0;
    size_t members_ = 0;  // components of the kind that exist, live or not: the list's room
    bool unsorted_ = false;
    uint64_t lastObject_ = 0, lastComponent_ = 0;  // serials of the latest to join
    int walkers_ = 0;
    uint8_t kind_ = 0;
    World* world_ = nullptr;
};

// A walk over a kind's live list, for a range-for: `for (Animator* a : world.Live<Animator>())`.
// Components that join during the walk wait for the next one; those that leave are skipped.
template <class T>
class LiveComponents {
  public:
    explicit LiveComponents(LiveList& list);
    ~LiveComponents() { --list_.walkers_; }
    LiveComponents(const LiveComponents&) = delete;
    LiveComponents& operator=(const LiveComponents&) = delete;

    class iterator {
      public:
        iterator(const LiveList* l, size_t i, size_t end) : l_(l), i_(i), end_(end) { Skip(); }
        T* operator*() const { return static_cast<T*>(l_->items_[i_]); }
        iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }
        // The entry `k` places further on, for prefetching: null past the end or in a hole.
        const T* ahead(size_t k) const {
            return i_ + k < end_ ? static_cast<const T*>(l_->items_[i_ + k]) : nullptr;
        }

      private:
        void Skip() {
            while (i_ < end_ && !l_->items_[i_]) ++i_;
        }
        const LiveList* l_;
        size_t i_, end_;
    };
    iterator begin() const { return iterator(&list_, 0, end_); }
    iterator end() const { return iterator(&list_, end_, end_); }
    size_t size() const { return list_.size(); }

  private:
    LiveList& list_;
    size_t end_;
};

// Milliseconds spent in each phase of the last frame.
struct FrameProfile {
    double physics = 0, input = 0, update = 0, sequences = 0, timeline = 0, animation = 0,
           lateUpdate = 0, render = 0, endOfFrame = 0, total = 0;
    int physicsSteps = 0;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that Time::, Random::Global() and Application::Current() read.
    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    Application& application() { return application_; }
    const FrameProfile& profile() const { return profile_; }
    SequenceScheduler& sequences() { return *sequences_; }

    // Systems, owned by the world, called in the frame in the order they were added.
    template <class S, class... A>
    S& AddSystem(A&&... a) {
        auto s = std::make_unique<S>(std::forward<A>(a)...);
        S& ref = *s;
        systems_.push_back(std::move(s));
        systemCache_.clear();
        return ref;
    }
    // The first system that is an S. Remembered per type until a system is added: physics
    // queries and sounds ask for theirs many times a frame.
    template <class S>
    S* GetSystem() const {
        static const size_t slot = NextSystemSlot();
        if (slot < systemCache_.size() && systemCache_[slot].known)
            return static_cast<S*>(systemCache_[slot].system);
        S* found = nullptr;
        for (auto& s : systems_)
            if (auto* p = dynamic_cast<S*>(s.get())) {
                found = p;
                break;
            }
        if (systemCache_.size() <= slot) systemCache_.resize(slot + 1);
        systemCache_[slot] = {found, true};
        return found;
    }

    // Scenes.
    Scene& CreateScene(std::string name, int buildIndex = -1, std::string path = {});
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene* scene) { activeScene_ = scene; }
    Scene& dontDestroyOnLoadScene() { return *persistent_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* FindScene(std::string_view name) const;
    // Destroys every object of the scene at once and forgets the scene.
    void UnloadScene(Scene& scene);

    // Objects. CreateObject places the object at once (awake, enabled); a scene loader builds a
    // whole tree unplaced and then calls Place on its roots, so every Awake runs before any
    // OnEnable.
    SceneObject& CreateObject(std::string name, Scene* scene = nullptr,
                              Transform* parent = nullptr);
    SceneObject& CreateUnplaced(std::string name, Scene* scene, Transform* parent = nullptr);
    void Place(std::span<SceneObject* const> roots);
    void Place(std::initializer_list<SceneObject*> roots) {
        Place(std::span<SceneObject* const>(roots.begin(), roots.size()));
    }
    // Place spread over frames (a scene load in real time): each ContinuePlace goes on until the
    // deadline passes (at least one root or object a call) with Place's steps in Place's order:
    // mark the trees placed and work out who is active, every Awake, then every OnEnable. True
    // once done.
    class Placement {
      private:
        friend class World;
        std::vector<Ref<SceneObject>> roots_;
        size_t collected_ = 0;  // roots whose trees are marked placed and active
        std::vector<Ref<SceneObject>> active_;
        size_t awoken_ = 0, enabled_ = 0;
        // Starts of what the placement enabled, held until it is through: as in Place, every
        // OnEnable of the scene comes before any Start.
        std::vector<Ref<Component>> starts_;
    };
    std::unique_ptr<Placement> BeginPlace(const std::vector<SceneObject*>& roots);
    bool ContinuePlace(Placement& p, std::chrono::steady_clock::time_point deadline);
    // A copy of `original` and its children, components and settings; references that point
    // inside the copied tree point at the copy.
    SceneObject* Instantiate(SceneObject& original, Transform* parent = nullptr);
    SceneObject* Instantiate(SceneObject& original, vec3 position, quat rotation,
                             Transform* parent = nullptr);
    // Destroy takes effect at the end of the frame (or of the frame in which the delay runs out).
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    void DontDestroyOnLoad(SceneObject& object);

    template <class T>
    T* FindFirstActive() const {
        for (auto& o : objects_)
            if (o && o->activeInHierarchy_)
                if (auto* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& o : objects_)
            if (o && !o->destroyed_ && (includeInactive || o->activeInHierarchy_))
                o->GetComponents<T>(out);
    }
    // The enabled components of type T (or derived from it) on active objects, in creation
    // order, without looking at any other object: the list is kept as components are enabled,
    // disabled and destroyed. The first call for a T in a world gathers them once.
    template <class T>
    LiveComponents<T> Live() {
        static_assert(std::is_base_of_v<Component, T>, "live lists hold components");
        static const uint8_t kind =
            RegisterKind([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
        return LiveComponents<T>(LiveListOf(kind));
    }
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    // An active object by path from a root ("HUD/Panel/Button").
    SceneObject* Find(std::string_view path) const;
    // Every live object in creation order (loaded scenes keep their file order).
    template <class F>
    void ForEachObject(F&& f) const {
        for (size_t i = 0, n = objects_.size(); i < n; ++i)
            if (objects_[i] && !objects_[i]->destroyed_) f(*objects_[i]);
    }
    size_t objectCount() const { return liveObjects_; }

    // The frame.
    void Frame(float realDt);
    void ApplicationPause(bool paused);
    // Tears everything down (OnDisable, OnDestroy) and shuts systems down; the destructor calls it.
    void Shutdown();

    // Component bookkeeping used by Component and SceneObject.
    void OnComponentAdded(Component& c);
    void SetComponentEnabled(Component& c, bool value);
    void SetObjectActive(SceneObject& o, bool value);
    void RefreshActive(SceneObject& o);
    // Delayed and repeating calls by name (Component::Invoke).
    void AddInvoke(Component& c, std::string_view op, float delay, float rate, bool repeating);
    void CancelInvokes(Component& c, std::string_view op, bool all);
    bool IsInvoking(const Component& c, std::string_view op) const;

  private:
    template <class>
    friend class LiveComponents;
    using KindTest = bool (*)(const Component*);
    static size_t NextSystemSlot();
    struct CachedSystem {
        void* system = nullptr;  // the S* of the slot's type
        bool known = false;
    };
    mutable std::vector<CachedSystem> systemCache_;
    static uint8_t RegisterKind(KindTest test);
    LiveList& LiveListOf(uint8_t kind);
    void JoinLiveLists(Component& c);
    void LeaveLiveLists(Component& c);
    // The live lists `c` belongs in, as bits of kinds (cached per type).
    uint64_t KindMaskOf(Component& c);
    // A component came into being (+1) or was destroyed (-1): its lists keep room for every
    // member of their kind, so switching on a pooled copy never grows one.
    void CountMember(Component& c, int change);
    void TidyLiveList(LiveList& list);

    enum List { kUpdateList, kLateList, kFixedList, kListCount };
    struct InvokeEntry {
        Ref<Component> target;
        std::string op;
        double at;  // scaled time
        float rate;
        bool repeating;
        bool cancelled = false;
    };
    struct PendingDestroy {
        Ref<Object> target;
        double at;  // scaled time
    };

    // A list of objects lent for one walk of a tree and handed back emptied, its capacity kept:
    // walks nest (an OnEnable may switch on another tree), and once the spares have grown none
    // of them allocates.
    class ObjectScratch {
      public:
        explicit ObjectScratch(World& w);
        ~ObjectScratch();
        ObjectScratch(const ObjectScratch&) = delete;
        ObjectScratch& operator=(const ObjectScratch&) = delete;
        std::vector<SceneObject*> items;

      private:
        World& w_;
    };

    void Awaken(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void ActivateTree(SceneObject& root);
    void DeactivateTree(SceneObject& root);
    void CollectTree(SceneObject& root, std::vector<SceneObject*>& out, bool stopAtInactive) const;
    void Track(Component& c);
    void Untrack(Component& c);
    void RunPendingStarts();
    void WalkList(List list);
    void CompactLists();
    SceneObject* CopyTree(SceneObject& original, Transform* parent);
    void DestroyObjectNow(SceneObject& o);
    void DestroyTreeNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void ReleaseObject(SceneObject& o);
    void RunDeferredDestroys();
    void RunInvokes();
    void FreeGraveyard();
    bool walking() const { return walking_ > 0; }
    // By index: a system may add another while the phase runs (the tween system adds itself).
    template <class F>
    void ForEachSystem(F&& f) {
        for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    }

    Clock clock_;
    Random random_;
    Application application_;
    FrameProfile profile_;
    std::unique_ptr<SequenceScheduler> sequences_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistent_ = nullptr;
    int nextSceneId_ = 1;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    size_t liveObjects_ = 0;
    bool objectsDirty_ = false;
    std::vector<Component*> lists_[kListCount];
    bool listsDirty_ = false;
    // Live lists by kind (null for kinds no system of this world has asked for), and which kinds
    // each component type belongs to; the epoch moves on whenever a kind is added.
    std::vector<std::unique_ptr<LiveList>> live_;
    // The lists each type belongs in, as of the epoch it was worked out in (a new list makes it
    // stale; kept, not cleared, so a type already seen costs no new entry).
    struct KindMask {
        uint64_t mask = 0;
        uint32_t epoch = 0;
    };
    std::unordered_map<std::type_index, KindMask> kindMasks_;
    uint32_t kindEpoch_ = 1;
    uint64_t nextObjectSerial_ = 1;
    uint64_t nextComponentSerial_ = 1;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> spareStarts_;                  // the other buffer of pendingStarts_
    std::vector<std::vector<SceneObject*>> spareObjectLists_;  // for ObjectScratch
    std::vector<Ref<Component>>* startSink_ = nullptr;  // where starts go while a placement runs
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<PendingDestroy> dueDestroys_;  // the frame's share of them, while it runs
    std::vector<InvokeEntry> invokes_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    // Objects with components destroyed during a walk, swept once it ends.
    std::vector<Ref<SceneObject>> componentSweeps_;
    int walking_ = 0;
    double fixedAccumulator_ = 0;
    bool shutDown_ = false;

    friend class WalkGuard;
};

// Marks a walk in progress (the frame, a tree being activated or destroyed, a sequence running):
// objects and components destroyed meanwhile keep their memory, and list compaction waits, until
// the outermost walk ends. Code that calls into components outside the frame can hold one too.
class WalkGuard {
  public:
    explicit WalkGuard(World& w) : w_(w) { ++w_.walking_; }
    ~WalkGuard() { --w_.walking_; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

  private:
    World& w_;
};

template <class T>
LiveComponents<T>::LiveComponents(LiveList& list) : list_(list) {
    if (list_.walkers_ == 0 && (list_.holes_ || list_.unsorted_)) list_.world_->TidyLiveList(list_);
    ++list_.walkers_;
    end_ = list_.items_.size();
}

// The class-wide instance held in `stored`; when it is unset or its object is gone, the first
// active T of the loaded scenes, stored for next time (possibly none).
template <class T>
T* StoredOrFirstActive(Ref<T>& stored) {
    if (T* t = stored.get()) return t;
    World* w = World::CurrentOrNull();
    stored = Ref<T>(w ? w->FindFirstActive<T>() : nullptr);
    return stored.get();
}
