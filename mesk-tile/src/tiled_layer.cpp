#include "mesk/tile/tiled_layer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "mesk/support/parallel.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::tile {

namespace {

// The part of a rectangle that falls into one tile, in layer pixels.
struct Piece {
    std::uint32_t tx, ty;
    std::uint32_t x0, x1, y0, y1;  // x1, y1 exclusive
};

// Whether a run of whole pixels has one that is not fully transparent: eight
// pixels a step (the alpha is the top byte of each little-endian word).
bool any_alpha(const std::uint8_t* p, std::size_t bytes) {
    static_assert(std::endian::native == std::endian::little);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) & 0xFF000000FF000000ull) return true;
    }
    for (i += 3; i < bytes; i += 4)
        if (p[i] != 0) return true;
    return false;
}

// The source rows, and which of their pages were ever written: rows on pages
// never written are transparent and are not read (reading would make the
// pages of an empty layer on some systems).
struct Source {
    std::span<const std::uint8_t> pixels;
    std::uint32_t width;
    const pixel_pages::WrittenPages* written;
    std::size_t written_from;  // byte offset in `pixels` where `written` starts

    // The bytes of row y from column x0 for `count` pixels that are inside
    // the buffer (whole pixels only: one cut off by the end is transparent).
    std::size_t row(std::uint32_t x0, std::uint32_t y, std::uint32_t count, const std::uint8_t** out) const {
        const std::uint64_t off = (std::uint64_t{y} * width + x0) * 4;
        if (off >= pixels.size()) return 0;
        *out = pixels.data() + off;
        return static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{count} * 4, (pixels.size() - off) / 4 * 4));
    }

    bool maybe_set(const std::uint8_t* row, std::size_t n) const {
        const auto at = static_cast<std::size_t>(row - pixels.data());
        return at >= written_from && written->maybe_set(at - written_from, n);
    }
};

bool piece_visible(const Source& src, const Piece& pc) {
    for (std::uint32_t y = pc.y0; y < pc.y1; ++y) {
        const std::uint8_t* row = nullptr;
        const std::size_t n = src.row(pc.x0, y, pc.x1 - pc.x0, &row);
        if (n != 0 && src.maybe_set(row, n) && any_alpha(row, n)) return true;
    }
    return false;
}

// The pieces of [x0, x1) x [y0, y1), one per tile touched, in row-major tile order.
std::vector<Piece> split(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    std::vector<Piece> pieces;
    const std::uint64_t tx_end = (std::uint64_t{x1} + kTileSize - 1) / kTileSize;
    const std::uint64_t ty_end = (std::uint64_t{y1} + kTileSize - 1) / kTileSize;
    for (std::uint64_t ty = y0 / kTileSize; ty < ty_end; ++ty)
        for (std::uint64_t tx = x0 / kTileSize; tx < tx_end; ++tx) {
            const std::uint64_t bx = tx * kTileSize, by = ty * kTileSize;
            const auto px0 = static_cast<std::uint32_t>(std::max<std::uint64_t>(x0, bx));
            const auto px1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(x1, bx + kTileSize));
            const auto py0 = static_cast<std::uint32_t>(std::max<std::uint64_t>(y0, by));
            const auto py1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(y1, by + kTileSize));
            if (px0 >= px1 || py0 >= py1) continue;
            pieces.push_back({static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty), px0, px1, py0, py1});
        }
    return pieces;
}

// The whole of tile (tx, ty) inside a layer of width x height.
Piece whole_tile(std::uint32_t tx, std::uint32_t ty, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t bx = std::uint64_t{tx} * kTileSize, by = std::uint64_t{ty} * kTileSize;
    return {tx, ty, static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(std::min<std::uint64_t>(width, bx + kTileSize)),
            static_cast<std::uint32_t>(by), static_cast<std::uint32_t>(std::min<std::uint64_t>(height, by + kTileSize))};
}

// Tile work is spread over the pool only when there is more than one tile.
void for_each_piece(std::size_t n, const std::function<void(std::size_t)>& body) {
    if (n == 1) body(0);
    else if (n > 1) parallel::parallel_for_each(0, n, body);
}

}  // namespace

void TiledLayer::set(std::uint32_t tx, std::uint32_t ty, bool on) {
    if (marks_.empty()) {
        if (!on) return;
        marks_.assign(static_cast<std::size_t>(columns() * tile_span(height)), 0);
    }
    std::uint8_t& m = marks_[static_cast<std::size_t>(std::uint64_t{ty} * columns() + tx)];
    if ((m != 0) == on) return;
    m = on ? 1 : 0;
    if (on) ++count_;
    else --count_;
}

TiledLayer TiledLayer::from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
    TiledLayer layer(width, height);
    if (width == 0 || height == 0) return layer;
    const std::vector<Piece> pieces = split(0, 0, width, height);
    const pixel_pages::WrittenPages written(pixels.data(), pixels.size());
    const Source src{pixels, width, &written, 0};
    std::vector<std::uint8_t> visible(pieces.size(), 0);
    for_each_piece(pieces.size(), [&](std::size_t i) { visible[i] = piece_visible(src, pieces[i]); });
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (visible[i]) layer.set(pieces[i].tx, pieces[i].ty, true);
    return layer;
}

void TiledLayer::update_region(std::span<const std::uint8_t> pixels, std::uint32_t src_width, std::uint32_t x0,
                               std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    if (src_width == 0 || height == 0) return;
    x1 = std::min({x1, src_width, width});
    y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1) return;
    const std::vector<Piece> pieces = split(x0, y0, x1, y1);
    // The rows of the touched tiles are asked about: a marked tile that the
    // rectangle left without a visible pixel is looked at whole.
    const std::uint32_t row0 = y0 / kTileSize * kTileSize;
    const auto row1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(height, tile_span(y1) * kTileSize));
    const std::size_t from = std::min(pixels.size(), std::size_t{row0} * src_width * 4);
    const std::size_t to = std::min(pixels.size(), std::size_t{row1} * src_width * 4);
    const pixel_pages::WrittenPages written(pixels.data() + from, to - from);
    const Source src{pixels, src_width, &written, from};

    std::vector<std::uint8_t> visible(pieces.size(), 0);
    for_each_piece(pieces.size(), [&](std::size_t i) {
        const Piece& pc = pieces[i];
        visible[i] = piece_visible(src, pc) ||
                     (has_tile(pc.tx, pc.ty) &&
                      piece_visible(src, whole_tile(pc.tx, pc.ty, std::min(width, src_width), height)));
    });
    for (std::size_t i = 0; i < pieces.size(); ++i) set(pieces[i].tx, pieces[i].ty, visible[i] != 0);
}

}  // namespace mesk::tile
