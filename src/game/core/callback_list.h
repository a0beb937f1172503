// An ordered multicast list of (target, method) pairs, like the game's callback lists: adding
// appends, removing takes out the last matching pair, invoking calls every entry in order.
//
//   m_TickUpdate.Add<&IUpdateOptimizer::TickUpdate>(this);
//
// The list is immutable once built: Add and Remove make a new one, and Invoke walks the list as it
// was when the call began, so entries added or removed by a callback take effect on the next
// invocation. An empty list is no list at all and invoking it does nothing. Entries whose target
// was destroyed are skipped. The method is a template argument, so each entry is one direct call.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"

class CallbackList {
  public:
    template <auto Method, class T>
    void Add(T* target) {
        auto next = list_ ? std::make_shared<Entries>(*list_) : std::make_shared<Entries>();
        next->push_back(Make<Method>(target));
        list_ = std::move(next);
    }

    template <auto Method, class T>
    void Remove(T* target) {
        if (!list_) return;
        const Entry want = Make<Method>(target);
        for (size_t i = list_->size(); i-- > 0;) {
            if (!(*list_)[i].Same(want)) continue;
            if (list_->size() == 1) {
                list_.reset();
                return;
            }
            auto next = std::make_shared<Entries>(*list_);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            list_ = std::move(next);
            return;
        }
    }

    void Invoke() const {
        if (!list_) return;
        const std::shared_ptr<const Entries> snapshot = list_;  // keeps the walked list alive
        for (const Entry& e : *snapshot)
            if (*e.generation == e.expected) e.thunk(e.target);
    }

    bool empty() const { return !list_; }
    size_t size() const { return list_ ? list_->size() : 0; }
    void Clear() { list_.reset(); }

  private:
    struct Entry {
        void* target;  // points at the class that declares the method
        void (*thunk)(void*);
        const uint32_t* generation;  // the owner's slot generation; moves on when it is destroyed
        uint32_t expected;
        bool Same(const Entry& o) const { return target == o.target && thunk == o.thunk; }
    };
    using Entries = std::vector<Entry>;

    template <class M>
    struct MethodClass;
    template <class C>
    struct MethodClass<void (C::*)()> {
        using type = C;
    };

    template <auto Method, class T>
    static Entry Make(T* target) {
        using C = typename MethodClass<decltype(Method)>::type;
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>,
                      "the method belongs to another type");
        C* self = target;
        Entry e;
        e.target = self;
        e.thunk = [](void* t) { (static_cast<C*>(t)->*Method)(); };
        const Object* o = dynamic_cast<const Object*>(target);
        const Handle h = o ? o->handle() : Handle{};
        e.generation = HandleTable::GenerationOf(h);
        e.expected =
            HandleTable::Alive(h) ? h.generation : ~0u;  // a dead or foreign target never runs
        return e;
    }

    std::shared_ptr<const Entries> list_;
};
