// The fixture of the overlay tests: the game's systems, an offscreen GL renderer and the UI
// pass, with frames read back and kept under the build folder (render-shots/) for a look by eye.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "platform/render/bitmap.h"
#include "platform/render/render_system.h"
#include "platform/render/ui_overlay.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/test_world.h"

inline constexpr int kWidth = 960, kHeight = 540;

// Next to the binary under test when CTest runs us, so CI keeps the pictures with the build.
inline std::string ShotPath(const std::string& name) {
    const char* bin = std::getenv("BRAKKA_BIN");
    const std::filesystem::path dir =
        bin ? std::filesystem::path(bin).parent_path() / "render-shots" : "build/render-shots";
    return (dir / (name + ".png")).string();
}

inline float Distance(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

inline Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 255) / 255, static_cast<float>((rgb >> 8) & 255) / 255,
            static_cast<float>(rgb & 255) / 255, 1};
}

class OverlayWorld : public TestWorld {
  protected:
    void SetUp() override {
        world.application().screenWidth = kWidth;
        world.application().screenHeight = kHeight;
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        // The ad networks stay away unless a test is about them: their banners and the rating
        // prompt would cover the widgets looked at.
        systems.withAds = withAds;
        AddGameSystems(world, std::move(systems));
        std::string error;
        render = AddOffscreenRenderer(world, kWidth, kHeight, error);
        if (!render) GTEST_SKIP() << "no GL context can be made here: " << error;
        overlay = &AddUiOverlay(world, *render);
    }

    bool withAds = false;  // set in a test's constructor to have the simulated ad networks

    // Draws one more frame and reads it back, kept as render-shots/<name>.png.
    const Bitmap& Shot(const std::string& name) {
        render->CaptureNextFrame(ShotPath(name));
        Step();
        EXPECT_TRUE(render->ReadPixels(frame));
        return frame;
    }

    RectTransform::Rect RectOf(const std::string& path) {
        SceneObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        const RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        return rt ? rt->ScreenRect() : RectTransform::Rect{};
    }

    // The pixel a little inside the rect's top-left corner, clear of a centred label.
    Color NearCorner(const std::string& path, vec2 at = {0.1f, 0.2f}) {
        const RectTransform::Rect r = RectOf(path);
        const vec2 p = r.min + r.size() * at;
        return frame.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // Pixels inside the rect within `tolerance` of `c`.
    int CountNear(const RectTransform::Rect& r, Color c, float tolerance = 0.25f) {
        int n = 0;
        for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x)
                if (Distance(frame.At(x, y), c) < tolerance) ++n;
        return n;
    }

    RenderSystem* render = nullptr;
    UiOverlay* overlay = nullptr;
    Bitmap frame;
};
