#pragma once
// PackBits (PSD compression 1) for channel planes.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace mesk::psd_saver {

// One row, PackBits-encoded: runs of two or more equal bytes at a packet start
// become run packets, everything else literal packets of up to 128 bytes.
std::vector<std::uint8_t> pack_bits(std::span<const std::uint8_t> row);

// The big-endian u16 byte count of every packed row, then the packed rows.
// `plane` must hold exactly row_length x row_count bytes. Rows that pack to
// 65536 bytes or more cannot be counted; callers keep rows within the format's
// 30000-pixel limit, which packs to at most 30235 bytes.
std::vector<std::uint8_t> encode_rle_plane(std::span<const std::uint8_t> plane, std::uint32_t row_length,
                                           std::uint32_t row_count);

// An encoded plane as it was packed: the big-endian u16 byte count of every
// row, then the packed rows in blocks of consecutive rows, each block exactly
// as long as its bytes. The blocks are never joined: a writer copies each
// one once, straight to where it goes.
struct RlePlane {
    std::vector<std::uint8_t> counts;
    std::vector<std::vector<std::uint8_t>> blocks;

    // Bytes of the packed rows; with the counts, the whole plane.
    std::uint64_t rows_size() const;
    std::uint64_t size() const { return counts.size() + rows_size(); }
    // Calls put(bytes) for each block of packed rows in order; stops at the
    // first false.
    template <typename F>
    bool each_row_block(F&& put) const {
        for (const auto& b : blocks)
            if (!b.empty() && !put(std::span<const std::uint8_t>(b))) return false;
        return true;
    }
    // Calls put(bytes) for the counts, then the blocks.
    template <typename F>
    bool each(F&& put) const {
        if (!counts.empty() && !put(std::span<const std::uint8_t>(counts))) return false;
        return each_row_block(put);
    }
    void append_to(std::vector<std::uint8_t>& out) const;
};
// Encodes row_count rows of row_length bytes, each written into the buffer
// it is given by fill_row(y, row); blocks of rows are packed side by side on
// the data-parallel pool, each row count written in place. The bytes are
// those of encode_rle_plane.
RlePlane encode_rle_rows(std::uint32_t row_length, std::uint32_t row_count,
                         const std::function<void(std::uint32_t y, std::uint8_t* row)>& fill_row);

}  // namespace mesk::psd_saver
