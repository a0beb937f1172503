// Sections of the debug overlay (F1) that components add while they are active: a few lines of
// text and drop-down choices that call back when changed. Test panels live here, out of reach of
// the player's menus.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DebugChoice {
    std::string label;
    std::vector<std::string> options;  // option 0 is the resting one
    std::function<void(int)> changed;
    int value = 0;
};

struct DebugSection {
    int id = 0;
    std::string title;
    std::vector<std::string> lines;
    std::vector<DebugChoice> choices;
};

class DebugMenu {
  public:
    // Returns the section's id for Remove.
    static int Add(DebugSection section);
    static void Remove(int id);
    static std::vector<DebugSection>& sections();
    // What the overlay calls when a choice changes (tests call it too).
    static void Choose(int id, size_t choice, int value);
};
