// An ordered multicast list of (target, method) pairs, like the game's callback lists: adding
// appends, removing takes out the last matching pair, invoking calls every entry in order.
//
//   m_TickUpdate.Add<&IUpdateOptimizer::TickUpdate>(this);
//
// Invoke walks the list as it was when the call began, so entries added or removed by a callback
// take effect on the next invocation. An empty list is no list at all and invoking it does
// nothing. Entries whose target was destroyed are skipped. The method is a template argument, so
// each entry is one direct call.
//
// Adding and removing cost the same with ten entries or ten thousand: entries are appended, a
// removal marks its entry dead (found through the last entry of each pair, which links to the
// pair's previous one), and dead entries are squeezed out once they outnumber the live ones and
// no invocation is walking the list.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

class CallbackList {
  public:
    template <auto Method, class T>
    void Add(T* target) {
        Entry e = Make<Method>(target);
        const Key key{e.target, e.thunk};
        auto [it, fresh] = last_.try_emplace(key, -1);
        e.previousSame = it->second;
        it->second = static_cast<int32_t>(entries_.size());
        entries_.push_back(e);
        ++live_;
        ++version_;
    }

    template <auto Method, class T>
    void Remove(T* target) {
        if (live_ == 0) return;
        const Entry want = Make<Method>(target);
        auto it = last_.find(Key{want.target, want.thunk});
        if (it == last_.end()) return;
        Entry& e = entries_[static_cast<size_t>(it->second)];
        e.removedAt = ++version_;
        if (e.previousSame < 0)
            last_.erase(it);
        else
            it->second = e.previousSame;
        --live_;
        ++dead_;
        if (live_ == 0 && invoking_ == 0) {
            Clear();
            return;
        }
        Squeeze();
    }

    void Invoke() const {
        if (live_ == 0) return;
        Squeeze();
        ++invoking_;
        const uint64_t began = version_;
        // By index: a callback may append (and the vector move), and appended entries wait for
        // the next invocation. Removed entries still run when they were removed after the start.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            const Entry e = entries_[i];
            if (e.removedAt <= began) continue;
            if (*e.generation == e.expected) e.thunk(e.target);
        }
        --invoking_;
    }

    bool empty() const { return live_ == 0; }
    size_t size() const { return live_; }
    void Clear() {
        if (invoking_ > 0) {
            // The walk in progress goes on over what it started with.
            for (Entry& e : entries_)
                if (e.removedAt == kAlive) e.removedAt = ++version_;
            dead_ += live_;
        } else {
            entries_.clear();
            dead_ = 0;
        }
        last_.clear();
        live_ = 0;
    }

  private:
    static constexpr uint64_t kAlive = UINT64_MAX;
    struct Entry {
        void* target;  // points at the class that declares the method
        void (*thunk)(void*);
        const uint32_t* generation;  // the owner's slot generation; moves on when it is destroyed
        uint32_t expected;
        int32_t previousSame = -1;    // the entry of the same pair added before this one
        uint64_t removedAt = kAlive;  // the list version of the removal
    };
    struct Key {
        void* target;
        void (*thunk)(void*);
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const size_t a = std::hash<void*>()(k.target);
            const size_t b = std::hash<void*>()(reinterpret_cast<void*>(k.thunk));
            return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        }
    };

    // Drops dead entries once they are the majority, keeping the order of the live ones.
    void Squeeze() const {
        if (invoking_ > 0 || dead_ <= live_ || dead_ < 32) return;
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r)
            if (entries_[r].removedAt == kAlive) entries_[w++] = entries_[r];
        entries_.resize(w);
        dead_ = 0;
        last_.clear();
        for (size_t i = 0; i < entries_.size(); ++i) {
            auto [it, fresh] = last_.try_emplace(Key{entries_[i].target, entries_[i].thunk}, -1);
            entries_[i].previousSame = it->second;
            it->second = static_cast<int32_t>(i);
        }
    }

    template <class M>
    struct MethodClass;
    template <class C>
    struct MethodClass<void (C::*)()> {
        using type = C;
    };

    // One thunk per method, whatever type the target was handed in as, so a removal finds what
    // an addition through another pointer type added.
    template <auto Method>
    static void Call(void* t) {
        using C = typename MethodClass<decltype(Method)>::type;
        (static_cast<C*>(t)->*Method)();
    }

    template <auto Method, class T>
    static Entry Make(T* target) {
        using C = typename MethodClass<decltype(Method)>::type;
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>,
                      "the method belongs to another type");
        C* self = target;
        Entry e;
        e.target = self;
        e.thunk = &Call<Method>;
        const Object* o = dynamic_cast<const Object*>(target);
        const Handle h = o ? o->handle() : Handle{};
        e.generation = HandleTable::GenerationOf(h);
        e.expected =
            HandleTable::Alive(h) ? h.generation : ~0u;  // a dead or foreign target never runs
        return e;
    }

    // Squeezing is bookkeeping, not a change of the list: a const Invoke may do it.
    mutable std::vector<Entry> entries_;
    mutable std::unordered_map<Key, int32_t, KeyHash> last_;  // the last live entry of each pair
    size_t live_ = 0;
    mutable size_t dead_ = 0;
    uint64_t version_ = 0;
    mutable int invoking_ = 0;
};
