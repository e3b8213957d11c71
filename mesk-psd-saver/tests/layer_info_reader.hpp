/*
 * Parses the layer info bytes back into plain records so that tests can compare single fields.
 * read_layer_info moves one Cursor over the buffer in two passes: first the headers of the
 * records, then their channel data in the same order, since the lengths from the first pass size
 * the reads of the second. Broken structure is reported through gtest expectations, which note a
 * failure and let parsing go on.
 */
#pragma once
#include <cstdlib>
// A small reader of the layer info the writer produces, for checking fields.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace mesk::psd_saver::testing {

struct ReadChannel {
    std::int16_t id = 0;
    // Counts the two-byte compression field too, so a channel without pixel bytes has length 2,
    // not 0.
    std::uint32_t length = 0;
    std::vector<std::uint8_t> data;  // after the compression field
};

struct ReadRecord {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<ReadChannel> channels;
    std::string blend_key;
    std::uint8_t opacity = 0, clipping = 0, flags = 0;
    std::vector<std::uint8_t> mask_data;
    std::string name;
    // Size of the whole name field: length byte, text and padding.
    std::size_t name_field = 0;
    // Kept as a list in file order, not as a map, so tests can check the order of the blocks.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blocks;

    // Gives the first block with this key, or nullptr. The pointer refers into this record and
    // must not outlive it.
    const std::vector<std::uint8_t>* block(const std::string& key) const {
        for (const auto& [k, v] : blocks)
            if (k == key) return &v;
        return nullptr;
    }
};

class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> b, std::size_t at = 0) : b_(b), at_(at) {}
    std::uint8_t u8() {
        if (at_ >= b_.size()) throw std::out_of_range("read past the end");
        return b_[at_++];
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() << 8 | u8()); }
    std::uint32_t u32() { return std::uint32_t{u16()} << 16 | u16(); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::string str(std::size_t n) {
        std::string s(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return s;
    }
    std::vector<std::uint8_t> take(std::size_t n) {
        std::vector<std::uint8_t> v(b_.begin() + static_cast<std::ptrdiff_t>(at_),
                                    b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return v;
    }
    std::size_t at() const { return at_; }
    void seek(std::size_t at) { at_ = at; }

private:
    std::span<const std::uint8_t> b_;
    std::size_t at_;
};

inline std::vector<ReadRecord> read_layer_info(const std::vector<std::uint8_t>& info) {
    Cursor c(info);
    // A negative count means the same number (the merged image has alpha).
    const auto count = static_cast<std::size_t>(std::abs(static_cast<std::int16_t>(c.u16())));
    std::vector<ReadRecord> out(count);
    for (auto& r : out) {
        r.top = c.i32();
        r.left = c.i32();
        r.bottom = c.i32();
        r.right = c.i32();
        const int channels = c.u16();
        for (int i = 0; i < channels; ++i) {
            ReadChannel ch;
            ch.id = static_cast<std::int16_t>(c.u16());
            ch.length = c.u32();
            // The data stays empty here; the second pass fills it.
            r.channels.push_back(ch);
        }
        EXPECT_EQ(c.str(4), "8BIM");
        r.blend_key = c.str(4);
        r.opacity = c.u8();
        r.clipping = c.u8();
        r.flags = c.u8();
        c.u8();
        const std::size_t extra_end = c.u32() + c.at();
        const std::size_t mask_len = c.u32();
        r.mask_data = c.take(mask_len);
        const std::size_t ranges = c.u32();
        c.take(ranges);
        const std::size_t name_start = c.at();
        const std::size_t n = c.u8();
        r.name = c.str(n);
        // Length byte plus text is rounded up to a multiple of 4: n = 3 gives 7 / 4 * 4 = 4, n = 4
        // gives 8.
        c.seek(name_start + (n + 4) / 4 * 4);
        r.name_field = c.at() - name_start;
        while (c.at() < extra_end) {
            EXPECT_EQ(c.str(4), "8BIM");
            const std::string key = c.str(4);
            const std::size_t len = c.u32();
            EXPECT_EQ(len % 2, 0u);
            r.blocks.emplace_back(key, c.take(len));
        }
        EXPECT_EQ(c.at(), extra_end);
    }
    for (auto& r : out)
        for (auto& ch : r.channels) {
            EXPECT_EQ(c.u16(), 1);
            // The length includes the compression field just read, hence the 2 taken off.
            ch.data = c.take(ch.length - 2);
        }
    EXPECT_EQ(info.size() % 2, 0u);
    // At most one byte, the padding to an even size, may follow the last channel.
    EXPECT_LE(info.size() - c.at(), 1u);
    return out;
}

// Uses at(), so a block with fewer than four bytes from the offset throws.
inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at = 0) {
    return std::uint32_t{b.at(at)} << 24 | std::uint32_t{b.at(at + 1)} << 16 | std::uint32_t{b.at(at + 2)} << 8 |
           b.at(at + 3);
}

}  // namespace mesk::psd_saver::testing
