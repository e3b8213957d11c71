/*
 * Cuts a changed rectangle out of a canvas held as four bytes per pixel and packs its rows tightly
 * for a texture upload. Packing validates first, so the offsets it computes stay inside the
 * source; a refusal comes back as an error string.
 */
#include <mesk/ordra_canvas_core/texture_update.hpp>

#include <mesk/ordra_canvas_core/perf.hpp>


namespace mesk::ordra_canvas_core {

namespace texture_update {

std::expected<void, std::string> validate_dirty_rect(std::size_t source_len, std::uint32_t canvas_width,
                                                     const DirtyRect& r) {
    // The x1 and y1 edges are exclusive, so an empty rectangle is refused. Refusing zero width
    // here also keeps the modulo below from dividing by zero.
    if (canvas_width == 0 || r.x1 > canvas_width || r.x0 >= r.x1 || r.y0 >= r.y1)
        return std::unexpected("invalid dirty rectangle");
    const std::uint64_t row = static_cast<std::uint64_t>(canvas_width) * 4;
    if (source_len % row != 0) return std::unexpected("source length does not match canvas width");
    // The height follows from the length: 8192 bytes at width 64 make 256-byte rows, so y1 may
    // reach 32.
    if (r.y1 > source_len / row) return std::unexpected("dirty rectangle exceeds canvas height");
    return {};
}

std::expected<TextureUpdate, std::string> pack_dirty_region(std::span<const std::uint8_t> source, std::uint32_t width,
                                                            const DirtyRect& r) {
    auto start = std::chrono::steady_clock::now();
    if (auto ok = validate_dirty_rect(source.size(), width, r); !ok) return std::unexpected(ok.error());
    const std::size_t row_bytes = static_cast<std::size_t>(r.x1 - r.x0) * 4;
    // The rows are appended, not copied over a zeroed buffer: at a whole
    // canvas of 4096 x 4096 the zeroing alone was most of a frame's packing.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>();
    buffer->reserve(row_bytes * (r.y1 - r.y0));
    const std::uint8_t* src = source.data();
    // At full width row_bytes equals the source's row length, so it can serve as the stride.
    if (r.x0 == 0 && r.x1 == width) {
        // Whole rows lie side by side in the source: one copy.
        buffer->insert(buffer->end(), src + static_cast<std::size_t>(r.y0) * row_bytes,
                       src + static_cast<std::size_t>(r.y1) * row_bytes);
    } else {
        for (std::uint32_t y = r.y0; y < r.y1; ++y) {
            // For {20, 10, 27, 14} at width 64, the first row starts at byte 2640 and gives 28
            // bytes.
            const std::uint8_t* from = src + (static_cast<std::size_t>(y) * width + r.x0) * 4;
            buffer->insert(buffer->end(), from, from + row_bytes);
        }
    }
    TextureUpdate update{r, static_cast<std::uint32_t>(row_bytes), std::move(buffer), perf::last_input_instant()};
    perf::record_duration("dirty_pack", std::chrono::steady_clock::now() - start);
    return update;
}

}  // namespace texture_update
}  // namespace mesk::ordra_canvas_core
