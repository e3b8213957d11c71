/*
 * Uploads canvas and selection pixels to OpenGL textures and draws them tile by tile with one
 * shader program. create_program() has to run first, since it makes the program, quad and uniform
 * buffer that write_uniforms() and draw_tile() use. Textures are then created zero-filled, patched
 * by write_texture(), and passed by id to draw_tile(), which places a unit square by the tile
 * rectangle. Every GL call goes through gl_, so bind() must have supplied a function table whose
 * context is current. Methods put the bindings they change back to 0, because the context may be
 * shared with other drawing code.
 */
#include "gl_canvas_gpu.hpp"

#include <mesk/ordra_canvas_core/canvas_pipeline.hpp>
#include <mesk/ordra_canvas_core/canvas_shader.hpp>
#include <mesk/support/log.hpp>

#include <array>
#include <string>

namespace mesk::ordra_canvas_core {
namespace {

constexpr auto kTarget = kShaderCanvasLogTarget;

// A shader that fails to compile is logged and its id is still returned, so create_program()
// carries on and the link step then reports a failure of its own.
GLuint compile(QOpenGLExtraFunctions& gl, GLenum kind, std::string_view source) {
    GLuint shader = gl.glCreateShader(kind);
    const char* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    // The explicit length is needed because a string_view need not end in a NUL, which GL would
    // otherwise search for.
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> info{};
        gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
        log::error(kTarget, "canvas shader does not compile: {}", info.data());
    }
    return shader;
}

struct GlFormat {
    GLint internal;
    GLenum format;
    std::size_t bytes_per_pixel;
};
GlFormat gl_format(TextureFormat f) {
    return f == TextureFormat::Rgba8 ? GlFormat{GL_RGBA8, GL_RGBA, 4} : GlFormat{GL_R8, GL_RED, 1};
}

}  // namespace

// Falls back to 2048 when the query leaves nothing positive, so callers never get a zero tile
// limit.
std::uint32_t GlCanvasGpu::max_texture_size() const {
    GLint size = 0;
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? static_cast<std::uint32_t>(size) : 2048u;
}

void GlCanvasGpu::create_program() {
    auto& gl = *gl_;
    GLuint vs = compile(gl, GL_VERTEX_SHADER, canvas_shader::kVertexShader);
    GLuint fs = compile(gl, GL_FRAGMENT_SHADER, canvas_shader::kFragmentShader);
    program_ = gl.glCreateProgram();
    gl.glAttachShader(program_, vs);
    gl.glAttachShader(program_, fs);
    gl.glLinkProgram(program_);
    // The program keeps attached shaders alive; deleting them here only means that they go when
    // the program does.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> info{};
        gl.glGetProgramInfoLog(program_, static_cast<GLsizei>(info.size()), nullptr, info.data());
        log::error(kTarget, "canvas shader does not link: {}", info.data());
    }
    // Block binding 0 and the texture units 0 and 1 set below must match the slots that
    // draw_tile() binds. They are stored in the program, so setting them once is enough.
    gl.glUniformBlockBinding(program_, gl.glGetUniformBlockIndex(program_, "Uniforms"), 0);
    // glUniform1i writes to the program in use, so it must be current before the samplers are
    // assigned.
    gl.glUseProgram(program_);
    gl.glUniform1i(gl.glGetUniformLocation(program_, "composite_texture"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(program_, "selection_texture"), 1);
    gl.glUseProgram(0);
    tile_location_ = gl.glGetUniformLocation(program_, "tile_rect");

    // Two triangles over the unit square; position and uv are equal.
    static constexpr std::array<float, 24> kVertices = {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1,
                                                        0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0};
    // The vertex array remembers the attribute layout and the buffer behind each attribute, so
    // draw_tile() only has to bind vao_.
    gl.glGenVertexArrays(1, &vao_);
    gl.glBindVertexArray(vao_);
    gl.glGenBuffers(1, &vertex_buffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices.data(), GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    // Each vertex is four floats, so the stride is 16 bytes: position at offset 0, uv at offset 8.
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    Uniforms first;
    gl.glGenBuffers(1, &uniform_buffer_);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, uniform_buffer_);
    // Allocates the full block up front; write_uniforms() later replaces the contents in place and
    // never resizes it.
    gl.glBufferData(GL_UNIFORM_BUFFER, sizeof(Uniforms), &first, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

TextureId GlCanvasGpu::create_texture(TextureFormat format, std::uint32_t width, std::uint32_t height) {
    auto& gl = *gl_;
    GlFormat f = gl_format(format);
    GLuint id = 0;
    gl.glGenTextures(1, &id);
    gl.glBindTexture(GL_TEXTURE_2D, id);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is ever given storage, so the mip range ends there.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Zero-filled so that the canvas starts transparent and unselected.
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width) * height * f.bytes_per_pixel, 0);
    // Rows are tightly packed. With GL's default alignment of 4, a single-channel row of 5 pixels
    // would be read as 8 bytes and the rows after it would shift.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, f.internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                    f.format, GL_UNSIGNED_BYTE, zeros.data());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

void GlCanvasGpu::destroy_texture(TextureId id) {
    GLuint t = id;
    if (t) gl_->glDeleteTextures(1, &t);
}

void GlCanvasGpu::write_texture(TextureId id, TextureFormat format, std::uint32_t x, std::uint32_t y,
                                std::uint32_t width, std::uint32_t height, const std::uint8_t* data,
                                std::size_t bytes_per_row) {
    auto& gl = *gl_;
    GlFormat f = gl_format(format);
    gl.glBindTexture(GL_TEXTURE_2D, id);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels, not bytes: an Rgba8 source with 4096 bytes per row gives
    // 1024. This lets a narrow rectangle be read out of a wider image, provided bytes_per_row is a
    // whole multiple of the pixel size.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytes_per_row / f.bytes_per_pixel));
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height), f.format, GL_UNSIGNED_BYTE, data);
    // A leftover row length would skew the next upload made in this context by code that expects
    // the default.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void GlCanvasGpu::write_uniforms(const Uniforms& u) {
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, uniform_buffer_);
    gl_->glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Uniforms), &u);
    gl_->glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void GlCanvasGpu::draw_tile(TextureId composite, TextureId selection, const TileFraction& tile) {
    auto& gl = *gl_;
    gl.glUseProgram(program_);
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform_buffer_);
    gl.glUniform4f(tile_location_, tile.x, tile.y, tile.width, tile.height);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, composite);
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, selection);
    gl.glEnable(GL_BLEND);
    gl.glBlendEquation(GL_FUNC_ADD);
    // Colour is weighted by source alpha, but alpha itself uses GL_ONE so that coverage adds up
    // properly: a source alpha of 0.5 over an opaque target gives 0.5 + 1 * 0.5 = 1. Weighting it
    // by itself would give 0.75 and leave the target partly see-through.
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.glDisable(GL_CULL_FACE);
    gl.glBindVertexArray(vao_);
    gl.glDrawArrays(GL_TRIANGLES, 0, 6);
    gl.glBindVertexArray(0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // Unit 1 was cleared first, so the active unit ends at 0, GL's default.
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    gl.glUseProgram(0);
}

}  // namespace mesk::ordra_canvas_core
