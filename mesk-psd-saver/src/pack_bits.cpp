/*
 * Compresses rows of bytes with PackBits run-length coding and gathers them into a plane with a
 * byte count per row. pack_into does the coding for both pack_bits, which handles a single row,
 * and encode_rle_rows, which splits a plane into blocks of rows and packs them in parallel.
 * encode_rle_plane feeds that function from contiguous memory and flattens the result into one
 * buffer.
 */
#include "mesk/psd_saver/pack_bits.hpp"

#include <algorithm>
#include <cstring>

#include "mesk/psd_saver/bytes.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::psd_saver {

namespace {

// Appends to out without clearing it, so rows can be packed back to back. An empty row adds
// nothing.
void pack_into(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> row) {
    const std::size_t n = row.size();
    std::size_t p = 0;
    while (p < n) {
        std::size_t r = 1;
        while (p + r < n && r < 128 && row[p + r] == row[p]) ++r;
        if (r >= 2) {
            // A run of r bytes gets the header 1 - r: 3 equal bytes give -2 (0xFE), and the
            // longest run, 128, gives -127 (0x81).
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - static_cast<int>(r))));
            out.push_back(row[p]);
            p += r;
            continue;
        }
        std::size_t len = 0;
        while (p + len < n && len < 128) {
            const std::size_t q = p + len;
            // A pair stays inside a literal, and a run of three or more ends it. So 1 2 2 3
            // becomes 03 01 02 02 03, while 1 2 2 2 becomes 00 01 FE 02. The byte at p starts no
            // run here, so len reaches at least 1 and len - 1 cannot wrap.
            if (q + 1 < n && row[q] == row[q + 1]) {
                std::size_t run = 1;
                while (q + run < n && row[q + run] == row[q]) ++run;
                if (run >= 3) break;
            }
            ++len;
        }
        out.push_back(static_cast<std::uint8_t>(len - 1));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(p),
                   row.begin() + static_cast<std::ptrdiff_t>(p + len));
        p += len;
    }
}

}  // namespace

std::vector<std::uint8_t> pack_bits(std::span<const std::uint8_t> row) {
    std::vector<std::uint8_t> out;
    // The worst case is all literals, with one header per 128 bytes or part of them.
    out.reserve(row.size() + row.size() / 128 + 1);
    pack_into(out, row);
    return out;
}

std::vector<std::uint8_t> encode_rle_plane(std::span<const std::uint8_t> plane, std::uint32_t row_length,
                                           std::uint32_t row_count) {
    const RlePlane p = encode_rle_rows(row_length, row_count, [&](std::uint32_t y, std::uint8_t* row) {
        if (row_length != 0) std::memcpy(row, plane.data() + static_cast<std::size_t>(y) * row_length, row_length);
    });
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(p.size()));
    p.append_to(out);
    return out;
}

std::uint64_t RlePlane::rows_size() const {
    std::uint64_t n = 0;
    for (const auto& b : blocks) n += b.size();
    return n;
}

void RlePlane::append_to(std::vector<std::uint8_t>& out) const {
    each([&](std::span<const std::uint8_t> b) {
        out.insert(out.end(), b.begin(), b.end());
        return true;
    });
}

RlePlane encode_rle_rows(std::uint32_t row_length, std::uint32_t row_count,
                         const std::function<void(std::uint32_t y, std::uint8_t* row)>& fill_row) {
    // Blocks of about 256 KiB of input each.
    const std::uint32_t per_block =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>((std::uint64_t{1} << 18) / std::max(row_length, 1u), 1, 4096));
    // Rounds up so that a partial last block is included: rows of 1000 bytes give 262 per block,
    // and 600 rows then need 3 blocks.
    const std::size_t blocks = (static_cast<std::size_t>(row_count) + per_block - 1) / per_block;
    RlePlane out;
    // Sized before the parallel loop, so that threads write to separate elements and nothing
    // reallocates.
    out.counts.resize(static_cast<std::size_t>(row_count) * 2);
    out.blocks.resize(blocks);
    parallel::parallel_for_each(0, blocks, [&](std::size_t b) {
        const std::uint32_t y0 = static_cast<std::uint32_t>(b) * per_block;
        const std::uint32_t y1 = std::min(row_count, y0 + per_block);
        // A block is packed into this thread's scratch, sized for the worst
        // case, and kept in a buffer of exactly its length: the plane never
        // holds more than its packed bytes.
        thread_local std::vector<std::uint8_t> row, packed;
        row.resize(row_length);
        packed.clear();
        packed.reserve(static_cast<std::size_t>(y1 - y0) * (row_length + row_length / 128 + 1));
        for (std::uint32_t y = y0; y < y1; ++y) {
            // The row buffer still holds earlier data, so fill_row must write all row_length
            // bytes. It can run on several threads at once, for different rows.
            fill_row(y, row.data());
            const std::size_t before = packed.size();
            pack_into(packed, row);
            const auto n = static_cast<std::uint16_t>(packed.size() - before);
            // High byte first: a packed length of 300 is stored as 01 2C.
            out.counts[static_cast<std::size_t>(y) * 2] = static_cast<std::uint8_t>(n >> 8);
            out.counts[static_cast<std::size_t>(y) * 2 + 1] = static_cast<std::uint8_t>(n);
        }
        out.blocks[b].assign(packed.begin(), packed.end());
    });
    return out;
}

}  // namespace mesk::psd_saver
