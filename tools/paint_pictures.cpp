// brakka_paint: paints every picture of the game and writes it as PNG into the content folder
// (content/ by default): the UI's rounded shapes and icons, the loading-screen backgrounds, the
// level cards and the textures of towers and streets. Deterministic: the same build writes the
// same pictures every run.
//
//   brakka_paint [--out DIR]
//
// UI shapes are white with an alpha edge so an Image's colour tints them; icons are white too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/bitmap.h"

namespace {

constexpr float kPi = 3.14159265f;

// xorshift64*: the same noise on every standard library.
class Rng {
  public:
    // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit Rng(uint64_t seed) : s_(seed ? seed : 1) {}
    // Returns a value in [0, 1). Each call advances the state, so adding, dropping or reordering
    // calls changes everything painted later from the same generator.
    float Uniform() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        // The multiplication scrambles the output but is not stored back. The shift keeps the top
        // 24 bits, which a float holds exactly, so dividing by 2^24 never rounds up to 1.
        return static_cast<float>((s_ * 2685821657736338717ULL) >> 40) / 16777216.0f;
    }

  private:
    uint64_t s_;
};

// Colour is not multiplied by alpha. Channels are meant for 0..1, but nothing enforces that before
// Canvas::Save clamps them.
struct Rgba {
    float r, g, b, a;
};

// t = 0 gives x and t = 1 gives y, alpha included. t is not clamped: the water ripples pass values
// slightly outside 0..1 and get a colour just beyond the end tone.
Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

// A picture in floats, row by row from the top with y growing downward. It starts fully
// transparent, and later paint covers earlier paint, so the order of Fill calls is the depth
// order.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}
    int w() const { return w_; }
    int h() const { return h_; }
    // No bounds check: x must be in 0..w-1 and y in 0..h-1. Writing through the reference replaces
    // the pixel, alpha too, with no blending; the backgrounds are laid down this way.
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y * w_ + x)]; }
    // Paints `c` over every pixel with coverage `cover(x, y)` (0..1), alpha blended.
    void Fill(Rgba c, const std::function<float(float, float)>& cover) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Coverage is sampled once, at the pixel's centre, hence the 0.5. The clamp lets a
                // shape return values outside 0..1. Half coverage of a colour with alpha 0.6 gives
                // k = 0.3.
                const float k = std::clamp(cover(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * c.a;
                if (k <= 0) continue;
                Rgba& d = at(x, y);
                // The new alpha is the paint's plus what still shows through of the old. Dividing
                // by it below keeps the colour unmultiplied: over an empty pixel the result is
                // exactly `c` with alpha k, so white shapes keep pure white edges and tint evenly.
                const float a = k + d.a * (1 - k);
                if (a <= 0) continue;
                d = {(c.r * k + d.r * d.a * (1 - k)) / a, (c.g * k + d.g * d.a * (1 - k)) / a,
                     (c.b * k + d.b * d.a * (1 - k)) / a, a};
            }
    }
    // Lays `top` over this canvas, shifted down by `dy` pixels, alpha blended.
    void Over(const Canvas& top, int dy) {
        for (int y = 0; y < h_; ++y) {
            // The row of `top` that lands on row y. A negative dy lifts the layer: with dy = -50,
            // row 350 here takes row 400 of `top`. Rows without a counterpart stay as they were.
            const int sy = y - dy;
            if (sy < 0 || sy >= top.h_) continue;
            for (int x = 0; x < std::min(w_, top.w_); ++x) {
                const Rgba& t = top.px_[static_cast<size_t>(sy * top.w_ + x)];
                if (t.a <= 0) continue;
                Rgba& d = at(x, y);
                const float a = t.a + d.a * (1 - t.a);
                d = {(t.r * t.a + d.r * d.a * (1 - t.a)) / a,
                     (t.g * t.a + d.g * d.a * (1 - t.a)) / a,
                     (t.b * t.a + d.b * d.a * (1 - t.a)) / a, a};
            }
        }
    }
    // Converts to 8 bits per channel and writes the PNG. A failed write is reported on stderr and
    // returned as false, which the painters pass up to main for the exit code.
    bool Save(const std::string& path) const {
        Bitmap b;
        b.width = w_;
        b.height = h_;
        b.rgba.resize(static_cast<size_t>(w_ * h_ * 4));
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];
            const float v[4] = {p.r, p.g, p.b, p.a};
            // Clamped before rounding, because the cast to a byte would wrap: 1.02 * 255 rounds to
            // 260 and would be stored as 4. A value of 0.5 becomes 128.
            for (int k = 0; k < 4; ++k)
                b.rgba[i * 4 + static_cast<size_t>(k)] =
                    static_cast<uint8_t>(std::lround(std::clamp(v[k], 0.0f, 1.0f) * 255));
        }
        std::string error;
        if (!WritePng(b, path, error)) {
            std::fprintf(stderr, "brakka_paint: %s\n", error.c_str());
            return false;
        }
        std::printf("brakka_paint: %s\n", path.c_str());
        return true;
    }

  private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Signed distance to a rounded rectangle centred at (cx, cy).
float RoundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    // hw and hh are half sizes that include the corners, and r must not exceed either. Folding by
    // abs leaves one quadrant, measured from the centre of its corner circle. For the button plate
    // (126, 46, 30) the point (254, 48) gives qx = 30 and qy = -16, so the distance is 30 - 30 =
    // 0: on the edge.
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           r;
}
// Coverage from a signed distance, one pixel of anti-aliasing.
float Cover(float d) {
    // The edge itself (d = 0) gets 0.5, half a pixel inside gets 1 and half a pixel outside gets
    // 0. That only holds for distances in pixels; a shape measured in other units must be scaled
    // first or its edge blurs or hardens.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}
// Distance from (x, y) to the line from a to b. The clamp on t stops at the ends, so subtracting a
// half-width yields a stroke with round caps. The two ends must differ, or the division is 0 / 0.
float Segment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

const Rgba kWhite{1, 1, 1, 1};

// A rounded button face: white, a lighter top half so it reads as raised.
bool Button(const std::string& out) {
    Canvas c(256, 96);
    // The grey plate spans y 2 to 94. The white face laid over it spans 4 to 84, so 2 pixels of
    // grey show above and 10 below, which gives the raised look.
    c.Fill({0.72f, 0.72f, 0.72f, 1},
           [](float x, float y) { return Cover(RoundRect(x, y, 128, 48, 126, 46, 30)); });
    c.Fill(kWhite, [](float x, float y) { return Cover(RoundRect(x, y, 128, 44, 122, 40, 26)); });
    return c.Save(out + "/ui/button.png");
}

bool Panel(const std::string& out) {
    Canvas c(256, 256);
    c.Fill({1, 1, 1, 0.96f},
           [](float x, float y) { return Cover(RoundRect(x, y, 128, 128, 126, 126, 36)); });
    // Outer shape times the inverse of a smaller one leaves only the border, 6 pixels wide, in
    // grey over the nearly opaque white.
    c.Fill({0.82f, 0.82f, 0.82f, 1}, [](float x, float y) {
        return Cover(RoundRect(x, y, 128, 128, 126, 126, 36)) *
               (1 - Cover(RoundRect(x, y, 128, 128, 120, 120, 31)));
    });
    return c.Save(out + "/ui/panel.png");
}

// A disc with a soft rim: the stick's base and knob.
bool Round(const std::string& out) {
    Canvas c(256, 256);
    // The inside keeps alpha 0.55 so that what lies behind shows through; only the 10-pixel rim
    // painted next, between radius 116 and 126, is solid.
    c.Fill({1, 1, 1, 0.55f},
           [](float x, float y) { return Cover(std::hypot(x - 128, y - 128) - 126); });
    c.Fill(kWhite, [](float x, float y) {
        const float d = std::hypot(x - 128, y - 128);
        return Cover(d - 126) * (1 - Cover(d - 116));
    });
    return c.Save(out + "/ui/round.png");
}

// The stream's aim ring: a thin circle with four ticks pointing in, tinted by the game.
bool Ring(const std::string& out) {
    Canvas c(128, 128);
    c.Fill(kWhite, [](float x, float y) {
        // The abs turns a circle of radius 52 into a band 5 pixels to either side, from 47 to 57.
        const float d = std::abs(std::hypot(x - 64, y - 64) - 52) - 5;
        // Each tick is 8 pixels thick and crosses the circle from outside to inside. Taking the
        // smallest of several signed distances joins the shapes into one.
        const float ticks =
            std::min(std::min(Segment(x, y, 64, 4, 64, 30), Segment(x, y, 64, 98, 64, 124)),
                     std::min(Segment(x, y, 4, 64, 30, 64), Segment(x, y, 98, 64, 124, 64))) -
            4;
        return Cover(std::min(d, ticks));
    });
    return c.Save(out + "/ui/ring.png");
}

// White icons, 128 px square, drawn from strokes and discs.
bool Icons(const std::string& out) {
    // Gives each icon a fresh transparent canvas, lets `paint` draw on it and saves it under the
    // icon's name.
    auto icon = [&](const std::string& name, auto paint) {
        Canvas c(128, 128);
        paint(c);
        return c.Save(out + "/ui/icon_" + name + ".png");
    };
    // `width` is half the thickness: 10 draws a bar 20 pixels wide, and the round caps reach 10
    // pixels beyond both ends.
    auto stroke = [](Canvas& c, float ax, float ay, float bx, float by, float width) {
        c.Fill(kWhite,
               [=](float x, float y) { return Cover(Segment(x, y, ax, ay, bx, by) - width); });
    };
    // The &= below evaluates its right side even after a failure, so one icon that can't be
    // written does not keep the others from being painted.
    bool ok = true;
    ok &= icon("pause", [&](Canvas& c) {
        stroke(c, 46, 30, 46, 98, 10);
        stroke(c, 82, 30, 82, 98, 10);
    });
    ok &= icon("skip", [&](Canvas& c) {
        // Two chevrons in a row: the first one's tip is at x = 62, where the second begins.
        for (float x0 : {28.0f, 62.0f}) {
            stroke(c, x0, 30, x0 + 34, 64, 8);
            stroke(c, x0 + 34, 64, x0, 98, 8);
        }
    });
    ok &= icon("help", [&](Canvas& c) {
        c.Fill(kWhite, [](float x, float y) {
            const float d = std::hypot(x - 64, y - 46);
            // A band of radius 14 to 30 around (64, 46), the bow of the question mark.
            const float arc = std::abs(d - 22) - 8;
            // The lower left quarter gets distance 1, which Cover turns into 0, so the ring opens
            // into a hook. The stem and dot follow as separate fills.
            return Cover(y > 52 && x < 64 ? 1 : arc);
        });
        stroke(c, 64, 68, 64, 80, 8);
        c.Fill(kWhite, [](float x, float y) { return Cover(std::hypot(x - 64, y - 102) - 9); });
    });
    ok &= icon("punch", [&](Canvas& c) {  // a fist: knuckles over a palm
        c.Fill(kWhite, [](float x, float y) { return Cover(RoundRect(x, y, 64, 74, 36, 30, 14)); });
        // The knuckles are 20 pixels apart with radius 13, so neighbours overlap into one ridge
        // along the top of the palm.
        for (int i = 0; i < 4; ++i)
            c.Fill(kWhite, [i](float x, float y) {
                return Cover(std::hypot(x - (34 + i * 20.0f), y - 42) - 13);
            });
    });
    ok &= icon("jump", [&](Canvas& c) {
        stroke(c, 64, 100, 64, 30, 9);
        stroke(c, 64, 26, 34, 56, 9);
        stroke(c, 64, 26, 94, 56, 9);
    });
    ok &= icon("run", [&](Canvas& c) {  // three speed lines and a chevron
        for (int i = 0; i < 3; ++i) stroke(c, 18, 40 + i * 24.0f, 56, 40 + i * 24.0f, 6);
        stroke(c, 70, 28, 104, 64, 9);
        stroke(c, 104, 64, 70, 100, 9);
    });
    ok &= icon("pour", [&](Canvas& c) {  // a drop
        c.Fill(kWhite, [](float x, float y) {
            const float disc = std::hypot(x - 64, y - 80) - 28;
            // A cone with its point at y = 18 that widens by 0.45 per row to each side and is cut
            // off at y = 80. There its half-width is 62 * 0.45 = 27.9, meeting the disc's radius
            // of 28 without a step.
            const float tip = std::max(std::abs(x - 64) - (y - 18) * 0.45f, y - 80);
            return Cover(std::min(disc, tip));
        });
    });
    ok &= icon("lock", [&](Canvas& c) {
        c.Fill(kWhite, [](float x, float y) { return Cover(RoundRect(x, y, 64, 82, 38, 30, 8)); });
        c.Fill(kWhite, [](float x, float y) {
            const float d = std::hypot(x - 64, y - 52);
            // Above y = 56 the shackle is a ring around (64, 52); below it, two straight legs at x
            // = 40 and 88 carry on down. The factor (y < 64) is 0 or 1 and ends the legs inside
            // the body.
            return y < 56 ? Cover(std::abs(d - 24) - 7)
                          : Cover(std::min(std::abs(x - 40), std::abs(x - 88)) - 7) * (y < 64);
        });
        // The keyhole is painted dark instead of cut out, so it stays darker than the body under a
        // tint.
        c.Fill({0.25f, 0.25f, 0.3f, 1},
               [](float x, float y) { return Cover(std::hypot(x - 64, y - 80) - 7); });
    });
    ok &= icon("settings", [&](Canvas& c) {  // a cog
        c.Fill(kWhite, [](float x, float y) {
            const float a = std::atan2(y - 64, x - 64), d = std::hypot(x - 64, y - 64);
            // cos(a * 8) peaks eight times round the circle, so there are eight teeth. Radius
            // switches between 38 and 48, and the 0.2 threshold makes teeth a little narrower than
            // the gaps.
            const float teeth = 38 + 10 * (std::cos(a * 8) > 0.2f ? 1.0f : 0.0f);
            return Cover(d - teeth) * (1 - Cover(d - 16));
        });
    });
    return ok;
}

// A city skyline at dusk: sky gradient, two rows of towers with lit windows, street lights.
void Skyline(Canvas& c, Rgba skyTop, Rgba skyLow, uint64_t seed, float waterLine) {
    // The seed alone decides the towers and windows, so pictures with different seeds get
    // different cities.
    Rng rng(seed);
    const int w = c.w(), h = c.h();
    // Writes every pixel opaque, so this must come before anything else on the canvas. The
    // gradient runs over the whole height, not just down to waterLine.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.at(x, y) = Mix(skyTop, skyLow, static_cast<float>(y) / h);
    // The far row goes first, paler and taller, so that the darker near row covers its lower part.
    // On a 540-pixel canvas far towers are 108 to 378 high and near ones 108 to 297.
    for (int row = 0; row < 2; ++row) {
        const Rgba body = row == 0 ? Rgba{0.22f, 0.24f, 0.33f, 1} : Rgba{0.1f, 0.11f, 0.16f, 1};
        // Starting left of the canvas lets the first tower be cut by the edge, so the row does not
        // appear to begin there.
        float x = -20;
        while (x < w) {
            const float bw = 40 + rng.Uniform() * 90,
                        bh = h * (0.2f + rng.Uniform() * (row ? 0.35f : 0.5f));
            // waterLine is the y the towers stand on. They are measured upward from it, and the
            // caller paints street or water from that line down.
            const float top = waterLine - bh, left = x;
            c.Fill(body, [=](float px, float py) {
                return (px >= left && px < left + bw && py >= top && py < waterLine) ? 1.0f : 0.0f;
            });
            // Panes are 6 by 9, and the loop limits leave room for that, so no pane sticks out
            // past the right wall or the foot. About 45 in 100 are lit; dark ones are simply not
            // painted.
            for (float wy = top + 10; wy < waterLine - 10; wy += 16)
                for (float wx = left + 8; wx < left + bw - 8; wx += 14)
                    if (rng.Uniform() < 0.45f) {
                        // This second random number is drawn only for lit panes, so changing the
                        // 0.45 above also moves every later tower.
                        const Rgba lit{1, 0.85f + rng.Uniform() * 0.1f, 0.5f, 0.9f};
                        c.Fill(lit, [=](float px, float py) {
                            return (px >= wx && px < wx + 6 && py >= wy && py < wy + 9) ? 1.0f
                                                                                        : 0.0f;
                        });
                    }
            // Moves on by the tower's width, at least 40, plus a gap of up to 20, so the loop
            // always reaches the right edge.
            x += bw + rng.Uniform() * 20;
        }
    }
}

bool LoadingScreens(const std::string& out) {
    bool ok = true;
    {
        Canvas c(960, 540);
        Skyline(c, {0.12f, 0.14f, 0.3f, 1}, {0.85f, 0.45f, 0.3f, 1}, 11, 470);
        // Drawn after the skyline, from the same y = 470 that the towers stand on.
        c.Fill({0.18f, 0.2f, 0.22f, 1}, [](float, float y) { return y >= 470 ? 1.0f : 0.0f; });
        // The ape's silhouette on the street: body, head and two long arms.
        const Rgba ape{0.05f, 0.04f, 0.04f, 1};
        c.Fill(ape, [](float x, float y) {
            // An ellipse value that is 0 on the outline but not in pixels. The factor of 60 in the
            // return line brings it near pixel scale, so its edge is about as soft as that of the
            // other parts.
            const float body = std::hypot((x - 700) / 70, (y - 380) / 95) - 1;
            const float head = std::hypot(x - 700, y - 265) - 42;
            const float armL = Segment(x, y, 650, 330, 610, 470) - 22;
            const float armR = Segment(x, y, 750, 330, 790, 470) - 22;
            const float legs =
                std::min(Segment(x, y, 675, 440, 670, 500), Segment(x, y, 725, 440, 730, 500)) - 20;
            return Cover(std::min({body * 60, head, armL, armR, legs}));
        });
        ok &= c.Save(out + "/ui/loading_city.png");
    }
    {
        Canvas c(960, 540);
        Skyline(c, {0.2f, 0.35f, 0.6f, 1}, {0.75f, 0.8f, 0.85f, 1}, 23, 330);
        Rng rng(5);
        // Overwrites the canvas from the towers' foot down. The sine shifts the blend by up to
        // 0.05 either way, which makes slanted ripples in the darkening water.
        for (int y = 330; y < 540; ++y)
            for (int x = 0; x < 960; ++x)
                c.at(x, y) = Mix({0.12f, 0.3f, 0.45f, 1}, {0.05f, 0.12f, 0.22f, 1},
                                 (y - 330) / 210.0f + 0.05f * std::sin(x * 0.05f + y * 0.3f));
        // The hull narrows downward: 380 pixels wide at y = 300, it loses 0.8 per row on the left
        // and 0.5 on the right. The block above reaches to y = 302, overlapping the hull so that
        // no seam shows. Coverage is 0 or 1, so the edges are hard.
        c.Fill({0.3f, 0.3f, 0.35f, 1}, [](float x, float y) {  // a warship
            return (y > 300 && y < 345 && x > 180 + (y - 300) * 0.8f &&
                    x < 560 - (y - 300) * 0.5f) ||
                           (y > 260 && y < 302 && x > 300 && x < 420)
                       ? 1.0f
                       : 0.0f;
        });
        ok &= c.Save(out + "/ui/loading_harbour.png");
    }
    {
        Canvas c(960, 540);
        Rng rng(31);
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 960; ++x)
                c.at(x, y) = Mix({0.45f, 0.7f, 0.6f, 1}, {0.1f, 0.3f, 0.15f, 1}, y / 540.0f);
        // Later discs cover earlier ones. With centres at y = 200 or lower and a radius below 100,
        // the foliage stays out of the top 100 rows.
        for (int i = 0; i < 60; ++i) {
            const float cx = rng.Uniform() * 960, cy = 200 + rng.Uniform() * 340,
                        r = 30 + rng.Uniform() * 70;
            // Values in braces are evaluated left to right, so red takes its random number before
            // green on every compiler.
            const Rgba leaf{0.05f + rng.Uniform() * 0.1f, 0.25f + rng.Uniform() * 0.25f, 0.08f, 1};
            c.Fill(leaf, [=](float x, float y) { return Cover(std::hypot(x - cx, y - cy) - r); });
        }
        ok &= c.Save(out + "/ui/loading_jungle.png");
    }
    return ok;
}

// A tower's face: concrete with a grid of glass panes, some lit. Tiles once per floor block.
bool Windows(const std::string& out) {
    Canvas c(256, 256);
    Rng rng(77);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // One random value goes to all three channels, so the grain varies in brightness and
            // not in hue.
            const float n = 0.04f * rng.Uniform();
            c.at(x, y) = {0.62f + n, 0.62f + n, 0.6f + n, 1};
        }
    // Eight by eight cells of 32 pixels. A pane leaves 6 pixels on both sides of its cell and 7
    // above and below, so the spacing stays even where one copy of the texture meets the next.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const float x0 = col * 32 + 6, y0 = row * 32 + 7;
            const bool lit = rng.Uniform() < 0.25f;
            const Rgba glass = lit ? Rgba{0.95f, 0.85f, 0.55f, 1} : Rgba{0.2f, 0.3f, 0.42f, 1};
            c.Fill(glass, [=](float x, float y) {
                return (x >= x0 && x < x0 + 20 && y >= y0 && y < y0 + 18) ? 1.0f : 0.0f;
            });
            // Painted after the glass at quarter strength, so it brightens lit and dark panes
            // alike.
            c.Fill({1, 1, 1, 0.25f}, [=](float x, float y) {  // a glint across the pane
                return (x >= x0 + 2 && x < x0 + 8 && y >= y0 + 2 && y < y0 + 16) ? 1.0f : 0.0f;
            });
        }
    return c.Save(out + "/textures/windows.png");
}

// Asphalt: dark grain with a few lighter stones and patched cracks.
bool Asphalt(const std::string& out) {
    Canvas c(256, 256);
    Rng rng(91);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float n = rng.Uniform();
            // The same number drives grain and stones: ordinary pixels fall between 0.17 and 0.23,
            // while those above 0.985, about 1.5 in 100, jump to roughly 0.38.
            const float v = 0.17f + n * 0.06f + (n > 0.985f ? 0.15f : 0);
            c.at(x, y) = {v, v, v * 1.05f, 1};
        }
    for (int i = 0; i < 3; ++i) {
        float x = rng.Uniform() * 256, y = rng.Uniform() * 256;
        for (int s = 0; s < 12; ++s) {
            // Each step drifts up to 15 pixels sideways and 0 to 20 down, so a crack wanders
            // toward the bottom. It may leave the canvas, where Fill has no pixels to paint; it
            // does not come back in at the top.
            const float nx = x + (rng.Uniform() - 0.5f) * 30, ny = y + rng.Uniform() * 20;
            c.Fill({0.08f, 0.08f, 0.08f, 0.8f},
                   [=](float px, float py) { return Cover(Segment(px, py, x, y, nx, ny) - 0.8f); });
            x = nx;
            y = ny;
        }
    }
    return c.Save(out + "/textures/asphalt.png");
}

// The ape's silhouette, feet at (cx, feet), `s` times the loading screen's size: distance < 0
// inside.
float Ape(float x, float y, float cx, float feet, float s) {
    // Maps the card's pixel back to the loading screen's coordinates, where the figure stands at x
    // = 700 with its feet at y = 500. With cx = 260, feet = 400 and s = 0.8 the head's centre
    // lands at y = 400 - 235 * 0.8 = 212. The shape numbers below repeat those in LoadingScreens,
    // so a change to the figure has to be made in both.
    const float X = 700 + (x - cx) / s, Y = 500 + (y - feet) / s;
    const float body = (std::hypot((X - 700) / 70, (Y - 380) / 95) - 1) * 60;
    const float head = std::hypot(X - 700, Y - 265) - 42;
    const float armL = Segment(X, Y, 650, 330, 610, 470) - 22;
    const float armR = Segment(X, Y, 750, 330, 790, 470) - 22;
    const float legs =
        std::min(Segment(X, Y, 675, 440, 670, 500), Segment(X, Y, 725, 440, 730, 500)) - 20;
    // Scaling by s turns the distance back into card pixels, so the edge stays about one pixel
    // soft at every size.
    return std::min({body, head, armL, armR, legs}) * s;
}
float Box(float x, float y, float x0, float y0, float x1, float y1) {
    // Takes two corners instead of centre and half sizes, with x0 < x1 and y0 < y1. Radius 0 makes
    // the corners sharp.
    return RoundRect(x, y, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, 0);
}
// A small person: head and body.
float Person(float x, float y, float cx, float feet, float h) {
    // All parts are fractions of the height h. The head's lower edge is at 0.71 h and the body's
    // top at 0.74 h, so they overlap, and the body's round end touches `feet` exactly.
    return std::min(std::hypot(x - cx, y - (feet - h * 0.85f)) - h * 0.14f,
                    Segment(x, y, cx, feet - h * 0.62f, cx, feet - h * 0.12f) - h * 0.12f);
}
const Rgba kShadow{0.05f, 0.04f, 0.05f, 1};

// What each level is about, painted over its card's skyline (384 × 480, street at 400).
void Motif(Canvas& c, int level) {
    // Every motif is drawn on a transparent layer, and within a case the order of fills sets what
    // stands in front.
    switch (level) {
        case 0:  // the city: the ape among the towers, a tower coming down in dust
            c.Fill({0.58f, 0.58f, 0.62f, 1}, [](float x, float y) {
                // Coordinates turned by about 20 degrees around the tower's foot at (100, 400). In
                // them the tower is an upright box; on the card its top leans right, to about
                // (178, 184).
                const float u = (x - 100) * 0.94f + (y - 400) * 0.34f,
                            v = -(x - 100) * 0.34f + (y - 400) * 0.94f;
                return Cover(Box(u, v, -40, -230, 40, 0));
            });
            // Six overlapping discs hide the tower's foot. Each is a fill of its own at alpha 0.7,
            // so the dust is thicker where two meet.
            for (int i = 0; i < 6; ++i)
                c.Fill({0.75f, 0.68f, 0.58f, 0.7f}, [i](float x, float y) {
                    return Cover(std::hypot(x - (40 + i * 28.0f), y - (385 - (i % 2) * 18.0f)) -
                                 26);
                });
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 260, 400, 0.8f)); });
            break;
        case 1:  // tanks on the street
            for (int i = 0; i < 3; ++i) {
                // The middle tank stands 26 pixels higher, which staggers the row. The last gun
                // ends at 310 + 62 + 4 = 376, still within the 384-pixel card.
                const float cx = 70 + i * 120.0f, base = 392 - (i % 2) * 26.0f;
                c.Fill({0.22f, 0.26f, 0.16f, 1}, [=](float x, float y) {
                    const float hull = RoundRect(x, y, cx, base - 14, 50, 14, 8);
                    const float turret = RoundRect(x, y, cx - 6, base - 38, 24, 12, 8);
                    const float gun = Segment(x, y, cx + 10, base - 40, cx + 62, base - 52) - 4;
                    return Cover(std::min({hull, turret, gun}));
                });
            }
            break;
        case 2:  // jets diving over the ape
            for (int i = 0; i < 3; ++i) {
                const float cx = 80 + i * 115.0f, cy = 90 + (i % 2) * 70.0f;
                c.Fill({0.85f, 0.88f, 0.92f, 1}, [=](float x, float y) {
                    // The right end lies 20 pixels lower than the left, which tilts the jet into a
                    // dive.
                    const float body = Segment(x, y, cx - 40, cy - 10, cx + 40, cy + 10) - 6;
                    const float wing = Segment(x, y, cx - 5, cy - 30, cx + 8, cy + 32) - 7;
                    const float tail = Segment(x, y, cx - 36, cy - 24, cx - 32, cy + 2) - 4;
                    return Cover(std::min({body, wing, tail}));
                });
            }
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 200, 400, 0.6f)); });
            break;
        case 3:  // warships on the harbour water
            // Covers the layer opaquely from y = 330, so it has to precede the ships. The divisor
            // 200 is the layer's height of 530 minus 330, so the gradient ends at its last row.
            for (int y = 330; y < c.h(); ++y)
                for (int x = 0; x < c.w(); ++x)
                    c.at(x, y) = Mix({0.12f, 0.3f, 0.45f, 1}, {0.05f, 0.12f, 0.22f, 1},
                                     (y - 330) / 200.0f + 0.05f * std::sin(x * 0.06f + y * 0.3f));
            for (int i = 0; i < 2; ++i) {
                // The second ship sits 25 pixels lower and is painted later, so it appears nearer.
                const float cx = 110 + i * 170.0f, deck = 320 + i * 25.0f;
                c.Fill({0.3f, 0.31f, 0.36f, 1}, [=](float x, float y) {
                    // Half the hull's width is 90 at the deck and shrinks by 1.2 per row, to about
                    // 54 at the waterline.
                    const bool hull =
                        y > deck && y < deck + 30 && std::abs(x - cx) < 90 - (y - deck) * 1.2f;
                    const bool bridge = y > deck - 34 && y <= deck && std::abs(x - cx + 10) < 26;
                    const bool mast = y > deck - 60 && y <= deck && std::abs(x - cx + 10) < 3;
                    return hull || bridge || mast ? 1.0f : 0.0f;
                });
            }
            break;
        case 4:  // the lizard monster
            c.Fill({0.12f, 0.28f, 0.14f, 1}, [](float x, float y) {
                const float body = (std::hypot((x - 200) / 95, (y - 330) / 42) - 1) * 40;
                const float head = RoundRect(x, y, 318, 300, 42, 22, 16);
                const float tail = Segment(x, y, 110, 335, 20, 300) - 16 + 0.1f * (110 - x) * 0.1f;
                const float legs = std::min({Segment(x, y, 150, 350, 140, 400) - 12,
                                             Segment(x, y, 250, 350, 262, 400) - 12});
                // Positive inside, the reverse of the other distances, hence the minus sign in
                // Cover. The upper edge swings between y = 271 and 285, one hump about every 26
                // pixels, and the box test below limits this to the back.
                const float spikes = 0.5f + 14 * std::abs(std::sin(x * 0.12f)) + (y - 285);
                return std::max(Cover(std::min({body, head, tail, legs})),
                                (x > 130 && x < 280 && y > 270 && y < 300) ? Cover(-spikes) : 0);
            });
            c.Fill({1, 0.85f, 0.2f, 1},
                   [](float x, float y) { return Cover(std::hypot(x - 335, y - 292) - 5); });
            break;
        case 5:  // the story: a lighthouse on the quay and a word bubble
            c.Fill({0.9f, 0.9f, 0.85f, 1}, [](float x, float y) {
                // Half-width 18 at the top, y = 160, growing to about 37 at y = 400.
                const float half = 18 + (y - 160) * 0.08f;
                return y > 160 && y < 400 && std::abs(x - 300) < half ? 1.0f : 0.0f;
            });
            c.Fill({0.75f, 0.2f, 0.2f, 1}, [](float, float y) {
                return (y > 230 && y < 260) || (y > 310 && y < 340) ? 1.0f : 0.0f;
            });
            // The beam starts 12 pixels high at the tower's middle line and opens toward the left
            // until the limits y = 120 and 165 cut it off. Alpha 0.3 keeps the skyline visible
            // through it.
            c.Fill({1, 0.92f, 0.5f, 0.3f}, [](float x, float y) {
                return y < 165 && y > 120 && x < 300 && std::abs(y - 145) < (300 - x) * 0.25f + 6
                           ? 1.0f
                           : 0.0f;
            });
            c.Fill(kWhite, [](float x, float y) {
                return Cover(std::min(RoundRect(x, y, 110, 190, 80, 44, 30),
                                      Segment(x, y, 90, 225, 70, 260) - 8));
            });
            for (int i = 0; i < 3; ++i)
                c.Fill({0.2f, 0.2f, 0.25f, 1}, [i](float x, float y) {
                    return Cover(std::hypot(x - (80 + i * 30.0f), y - 190) - 8);
                });
            break;
        case 6:  // the rescue: people waiting at a marker, the ape coming for them
            c.Fill({0.3f, 0.9f, 0.5f, 0.8f}, [](float x, float y) {
                // Dividing x by 3 flattens the circle into an ellipse 30 wide by 10 high from its
                // centre, so it looks painted on the ground. The people come next and stand on it.
                return Cover(std::abs(std::hypot((x - 280) / 3.0f, y - 395) - 10) - 2);
            });
            for (int i = 0; i < 4; ++i)
                c.Fill({0.95f, 0.75f, 0.4f, 1}, [i](float x, float y) {
                    return Cover(Person(x, y, 230 + i * 34.0f, 396, 64));
                });
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 110, 400, 0.7f)); });
            break;
        case 7:  // containers stacked at the docks
            for (int i = 0; i < 6; ++i) {
                const Rgba tones[] = {{0.75f, 0.25f, 0.2f, 1},
                                      {0.2f, 0.45f, 0.7f, 1},
                                      {0.85f, 0.6f, 0.15f, 1},
                                      {0.25f, 0.55f, 0.3f, 1}};
                // Three to a row and two rows: i % 3 picks the column, i / 3 the row. The steps of
                // 105 and 56 leave gaps of 7 and 4 pixels between boxes of 98 by 52.
                const float x0 = 40 + (i % 3) * 105.0f, y1 = 400 - (i / 3) * 56.0f;
                c.Fill(tones[i % 4], [=](float x, float y) {
                    const float d = Box(x, y, x0, y1 - 52, x0 + 98, y1);
                    // Every 12 pixels a stripe about 2.4 wide drops to 60% coverage, and the
                    // skyline showing through it makes the rib.
                    const float ribs = std::abs(std::fmod(x - x0, 12.0f) - 6) < 1.2f ? 0.6f : 1;
                    return Cover(d) * ribs;
                });
            }
            break;
        case 8:  // people carried in the ape's hands
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 192, 400, 0.85f)); });
            for (int i = 0; i < 3; ++i)
                c.Fill({0.95f, 0.75f, 0.4f, 1}, [i](float x, float y) {
                    return Cover(Person(x, y, 100 + i * 92.0f, 262 + (i == 1) * -50.0f, 60));
                });
            break;
        case 9:  // the stone: a boulder held over the ape's head
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 192, 400, 0.7f)); });
            c.Fill({0.5f, 0.48f, 0.45f, 1}, [](float x, float y) {
                // Stretched by 1.2 to the sides. Its lower edge is at y = 210 and the top of the
                // ape's head at about 206, so the stone rests on the head.
                return Cover(std::hypot((x - 192) / 1.2f, y - 140) - 70);
            });
            c.Fill({0.3f, 0.29f, 0.27f, 1}, [](float x, float y) {
                return Cover(std::min(Segment(x, y, 150, 110, 190, 150) - 2,
                                      Segment(x, y, 190, 150, 230, 130) - 2));
            });
            break;
        case 10:  // cars on the lifter
            c.Fill({0.35f, 0.35f, 0.38f, 1}, [](float x, float y) {
                return Cover(std::min(Box(x, y, 60, 300, 330, 316), Box(x, y, 180, 316, 210, 400)));
            });
            for (int i = 0; i < 3; ++i) {
                const Rgba tones[] = {
                    {0.8f, 0.2f, 0.2f, 1}, {0.9f, 0.8f, 0.2f, 1}, {0.2f, 0.5f, 0.85f, 1}};
                // The first two cars stand on the platform, whose top is y = 300; the third is
                // still on the street at 400.
                const float cx = 100 + i * 95.0f, floor = i == 2 ? 400.0f : 300.0f;
                c.Fill(tones[i], [=](float x, float y) {
                    return Cover(std::min(RoundRect(x, y, cx, floor - 20, 38, 12, 6),
                                          RoundRect(x, y, cx - 4, floor - 36, 22, 10, 8)));
                });
                c.Fill({0.1f, 0.1f, 0.1f, 1}, [=](float x, float y) {
                    return Cover(std::min(std::hypot(x - cx + 22, y - floor + 6) - 7,
                                          std::hypot(x - cx - 22, y - floor + 6) - 7));
                });
            }
            break;
        case 11:  // the struggle: a beam coming down, the street cracking, the power bar
            // Painted before the ape, so the beam passes behind its silhouette.
            c.Fill({0.45f, 0.3f, 0.2f, 1},
                   [](float x, float y) { return Cover(Segment(x, y, 20, 200, 370, 250) - 14); });
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 192, 400, 0.75f)); });
            for (int i = 0; i < 4; ++i)
                c.Fill({0.05f, 0.05f, 0.05f, 1}, [i](float x, float y) {
                    const float x0 = 40 + i * 90.0f;
                    return Cover(std::min(Segment(x, y, x0, 402, x0 + 20, 420) - 1.5f,
                                          Segment(x, y, x0 + 20, 420, x0 + 8, 440) - 1.5f));
                });
            c.Fill({0, 0, 0, 0.6f},
                   [](float x, float y) { return Cover(Box(x, y, 40, 60, 344, 84)); });
            // The trough inside its 4-pixel margin is 296 wide, and the fill takes 196 of that,
            // about two thirds.
            c.Fill({0.95f, 0.55f, 0.15f, 1},
                   [](float x, float y) { return Cover(Box(x, y, 44, 64, 240, 80)); });
            break;
        case 12:  // the stream: an arc toward a target
            c.Fill(kWhite, [](float x, float y) {
                return Cover(std::abs(std::hypot(x - 290, y - 170) - 44) - 8);
            });
            c.Fill({0.85f, 0.2f, 0.2f, 1}, [](float x, float y) {
                return Cover(std::min(std::abs(std::hypot(x - 290, y - 170) - 26) - 7,
                                      std::hypot(x - 290, y - 170) - 9));
            });
            for (int i = 0; i < 14; ++i) {
                // Fourteen drops from t = 0 to 1. They start at (90, 300), rise to y = 150 near t
                // = 0.6 and come down at about (280, 223), the lower rim of the target.
                const float t = i / 13.0f, px = 90 + t * 190, py = 300 - std::sin(t * 2.6f) * 150;
                c.Fill({0.95f, 0.9f, 0.35f, 0.9f},
                       [=](float x, float y) { return Cover(std::hypot(x - px, y - py) - 6); });
            }
            c.Fill(kShadow, [](float x, float y) { return Cover(Ape(x, y, 80, 400, 0.55f)); });
            break;
        case 13:  // the axe
            c.Fill({0.45f, 0.3f, 0.18f, 1},
                   [](float x, float y) { return Cover(Segment(x, y, 110, 380, 260, 110) - 10); });
            c.Fill({0.8f, 0.82f, 0.86f, 1}, [](float x, float y) {
                // A bearded blade: a wide disc cut back toward the handle by a smaller one.
                const float outer = std::hypot(x - 268, y - 132) - 64;
                // Positive inside the smaller disc, so the max below cuts that disc out of the
                // blade.
                const float bite = 46 - std::hypot(x - 200, y - 96);
                // The largest distance keeps only what lies within all three limits: inside the
                // big disc, outside the small one and right of x = 232.
                return Cover(std::max({outer, bite, 232 - x}));
            });
            break;
        // An unknown level leaves the layer empty, so its card would show only the skyline and the
        // street.
        default:
            break;
    }
}

// Level cards: a picture of what the level is about over a darkened band for its name.
constexpr int kLift = 50;
bool LevelCards(const std::string& out) {
    // One horizon colour per level. The table, the loop's 14 and the cases in Motif go together: a
    // new level needs a change in all three.
    const Rgba tints[] = {{0.85f, 0.45f, 0.3f, 1},  {0.45f, 0.5f, 0.3f, 1},  {0.4f, 0.6f, 0.85f, 1},
                          {0.2f, 0.4f, 0.6f, 1},    {0.35f, 0.6f, 0.35f, 1}, {0.6f, 0.4f, 0.6f, 1},
                          {0.7f, 0.6f, 0.3f, 1},    {0.5f, 0.3f, 0.3f, 1},   {0.3f, 0.5f, 0.5f, 1},
                          {0.6f, 0.5f, 0.7f, 1},    {0.75f, 0.55f, 0.4f, 1}, {0.55f, 0.3f, 0.2f, 1},
                          {0.35f, 0.55f, 0.75f, 1}, {0.45f, 0.35f, 0.55f, 1}};
    bool ok = true;
    for (int i = 0; i < 14; ++i) {
        Canvas c(384, 480);
        // The towers stand at y = 350, the street line after the lift, and each level's own seed
        // gives it its own skyline.
        Skyline(c, {0.1f, 0.12f, 0.25f, 1}, tints[i], 100 + static_cast<uint64_t>(i), 400 - kLift);
        c.Fill({0.15f, 0.16f, 0.18f, 1},
               [](float, float y) { return y >= 400 - kLift ? 1.0f : 0.0f; });
        // The motif is painted on its own layer with the street at 400, then laid on the card
        // lifted clear of the band that carries the level's name.
        Canvas layer(c.w(), c.h() + kLift);
        Motif(layer, i);
        // Row 400 of the layer lands on row 350 of the card. The layer's 50 extra rows are what
        // fills the card's last rows, 430 to 479.
        c.Over(layer, -kLift);
        // Comes last so that it darkens the motif as well; the top 372 rows stay at full
        // brightness.
        c.Fill({0, 0, 0, 0.6f}, [](float, float y) { return y >= 372 ? 1.0f : 0.0f; });
        ok &= c.Save(out + "/ui/level_" + std::to_string(i) + ".png");
    }
    return ok;
}

// The city's billboard: a banana advert, sky-blue with a bold banana and a slogan band, so the
// sign that turns to watch the ape reads as a poster and not a blank board.
bool Billboard(const std::string& out) {
    Canvas c(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const float t = y / 255.0f;
            c.at(x, y) = Mix({0.25f, 0.6f, 0.95f, 1}, {0.1f, 0.3f, 0.7f, 1}, t);
        }
    // the banana: a thick arc, a darker edge under it and brown tips
    const float cx = 140, cy = 10, r = 120;
    // `width` is half the thickness. With y growing downward, angles from 0.55 to 2.35 lie below
    // the centre, so the arc hangs like a smile; outside them the coverage is 0, which cuts the
    // ends straight.
    auto arc = [=](float x, float y, float width) {
        const float a = std::atan2(y - cy, x - cx);
        if (a < 0.55f || a > 2.35f) return 0.0f;
        return Cover(std::abs(std::hypot(x - cx, y - cy) - r) - width);
    };
    c.Fill({0.55f, 0.4f, 0.05f, 1}, [=](float x, float y) { return arc(x, y + 4, 26); });
    c.Fill({1.0f, 0.85f, 0.15f, 1}, [=](float x, float y) { return arc(x, y, 24); });
    c.Fill({1.0f, 0.95f, 0.55f, 0.7f}, [=](float x, float y) { return arc(x, y - 10, 6); });
    // A brown disc on each of the arc's two cut ends, at the same angles as the limits in `arc`;
    // change them together.
    for (const float a : {0.55f, 2.35f}) {
        const float tx = cx + r * std::cos(a), ty = cy + r * std::sin(a);
        c.Fill({0.35f, 0.22f, 0.08f, 1},
               [=](float x, float y) { return Cover(std::hypot(x - tx, y - ty) - 12); });
    }
    // the slogan band with three bold word blocks on the right
    c.Fill({1, 1, 1, 1},
           [](float x, float y) { return Cover(RoundRect(x, y, 390, 128, 100, 70, 18)); });
    const float widths[] = {150, 110, 130};
    for (int i = 0; i < 3; ++i) {
        // The blocks share the left edge x = 315 and differ in width, like lines of text. Their
        // centres at y = 95, 128 and 161 are even around the band's middle.
        const float ww = widths[i], wy = 95.0f + 33.0f * static_cast<float>(i);
        c.Fill({0.85f, 0.2f, 0.15f, 1}, [=](float x, float y) {
            return Cover(RoundRect(x, y, 315 + ww / 2, wy, ww / 2, 11, 6));
        });
    }
    return c.Save(out + "/textures/billboard.png");
}

// Cracked concrete for the struggle's dam wall: pale speckled concrete with dark cracks running
// out from the middle, each splitting as it goes.
bool CrackedConcrete(const std::string& out) {
    Canvas c(256, 256);
    Rng rng(113);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float v = 0.62f + rng.Uniform() * 0.07f;
            c.at(x, y) = {v, v * 0.98f, v * 0.94f, 1};
        }
    // A std::function because the lambda calls itself by name. The position, angle and width are
    // copies, so a branch can change its own without moving the crack it left.
    std::function<void(float, float, float, float, int)> crack = [&](float x, float y, float a,
                                                                     float w, int depth) {
        // Nine pieces of 14 pixels make 126 at most, so a main crack from the middle can just
        // about reach the nearest edge at 128.
        for (int s = 0; s < 9; ++s) {
            a += (rng.Uniform() - 0.5f) * 0.9f;
            const float nx = x + std::cos(a) * 14, ny = y + std::sin(a) * 14;
            c.Fill({0.1f, 0.09f, 0.08f, 0.95f},
                   [=](float px, float py) { return Cover(Segment(px, py, x, y, nx, ny) - w); });
            x = nx;
            y = ny;
            // From a half-width of 2.6, nine steps of 0.85 end at about 0.6, so the floor matters
            // mainly for branches, which start thinner.
            w = std::max(0.6f, w * 0.85f);
            // About three steps in ten split off a branch, turned by 0.8 radians. The depth limit
            // allows branches of branches but no further, which bounds the recursion. A branch is
            // finished before its parent goes on, since both draw from the same generator.
            if (depth < 2 && rng.Uniform() > 0.7f) crack(x, y, a + 0.8f, w, depth + 1);
        }
    };
    // Six cracks 1.05 radians, about 60 degrees, apart cover the full circle.
    for (int i = 0; i < 6; ++i) crack(128, 128, static_cast<float>(i) * 1.05f, 2.6f, 0);
    return c.Save(out + "/textures/cracked_concrete.png");
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "content";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A trailing --out without a folder falls through to the usage message and exit code 2, as
        // does any unknown argument. If --out is given twice, the last one counts.
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: brakka_paint [--out DIR]\n");
            return 2;
        }
    }
    // The && stops this chain at the first painter that fails, and those after it are not run. The
    // two props below are painted either way.
    const bool ok = Button(out) && Panel(out) && Round(out) && Ring(out) && Icons(out) &&
                    LoadingScreens(out) && Windows(out) && Asphalt(out) && LevelCards(out);
    const bool props = Billboard(out) && CrackedConcrete(out);
    return ok && props ? 0 : 1;
}
