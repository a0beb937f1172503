// The process-wide handle table.
#include "platform/core/object.h"

std::vector<HandleTable::Entry>& HandleTable::Entries() {
    static std::vector<Entry> entries(1);  // slot 0 stays empty
    return entries;
}

std::vector<uint32_t>& HandleTable::FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}

Handle HandleTable::Acquire(Object* target) {
    auto& t = Entries();
    auto& f = FreeSlots();
    uint32_t slot;
    if (!f.empty()) {
        slot = f.back();
        f.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.size());
        t.emplace_back();
    }
    t[slot].target = target;
    return {slot, t[slot].generation};
}

void HandleTable::Release(Handle h) {
    auto& t = Entries();
    if (h.slot == 0 || h.slot >= t.size() || t[h.slot].generation != h.generation) return;
    t[h.slot].target = nullptr;
    ++t[h.slot].generation;
    FreeSlots().push_back(h.slot);
}
