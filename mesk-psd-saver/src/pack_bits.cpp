#include "mesk/psd_saver/pack_bits.hpp"

#include "mesk/psd_saver/bytes.hpp"

namespace mesk::psd_saver {

namespace {

void pack_into(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> row) {
    const std::size_t n = row.size();
    std::size_t p = 0;
    while (p < n) {
        std::size_t r = 1;
        while (p + r < n && r < 128 && row[p + r] == row[p]) ++r;
        if (r >= 2) {
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(1 - static_cast<int>(r))));
            out.push_back(row[p]);
            p += r;
            continue;
        }
        std::size_t len = 0;
        while (p + len < n && len < 128) {
            const std::size_t q = p + len;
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
    out.reserve(row.size() + row.size() / 128 + 1);
    pack_into(out, row);
    return out;
}

std::vector<std::uint8_t> encode_rle_plane(std::span<const std::uint8_t> plane, std::uint32_t row_length,
                                           std::uint32_t row_count) {
    std::vector<std::uint8_t> rows;
    rows.reserve(plane.size() + plane.size() / 64 + 16);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(row_count) * 2);
    for (std::uint32_t y = 0; y < row_count; ++y) {
        const std::size_t before = rows.size();
        pack_into(rows, plane.subspan(static_cast<std::size_t>(y) * row_length, row_length));
        put_u16(out, static_cast<std::uint16_t>(rows.size() - before));
    }
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace mesk::psd_saver
