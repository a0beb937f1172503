// The process-wide handle table.
#include "platform/core/object.h"

Handle HandleTable::Acquire(Object* target) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(generations_.size());
        generations_.push_back(1);
        targets_.push_back(nullptr);
    }
    targets_[slot] = target;
    return {slot, generations_[slot]};
}

void HandleTable::Release(Handle h) {
    if (h.slot == 0 || !Alive(h)) return;
    targets_[h.slot] = nullptr;
    ++generations_[h.slot];
    freeSlots_.push_back(h.slot);
}
