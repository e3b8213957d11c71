/*
 * Stands in for the GPU in tests by applying uploads to byte vectors in memory. Creating a texture
 * stores a zeroed pixel buffer under a new id, and each write both logs its bytes and copies them
 * into that buffer, so a texture has to be created before it is written. Writes and draws pile up
 * in call order, while the uniforms hold just the latest value.
 */
#pragma once
// A CanvasGpu that records every call and keeps texture contents in memory,
// so tests can check both what was uploaded and what the textures hold.

#include <mesk/ordra_canvas_core/canvas_gpu.hpp>
#include <mesk/ordra_canvas_core/canvas_transform.hpp>

#include <map>
#include <optional>
#include <vector>

namespace mesk::ordra_canvas_core::test {

struct Write {
    TextureId id;
    std::uint32_t x, y, width, height;
    std::vector<std::uint8_t> bytes;  // tightly packed
};

struct FakeTexture {
    TextureFormat format;
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
};

class RecordingGpu final : public CanvasGpu {
public:
    explicit RecordingGpu(std::uint32_t max_size = 16384) : max_size_(max_size) {}

    // The limit is only reported: create_texture does not enforce it, so a small value lets a test
    // drive the caller's tiling without large buffers.
    std::uint32_t max_texture_size() const override { return max_size_; }
    void create_program() override { ++programs; }
    TextureId create_texture(TextureFormat f, std::uint32_t w, std::uint32_t h) override {
        // Ids start at 1 and are not reused after a texture is destroyed, so logged writes and
        // draws stay unambiguous.
        TextureId id = next_++;
        std::size_t bpp = f == TextureFormat::Rgba8 ? 4 : 1;
        textures[id] = FakeTexture{f, w, h, std::vector<std::uint8_t>(std::size_t(w) * h * bpp, 0)};
        ++created;
        return id;
    }
    void destroy_texture(TextureId id) override { textures.erase(id); }
    void write_texture(TextureId id, TextureFormat f, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                       std::uint32_t h, const std::uint8_t* data, std::size_t bpr) override {
        std::size_t bpp = f == TextureFormat::Rgba8 ? 4 : 1;
        Write rec{id, x, y, w, h, {}};
        // at() throws for an id that was not created or is already destroyed, which makes such a
        // write fail the test.
        FakeTexture& t = textures.at(id);
        for (std::uint32_t r = 0; r < h; ++r) {
            // Source rows lie bpr bytes apart, which may be more than the w * bpp bytes used; the
            // log drops that padding. The target offset uses the texture's own width: in an Rgba8
            // texture 4 wide, a write at (2, 1) starts at byte (1 * 4 + 2) * 4 = 24. The format
            // passed must match the texture's, and the rectangle must lie inside it.
            const std::uint8_t* row = data + r * bpr;
            rec.bytes.insert(rec.bytes.end(), row, row + w * bpp);
            std::copy(row, row + w * bpp, t.pixels.begin() + ((y + r) * std::size_t(t.width) + x) * bpp);
        }
        writes.push_back(std::move(rec));
    }
    void write_uniforms(const Uniforms& u) override { uniforms = u; }
    void draw_tile(TextureId c, TextureId s, const TileFraction& tile) override { draws.push_back({c, s, tile}); }

    struct Draw {
        TextureId composite, selection;
        TileFraction tile;
    };
    int programs = 0;
    int created = 0;
    std::map<TextureId, FakeTexture> textures;
    std::vector<Write> writes;
    std::optional<Uniforms> uniforms;
    std::vector<Draw> draws;

private:
    std::uint32_t max_size_;
    TextureId next_ = 1;
};

}  // namespace mesk::ordra_canvas_core::test
