// The start of every whole-game benchmark and of the allocation test: a world with the game's
// systems on the shipped content and a fresh data folder of its own under /tmp, so no run reads
// another's saves.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "platform/core/world.h"

// `dataFolder`, when given, receives the data folder's path (for the caller to remove).
inline std::unique_ptr<World> MakeGameWorld(bool autoplay = false, bool headless = true,
                                            std::string* dataFolder = nullptr) {
    char tmpl[] = "/tmp/brakka-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("bench: no data folder under /tmp");
        std::abort();
    }
    if (dataFolder) *dataFolder = tmpl;
    auto world = std::make_unique<World>();
    world->application().headless = headless;
    world->application().persistentDataPath = tmpl;
    GameSystems s;
    s.contentDir = DefaultContentDir();
    s.autoplay = autoplay;
    AddGameSystems(*world, std::move(s));
    return world;
}
