// GL programs, vertex streams and textures.
#include "platform/render/gl/gl_resources.h"

#include <GL/glew.h>

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/render/bitmap.h"

namespace {

// The driver's log of a shader or program that failed, when `status` says it did.
template <class GetIv, class GetLog>
bool Failed(GLuint object, GLenum status, GetIv getIv, GetLog getLog, std::string& log) {
    // Stays 0, which counts as failure, if the query writes nothing.
    GLint ok = 0;
    getIv(object, status, &ok);
    if (ok) return false;
    char buffer[2048];
    GLsizei n = 0;
    // `n` excludes the terminator, so the string gets just the text; a log longer than 2047
    // characters is cut off.
    getLog(object, sizeof buffer, &n, buffer);
    log.assign(buffer, static_cast<size_t>(n));
    return true;
}

// Returns 0 on failure, with the driver's message in `log` and the shader object already deleted;
// otherwise the caller owns the shader.
GLuint Compile(GLenum kind, const char* source, std::string& log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    if (Failed(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, log)) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(std::string_view label, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        error = std::string(label) + ": vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        // The vertex shader did compile, so it has to be released on this path too.
        glDeleteShader(vs);
        error = std::string(label) + ": fragment shader: " + log;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only flagged for deletion here; GL frees it when the program goes, so
    // this one pair of calls covers both link outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (Failed(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, log)) {
        error = std::string(label) + ": link: " + log;
        glDeleteProgram(p);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild leaves the
    // previous one usable.
    if (program_) glDeleteProgram(program_);
    program_ = p;
    // Locations belong to one linked program; keeping them would send values to the wrong uniforms
    // of the new one.
    locations_.clear();
    return true;
}

void GlProgram::Use() const {
    glUseProgram(program_);
}

// Compares pointers, not text: the same name at another address merely adds an entry, but a reused
// buffer holding a new name would get the old name's location. Pass string literals. A location of
// -1 is cached as well, and GL ignores writes to it.
int GlProgram::Location(const char* name) {
    for (auto& [key, loc] : locations_)
        if (key == name) return loc;
    const int loc = glGetUniformLocation(program_, name);
    locations_.emplace_back(name, loc);
    return loc;
}

// This and the other overloads write to the program currently in use, so call Use() first.
void GlProgram::Set(const char* name, float v) {
    glUniform1f(Location(name), v);
}
void GlProgram::Set(const char* name, int v) {
    glUniform1i(Location(name), v);
}
void GlProgram::Set(const char* name, vec2 v) {
    glUniform2f(Location(name), v.x, v.y);
}
void GlProgram::Set(const char* name, vec3 v) {
    glUniform3f(Location(name), v.x, v.y, v.z);
}
void GlProgram::Set(const char* name, vec4 v) {
    glUniform4f(Location(name), v.x, v.y, v.z, v.w);
}
// No transpose, since glm stores matrices by column as GL expects.
void GlProgram::Set(const char* name, const glm::mat3& m) {
    glUniformMatrix3fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::Set(const char* name, const mat4& m) {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}

GlVertexStream::~GlVertexStream() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Call once per object, before any upload or draw. The vertex array records the buffer's name
// along with each attribute, so later uploads can reallocate storage without describing the layout
// again.
void GlVertexStream::Create(std::initializer_list<GlAttribute> layout, Usage usage) {
    stream_ = usage == Usage::Stream;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    stride_ = 0;
    // The full stride is needed before the first attribute is described. A layout of 2, 2 and 4
    // components gives 8 floats, or 32 bytes, with offsets of 0, 8 and 16 bytes.
    for (const GlAttribute& a : layout) stride_ += static_cast<size_t>(a.components);
    size_t offset = 0;
    for (const GlAttribute& a : layout) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride_ * sizeof(float)),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(a.components);
    }
    glBindVertexArray(0);
}

void GlVertexStream::Upload(const float* data, size_t floatCount) {
    const size_t bytes = floatCount * sizeof(float);
    vertexCount_ = stride_ ? floatCount / stride_ : 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Starting from 1000 bytes, a request for 1100 allocates 1500, while one for 4000 allocates
    // exactly 4000. Smaller uploads reuse the storage and leave stale data past vertexCount_.
    if (bytes > capacity_) {
        // Grow by half again, so a slowly rising particle count reallocates a few times only.
        capacity_ = std::max(bytes, capacity_ + capacity_ / 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr,
                     stream_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void GlVertexStream::UploadIndices(const uint32_t* data, size_t count) {
    // The index buffer binding is part of the vertex array's state, so the array must be bound
    // first for later draws to find the indices.
    glBindVertexArray(vao_);
    if (!ibo_) glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const size_t bytes = count * sizeof(uint32_t);
    // Grows to the exact size, without the slack that vertices get.
    if (bytes > indexCapacity_) {
        indexCapacity_ = bytes;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                     stream_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    indexCount_ = count;
    glBindVertexArray(0);
}

void GlVertexStream::DrawTriangles(size_t first, size_t count) const {
    if (!count) return;
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void GlVertexStream::DrawIndexed() const {
    DrawIndexed(0, indexCount_);
}

void GlVertexStream::DrawIndexed(size_t first, size_t count) const {
    // A range past the uploaded indices draws nothing rather than being clipped: with 36 indices,
    // first 30 and count 6 draws, but count 12 is dropped.
    if (!count || first + count > indexCount_) return;
    glBindVertexArray(vao_);
    // With an index buffer bound, GL reads this pointer as a byte offset, so first = 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(uint32_t)));
}

GlTexture::~GlTexture() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Calling it again refills the same GL texture, so the handle stays valid.
void GlTexture::Create(const Bitmap& image, bool smooth, bool repeat) {
    if (!texture_) glGenTextures(1, &texture_);
    width_ = image.width;
    height_ = image.height;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Must follow the upload of level 0, from which the smaller levels are computed.
    if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
    // GL's default minifying filter expects mipmaps; GL_NEAREST lets the unsmoothed texture work
    // with level 0 alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
}

void GlTexture::CreateAlpha(int width, int height, const uint8_t* pixels) {
    if (!texture_) glGenTextures(1, &texture_);
    width_ = width;
    height_ = height;
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are tightly packed, one byte a pixel. Under GL's default alignment of 4, a 5-pixel row
    // would be read as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // Sampled as (1, 1, 1, coverage) so the same tinting shader draws text and pictures.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // No mipmaps are made here, so the filter must be one that doesn't read them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The sampler uniform must hold the same unit number. The unit stays active afterwards, so a later
// Create or CreateAlpha binds there.
void GlTexture::Bind(unsigned unit) const {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture_);
}

// Errors queue up until read, so those reported may come from any GL call since the last check,
// not just the one nearest `where`.
void GlCheck(const char* where) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        Log::Warn("GL error 0x{:x} at {}", static_cast<unsigned>(e), where);
}
