// The debug overlay's sections, kept for the process.
#include "platform/core/debug_menu.h"

#include <algorithm>

// Keeps the sections in one static list, built at first use, and finds them again by the id that
// Add hands out.
std::vector<DebugSection>& DebugMenu::sections() {
    static std::vector<DebugSection> all;
    return all;
}

int DebugMenu::Add(DebugSection section) {
    static int next = 0;
    // Ids count up from 1, so 0 never names an added section; an id the caller set is overwritten.
    section.id = ++next;
    sections().push_back(std::move(section));
    return next;
}

void DebugMenu::Remove(int id) {
    std::erase_if(sections(), [id](const DebugSection& s) { return s.id == id; });
}

void DebugMenu::Choose(int id, size_t choice, int value) {
    for (auto& s : sections()) {
        if (s.id != id || choice >= s.choices.size()) continue;
        DebugChoice& c = s.choices[choice];
        c.value = value;
        auto changed = c.changed;  // the callback may remove the section
        if (changed) changed(value);
        // Leave at once: the callback may have changed the list this loop walks.
        return;
    }
}
