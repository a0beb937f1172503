// GL objects with their lifetimes: programs with cached uniform locations, vertex streams that
// grow rarely, and textures from pixels or files. Used by the scene renderer and the UI drawer;
// the header is GL-free (handles are plain numbers). Every call needs the GL context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/math.h"

struct Bitmap;

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links GLSL 3.30 sources; false with the driver's log in `error`, labelled.
    bool Build(std::string_view label, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    void Use() const;
    unsigned handle() const { return program_; }

    // Uniforms by name; the location is looked up once and kept. Unknown names are ignored.
    void Set(const char* name, float v);
    void Set(const char* name, int v);
    void Set(const char* name, vec2 v);
    void Set(const char* name, vec3 v);
    void Set(const char* name, vec4 v);
    void Set(const char* name, Color c) { Set(name, vec4(c.r, c.g, c.b, c.a)); }
    void Set(const char* name, const glm::mat3& m);
    void Set(const char* name, const mat4& m);

  private:
    int Location(const char* name);
    unsigned program_ = 0;
    std::vector<std::pair<const char*, int>> locations_;  // keyed by the literal's address
};

// One float attribute of an interleaved vertex: shader location and component count.
struct GlAttribute {
    unsigned location;
    int components;
};

// A vertex array with one interleaved buffer (and an optional index buffer), for geometry that is
// uploaded once (Static) or refilled every frame (Stream; its storage only grows).
class GlVertexStream {
  public:
    enum class Usage { Static, Stream };
    GlVertexStream() = default;
    ~GlVertexStream();
    GlVertexStream(const GlVertexStream&) = delete;
    GlVertexStream& operator=(const GlVertexStream&) = delete;

    void Create(std::initializer_list<GlAttribute> layout, Usage usage);
    // Replaces the vertices (floats, interleaved as laid out); grows the buffer when needed.
    void Upload(const float* data, size_t floatCount);
    void UploadIndices(const uint32_t* data, size_t count);
    // Triangles: indexed when indices were uploaded, else `count` vertices from `first`.
    void DrawTriangles(size_t first, size_t count) const;
    void DrawIndexed() const;
    // `count` indices from index `first`.
    void DrawIndexed(size_t first, size_t count) const;
    size_t vertexCount() const { return vertexCount_; }
    size_t indexCount() const { return indexCount_; }

  private:
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t stride_ = 0;                        // floats a vertex
    size_t capacity_ = 0, indexCapacity_ = 0;  // bytes
    size_t vertexCount_ = 0, indexCount_ = 0;
    bool stream_ = false;
};

class GlTexture {
  public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // RGBA8 pixels, top row first; `smooth` picks linear filtering and mipmaps.
    void Create(const Bitmap& image, bool smooth = true, bool repeat = true);
    // A single-channel texture (a font atlas), read as alpha with white colour.
    void CreateAlpha(int width, int height, const uint8_t* pixels);
    void Bind(unsigned unit) const;
    unsigned handle() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    unsigned texture_ = 0;
    int width_ = 0, height_ = 0;
};

// Clears the GL error queue, logging what was there under `where` (a debugging aid).
void GlCheck(const char* where);
