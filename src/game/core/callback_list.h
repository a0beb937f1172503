// An ordered multicast list of (target, method) pairs, like the game's callback lists: adding
// appends, removing takes out the last matching pair, invoking calls every entry in order.
//
// The list is immutable once built: Add and Remove make a new one, and Invoke walks the list as it
// was when the call began, so entries added or removed by a callback take effect on the next
// invocation. An empty list is no list at all and invoking it does nothing. Entries whose target
// was destroyed are skipped.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/object.h"

class CallbackList {
  public:
    template <class T>
    void Add(T* target, void (T::*method)()) {
        auto next = list_ ? std::make_shared<Entries>(*list_) : std::make_shared<Entries>();
        next->push_back(Make(target, method));
        list_ = std::move(next);
    }

    template <class T>
    void Remove(T* target, void (T::*method)()) {
        if (!list_) return;
        const Entry want = Make(target, method);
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
            if (HandleTable::Alive(e.owner)) e.thunk(e.target, e.method);
    }

    bool empty() const { return !list_; }
    size_t size() const { return list_ ? list_->size() : 0; }
    void Clear() { list_.reset(); }

  private:
    struct Method {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
    };
    struct Entry {
        void* target;
        Handle owner;
        void (*thunk)(void*, const Method&);
        Method method;
        bool Same(const Entry& o) const {
            return target == o.target && thunk == o.thunk &&
                   std::memcmp(method.bytes, o.method.bytes, sizeof method.bytes) == 0;
        }
    };
    using Entries = std::vector<Entry>;

    template <class T>
    static Entry Make(T* target, void (T::*method)()) {
        using M = void (T::*)();
        static_assert(sizeof(M) <= sizeof(Method::bytes));
        Entry e{};
        e.target = target;
        e.owner = OwnerHandle(target);
        std::memcpy(e.method.bytes, &method, sizeof(M));
        e.thunk = [](void* t, const Method& m) {
            M fn;
            std::memcpy(&fn, m.bytes, sizeof(M));
            (static_cast<T*>(t)->*fn)();
        };
        return e;
    }

    template <class T>
    static Handle OwnerHandle(T* target) {
        if (auto* o = dynamic_cast<const Object*>(target)) return o->handle();
        return {};
    }

    std::shared_ptr<const Entries> list_;
};
