// The GL renderer on an offscreen surface: the shipped city during level 0 as the player sees it,
// and small scenes that show one pass each (ribbons, particles, transparency, fog, the
// post-processing profile, the UI overlay hook). Pictures land in build/<preset>/render-shots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "app/game_app.h"
#include "game/combat/hit_data.h"
#include "game/levels/building.h"
#include "game/persistence/pref_keys.h"
#include "platform/camera/camera_brain.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_resources.h"
#include "platform/render/lighting.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_overlay.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/preference_system.h"
#include "platform/window/window.h"
#include "support/test_world.h"

namespace {

// Renders scenes to a 320 by 180 offscreen surface and judges the result by reading pixels back.
// GlWorld makes the renderer and offers the usual path: Show loads a small scene, Frame steps the
// world once and returns the picture, and Reset clears the way for the next case. CityFrame adds
// the game's systems beneath that and loads the real level. The checks use wide margins on single
// pixels, block means or counts of changed samples, so sample positions depend on the frame size
// and the 60 degree camera.
constexpr int kWidth = 320, kHeight = 180;

// In the build folder of this test (build/<preset>/tests/test_render), so each preset keeps its
// own pictures.
std::string ShotPath(const std::string& name) {
    // The error code overload does not throw: where the link cannot be read, pictures go under
    // build/ in the working directory. Otherwise two parents are stripped, from
    // build/<preset>/tests/test_render to build/<preset>.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir =
        ec ? std::filesystem::path("build") : exe.parent_path().parent_path();
    return (dir / "render-shots" / name).string();
}

// Sums the channel gaps, alpha left out, so black against white gives 3 and red against blue gives
// 2. The thresholds in the tests are on this scale.
float Difference(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// How many of every other pixel on every other row differ clearly between two frames.
int ChangedSamples(const Bitmap& before, const Bitmap& after) {
    // At most 160 * 90 = 14400 samples can count, which is what kWidth * kHeight / 4 stands for in
    // the tests that set a share of the picture.
    int changed = 0;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2)
            changed += Difference(before.At(x, y), after.At(x, y)) > 0.1f;
    return changed;
}

// The mean colour of a block of pixels.
Color Mean(const Bitmap& img, int x0, int y0, int x1, int y1) {
    // The far edges x1 and y1 are exclusive, and the block must hold at least one pixel because
    // the sums are divided by their count.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const Color c = img.At(x, y);
            r += c.r, g += c.g, b += c.b;
        }
    return {float(r / n), float(g / n), float(b / n), 1};
}

class GlWorld : public TestWorld {
  protected:
    void SetUp() override {
        std::string error;
        render = AddOffscreenRenderer(world, kWidth, kHeight, error);
        // A skip raised during SetUp keeps the test body from running, so the tests can use render
        // without checking it for null.
        if (!render) GTEST_SKIP() << "no EGL/GL context could be made: " << error;
    }

    Bitmap Frame(const std::string& savedAs = {}) {
        // The step comes before the read, so a change made just before the call is already in the
        // picture. It also moves the world's time on by one frame.
        Step();
        Bitmap img;
        EXPECT_TRUE(render->ReadPixels(img));
        if (!savedAs.empty()) {
            std::string error;
            EXPECT_TRUE(WritePng(img, ShotPath(savedAs), error)) << error;
        }
        // Returned by value, so an earlier picture stays as it was when a later frame is drawn and
        // the two can be compared.
        return img;
    }

    // Loads a camera at the origin looking along +z over a black sky, and whatever objects are
    // given.
    void Show(const std::string& objects, const std::string& settings = R"("fog": false)") {
        // The settings text is spliced in after a trailing comma, so it must be one or more JSON
        // members without braces. Objects are likewise a bare comma-separated list, which may be
        // empty. Settings that name ambientLight again rely on the later value replacing the full
        // white given here.
        const LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
            { "id": "Eye", "tag": "MainCamera", "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
            { "id": "Sky", "components": [ { "type": "RenderSettings", "skyColor": [0, 0, 0, 1],
              "ambientLight": [1, 1, 1, 1], )" +
                                             settings + R"( } ] })" +
                                             (objects.empty() ? "" : ", " + objects) + "]}");
        // A failed assertion leaves just this helper, not the test that called it; the test
        // carries on with whatever was loaded.
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    }

    // A fresh, empty active scene for the next case.
    void Reset() {
        // Without the unload, the cases of a loop would pile up in one world, with several cameras
        // named Eye and several objects for Find to choose from.
        if (::Scene* old = world.activeScene()) world.UnloadScene(*old);
        world.SetActiveScene(&world.CreateScene("Test"));
    }

    RenderSystem* render = nullptr;
};

class CityFrame : public GlWorld {
  protected:
    void SetUp() override {
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        AddGameSystems(world, std::move(systems));
        // The renderer is added after the game's systems. A skip raised in the base call still
        // holds for the whole test.
        GlWorld::SetUp();
    }
};

TEST_F(CityFrame, LevelZeroShowsSkyOverGroundAndChangesWithTheCamera) {
    // The activity is chosen before the scene loads, so the level that starts is the one whose log
    // line is awaited below.
    SetPref(PrefKeys::kActivity, 0);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single));
    // Steps until the level reports its start, 600 frames at most. The assertion after the loop
    // tells a timeout from a start.
    for (int i = 0; i < 600 && !log.Contains("Level0 Activity Start"); ++i) Step();
    ASSERT_TRUE(log.Contains("Level0 Activity Start"));
    StepSeconds(1.5f);
    const Bitmap before = Frame("city-level0.png");
    ASSERT_EQ(before.width, kWidth);
    ASSERT_EQ(before.height, kHeight);

    std::set<int> colours;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const Color c = before.At(x, y);
            // Each channel is cut to 16 levels and packed into four bits, so near-equal shades
            // count once: (1, 0.5, 0) becomes 15, 7, 0, which is 0xF70.
            colours.insert(int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15));
        }
    EXPECT_GT(colours.size(), 30u) << "a lit, fogged city has many shades";
    // Row 0 is the top of the picture: the sky is averaged over rows 0 to 17 and the ground over
    // rows 162 to 179.
    const Color sky = Mean(before, 0, 0, kWidth, kHeight / 10);
    const Color ground = Mean(before, 0, kHeight * 9 / 10, kWidth, kHeight);
    EXPECT_GT(sky.b, sky.r) << "the sky is blue";
    EXPECT_GT(Difference(sky, ground), 0.25f) << "the ground is not the sky";

    // Turn the eye a quarter round (the brain would put it back next frame).
    Camera* eye = Camera::main();
    ASSERT_NE(eye, nullptr);
    if (auto* brain = eye->gameObject().GetComponent<CameraBrain>()) brain->SetEnabled(false);
    eye->transform().Rotate({0, 90, 0});
    const Bitmap after = Frame("city-level0-turned.png");
    const int changed = ChangedSamples(before, after);
    // The threshold is 2880 of the 14400 samples.
    EXPECT_GT(changed, kWidth * kHeight / 4 / 5) << "a fifth of the picture or more changes";
}

TEST_F(CityFrame, ACollapseFillsTheViewWithFallingWallsChunksAndDust) {
    SetPref(PrefKeys::kActivity, 0);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single));
    for (int i = 0; i < 600 && !log.Contains("Level0 Activity Start"); ++i) Step();
    ASSERT_TRUE(log.Contains("Level0 Activity Start"));
    StepSeconds(9);  // past the intro and its focus shot
    // The tower nearest the ape comes down; the camera's focus turns to it.
    SceneObject* player = world.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    std::vector<building*> towers;
    world.FindAll(towers);
    ASSERT_FALSE(towers.empty());
    const vec3 at = player->transform().position();
    // Compares distances from the player's position, taken once above. The list was checked not to
    // be empty, so the result can be dereferenced.
    building* nearest = *std::min_element(towers.begin(), towers.end(), [&](auto* a, auto* b) {
        return glm::distance(a->transform().position(), at) <
               glm::distance(b->transform().position(), at);
    });
    const Bitmap before = Frame();
    HitData blow;
    // Damage equal to all the health that is left, so a single hit is enough to bring the tower
    // down.
    blow.Damage = static_cast<float>(nearest->Health);  // the last blow
    nearest->Damage(blow);
    StepSeconds(1.2f);
    const Bitmap after = Frame("collapse.png");
    const int changed = ChangedSamples(before, after);
    // 720 of the 14400 samples. The camera and the city also move in those 1.2 s, so the log line
    // below is what ties the change to a collapse.
    EXPECT_GT(changed, kWidth * kHeight / 4 / 20) << "a twentieth of the picture or more changes";
    EXPECT_TRUE(log.Contains("collapsed"));
}

TEST_F(CityFrame, EnteringALevelShowsTheCityLoadingPictureWithItsLabelAndBar) {
    // The loading picture is part of the UI, which the fixture does not draw by itself.
    AddUiOverlay(world, *render);
    SetPref(PrefKeys::kActivity, 0);
    // Loading is asynchronous so that frames can be stepped, and the loading picture caught, while
    // the level is still on its way.
    SceneManager::Current()->LoadSceneAsync("Gameplay", LoadSceneMode::Single);
    SceneObject* overlay = nullptr;
    // Stops at the first frame in which the overlay is active in the hierarchy; finding the object
    // is not enough, since it may exist while switched off.
    for (int i = 0; i < 120 && !overlay; ++i) {
        Step();
        if (SceneObject* o = world.Find("HUD/EnvironmentLoading"); o && o->activeInHierarchy())
            overlay = o;
    }
    ASSERT_NE(overlay, nullptr) << "the environment's loading overlay never showed";
    const Bitmap shot = Frame("loading.png");
    // The painted dusk over the skyline, not the black of an empty frame nor the 3D city's sky.
    const Color top = Mean(shot, 0, 0, kWidth, kHeight / 10);
    EXPECT_GT(top.b, 0.2f);
    EXPECT_GT(top.b, top.g + 0.05f);
    EXPECT_LT(top.g, 0.3f) << "a night-blue top, darker than the city's day sky";
    // The label: white letters in the middle band above the bar.
    int white = 0;
    // The band is rows 68 to 83 and columns 106 to 212. All three channels must pass 0.9, which
    // leaves out the coloured picture behind the letters.
    for (int y = kHeight * 38 / 100; y < kHeight * 47 / 100; ++y)
        for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x) {
            const Color c = shot.At(x, y);
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GT(white, 20) << "\"Entering the city\" is drawn";
    // The bar's track: lighter than the picture at either side of it, across the middle.
    const Color track =
        Mean(shot, kWidth * 30 / 100, kHeight * 54 / 100, kWidth * 40 / 100, kHeight * 55 / 100);
    // Same rows as the track, 97 and 98, but columns 16 to 47 instead of 96 to 127, so the
    // brightness of the picture at that height cancels out.
    const Color beside =
        Mean(shot, kWidth * 5 / 100, kHeight * 54 / 100, kWidth * 15 / 100, kHeight * 55 / 100);
    EXPECT_GT(track.r + track.g + track.b, beside.r + beside.g + beside.b + 0.3f);
}

// Sets the colour of the first renderer of object `id`.
void Paint(World& w, const std::string& path, Color c) {
    SceneObject* o = w.Find(path);
    ASSERT_NE(o, nullptr) << path;
    Renderer* r = o->GetComponent<Renderer>();
    ASSERT_NE(r, nullptr) << path;
    ASSERT_NE(r->material(), nullptr) << path;
    // material() gives the renderer its own copy, so two objects that name the same white asset
    // can be painted in different colours.
    r->material()->SetColor("_Color", c);
}

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

TEST_F(GlWorld, RibbonRunsAcrossTheViewWithItsGradientAndTheSkyAroundIt) {
    Show(R"({ "id": "Line", "components": [ { "type": "LineRenderer",
        "positions": [[-6, 0, 10], [6, 0, 10]], "startWidth": 2, "endWidth": 2,
        "colorGradient": { "colorKeys": [ { "color": [1, 0, 0, 1], "time": 0 },
                                          { "color": [0, 0, 1, 1], "time": 1 } ] },
        "materials": ["materials/white.material.json"] } ] })");
    const Bitmap img = Frame("ribbon.png");
    // At depth 10 the view is about 20.5 units wide, so these columns lie near x = -5.1 and 5.1,
    // just inside the ribbon's ends at -6 and 6, where the gradient is almost pure.
    const Color left = img.At(kWidth / 4, kHeight / 2), right = img.At(kWidth * 3 / 4, kHeight / 2);
    EXPECT_GT(left.r, left.b) << "red starts on the left (x is right on screen)";
    EXPECT_GT(right.b, right.r);
    // The ribbon is 2 units high, about 31 pixels around the middle row, so row 5 is far above it.
    EXPECT_LT(Difference(img.At(kWidth / 2, 5), Color::Black()), 0.05f) << "sky above it";
}

TEST_F(GlWorld, ParticlesAreRoundPuffsFacingTheCamera) {
    Show(R"({ "id": "Puff", "position": [0, 0, 10], "components": [ { "type": "ParticleSystem",
        "playOnAwake": false, "startSpeed": 0, "startSize": 6, "startLifetime": 10 } ] })");
    auto* ps = world.Find("Puff")->GetComponent<ParticleSystem>();
    EmitParams p;
    p.startColor = Color{0, 1, 0, 1};
    // With no speed and a life of 10 s, the puff is still at the object's place, straight ahead,
    // when the frame is drawn.
    ps->Emit(p, 1);
    const Bitmap img = Frame("particle.png");
    const Color centre = img.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.g, 0.8f);
    EXPECT_LT(centre.r + centre.b, 0.1f);
    // The quad's corner (about 0.9 of its half size out, diagonally) is faded out.
    const int half = static_cast<int>(3.0f / (10 * std::tan(30 * math::kDeg2Rad)) * kHeight / 2);
    // Here half is 46 pixels. The sample lies 36 right and 36 down, inside the square quad but 51
    // from its centre, so outside a circle of radius 46.
    EXPECT_LT(img.At(kWidth / 2 + half * 8 / 10, kHeight / 2 + half * 8 / 10).g, 0.1f);
}

TEST_F(GlWorld, TransparentMeshesBlendOverOpaqueOnesWhateverTheirOrder) {
    // The glass comes first in the file and is nearer: it must still be drawn after the wall.
    Show(R"({ "id": "Glass", "position": [0, 0, 6], "scale": [4, 4, 0.1], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/glass.material.json"] } ] },
          { "id": "Wall", "position": [0, 0, 12], "scale": [30, 30, 1], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] })");
    Paint(world, "Glass", {1, 0, 0, 0.5f});
    Paint(world, "Wall", kBlue);
    const Bitmap img = Frame("transparent.png");
    // Half-transparent red over blue should give roughly equal parts of both. Were the glass drawn
    // first, the wall behind it could not show through.
    const Color centre = img.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 0.25f) << "the glass is there";
    EXPECT_GT(centre.b, 0.25f) << "and the wall shows through it";
    // The glass spans roughly columns 108 to 212, so column 10 shows the wall by itself.
    const Color beside = img.At(10, kHeight / 2);
    EXPECT_LT(beside.r, 0.05f);
    EXPECT_GT(beside.b, 0.5f);
}

TEST_F(GlWorld, UndersidesSeenFromBelowAndGlassOverAWallShowWithTheSunsShadowsOnOrOff) {
    // A ceiling over the eye shows its flat underside; a red pane before a blue wall blends over
    // it, whichever program the opaque meshes were drawn with last.
    for (const bool shadows : {false, true}) {
        SCOPED_TRACE(shadows);
        Reset();
        Show(R"({ "id": "Sun", "rotation": [60, 0, 0], "components": [ { "type": "Light",
                  "shadows": )" +
                 std::string(shadows ? "true" : "false") +
                 R"(, "shadowStrength": 1, "shadowDistance": 60 } ] },
              { "id": "Ceiling", "position": [0, 6, 20], "scale": [60, 1, 60], "components": [
                { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] },
              { "id": "Glass", "position": [0, 0, 6], "scale": [4, 4, 0.1], "components": [
                { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/glass.material.json"] } ] },
              { "id": "Wall", "position": [0, 0, 12], "scale": [30, 4, 1], "components": [
                { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] })",
             R"("fog": false, "ambientLight": [0.5, 0.5, 0.5, 1])");
        Paint(world, "Ceiling", {0, 1, 0, 1});
        Paint(world, "Glass", {1, 0, 0, 0.5f});
        Paint(world, "Wall", kBlue);
        const Bitmap img = Frame();
        // Row 3 looks up steeply enough to meet the ceiling's underside, at y = 5.5, about 10
        // units ahead and well above the wall. No sunlight reaches that face, so its green comes
        // from the 0.5 ambient light.
        const Color above = img.At(kWidth / 2, 3);
        EXPECT_GT(above.g, 0.15f) << "the ceiling's underside, not the black sky";
        EXPECT_LT(above.g, 0.5f) << "in the shade, not its sunlit top seen through it";
        const Color centre = img.At(kWidth / 2, kHeight / 2);
        EXPECT_GT(centre.r, 0.25f) << "the glass is there";
        EXPECT_GT(centre.b, 0.25f) << "and the wall shows through it";
        // Neither pane nor wall has any green, so green here would have come from the ceiling.
        EXPECT_LT(centre.g, 0.1f);
    }
}

TEST_F(GlWorld, FogCoversWhatIsFarAndSparesWhatIsNear) {
    struct Case {
        float distance;
        bool fogged;
    };
    // The fog runs from 10 to 40. The near box has its face at 7.5, before the fog begins, and the
    // far one at 59.5, beyond its end.
    for (Case c : {Case{8, false}, Case{60, true}}) {
        SCOPED_TRACE(c.distance);
        Reset();
        Show(
            R"({ "id": "Box", "position": [0, 0, )" + std::to_string(c.distance) +
                R"(], "scale": [40, 40, 1], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] })",
            R"("fog": true, "fogColor": [0, 1, 0, 1], "fogStartDistance": 10, "fogEndDistance": 40)");
        const Color centre = Frame().At(kWidth / 2, kHeight / 2);
        // White and the fog colour are both full in green, so red alone tells them apart: about 1
        // for the bare box and 0 for full fog. The green check below just proves that the centre
        // is not black sky.
        EXPECT_EQ(centre.r < 0.1f, c.fogged) << centre.r;
        EXPECT_GT(centre.g, 0.9f);
    }
}

TEST_F(GlWorld, TheLightBrightensTheFacesItFallsOn) {
    float lit[2];
    for (int i = 0; i < 2; ++i) {
        Reset();
        // Shining along +z falls on the face toward the camera; along -z on the far one.
        Show(R"({ "id": "Sun", "rotation": [0, )" + std::string(i ? "180" : "0") +
                 R"(, 0], "components": [ { "type": "Light", "color": [1, 1, 1, 1] } ] },
              { "id": "Box", "position": [0, 0, 10], "scale": [40, 40, 1], "components": [
                { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] })",
             R"("fog": false, "ambientLight": [0.2, 0.2, 0.2, 1])");
        // Box and light are white, so one channel is enough. The ambient 0.2 is the same in both
        // passes, and the gap between them is the light's own share.
        lit[i] = Frame().At(kWidth / 2, kHeight / 2).r;
    }
    EXPECT_GT(lit[0], lit[1] + 0.4f);
}

TEST_F(GlWorld, TheSunsShadowFallsUnderACasterAndNotUnderOneThatCastsNone) {
    // The sun straight down, a block floating over a receiver ahead: its shadow lies on the
    // receiver's top where the eye looks under it (row 139 of 180 is that top, below the block).
    // Receivers in each pose the lit pass treats apart: upright (only its upper triangles can
    // take a shadow), tilted so far that a side faces the sky (there the shadow falls), and
    // round.
    struct Case {
        const char* receiver;
        const char* shot;
    };
    // Each receiver is an unfinished piece of JSON that stops after the mesh name; the scene text
    // below adds the material and closes the brackets. In the tilted case the 60 degree turn
    // brings a side of the 20-unit cube uppermost, with its middle at (0, -10, 30), right below
    // the block.
    const Case cases[] = {
        {R"("position": [0, -10, 30], "scale": [80, 1, 80], "components": [
            { "type": "MeshRenderer", "mesh": "Box")",
         "shadow.png"},
        {R"("position": [-5, -18.66, 30], "rotation": [0, 0, 60], "scale": [20, 20, 20], "components": [
            { "type": "MeshRenderer", "mesh": "Box")",
         ""},
        {R"("position": [0, -17, 30], "scale": [20, 20, 20], "components": [
            { "type": "MeshRenderer", "mesh": "Sphere")",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiver);
        // Index 0 holds the brightness with the block casting nothing and index 1 with it casting;
        // nothing else differs between the two scenes.
        float top[2];
        for (int casts = 0; casts < 2; ++casts) {
            SCOPED_TRACE(casts);
            Reset();
            // The receiver is kept from casting, so any darkening of its top must come from the
            // block.
            Show(
                R"({ "id": "Sun", "rotation": [90, 0, 0], "components": [ { "type": "Light",
                  "shadows": true, "shadowStrength": 1, "shadowDistance": 60 } ] },
              { "id": "Receiver", )" +
                    std::string(c.receiver) +
                    R"(, "materials": ["materials/white.material.json"], "castShadows": false } ] },
              { "id": "Block", "position": [0, 0, 30], "scale": [16, 2, 16], "components": [
                { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"],
                  "castShadows": )" +
                    std::string(casts ? "true" : "false") + R"( } ] })",
                R"("fog": false, "ambientLight": [0.2, 0.2, 0.2, 1])");
            // Averages 8 by 4 pixels around the row where the eye's ray meets y = -9.5 at about z
            // = 30. The block reaches from z = 22 to 38 and 8 units to either side, so the spot is
            // well inside its shadow.
            top[casts] =
                Mean(Frame(casts ? c.shot : ""), kWidth / 2 - 4, 137, kWidth / 2 + 4, 141).r;
        }
        EXPECT_GT(top[0], 0.6f);           // no caster: the sun's light
        EXPECT_LT(top[1], top[0] - 0.3f);  // the block's shadow
    }
}

TEST_F(GlWorld, AShadowFollowsItsCasterTheFrameItMovesOrGoesHoweverLongItStoodStill) {
    Show(R"({ "id": "Sun", "rotation": [90, 0, 0], "components": [ { "type": "Light",
              "shadows": true, "shadowStrength": 1, "shadowDistance": 60 } ] },
          { "id": "Ground", "position": [0, -10, 30], "scale": [80, 1, 80], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"],
              "castShadows": false } ] },
          { "id": "Block", "position": [0, 0, 30], "scale": [8, 2, 8], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] })",
         R"("fog": false, "ambientLight": [0.2, 0.2, 0.2, 1])");
    SceneObject* block = world.Find("Block");
    ASSERT_NE(block, nullptr);
    // The ground under the block's first place.
    auto underFirstPlace = [&] {
        // Every call draws a new frame, so a check right after a move sees the very first frame
        // with the block in its new place.
        return Mean(Frame(), kWidth / 2 - 4, 137, kWidth / 2 + 4, 141).r;
    };
    Step(60);  // long enough to stand still
    EXPECT_LT(underFirstPlace(), 0.5f);
    // The shadow now covers x from 16 to 24, clear of the spot at x = 0. A shadow kept from the
    // long standstill would leave that spot dark.
    block->transform().SetPosition({20, 0, 30});
    EXPECT_GT(underFirstPlace(), 0.8f) << "the shadow left with the block";
    Step(60);
    EXPECT_GT(underFirstPlace(), 0.8f);
    block->transform().SetPosition({0, 0, 30});
    EXPECT_LT(underFirstPlace(), 0.5f) << "and came back with it";
    Step(60);
    // The block has stood still for 60 steps again, so hiding it must undo a shadow that has long
    // been settled.
    block->GetComponent<Renderer>()->SetEnabled(false);
    EXPECT_GT(underFirstPlace(), 0.8f) << "a hidden caster casts nothing";
}

TEST_F(GlWorld, PostProcessingProfileGradesTheWholeFrame) {
    struct Case {
        const char* name;
        const char* settings;
        bool layerOn;
        // Gets the middle pixel and the one at (1, 1). The wall fills the whole view in one flat
        // red, so any difference between them comes from the grading.
        std::function<void(Color centre, Color corner)> check;
    };
    // Exposure counts in stops: -2 scales light by a quarter, taking red from 1 to 0.25. The last
    // case has strong settings but a disabled layer, and must leave the red untouched.
    const Case cases[] = {
        {"grey", R"({ "saturation": -100 })", true,
         [](Color c, Color) {
             EXPECT_NEAR(c.r, c.g, 0.02f);
             EXPECT_GT(c.r, 0.1f);
         }},
        {"darker", R"({ "exposure": -2 })", true,
         [](Color c, Color) { EXPECT_NEAR(c.r, 0.25f, 0.05f); }},
        {"vignette", R"({ "vignette": 1 })", true,
         [](Color c, Color k) { EXPECT_GT(c.r, k.r + 0.3f); }},
        {"switched off on the camera", R"({ "saturation": -100, "vignette": 1 })", false,
         [](Color c, Color k) {
             EXPECT_GT(c.r, 0.95f);
             EXPECT_LT(c.g, 0.05f);
             EXPECT_GT(k.r, 0.95f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Show(R"({ "id": "Wall", "position": [0, 0, 10], "scale": [60, 60, 1], "components": [
                { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] },
              { "id": "Grade", "components": [ { "type": "PostProcessVolume", "settings": )" +
             std::string(c.settings) + " } ] }");
        Paint(world, "Wall", kRed);
        // The camera loaded by Show has no layer, so one is added for each case and switched as
        // the case asks.
        world.Find("Eye")->AddComponent<PostProcessLayer>()->SetEnabled(c.layerOn);
        const Bitmap img = Frame(std::string("post-") + c.name + ".png");
        c.check(img.At(kWidth / 2, kHeight / 2), img.At(1, 1));
    }
}

TEST_F(GlWorld, ARenderersOwnMaterialGlowsAloneAndItsMainTextureIsLaidOnTheFace) {
    Show(R"({ "id": "Dark", "components": [ { "type": "Light", "intensity": 0 } ] },
          { "id": "Left", "position": [-3, 0, 10], "scale": [4, 4, 1], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] },
          { "id": "Right", "position": [3, 0, 10], "scale": [4, 4, 1], "components": [
            { "type": "MeshRenderer", "mesh": "Box", "materials": ["materials/white.material.json"] } ] })",
         R"("fog": false, "ambientLight": [0, 0, 0, 1])");
    // With the light at zero and black ambient, emission is the one source of brightness. Both
    // boxes name the same material asset, so a change that reached the asset would light the right
    // box too.
    world.Find("Left")->GetComponent<Renderer>()->material()->SetColor("_EmissionColor", kRed);
    Bitmap img = Frame("emission.png");
    // The boxes stand 3 units to either side, about 49 pixels at the depth of their front faces;
    // 3/20 of the width is 48.
    const int leftX = kWidth / 2 - kWidth * 3 / 20, rightX = kWidth / 2 + kWidth * 3 / 20;
    EXPECT_GT(img.At(leftX, kHeight / 2).r, 0.9f) << "the left box's own copy glows";
    EXPECT_LT(img.At(rightX, kHeight / 2).r, 0.05f) << "the shared asset is untouched";

    // A picture, red on the left and blue on the right, on the right box's face.
    TempDir pictures;
    Bitmap pic;
    pic.width = 2;
    pic.height = 1;
    // Four bytes a pixel, red, green, blue and alpha, so two pixels need eight.
    pic.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string error;
    ASSERT_TRUE(WritePng(pic, pictures / "pic.png", error)) << error;
    // The content root is set for all materials, not for this world alone, so it is kept here and
    // put back after the frame.
    const std::string root = Materials::ContentRoot();
    Material* m = world.Find("Right")->GetComponent<Renderer>()->material();
    m->mainTexture = "pic.png";
    world.Find("Dark")->GetComponent<Light>()->intensity = 1;  // shining along +z, onto the face
    // Switched after the scene has loaded its material files from the usual root. The picture's
    // relative name is looked up while the next frame is drawn, so the root must stay changed
    // until then.
    Materials::SetContentRoot(pictures.path());
    img = Frame("texture.png");
    Materials::SetContentRoot(root);
    const float quarter = kWidth * 0.06f;  // a quarter of the box's width on screen
    // The samples lie 19 pixels to either side of the middle of a face that reaches about 33 each
    // way, so each falls well inside its own colour.
    const Color a = img.At(static_cast<int>(rightX - quarter), kHeight / 2);
    const Color b = img.At(static_cast<int>(rightX + quarter), kHeight / 2);
    EXPECT_GT(a.r, a.b);
    EXPECT_GT(b.b, b.r);
}

// Draws a yellow rectangle in pixels, as the UI drawer will, with the shared GL helpers.
class RectOverlay : public OverlayPass {
  public:
    void DrawOverlay(const OverlayFrame& f) override {
        // The GL objects are built on the first call, when the renderer is drawing and its context
        // is in use, and are kept for later calls.
        if (!program.handle()) {
            std::string error;
            ASSERT_TRUE(
                program.Build("rect",
                              "#version 330 core\nlayout(location = 0) in vec2 p;\n"
                              "uniform mat4 m;\nvoid main() { gl_Position = m * vec4(p, 0, 1); }",
                              "#version 330 core\nout vec4 o;\nuniform vec4 c;\n"
                              "void main() { o = c; }",
                              error))
                << error;
            quad.Create({{0, 2}}, GlVertexStream::Usage::Stream);
        }
        // Two triangles of three x, y pairs make a rectangle 40 wide and 20 high from the top-left
        // corner. The 12 floats passed to Upload give the 6 vertices drawn below.
        const float v[] = {0, 0, 40, 0, 40, 20, 0, 0, 40, 20, 0, 20};
        quad.Upload(v, 12);
        program.Use();
        program.Set("m", f.pixelToClip);
        program.Set("c", Color{1, 1, 0, 1});
        quad.DrawTriangles(0, 6);
        ++calls;
        width = f.width;
    }
    GlProgram program;
    GlVertexStream quad;
    int calls = 0, width = 0;
};

TEST_F(GlWorld, OverlayDrawsInPixelsFromTheTopLeftOverTheGradedFrame) {
    Show(R"({ "id": "Grade", "components": [ { "type": "PostProcessVolume",
        "settings": { "saturation": -100 } } ] })");
    RectOverlay overlay;
    render->SetOverlay(&overlay);
    const Bitmap img = Frame("overlay.png");
    // The overlay is a local of this test, so the renderer must let go of its pointer before it
    // goes out of scope.
    render->SetOverlay(nullptr);
    EXPECT_EQ(overlay.calls, 1);
    EXPECT_EQ(overlay.width, kWidth);
    const Color inside = img.At(10, 5);
    EXPECT_GT(inside.r, 0.95f);
    EXPECT_GT(inside.g, 0.95f);
    EXPECT_LT(inside.b, 0.05f) << "drawn after the grade, which would have made it grey";
    // Row 40 is below the rectangle's 20 rows and shows the black sky. With y counted from the
    // bottom, the sample at row 5 would have missed the rectangle.
    EXPECT_LT(img.At(10, 40).r, 0.05f);
}

TEST_F(GlWorld, ASceneWithoutACameraIsSeenFromTheFallbackEye) {
    // Loaded directly because Show would put a camera in the scene.
    const LoadResult r = LoadSceneString(R"({ "name": "Bare", "objects": [
        { "id": "Box", "scale": [10, 10, 10], "components": [
          { "type": "MeshRenderer", "mesh": "Sphere", "materials": ["materials/white.material.json"] } ] } ] })");
    ASSERT_TRUE(r.ok);
    const Bitmap img = Frame("fallback-camera.png");
    EXPECT_GT(Difference(img.At(kWidth / 2, kHeight / 2), img.At(2, 2)), 0.3f)
        << "the sphere at the origin is in the middle of the picture";
}

// A headless run draws only the frames that become pictures; the rest cost nothing.
TEST_F(GlWorld, DrawingOnlyCapturesDrawsJustTheFramesAskedFor) {
    Show("");
    // From here a step moves the world on without drawing, unless a capture has been asked for.
    render->drawOnlyCaptures = true;
    Step(5);
    EXPECT_EQ(render->framesDrawn(), 0);
    const std::string path = ShotPath("capture-only.png");
    // A picture left by an earlier run would satisfy the last check even if nothing were written
    // now.
    std::filesystem::remove(path);
    render->CaptureNextFrame(path);
    // Three steps but one drawn frame: the request is used up by the first frame it applies to and
    // does not carry over.
    Step(3);
    EXPECT_EQ(render->framesDrawn(), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
