// The process-wide handle table.
#include "platform/core/object.h"

#include <cstdlib>

Handle HandleTable::Acquire(Object* target) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (slotCount_ == 0) slotCount_ = 1;  // slot 0 is never handed out
        slot = slotCount_++;
        const uint32_t page = slot >> kPageBits;
        if (page >= kMaxPages) std::abort();  // far beyond any scene the game can hold
        if (!pages_[page]) {
            // Pages live as long as the process: handles and hot lists point into them.
            pages_[page] = new uint32_t[kPageSize];
            for (uint32_t i = 0; i < kPageSize; ++i) pages_[page][i] = 1;
        }
        if (targets_.size() <= slot) {
            targets_.resize(slot + 1, nullptr);
            // Room for every slot handed out to come back: a release never grows the list.
            if (freeSlots_.capacity() < targets_.capacity())
                freeSlots_.reserve(targets_.capacity());
        }
    }
    targets_[slot] = target;
    return {slot, pages_[slot >> kPageBits][slot & (kPageSize - 1)]};
}

void HandleTable::Release(Handle h) {
    if (h.slot == 0 || !Alive(h)) return;
    targets_[h.slot] = nullptr;
    uint32_t& g = pages_[h.slot >> kPageBits][h.slot & (kPageSize - 1)];
    ++g;
    if (g == 0) g = 1;  // 0 is the "never" generation
    freeSlots_.push_back(h.slot);
}
