#include "mesk/tile/tiled_layer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "mesk/support/parallel.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::tile {

namespace {

// The part of a rectangle that falls into one tile, in layer pixels.
struct Piece {
    TileKey key;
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

// Source bytes of row y from column x0 for `count` pixels that are actually
// inside the buffer; the rest of the row reads as transparent.
std::size_t available_bytes(std::span<const std::uint8_t> src, std::uint32_t src_width, std::uint32_t x0,
                            std::uint32_t y, std::uint32_t count, const std::uint8_t** out) {
    const std::uint64_t off = (std::uint64_t{y} * src_width + x0) * 4;
    const std::uint64_t want = std::uint64_t{count} * 4;
    if (off >= src.size()) {
        *out = nullptr;
        return 0;
    }
    *out = src.data() + off;
    // Whole pixels only: a pixel cut off by the end of the buffer is transparent.
    return static_cast<std::size_t>(std::min<std::uint64_t>(want, (src.size() - off) / 4 * 4));
}

// The source rows, and which of their pages were ever written: rows on pages
// never written are transparent and are not read (reading would make the
// pages of an empty layer on some systems).
struct Source {
    std::span<const std::uint8_t> pixels;
    std::uint32_t width;
    const pixel_pages::WrittenPages* written;
    std::size_t written_from;  // byte offset in `pixels` where `written` starts

    bool maybe_set(const std::uint8_t* row, std::size_t n) const {
        const auto at = static_cast<std::size_t>(row - pixels.data());
        return at >= written_from && written->maybe_set(at - written_from, n);
    }
};

bool piece_visible(const Source& src, const Piece& pc) {
    for (std::uint32_t y = pc.y0; y < pc.y1; ++y) {
        const std::uint8_t* row = nullptr;
        const std::size_t n = available_bytes(src.pixels, src.width, pc.x0, y, pc.x1 - pc.x0, &row);
        if (n != 0 && src.maybe_set(row, n) && any_alpha(row, n)) return true;
    }
    return false;
}

// Writes the piece's source pixels into the tile; returns whether any copied
// pixel has alpha.
bool copy_piece(Tile& t, const Source& src, const Piece& pc) {
    bool visible = false;
    const std::uint32_t ox = pc.x0 - pc.key.tx * kTileSize;
    const std::size_t row_bytes = std::size_t{pc.x1 - pc.x0} * 4;
    for (std::uint32_t y = pc.y0; y < pc.y1; ++y) {
        std::uint8_t* dst = t.pixels.data() + std::size_t{y - pc.key.ty * kTileSize} * kTileRowBytes + ox * 4;
        const std::uint8_t* row = nullptr;
        std::size_t n = available_bytes(src.pixels, src.width, pc.x0, y, pc.x1 - pc.x0, &row);
        if (n != 0 && !src.maybe_set(row, n)) n = 0;
        if (n != 0) {
            std::memcpy(dst, row, n);
            visible = visible || any_alpha(row, n);
        }
        if (n < row_bytes) std::memset(dst + n, 0, row_bytes - n);
    }
    return visible;
}

// Zeroes everything of a fresh tile outside the piece that is about to be copied in.
void clear_outside(Tile& t, const Piece& pc) {
    const std::uint32_t ox0 = pc.x0 - pc.key.tx * kTileSize, ox1 = pc.x1 - pc.key.tx * kTileSize;
    const std::uint32_t oy0 = pc.y0 - pc.key.ty * kTileSize, oy1 = pc.y1 - pc.key.ty * kTileSize;
    std::uint8_t* p = t.pixels.data();
    std::memset(p, 0, std::size_t{oy0} * kTileRowBytes);
    std::memset(p + std::size_t{oy1} * kTileRowBytes, 0, std::size_t{kTileSize - oy1} * kTileRowBytes);
    for (std::uint32_t y = oy0; y < oy1; ++y) {
        std::uint8_t* row = p + std::size_t{y} * kTileRowBytes;
        std::memset(row, 0, std::size_t{ox0} * 4);
        std::memset(row + std::size_t{ox1} * 4, 0, std::size_t{kTileSize - ox1} * 4);
    }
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
            pieces.push_back({{static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty)}, px0, px1, py0, py1});
        }
    return pieces;
}

// Tile work is spread over the pool only when there is more than one tile.
void for_each_piece(std::size_t n, const std::function<void(std::size_t)>& body) {
    if (n == 1) body(0);
    else if (n > 1) parallel::parallel_for_each(0, n, body);
}

}  // namespace

TiledLayer TiledLayer::from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
    TiledLayer layer(width, height);
    if (width == 0 || height == 0) return layer;
    const std::vector<Piece> pieces = split(0, 0, width, height);

    // Which tiles hold a visible pixel (in parallel), then the map entries (the
    // map itself is not safe to grow from several threads), then the copies
    // into those fixed entries (in parallel again).
    const pixel_pages::WrittenPages written(pixels.data(), pixels.size());
    const Source src{pixels, width, &written, 0};
    std::vector<std::uint8_t> visible(pieces.size(), 0);
    for_each_piece(pieces.size(), [&](std::size_t i) { visible[i] = piece_visible(src, pieces[i]); });

    std::vector<std::pair<const Piece*, Tile*>> jobs;
    layer.tiles.reserve(static_cast<std::size_t>(std::count(visible.begin(), visible.end(), 1)));
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (visible[i]) {
            auto [it, _] = layer.tiles.try_emplace(pieces[i].key, Tile::Uninitialized{});
            jobs.emplace_back(&pieces[i], &it->second);
        }
    for_each_piece(jobs.size(), [&](std::size_t i) {
        clear_outside(*jobs[i].second, *jobs[i].first);
        copy_piece(*jobs[i].second, src, *jobs[i].first);
    });
    return layer;
}

void TiledLayer::update_region(std::span<const std::uint8_t> pixels, std::uint32_t src_width, std::uint32_t x0,
                               std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    if (src_width == 0 || height == 0) return;
    x1 = std::min({x1, src_width, width});
    y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1) return;
    const std::vector<Piece> pieces = split(x0, y0, x1, y1);
    // Only the rows of the region are asked about.
    const std::size_t from = std::min(pixels.size(), std::size_t{y0} * src_width * 4);
    const std::size_t to = std::min(pixels.size(), std::size_t{y1} * src_width * 4);
    const pixel_pages::WrittenPages written(pixels.data() + from, to - from);
    const Source src{pixels, src_width, &written, from};

    // Stored tiles are rewritten where they are. A missing tile is created only
    // when its piece brings a visible pixel; the map is changed on this thread
    // alone, before and after the parallel copies.
    std::vector<Tile*> target(pieces.size(), nullptr);
    std::vector<std::uint8_t> fresh(pieces.size(), 0);
    std::vector<std::uint8_t> visible(pieces.size(), 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto it = tiles.find(pieces[i].key);
        if (it != tiles.end()) target[i] = &it->second;
    }
    for_each_piece(pieces.size(), [&](std::size_t i) {
        if (!target[i]) visible[i] = piece_visible(src, pieces[i]);
    });
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (!target[i] && visible[i]) {
            target[i] = &tiles.try_emplace(pieces[i].key, Tile::Uninitialized{}).first->second;
            fresh[i] = 1;
        }

    std::vector<std::uint8_t> emptied(pieces.size(), 0);
    for_each_piece(pieces.size(), [&](std::size_t i) {
        Tile* t = target[i];
        if (!t) return;
        if (fresh[i]) clear_outside(*t, pieces[i]);
        const bool copied_visible = copy_piece(*t, src, pieces[i]);
        // Only a tile into which nothing visible was copied may have become empty.
        if (!copied_visible && !any_alpha(t->pixels.data(), kTileBytes)) emptied[i] = 1;
    });
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (emptied[i]) tiles.erase(pieces[i].key);
}

}  // namespace mesk::tile
