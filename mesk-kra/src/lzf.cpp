/*
 * Packs bytes into LZF chunks and unpacks them again. The compressor finds repeats through a hash
 * table of recent positions and emits either literal runs or back references. One decoder serves
 * both public unpacking functions and reports how much it wrote and why it stopped: one caller
 * passes on just the count, the other turns the reason into an error text.
 */
#include "mesk/kra/lzf.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace mesk::kra {

namespace {

// Splits in[from, to) into runs of at most 32, since a control byte below 32 means a literal run
// and holds its length minus one. 70 bytes become runs of 32, 32 and 6 with control bytes 31, 31
// and 5. An empty range writes nothing.
void write_literals(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> in, std::size_t from,
                    std::size_t to) {
    while (from < to) {
        const std::size_t run = std::min<std::size_t>(32, to - from);
        out.push_back(static_cast<std::uint8_t>(run - 1));
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(from),
                   in.begin() + static_cast<std::ptrdiff_t>(from + run));
        from += run;
    }
}

}  // namespace

std::vector<std::uint8_t> lzf_compress(std::span<const std::uint8_t> in) {
    const std::size_t n = in.size();
    std::vector<std::uint8_t> out;
    // Literals cost one extra byte per 32, so a twentieth plus 32 leaves room for input that does
    // not compress.
    out.reserve(n + n / 20 + 32);
    constexpr std::size_t kEmpty = ~std::size_t{0};
    std::vector<std::size_t> table(65536, kEmpty);
    std::size_t i = 0;
    std::size_t s = 0;
    while (i + 2 < n) {
        // The mask keeps 16 bits and the last byte changes only the low eight, so the index stays
        // below the table's 65536 entries.
        const std::uint32_t h =
            (((static_cast<std::uint32_t>(in[i]) * 31153u) ^ (static_cast<std::uint32_t>(in[i + 1]) * 51831u)) &
             0xFFFFu) ^
            in[i + 2];
        const std::size_t cand = table[h];
        table[h] = i;
        // Different bytes can share a hash, so the three bytes are compared as well. The distance
        // limit of 8191 keeps the stored offset within 13 bits.
        const bool match = cand != kEmpty && cand < i && i - cand <= 8191 && in[cand] == in[i] &&
                           in[cand + 1] == in[i + 1] && in[cand + 2] == in[i + 2];
        if (!match) {
            ++i;
            continue;
        }
        std::size_t len = 3;
        if (n - i >= 4) {
            // 264 is the longest length whose extra byte, len - 9, still fits: 255. The match may
            // run past i into its own output, which the decoder's bytewise copy reproduces.
            const std::size_t max_len = std::min<std::size_t>(n - i, 264);
            while (len < max_len && in[cand + len] == in[i + len]) ++len;
        }
        write_literals(out, in, s, i);
        const std::size_t off = i - cand - 1;
        if (len <= 8) {
            // Length 5 at distance 301 has off 300 and gives the bytes 97 and 44; the decoder
            // reads 97 >> 5 = 3, copies 3 + 2 bytes and rebuilds 256 + 44 = 300.
            out.push_back(static_cast<std::uint8_t>(((len - 2) << 5) | (off >> 8)));
            out.push_back(static_cast<std::uint8_t>(off & 255));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (off >> 8)));
            out.push_back(static_cast<std::uint8_t>(len - 9));
            out.push_back(static_cast<std::uint8_t>(off & 255));
        }
        i += len;
        // Everything before s is already written; bytes from s up to the next match are pending
        // literals.
        s = i;
    }
    write_literals(out, in, s, n);
    return out;
}

namespace {

enum class Stop : std::uint8_t { End, Overrun, CutShort, BeforeStart };

// The first written bytes of the output are valid whatever the stop reason, because a chunk is
// checked before it is copied.
struct Decoded {
    std::size_t written = 0;
    Stop stop = Stop::End;
};

Decoded decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const std::size_t m = in.size();
    const std::size_t cap = out.size();
    std::size_t ip = 0;
    std::size_t op = 0;
    while (ip < m) {
        const std::uint8_t c = in[ip];
        if (c < 32) {
            const std::size_t run = static_cast<std::size_t>(c) + 1;
            if (op + run > cap) return {op, Stop::Overrun};
            if (ip + 1 + run > m) return {op, Stop::CutShort};
            std::memcpy(out.data() + op, in.data() + ip + 1, run);
            ip += 1 + run;
            op += run;
            continue;
        }
        std::size_t len = c >> 5;
        std::size_t p = ip + 1;
        if (len == 7) {
            if (p >= m) return {op, Stop::CutShort};
            len = 7 + in[p++];
        }
        if (p >= m) return {op, Stop::CutShort};
        const std::size_t o = (static_cast<std::size_t>(c & 31) << 8) | in[p++];
        // The copy starts at op - o - 1, which would fall below zero here. With one byte written,
        // only o = 0 is possible.
        if (o >= op) return {op, Stop::BeforeStart};
        if (op + len + 2 > cap) return {op, Stop::Overrun};
        // Byte by byte: an overlapping reference repeats its pattern.
        std::size_t src = op - o - 1;
        for (std::size_t k = 0; k < len + 2; ++k) out[op++] = out[src++];
        ip = p;
    }
    return {op, Stop::End};
}

}  // namespace

std::size_t lzf_decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    return decode(in, out).written;
}

// Input that ends early and input that ends cleanly are judged alike, by whether the output was
// filled.
std::expected<void, std::string> lzf_decode_exact(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const Decoded d = decode(in, out);
    switch (d.stop) {
        case Stop::Overrun: return std::unexpected(fmt::format("the data holds more than {} bytes", out.size()));
        case Stop::BeforeStart: return std::unexpected(std::string("a back reference reaches before the start"));
        case Stop::CutShort:
        case Stop::End:
            if (d.written < out.size())
                return std::unexpected(fmt::format("the data ends after {} of {} bytes", d.written, out.size()));
            return {};
    }
    return {};
}

}  // namespace mesk::kra
