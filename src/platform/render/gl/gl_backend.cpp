// The OpenGL 3.3 core back end: the scene into an offscreen target (opaque meshes, then
// transparent meshes, particles and ribbons back to front), the post-processing pass onto the
// frame, and the UI overlay on top.
#include "platform/render/gl/gl_backend.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_resources.h"
#include "platform/render/gl/gl_shaders.h"
#include "platform/render/lighting.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process.h"
#include "platform/render/renderer.h"

namespace {

constexpr int kPrimitiveCount = 6;
constexpr size_t kSpriteStride = 9;  // position 3, uv 2, colour 4

vec4 ToVec(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The colour a material draws with: its tint times its base colour, alpha times "_Alpha".
vec4 MaterialColor(const Material* m) {
    if (!m) return vec4(1);
    const Color c = m->GetColor("_Color");
    const Color b = m->GetColor("_BaseColor");
    return {c.r * b.r, c.g * b.g, c.b * b.b, m->alpha()};
}

bool IsTransparent(const Material* m, float alpha) {
    return alpha < 0.999f || (m && (m->shader == "Transparent" || m->shader == "Particle"));
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class GlBackend : public RenderBackend {
  public:
    ~GlBackend() override {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colorTex_) glDeleteTextures(1, &colorTex_);
        if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
        if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTex_) glDeleteTextures(1, &shadowTex_);
        if (keptFbo_) glDeleteFramebuffers(1, &keptFbo_);
        if (keptTex_) glDeleteTextures(1, &keptTex_);
    }

    bool Init(std::string& error) {
        glewExperimental = GL_TRUE;
        const GLenum glew = glewInit();
        // On an EGL context GLEW reports that it found no GLX display, yet loads the functions.
        if (glew != GLEW_OK && glew != 4) {
            error = std::string("cannot load the GL functions: ") +
                    reinterpret_cast<const char*>(glewGetErrorString(glew));
            return false;
        }
        if (!glGenVertexArrays || !glCreateShader || !glGenFramebuffers) {
            error = "the GL context lacks OpenGL 3.3";
            return false;
        }
        glGetError();  // glewInit may leave an enum error behind on core profiles
        const std::string plain = gl_shaders::kLitVersion;
        const std::string shadowed = plain + gl_shaders::kReceivesShadows;
        if (!lit_.Build("lit", (plain + gl_shaders::kLitVertex).c_str(),
                        (plain + gl_shaders::kLitFragment).c_str(), error) ||
            !litShadowed_.Build("lit shadowed", (shadowed + gl_shaders::kLitVertex).c_str(),
                                (shadowed + gl_shaders::kLitFragment).c_str(), error) ||
            !sprite_.Build("sprite", gl_shaders::kSpriteVertex, gl_shaders::kSpriteFragment,
                           error) ||
            !post_.Build("post", gl_shaders::kPostVertex, gl_shaders::kPostFragment, error) ||
            !depth_.Build("depth", gl_shaders::kDepthVertex, gl_shaders::kDepthFragment, error))
            return false;
        // The primitives are uploaded once; every MeshRenderer draws one of them. Their indices
        // come three times, in the ranges of `PrimitiveRanges`: blended parts are drawn as made,
        // opaque ones without the flat bottoms the eye cannot see, upright parts with shadows
        // in sides and up-facing triangles.
        std::vector<float> interleaved;
        std::vector<uint32_t> indices;
        for (int i = 0; i < kPrimitiveCount; ++i) {
            const Mesh& m = Mesh::Primitive(static_cast<PrimitiveMesh>(i));
            interleaved.clear();
            for (size_t v = 0; v < m.vertices.size(); ++v) {
                const vec3 p = m.vertices[v], n = m.normals[v];
                interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            }
            // A triangle is up-facing when a normal of it points up, a flat bottom when all
            // point straight down, a side otherwise.
            enum Kind { kSide, kUp, kBottom };
            auto kind = [&m](size_t t) {
                bool up = false, bottom = true;
                for (size_t k = 0; k < 3; ++k) {
                    const float y = m.normals[m.indices[t + k]].y;
                    up = up || y > 0;
                    bottom = bottom && y < -0.999f;
                }
                return up ? kUp : bottom ? kBottom : kSide;
            };
            // As made, as made without the flat bottoms and then those, sides, up-facing.
            indices = m.indices;
            auto append = [&](auto keep) {
                const size_t first = indices.size();
                for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
                    if (keep(kind(t)))
                        indices.insert(indices.end(), m.indices.begin() + t,
                                       m.indices.begin() + t + 3);
                return IndexRange{first, indices.size() - first};
            };
            PrimitiveRanges& r = ranges_[i];
            r.whole = {0, m.indices.size()};
            r.solid = append([](Kind k) { return k != kBottom; });
            r.bottom = append([](Kind k) { return k == kBottom; });
            r.sides = append([](Kind k) { return k == kSide; });
            r.up = append([](Kind k) { return k == kUp; });
            // Its extent, and how high its flat bottoms reach.
            PrimitiveBounds& b = bounds_[i];
            b = {vec3(1e30f), vec3(-1e30f), -1e30f};
            for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
                for (size_t k = 0; k < 3; ++k) {
                    const vec3 p = m.vertices[m.indices[t + k]];
                    b.min = glm::min(b.min, p);
                    b.max = glm::max(b.max, p);
                    if (kind(t) == kBottom) b.bottomTop = std::max(b.bottomTop, p.y);
                }
            meshes_[i].Create({{0, 3}, {1, 3}}, GlVertexStream::Usage::Static);
            meshes_[i].Upload(interleaved.data(), interleaved.size());
            meshes_[i].UploadIndices(indices.data(), indices.size());
        }
        sprites_.Create({{0, 3}, {1, 2}, {2, 4}}, GlVertexStream::Usage::Stream);
        glGenVertexArrays(1, &emptyVao_);
        Log::Info("Renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return true;
    }

    const char* name() const override { return "gl"; }

    void DrawFrame(World& world, int width, int height, OverlayPass* overlay, bool profile,
                   RenderTimings& timings) override {
        using clock = std::chrono::steady_clock;
        width_ = width;
        height_ = height;
        EnsureTarget(width, height);
        const FrameCamera eye =
            ResolveCamera(world, static_cast<float>(width) / static_cast<float>(height));
        const SceneLighting light = ResolveLighting(world);

        auto t0 = clock::now();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // planes and thin parts are seen from both sides
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);

        GatherMeshes(world, eye);
        // Opaque meshes from the top down: the eye looks down on the city, so a roof or a street
        // drawn first hides what lies under it (the street's ground, the ground behind a tower)
        // before that is shaded.
        std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.top != b.top ? a.top > b.top : a.gathered < b.gathered;
        });
        const bool shadows = light.shadows && light.shadowStrength > 0;
        // The sun's map comes before the scene target is cleared: a software rasteriser would
        // otherwise write the cleared target out when the map's target is bound, and read it
        // back for the scene.
        mat4 lightToTexture(1);
        if (shadows) lightToTexture = ShadowPass(eye, light);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, width, height);
        // The sky takes the fog's colour at the far distance, so the horizon melts into it.
        const Color sky = light.fog ? light.fogColor : light.sky;
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
        glActiveTexture(GL_TEXTURE0);
        for (GlProgram* p : {&litShadowed_, &lit_}) {
            if (p == &litShadowed_ && !shadows) continue;
            p->Use();
            p->Set("uViewProjection", eye.viewProjection);
            p->Set("uLightViewProjection", lightToTexture);
            p->Set("uShadowStrength", light.shadowStrength);
            p->Set("uShadowBias", vec2(0.0008f, 0.002f) * shadowBiasScale_);
            p->Set("uShadowMap", 1);
            p->Set("uLightDirection", light.lightDirection);
            p->Set("uLightColor", vec3(light.lightColor.r, light.lightColor.g, light.lightColor.b));
            p->Set("uAmbient", vec3(light.ambient.r, light.ambient.g, light.ambient.b));
            p->Set("uEye", eye.position);
            p->Set("uFog", light.fog ? 1 : 0);
            p->Set("uFogColor", vec3(light.fogColor.r, light.fogColor.g, light.fogColor.b));
            p->Set("uFogRange", vec2(light.fogStart, light.fogEnd));
            p->Set("uMainTex", 0);
        }
        // Opaque meshes: what no shadow can reach through the plain program (the walls of
        // upright parts, whatever lies beside the map), then what can be shadowed, then the flat
        // bottoms of upright parts that can be seen (from inside or below). The ground comes in
        // the second group, so where towers stand in front of it its hidden fragments fail the
        // depth test before they are shaded, and the ground's own underside, drawn before its
        // top, would be shaded all over.
        for (DrawItem& d : opaque_) {
            d.reach = shadows ? Reach(d) : Reception::None;
            if (d.reach == Reception::None) DrawSolid(lit_, d);
            if (d.reach == Reception::UpFacing) DrawMesh(lit_, d, ranges_[d.mesh].sides);
        }
        if (shadows) {
            litShadowed_.Use();
            for (const DrawItem& d : opaque_) {
                if (d.reach == Reception::Whole) DrawSolid(litShadowed_, d);
                if (d.reach == Reception::UpFacing) DrawMesh(litShadowed_, d, ranges_[d.mesh].up);
            }
            lit_.Use();
            for (const DrawItem& d : opaque_)
                if (d.reach == Reception::UpFacing && !d.bottomHidden)
                    DrawMesh(lit_, d, ranges_[d.mesh].bottom);
        }

        // Transparent meshes, particles and ribbons, farthest first, without writing depth.
        BuildSprites(world, eye);
        std::sort(transparent_.begin(), transparent_.end(),
                  [](const Blended& a, const Blended& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        if (profile) glFinish();
        auto t1 = clock::now();
        double spriteMs = 0;
        sprites_.Upload(spriteVerts_.data(), spriteVerts_.size());
        // The lit program in use (the opaque meshes end with the plain one); none once the
        // sprites' program is.
        const GlProgram* litBound = &lit_;
        for (const Blended& b : transparent_) {
            if (b.isSprite) {
                if (litBound != nullptr) {
                    sprite_.Use();
                    sprite_.Set("uViewProjection", eye.viewProjection);
                    sprite_.Set("uEye", eye.position);
                    sprite_.Set("uFog", light.fog ? 1 : 0);
                    sprite_.Set("uFogColor",
                                vec3(light.fogColor.r, light.fogColor.g, light.fogColor.b));
                    sprite_.Set("uFogRange", vec2(light.fogStart, light.fogEnd));
                    sprite_.Set("uMainTex", 0);
                    litBound = nullptr;
                }
                const SpriteBatch& s = batches_[b.index];
                sprite_.Set("uTint", s.tint);
                sprite_.Set("uTextured", s.texture ? 1 : 0);
                sprite_.Set("uSoftDisc", s.softDisc ? 1 : 0);
                if (s.texture) s.texture->Bind(0);
                sprites_.DrawTriangles(s.first, s.count);
            } else {
                // Whole, in the order the mesh was made: a faded part blends with itself.
                const DrawItem& d = blendedMeshes_[b.index];
                GlProgram& p = shadows && Reach(d) != Reception::None ? litShadowed_ : lit_;
                if (&p != litBound) {
                    p.Use();
                    litBound = &p;
                }
                DrawMesh(p, d, ranges_[d.mesh].whole);
            }
        }
        glDepthMask(GL_TRUE);
        if (profile) {
            glFinish();
            spriteMs = Ms(t1, clock::now());
        }
        auto t2 = clock::now();

        // Post-processing onto the frame; with a neutral profile it is a plain copy.
        bool postActive = false;
        const PostProcessProfile pp = ResolvePostProcess(world, eye.camera, postActive);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        post_.Use();
        post_.Set("uScene", 0);
        post_.Set("uExposure", pp.exposure);
        post_.Set("uContrast", 1 + pp.contrast / 100);
        post_.Set("uSaturation", 1 + pp.saturation / 100);
        post_.Set("uVignette", pp.vignette);
        post_.Set("uAspect", static_cast<float>(width) / static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, colorTex_);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (profile) glFinish();
        auto t3 = clock::now();

        if (overlay) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            OverlayFrame f;
            f.width = width;
            f.height = height;
            f.pixelToClip = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height),
                                       0.0f, -1.0f, 1.0f);
            overlay->DrawOverlay(f);
            glBindVertexArray(0);
            if (profile) glFinish();
        }
        auto t4 = clock::now();
        if (profile) {
            timings.scene = Ms(t0, t1) + (Ms(t1, t2) - spriteMs);
            timings.particles = spriteMs;
            timings.post = Ms(t2, t3);
            timings.ui = overlay ? Ms(t3, t4) : 0;
        }
    }

    bool ReadPixels(Bitmap& out) override {
        if (width_ <= 0 || height_ <= 0) return false;
        out.width = width_;
        out.height = height_;
        const size_t row = static_cast<size_t>(width_) * 4;
        out.rgba.resize(row * height_);
        readback_.resize(out.rgba.size());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
        // GL's rows run bottom-up.
        for (int y = 0; y < height_; ++y)
            std::copy_n(&readback_[(static_cast<size_t>(height_ - 1 - y)) * row], row,
                        &out.rgba[static_cast<size_t>(y) * row]);
        return true;
    }

  private:
    // How much of a draw the sun's map can darken.
    enum class Reception {
        None,      // it lies beside the map or wholly before it: every read would be lit
        UpFacing,  // upright: only its triangles that can face up can face the sky
        Whole,
    };

    struct DrawItem {
        mat4 model;
        glm::mat3 normal;
        vec4 color;
        vec3 emission;
        int mesh;
        const GlTexture* texture;
        float worldTile;  // metres per texture repeat in world space; 0: once per face
        bool castsShadow;
        const MeshRenderer* source;
        float top;     // about the highest point, metres
        int gathered;  // its place in the world's order
        // Opaque draws: what this frame's map can darken, and whether the eye sees the flat
        // bottoms only from behind, through the shape's other faces.
        Reception reach = Reception::None;
        bool bottomHidden = false;
    };

    static constexpr int kShadowSize = 1024;  // texels a side of the sun's shadow map
    // The kept map of the casters that stand still reaches this many texels further each side,
    // so the frame's map can follow the eye a while before the kept one is drawn again.
    static constexpr int kKeptMargin = 128;
    static constexpr int kKeptSize = kShadowSize + 2 * kKeptMargin;
    static constexpr int kSettleFrames = 30;   // frames a caster stands still before it is kept
    static constexpr int kForgetFrames = 600;  // frames unseen before a caster is forgotten

    // A shadow caster across frames.
    struct CasterTrack {
        mat4 model{0};
        int mesh = -1;
        int stillFrames = 0;
        uint64_t seen = 0;  // the last frame it cast
        bool kept = false;  // drawn into the kept map
    };

    struct IndexRange {
        size_t first, count;
    };
    // A primitive's indices: as made; as made without the flat bottoms (all normals straight
    // down), then those; the triangles that face down or sideways (no normal up), then those that
    // can face up.
    struct PrimitiveRanges {
        IndexRange whole, solid, bottom;  // all, as made; without the flat bottoms; those
        IndexRange sides, up;
    };
    // A primitive's extent in its own space, and how high its flat bottoms reach.
    struct PrimitiveBounds {
        vec3 min, max;
        float bottomTop;
    };

    // A bound of a draw's distance from its centre, and of its widest side.
    static float BoundingRadius(const DrawItem& d) {
        return 0.9f * (glm::length(vec3(d.model[0])) + glm::length(vec3(d.model[1])) +
                       glm::length(vec3(d.model[2])));
    }
    static float Extent(const DrawItem& d) {
        return std::max({glm::length(vec3(d.model[0])), glm::length(vec3(d.model[1])),
                         glm::length(vec3(d.model[2]))});
    }

    Reception Reach(const DrawItem& d) const {
        // The draw's bounding sphere in the sun's view of the frame's map: x and y across it, z
        // along the light from the map's near plane.
        const vec3 c = vec3(shadowView_ * d.model[3]);
        const float r = BoundingRadius(d);
        const float half = shadowHalf_;
        if (c.x + r < -half || c.x - r > half || c.y + r < -half || c.y - r > half || c.z + r < 0)
            return Reception::None;
        // The lit pass shadows only normals with y above 0.5. A normal of a triangle that faces
        // down or sideways in the mesh stays on the far side of the plane across the part's up
        // axis, so with that axis within 30 degrees of the sky it cannot get there.
        const vec3 up(d.model[1]);
        const float length = glm::length(up);
        if (length > 0 && up.y >= 0.87f * length) return Reception::UpFacing;
        return Reception::Whole;
    }

    // A depth-only target of `size` texels a side.
    static void CreateDepthTarget(int size, GLuint& fbo, GLuint& texture, const char* what) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Renderer: the {} target is incomplete", what);
    }

    // Whether a draw lies in a box of the sun's view: `view` puts the box's middle at x = y = 0
    // and its near plane at z = 0.
    static bool InLightBox(const DrawItem& d, const mat4& view, float half, float depth) {
        const vec3 c = vec3(view * d.model[3]);
        const float r = BoundingRadius(d);
        return c.x + r >= -half && c.x - r <= half && c.y + r >= -half && c.y - r <= half &&
               c.z + r >= 0 && c.z - r <= depth;
    }

    // The sun's depth over a box that covers `shadowDistance` metres in front of the eye (and the
    // tall towers behind it); returns the map's view-projection into its texture space for the lit
    // pass. Buildings stand still most of the time, so the casters that have not moved for a
    // while are drawn into a kept map a margin wider than the frame's, drawn again only when one
    // of them moves, goes or comes, or the frame's box leaves it; each frame copies its part of
    // the kept map and draws only the moving casters (characters, chunks) on top.
    mat4 ShadowPass(const FrameCamera& eye, const SceneLighting& light) {
        if (!shadowFbo_) {
            CreateDepthTarget(kShadowSize, shadowFbo_, shadowTex_, "shadow map");
            // Beyond the map's edge is lit: the border lies on the far plane.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
            const float farPlane[] = {1, 1, 1, 1};
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farPlane);
            // One compared texel a fragment: a software rasteriser pays for every tap.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            CreateDepthTarget(kKeptSize, keptFbo_, keptTex_, "kept shadow map");
        }
        const float reach = light.shadowDistance;
        const vec3 dir = light.lightDirection;
        const vec3 up = std::abs(dir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
        const float half = reach * 0.6f, depth = reach * 2.5f;
        // The kept map reaches a fifth of the frame's depth further each way along the light.
        const float keptDepth = depth * 1.4f;
        const float texel = 2 * half / kShadowSize;
        // The sun's view turned but not moved: its texel grid stays put in the world, and so do
        // the shadows' edges as the eye moves. The frame's box is whole texels across.
        const mat4 turn = glm::lookAtLH(vec3(0), dir, up);
        const vec3 centre = vec3(turn * vec4(eye.position + eye.forward * (reach * 0.5f), 1));
        auto toTexel = [texel](float v) {
            return static_cast<int>(std::clamp(std::floor(v / texel), -1e8f, 1e8f));
        };
        const int column = toTexel(centre.x), row = toTexel(centre.y);

        bool redraw = !keptValid_ || dir != keptDir_ || reach != keptReach_ ||
                      std::abs(column - keptColumn_) > kKeptMargin ||
                      std::abs(row - keptRow_) > kKeptMargin ||
                      std::abs(centre.z - keptZ_) > (keptDepth - depth) * 0.5f;
        // The casters of this frame, each with how long it has stood still.
        ++frame_;
        casters_.clear();
        int keptSeen = 0;
        for (const std::vector<DrawItem>* list : {&opaque_, &blendedMeshes_})
            for (const DrawItem& d : *list) {
                // Faded solids (a building the camera sees through) keep their shadows. A part
                // under two texels across (a finger, a bolt) leaves no shadow worth its draw.
                if (!d.castsShadow || Extent(d) < 2 * texel) continue;
                CasterTrack& t = tracks_[d.source];
                if (t.mesh != d.mesh || t.model != d.model) {
                    t.model = d.model;
                    t.mesh = d.mesh;
                    t.stillFrames = 0;
                } else if (t.stillFrames < kSettleFrames) {
                    ++t.stillFrames;
                }
                t.seen = frame_;
                // One that starts moving leaves the kept map; one that has settled joins it.
                if ((t.stillFrames >= kSettleFrames) != t.kept) redraw = true;
                keptSeen += t.kept;
                casters_.push_back({&d, &t});
            }
        if (keptSeen != keptCount_) redraw = true;  // a kept one was hidden, disabled or removed

        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        depth_.Use();
        if (redraw) {
            keptValid_ = true;
            keptDir_ = dir;
            keptReach_ = reach;
            keptColumn_ = column;
            keptRow_ = row;
            keptZ_ = centre.z;
            for (auto it = tracks_.begin(); it != tracks_.end();) {
                // Renderers gone for a while are forgotten; the others not seen leave the map.
                if (frame_ - it->second.seen > kForgetFrames) {
                    it = tracks_.erase(it);
                } else {
                    it->second.kept = false;
                    ++it;
                }
            }
            const float keptHalf = texel * (kKeptSize / 2);
            const mat4 keptView = glm::translate(mat4(1), -vec3(static_cast<float>(column) * texel,
                                                                static_cast<float>(row) * texel,
                                                                centre.z - keptDepth * 0.5f)) *
                                  turn;
            glBindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
            glViewport(0, 0, kKeptSize, kKeptSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            depth_.Set("uLightViewProjection",
                       glm::orthoLH_NO(-keptHalf, keptHalf, -keptHalf, keptHalf, 0.0f, keptDepth) *
                           keptView);
            keptCount_ = 0;
            for (auto [d, t] : casters_) {
                t->kept = t->stillFrames >= kSettleFrames;
                if (!t->kept) continue;
                ++keptCount_;
                if (InLightBox(*d, keptView, keptHalf, keptDepth)) DrawCaster(*d);
            }
        }
        // The frame's map: its part of the kept one, then the moving casters, all in the kept
        // map's depth range.
        shadowHalf_ = half;
        shadowView_ = glm::translate(mat4(1), -vec3(static_cast<float>(column) * texel,
                                                    static_cast<float>(row) * texel,
                                                    keptZ_ - keptDepth * 0.5f)) *
                      turn;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        const int x0 = column - keptColumn_ + kKeptMargin, y0 = row - keptRow_ + kKeptMargin;
        glBlitFramebuffer(x0, y0, x0 + kShadowSize, y0 + kShadowSize, 0, 0, kShadowSize,
                          kShadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowSize, kShadowSize);
        const mat4 vp = glm::orthoLH_NO(-half, half, -half, half, 0.0f, keptDepth) * shadowView_;
        depth_.Set("uLightViewProjection", vp);
        for (auto [d, t] : casters_) {
            if (!t->kept && InLightBox(*d, shadowView_, half, keptDepth)) DrawCaster(*d);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
        casterCull_ = -1;
        // The map's depth spans more metres than the lit pass's bias was set for.
        shadowBiasScale_ = depth / keptDepth;
        // The lit pass reads the map in its texture space, [0, 1] on each axis, so a fragment's
        // look-up is one interpolated coordinate and one tap.
        const mat4 toTexture =
            glm::translate(mat4(1), vec3(0.5f)) * glm::scale(mat4(1), vec3(0.5f));
        return toTexture * vp;
    }
    struct SpriteBatch {
        size_t first, count;  // vertices in the sprite stream
        vec4 tint;
        const GlTexture* texture;
        bool softDisc;
    };
    struct Blended {
        float depth;
        bool isSprite;
        size_t index;  // into blendedMeshes_ or batches_
    };

    void EnsureTarget(int width, int height) {
        if (fbo_ && width == targetW_ && height == targetH_) return;
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenTextures(1, &colorTex_);
            glGenRenderbuffers(1, &depthRb_);
        }
        targetW_ = width;
        targetH_ = height;
        glBindTexture(GL_TEXTURE_2D, colorTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Renderer: the {}x{} scene target is incomplete", width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The material's main texture, read once per path; a picture that cannot be read is reported
    // once and drawn untextured.
    const GlTexture* Texture(const Material* m) {
        if (!m || m->mainTexture.empty()) return nullptr;
        auto it = textures_.find(m->mainTexture);
        if (it != textures_.end()) return it->second.get();
        std::unique_ptr<GlTexture> tex;
        Bitmap image;
        std::string error;
        if (ReadImage(Materials::ContentRoot() + "/" + m->mainTexture, image, error)) {
            tex = std::make_unique<GlTexture>();
            tex->Create(image);
        } else {
            Log::Error("{}", error);
        }
        return textures_.emplace(m->mainTexture, std::move(tex)).first->second.get();
    }

    void GatherMeshes(World& world, const FrameCamera& eye) {
        opaque_.clear();
        blendedMeshes_.clear();
        transparent_.clear();
        meshRenderers_.clear();
        world.FindAll(meshRenderers_);
        for (MeshRenderer* r : meshRenderers_) {
            if (!r->enabled()) continue;
            const Material* m = r->DrawnMaterial(0);
            DrawItem d;
            d.model = WorldMatrix(r->transform());
            const glm::mat3 linear(d.model);
            // A part scaled to nothing has no normals to speak of; it also covers no pixels.
            if (std::abs(glm::determinant(linear)) < 1e-12f) continue;
            d.normal = glm::transpose(glm::inverse(linear));
            d.color = MaterialColor(m);
            const Color e = m ? m->GetColor("_EmissionColor") : Color::Black();
            // A material without the property reads white: that is no emission.
            d.emission = m && m->HasProperty("_EmissionColor") ? vec3(e.r, e.g, e.b) : vec3(0);
            d.mesh = static_cast<int>(r->mesh);
            if (d.mesh < 0 || d.mesh >= kPrimitiveCount) continue;
            d.texture = Texture(m);
            d.castsShadow = r->castShadows;
            d.source = r;
            d.worldTile =
                m && m->HasProperty("_WorldTile") ? std::max(0.0f, m->GetFloat("_WorldTile")) : 0;
            if (IsTransparent(m, d.color.w)) {
                if (d.color.w <= 0.002f) continue;
                // Glass and smoke cast nothing; a solid only faded by "_Alpha" still does.
                d.castsShadow = d.castsShadow && m && m->shader != "Transparent" &&
                                m->shader != "Particle" &&
                                m->GetColor("_Color").a * m->GetColor("_BaseColor").a >= 0.999f;
                const vec3 centre(d.model[3]);
                transparent_.push_back(
                    {glm::dot(centre - eye.position, eye.forward), false, blendedMeshes_.size()});
                blendedMeshes_.push_back(d);
            } else {
                d.top = d.model[3].y + 0.5f * (std::abs(d.model[0].y) + std::abs(d.model[1].y) +
                                               std::abs(d.model[2].y));
                d.gathered = static_cast<int>(opaque_.size());
                // A closed shape seen from outside and from above its flat bottoms hides them
                // behind its other faces.
                const vec3 e = vec3(glm::inverse(d.model) * vec4(eye.position, 1));
                const PrimitiveBounds& b = bounds_[d.mesh];
                const float margin = 1e-3f;
                d.bottomHidden =
                    e.y > b.bottomTop + margin && (glm::any(glm::lessThan(e, b.min - margin)) ||
                                                   glm::any(glm::greaterThan(e, b.max + margin)));
                opaque_.push_back(d);
            }
        }
    }

    // Sides and up-facing triangles, then the flat bottoms unless they are hidden; with `lit` in
    // use.
    void DrawSolid(GlProgram& lit, const DrawItem& d) {
        DrawMesh(lit, d, ranges_[d.mesh].solid);
        if (!d.bottomHidden)
            meshes_[d.mesh].DrawIndexed(ranges_[d.mesh].bottom.first, ranges_[d.mesh].bottom.count);
    }

    // A caster into the sun's map, with the depth program in use. Of a closed shape only the
    // faces towards the sun are drawn: they hold the nearest depth along every ray anyway. The
    // sun's view is left-handed, so those faces wind clockwise on the map unless the model
    // mirrors the shape.
    void DrawCaster(const DrawItem& d) {
        const int cull = d.mesh == static_cast<int>(PrimitiveMesh::Plane) ? 0
                         : glm::determinant(glm::mat3(d.model)) > 0       ? GL_FRONT
                                                                          : GL_BACK;
        if (cull != casterCull_) {
            if (cull) {
                glEnable(GL_CULL_FACE);
                glCullFace(static_cast<GLenum>(cull));
            } else {
                glDisable(GL_CULL_FACE);
            }
            casterCull_ = cull;
        }
        depth_.Set("uModel", d.model);
        DrawWhole(d.mesh);
    }

    // A primitive's triangles once each, in the order they were made.
    void DrawWhole(int mesh) const {
        meshes_[mesh].DrawIndexed(ranges_[mesh].whole.first, ranges_[mesh].whole.count);
    }

    // With `lit` in use.
    void DrawMesh(GlProgram& lit, const DrawItem& d, IndexRange range) {
        if (!range.count) return;
        lit.Set("uModel", d.model);
        lit.Set("uNormalMatrix", d.normal);
        lit.Set("uColor", d.color);
        lit.Set("uEmission", d.emission);
        lit.Set("uTextured", d.texture ? 1 : 0);
        lit.Set("uWorldTile", d.worldTile);
        if (d.texture) d.texture->Bind(0);
        meshes_[d.mesh].DrawIndexed(range.first, range.count);
    }

    void PushVertex(vec3 p, float u, float v, vec4 c) {
        spriteVerts_.insert(spriteVerts_.end(), {p.x, p.y, p.z, u, v, c.x, c.y, c.z, c.w});
    }
    void PushQuad(vec3 a, vec3 b, vec3 c, vec3 d, vec2 uvA, vec2 uvC, vec4 colA, vec4 colC) {
        // a-b on the start edge, c-d on the end edge.
        PushVertex(a, uvA.x, 0, colA);
        PushVertex(b, uvA.x, 1, colA);
        PushVertex(c, uvC.x, 1, colC);
        PushVertex(a, uvA.x, 0, colA);
        PushVertex(c, uvC.x, 1, colC);
        PushVertex(d, uvC.x, 0, colC);
        (void)uvA.y;
        (void)uvC.y;
    }

    void BuildSprites(World& world, const FrameCamera& eye) {
        spriteVerts_.clear();
        batches_.clear();
        particleSystems_.clear();
        world.FindAll(particleSystems_);
        for (ParticleSystem* ps : particleSystems_) {
            if (!ps->enabled() || ps->particles().empty()) continue;
            const Material* m = ps->material.get();
            const size_t first = spriteVerts_.size() / kSpriteStride;
            const bool world = ps->renderAlignment == ParticleRenderAlignment::World;
            for (const Particle& p : ps->particles()) {
                const float half = p.size * 0.5f;
                if (half <= 0) continue;
                vec3 r, u;
                if (world) {
                    r = p.orientation * math::kRight * half;
                    u = p.orientation * math::kUp * half;
                } else {
                    const float a = p.rotation * math::kDeg2Rad;
                    r = (eye.right * std::cos(a) + eye.up * std::sin(a)) * half;
                    u = (eye.up * std::cos(a) - eye.right * std::sin(a)) * half;
                }
                vec4 c = ToVec(p.color);
                // A puff about to reach the lens thins out instead of filling the picture.
                const float depth = glm::dot(p.position - eye.position, eye.forward);
                c.w *= std::clamp((depth - half) / (half * 2), 0.0f, 1.0f) *
                       std::clamp(ps->opacity, 0.0f, 1.0f);
                if (c.w <= 0.002f) continue;
                const vec3 q0 = p.position - r - u, q1 = p.position - r + u,
                           q2 = p.position + r + u, q3 = p.position + r - u;
                PushVertex(q0, 0, 0, c);
                PushVertex(q1, 0, 1, c);
                PushVertex(q2, 1, 1, c);
                PushVertex(q0, 0, 0, c);
                PushVertex(q2, 1, 1, c);
                PushVertex(q3, 1, 0, c);
            }
            const size_t count = spriteVerts_.size() / kSpriteStride - first;
            if (!count) continue;
            const GlTexture* tex = Texture(m);
            AddBatch(first, count, MaterialColor(m), tex, !tex, ps->transform().position(), eye);
        }
        lineRenderers_.clear();
        world.FindAll(lineRenderers_);
        for (LineRenderer* line : lineRenderers_) {
            if (!line->enabled() || line->positionCount() < 2) continue;
            const size_t first = spriteVerts_.size() / kSpriteStride;
            BuildRibbon(*line, eye);
            const size_t count = spriteVerts_.size() / kSpriteStride - first;
            if (!count) continue;
            const Material* m = line->DrawnMaterial(0);
            AddBatch(first, count, MaterialColor(m), Texture(m), false,
                     line->WorldPosition(line->positionCount() / 2), eye);
        }
    }

    void AddBatch(size_t first, size_t count, vec4 tint, const GlTexture* tex, bool softDisc,
                  vec3 at, const FrameCamera& eye) {
        if (tint.w <= 0.002f) return;
        transparent_.push_back({glm::dot(at - eye.position, eye.forward), true, batches_.size()});
        batches_.push_back({first, count, tint, tex, softDisc});
    }

    void BuildRibbon(const LineRenderer& line, const FrameCamera& eye) {
        const int n = line.positionCount();
        const int segments = line.loop ? n : n - 1;
        float total = 0;
        for (int i = 0; i < segments; ++i)
            total += glm::distance(line.WorldPosition(i), line.WorldPosition((i + 1) % n));
        if (total <= 0) return;
        const vec3 faceZ = line.transform().forward();
        // The side vector at a point: across the tangent, in the plane facing the camera (or the
        // object's local z).
        auto side = [&](int i) {
            const vec3 p = line.WorldPosition(i % n);
            const int prev = line.loop ? (i - 1 + n) % n : std::max(i - 1, 0);
            const int next = line.loop ? (i + 1) % n : std::min(i + 1, n - 1);
            vec3 tangent = line.WorldPosition(next) - line.WorldPosition(prev);
            if (glm::length(tangent) < 1e-6f) tangent = vec3(1, 0, 0);
            const vec3 facing = line.alignment == LineAlignment::View ? eye.position - p : -faceZ;
            vec3 s = glm::cross(glm::normalize(tangent), facing);
            if (glm::length(s) < 1e-6f) s = glm::cross(glm::normalize(tangent), math::kUp);
            if (glm::length(s) < 1e-6f) s = vec3(1, 0, 0);
            return glm::normalize(s);
        };
        float travelled = 0;
        vec3 pA = line.WorldPosition(0);
        vec3 sA = side(0);
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % n;
            const vec3 pB = line.WorldPosition(j);
            const float len = glm::distance(pA, pB);
            const float tA = travelled / total, tB = (travelled + len) / total;
            const vec3 sB = side(line.loop ? i + 1 : j);
            const float wA = line.WidthAt(tA) * 0.5f, wB = line.WidthAt(tB) * 0.5f;
            float uA = tA, uB = tB;
            switch (line.textureMode) {
                case LineTextureMode::Stretch:
                    break;
                case LineTextureMode::Tile:
                    // One tile per metre along the ribbon, however long it is.
                    uA = travelled;
                    uB = travelled + len;
                    break;
                case LineTextureMode::DistributePerSegment:
                    uA = static_cast<float>(i) / segments;
                    uB = static_cast<float>(i + 1) / segments;
                    break;
                case LineTextureMode::RepeatPerSegment:
                    uA = static_cast<float>(i);
                    uB = static_cast<float>(i + 1);
                    break;
            }
            PushQuad(pA - sA * wA, pA + sA * wA, pB + sB * wB, pB - sB * wB, {uA, 0}, {uB, 0},
                     ToVec(line.colorGradient.Evaluate(tA)),
                     ToVec(line.colorGradient.Evaluate(tB)));
            travelled += len;
            pA = pB;
            sA = sB;
        }
    }

    GlProgram lit_, litShadowed_, sprite_, post_, depth_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    mat4 shadowView_{1};    // the sun's view of this frame's map
    float shadowHalf_ = 0;  // half the map's width, metres
    float shadowBiasScale_ = 1;
    int casterCull_ = -1;  // the face the depth pass culls (0: none; -1: not set this pass)
    // The kept map of the casters that stand still, and what it was drawn for.
    GLuint keptFbo_ = 0, keptTex_ = 0;
    bool keptValid_ = false;
    vec3 keptDir_{0};
    float keptReach_ = 0, keptZ_ = 0;
    int keptColumn_ = 0, keptRow_ = 0, keptCount_ = 0;
    uint64_t frame_ = 0;
    std::unordered_map<const MeshRenderer*, CasterTrack> tracks_;
    std::vector<std::pair<const DrawItem*, CasterTrack*>> casters_;  // scratch, this frame
    GlVertexStream meshes_[kPrimitiveCount];
    PrimitiveRanges ranges_[kPrimitiveCount] = {};
    PrimitiveBounds bounds_[kPrimitiveCount] = {};
    GlVertexStream sprites_;
    GLuint emptyVao_ = 0;
    GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
    int targetW_ = 0, targetH_ = 0;
    int width_ = 0, height_ = 0;

    // Scratch lists of the frame: cleared and refilled, their storage kept.
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<LineRenderer*> lineRenderers_;
    std::vector<DrawItem> opaque_, blendedMeshes_;
    std::vector<Blended> transparent_;
    std::vector<SpriteBatch> batches_;
    std::vector<float> spriteVerts_;
    std::vector<uint8_t> readback_;
    std::unordered_map<std::string, std::unique_ptr<GlTexture>> textures_;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(std::string& error) {
    auto backend = std::make_unique<GlBackend>();
    if (!backend->Init(error)) return nullptr;
    return backend;
}
