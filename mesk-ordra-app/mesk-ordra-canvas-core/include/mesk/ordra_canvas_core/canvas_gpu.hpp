#pragma once
// The GPU calls the canvas pipeline makes. The OpenGL implementation lives in
// gl_canvas_gpu; tests record the calls with a fake.

#include <cstddef>
#include <cstdint>

namespace mesk::ordra_canvas_core {

struct Uniforms;

enum class TextureFormat : std::uint8_t { Rgba8, R8 };
using TextureId = std::uint32_t;

// A texture tile's place in the canvas as fractions of the canvas size.
struct TileFraction {
    float x = 0, y = 0, width = 1, height = 1;
};

class CanvasGpu {
public:
    virtual ~CanvasGpu() = default;
    // The largest texture side the GPU accepts.
    virtual std::uint32_t max_texture_size() const = 0;
    // Shader program, vertex buffer, uniform buffer: made once.
    virtual void create_program() = 0;
    // A zero-filled texture, nearest sampling, clamped to its edges.
    virtual TextureId create_texture(TextureFormat format, std::uint32_t width, std::uint32_t height) = 0;
    virtual void destroy_texture(TextureId id) = 0;
    // Writes a width x height rectangle at (x, y); `data` points at its first
    // row, rows `bytes_per_row` apart.
    virtual void write_texture(TextureId id, TextureFormat format, std::uint32_t x, std::uint32_t y,
                               std::uint32_t width, std::uint32_t height, const std::uint8_t* data,
                               std::size_t bytes_per_row) = 0;
    virtual void write_uniforms(const Uniforms& uniforms) = 0;
    // Draws the six-vertex quad of one tile with its two textures.
    virtual void draw_tile(TextureId composite, TextureId selection, const TileFraction& tile) = 0;
};

}  // namespace mesk::ordra_canvas_core
