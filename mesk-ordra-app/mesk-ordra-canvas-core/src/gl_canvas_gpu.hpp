/*
 * Declares the OpenGL backend that keeps the ids of one program, one quad and one uniform buffer
 * between frames.
 */
#pragma once
// CanvasGpu on OpenGL 3.3 core, through Qt's function table.

#include <mesk/ordra_canvas_core/canvas_gpu.hpp>

#include <QOpenGLExtraFunctions>

namespace mesk::ordra_canvas_core {

class GlCanvasGpu final : public CanvasGpu {
public:
    // The function table of the context current for this frame.
    void bind(QOpenGLExtraFunctions& gl) { gl_ = &gl; }

    std::uint32_t max_texture_size() const override;
    void create_program() override;
    TextureId create_texture(TextureFormat format, std::uint32_t width, std::uint32_t height) override;
    void destroy_texture(TextureId id) override;
    void write_texture(TextureId id, TextureFormat format, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                       std::uint32_t height, const std::uint8_t* data, std::size_t bytes_per_row) override;
    void write_uniforms(const Uniforms& uniforms) override;
    void draw_tile(TextureId composite, TextureId selection, const TileFraction& tile) override;

private:
    // Not owned, and null until bind() is called; the methods dereference it without a check.
    QOpenGLExtraFunctions* gl_ = nullptr;
    GLuint program_ = 0;
    GLuint vao_ = 0;
    GLuint vertex_buffer_ = 0;
    GLuint uniform_buffer_ = 0;
    // Looked up once in create_program(). GL silently ignores writes to location -1, so a missing
    // uniform raises no error.
    GLint tile_location_ = -1;
};

}  // namespace mesk::ordra_canvas_core
