/*
 * Turns the bytes of an ABR brush file into brush presets by looking for known markers instead of
 * walking a full file structure. `parse_abr` first runs `section_pass`, which finds the sections
 * and hands them to two scanners that unpack bitmap tips, then `computed_pass`, which searches the
 * whole file again for round brushes described by numbers. Names found by `descriptor_names` are
 * dealt out to the bitmap presets last, so the order of the passes and of the presets matters. One
 * `Budget` is shared by all sections of a parse and limits what the tips can cost. Damaged input
 * yields fewer presets, not an error.
 */
#include "mesk/io/brush/abr.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mesk/support/text.hpp"

namespace mesk::io::brush_import {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kCategory = "Imported (ABR)";
constexpr std::uint32_t kMaxTipSide = 1024;

// False for any position outside the data, so callers can probe freely. The room left is found by
// subtraction after `at <= d.size()`, which keeps the sum from wrapping.
bool match(Bytes d, std::size_t at, std::string_view s) {
    return at <= d.size() && d.size() - at >= s.size() && std::memcmp(d.data() + at, s.data(), s.size()) == 0;
}

// Callers keep at + 4 <= d.size().
std::uint32_t be32(Bytes d, std::size_t at) {
    return (static_cast<std::uint32_t>(d[at]) << 24) | (static_cast<std::uint32_t>(d[at + 1]) << 16) |
           (static_cast<std::uint32_t>(d[at + 2]) << 8) | d[at + 3];
}
std::int32_t be_i32(Bytes d, std::size_t at) { return static_cast<std::int32_t>(be32(d, at)); }
// Needs at + 8 <= d.size(). Both halves are unsigned, so the low one is not sign-extended over the
// high one.
double be_f64(Bytes d, std::size_t at) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(be32(d, at)) << 32) | be32(d, at + 4);
    return std::bit_cast<double>(bits);
}

struct TipSize {
    std::uint32_t w, h;
};

// Bytes of decoded runs and finished tips one parse may produce in all.
// PackBits describes at most 64 bytes per byte of stream, so a file whose
// tips are all fully described stays within 128 times its size; the extra
// 16 MiB leaves room for a few zero-padded tips. Without it, thousands of
// overlapping candidates, each padded to a full tip, would let a small file
// take unbounded memory and time. Once spent, further candidates are dropped.
struct Budget {
    // Bytes that may still be produced; zero makes `decode_tip` refuse at once.
    std::uint64_t left;
    // A 1 MiB file gets 128 MiB + 16 MiB = 144 MiB.
    explicit Budget(std::size_t file_size) : left(128 * static_cast<std::uint64_t>(file_size) + (16ULL << 20)) {}
    static Budget unlimited() {
        Budget b(0);
        b.left = ~0ULL;
        return b;
    }
};

// Declared ahead because the scanners call it; the body stands in the second unnamed namespace
// below, which is the same namespace within this source file.
std::optional<std::vector<std::uint8_t>> decode_tip(std::span<const std::uint8_t> image, std::uint64_t source_w,
                                                    std::uint64_t source_h, std::uint32_t target_w,
                                                    std::uint32_t target_h, Budget& budget);

// Sampled tips are stored at most 1024 pixels a side. A side scaled below one
// pixel keeps one, so a thin brush still has a tip to paint with.
TipSize target_size(std::uint64_t w, std::uint64_t h) {
    if (w <= kMaxTipSide && h <= kMaxTipSide) return {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    // One factor for both sides keeps the proportions: 2048x1000 gives f = 0.5 and 1024x500, while
    // 4096x2 gives f = 0.25 and 1024x1, the short side being raised from 0.
    const float f = 1024.0f / static_cast<float>(std::max(w, h));
    const auto side = [f](std::uint64_t n) {
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(static_cast<float>(n) * f));
    };
    return {side(w), side(h)};
}

// Fills what sampled and computed brushes have in common. The caller must still set the style, on
// the preset and on its tip, and the size.
BrushPreset make_preset(std::string id, std::string name) {
    BrushPreset p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.category = std::string(kCategory);
    p.tip.opacity = 1.0f;
    p.tip.flow = 1.0f;
    return p;
}

// `bitmap` must hold size.w x size.h bytes, which is what `decode_tip` returns for that target.
// The name is a placeholder that `parse_abr` replaces when the file supplies one.
BrushPreset sampled_preset(std::string id, TipSize size, std::vector<std::uint8_t> bitmap) {
    BrushPreset p = make_preset(std::move(id), fmt::format("Brush {}x{}", size.w, size.h));
    p.style = BrushStyle::Bitmap;
    p.tip.style = BrushStyle::Bitmap;
    p.tip.size = static_cast<float>(std::max(size.w, size.h));
    p.tip.hardness = 1.0f;
    p.tip.spacing = 0.1f;
    p.tip.bitmap_pixels = std::move(bitmap);
    p.tip.bitmap_w = size.w;
    p.tip.bitmap_h = size.h;
    return p;
}

// Finds tips by the byte pair 8, 1 and reads the 16 bytes before it as the rectangle top, left,
// bottom, right. The pair also turns up by chance, so a candidate counts only if its rectangle is
// plausible and its data decodes; otherwise the search moves on by one byte. `start` and `end`
// must lie within `data`, with start <= end.
void scan_samp(Bytes data, std::size_t start, std::size_t end, std::vector<BrushPreset>& out, Budget& budget) {
    const Bytes d = data.subspan(start, end - start);
    const std::size_t t = d.size();
    std::size_t p = 0;
    while (p + 20 < t) {
        if (p < 1 || d[p] != 8 || d[p + 1] != 1) {
            ++p;
            continue;
        }
        // A zero byte before the 8 belongs to the marker, so the rectangle then ends one byte
        // earlier: it fills p - 17 to p - 2 instead of p - 16 to p - 1.
        const std::size_t h = d[p - 1] == 0 ? p - 1 : p;
        if (h < 16) {
            ++p;
            continue;
        }
        // Held in 64 bits because the difference of two 32-bit coordinates can reach 2^32 - 1.
        // Taking the absolute value accepts rectangles with swapped edges.
        const std::int64_t top = be_i32(d, h - 16), left = be_i32(d, h - 12);
        const std::int64_t bottom = be_i32(d, h - 8), right = be_i32(d, h - 4);
        const std::uint64_t height = static_cast<std::uint64_t>(std::llabs(bottom - top));
        const std::uint64_t width = static_cast<std::uint64_t>(std::llabs(right - left));
        if (width < 1 || width > 9999 || height < 1 || height > 9999) {
            ++p;
            continue;
        }
        const TipSize size = target_size(width, height);
        // The length of the packed data is not known here, so the decoder gets the rest of the
        // section and stops once width x height bytes are out.
        auto bitmap = decode_tip(d.subspan(p + 2), width, height, size.w, size.h, budget);
        if (!bitmap) {
            ++p;
            continue;
        }
        // The offset counts from the start of the file, not of the section, which keeps tips of
        // different sections apart.
        out.push_back(sampled_preset(fmt::format("abr_v6_{}_{}x{}", start + p, size.w, size.h), size, std::move(*bitmap)));
        // `decode_tip` does not report how much it read, so the search resumes just past the
        // marker and may meet further candidates within the same data; the budget pays for those
        // too.
        p += 20;
    }
}

// Reads a section that starts with a record count, each record being a 16-byte rectangle followed
// by packed data. Here the rectangle is ordered x0, y0, x1, y1, unlike in `scan_samp`.
void scan_brush_records(Bytes data, std::size_t start, std::size_t end, std::vector<BrushPreset>& out,
                        Budget& budget) {
    const Bytes d = data.subspan(start, end - start);
    const std::size_t t = d.size();
    if (t < 4) return;
    const std::uint32_t count = be32(d, 0);
    if (count == 0 || count > 1000) return;
    std::size_t j = 4;
    // `k` also counts records that are rejected or fail to decode, so `count` limits the
    // rectangles looked at, not the presets made.
    for (std::uint32_t k = 0; k < count && j + 16 <= t;) {
        ++k;
        const std::int64_t x0 = be_i32(d, j), y0 = be_i32(d, j + 4), x1 = be_i32(d, j + 8), y1 = be_i32(d, j + 12);
        const std::uint64_t width = static_cast<std::uint64_t>(std::llabs(x1 - x0));
        const std::uint64_t height = static_cast<std::uint64_t>(std::llabs(y1 - y0));
        if (width < 1 || width > 10000 || height < 1 || height > 10000) {
            j += 16;
            continue;
        }
        // The record's end is an estimate: two bytes per pixel plus 1024, cut to the section. A
        // 100x50 record at j = 4 ends at 4 + 16 + 10000 + 1024 = 11044, and the next rectangle is
        // read from there whether or not this one decoded.
        const std::size_t e =
            static_cast<std::size_t>(std::min<std::uint64_t>(t, j + 16 + 2 * width * height + 1024));
        const TipSize size = target_size(width, height);
        auto bitmap = decode_tip(d.subspan(j + 16, e - (j + 16)), width, height, size.w, size.h, budget);
        if (bitmap)
            out.push_back(
                sampled_preset(fmt::format("abr_brs2_{}_{}x{}", start + j + 16, size.w, size.h), size, std::move(*bitmap)));
        j = e;
    }
}

void section_pass(Bytes data, std::vector<BrushPreset>& out) {
    const std::size_t L = data.size();
    // Created once per file, not per section, so splitting the data into many sections gains no
    // extra allowance.
    Budget budget(L);
    std::size_t i = 0;
    while (i + 8 < L) {
        if (!match(data, i, "8BIM")) {
            ++i;
            continue;
        }
        const Bytes tag = data.subspan(i + 4, 4);
        std::size_t end = L;
        // With fewer than 4 bytes left there is no length to read; `end` stays at L and the loop
        // finishes.
        if (L - (i + 8) >= 4) {
            const std::size_t start = i + 12;
            // A length that runs past the file is cut to it. Since start <= L here, end >= start
            // holds, which the scanners rely on for `end - start`.
            end = static_cast<std::size_t>(std::min<std::uint64_t>(L, static_cast<std::uint64_t>(start) + be32(data, i + 8)));
            if (match(tag, 0, "samp")) scan_samp(data, start, end, out, budget);
            else if (match(tag, 0, "Brs2") || match(tag, 0, "brst")) scan_brush_records(data, start, end, out, budget);
        }
        // Sections begin at even offsets, so an end of 101 continues at 102. Jumping to the end
        // also means an "8BIM" inside a section's data is not taken for a new section.
        i = (end + 1) & ~static_cast<std::size_t>(1);
    }
}

// n UTF-16BE units at `at`: unpaired surrogates become U+FFFD, only the part
// after the last "=" is kept, and NULs are trimmed from both ends.
std::string name_text(Bytes d, std::size_t at, std::uint32_t n) {
    std::u32string chars;
    chars.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const char32_t u = static_cast<char32_t>((d[at + 2 * i] << 8) | d[at + 2 * i + 1]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const char32_t lo = static_cast<char32_t>((d[at + 2 * i + 2] << 8) | d[at + 2 * i + 3]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of `i` passes
                // over the low half just used.
                chars.push_back(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        chars.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    // "Set/Key=Soft" becomes "Soft"; text ending in "=" becomes empty, which both callers handle.
    const auto eq = chars.rfind(U'=');
    std::u32string_view part(chars);
    if (eq != std::u32string::npos) part = part.substr(eq + 1);
    while (!part.empty() && part.front() == 0) part.remove_prefix(1);
    while (!part.empty() && part.back() == 0) part.remove_suffix(1);
    return text::from_utf32(part);
}

// `last_start` is inclusive. The caller computes it as size minus needle length and must rule out
// shorter data first, or the subtraction wraps.
std::optional<std::size_t> find_in(Bytes w, std::string_view needle, std::size_t last_start) {
    for (std::size_t k = 0; k <= last_start; ++k)
        if (match(w, k, needle)) return k;
    return std::nullopt;
}

// The first occurrence of a needle at or after a position that only moves
// forward: every byte is searched once, so the pass stays linear however many
// markers the file holds.
class NextMatch {
public:
    NextMatch(Bytes data, std::string_view needle) : data_(data), needle_(needle) {}
    // `from` must not decrease between calls on one object; a match before an earlier `from` would
    // be missed.
    std::optional<std::size_t> at_or_after(std::size_t from) {
        if (done_) return std::nullopt;
        // A match still ahead of `from` is returned again without searching, so overlapping
        // windows can share it.
        if (found_ && *found_ >= from) return found_;
        for (std::size_t k = std::max(from, scanned_); k + needle_.size() <= data_.size(); ++k)
            if (match(data_, k, needle_)) {
                found_ = k;
                scanned_ = k;
                return found_;
            }
        // Nothing is left further on, and since callers only move forward this answer stays valid
        // for good.
        done_ = true;
        return std::nullopt;
    }

private:
    Bytes data_;
    std::string_view needle_;
    std::optional<std::size_t> found_;
    std::size_t scanned_ = 0;
    bool done_ = false;
};

// Looks for "computed" followed by "B" anywhere in the file, independent of the sections, and
// reads name, diameter, hardness and spacing from the 4096 bytes that follow. The four finders
// live outside the loop because their progress through the file is what keeps the pass linear.
void computed_pass(Bytes data, std::vector<BrushPreset>& out) {
    const std::size_t L = data.size();
    NextMatch name_entry(data, "Nm  TEXT"), dmtr(data, "Dmtr"), hrdn_key(data, "Hrdn"), spcn_key(data, "Spcn");
    std::size_t q = 0;
    while (q + 9 < L) {
        if (!match(data, q, "computed") || data[q + 8] != 'B') {
            ++q;
            continue;
        }
        // A field that lies beyond this window counts as absent and gets its default.
        const Bytes w = data.subspan(q, std::min<std::size_t>(L - q, 4096));
        const std::size_t s = w.size();

        // Only the first occurrence inside the window counts.
        auto first_in_window = [&](NextMatch& m, std::size_t needle_size) -> std::optional<std::size_t> {
            // Keeps `s - needle_size` from wrapping in the next test.
            if (s < needle_size) return std::nullopt;
            auto k = m.at_or_after(q);
            // The finder searches the whole file, so a hit may lie beyond the window; one that
            // does is no hit for this brush.
            if (!k || *k - q > s - needle_size) return std::nullopt;
            return *k - q;
        };

        std::string name;
        if (auto k = first_in_window(name_entry, 8); k && *k + 12 <= s) {
            // Kept in 64 bits so that 2 * n cannot wrap; a length that overruns the window leaves
            // the name empty and the fallback applies.
            const std::uint64_t n = be32(w, *k + 8);
            if (*k + 12 + 2 * n <= s) name = name_text(w, *k + 12, static_cast<std::uint32_t>(n));
        }
        if (name.empty()) name = "Computed Brush";

        // The value is the big-endian double 12 bytes after the key's start, so 20 bytes must fit
        // in the window.
        auto number = [&](NextMatch& key) -> std::optional<double> {
            auto k = first_in_window(key, 4);
            if (!k || *k + 20 > s) return std::nullopt;
            return be_f64(w, *k + 12);
        };
        const double diameter = number(dmtr).value_or(10.0);
        // NaN and infinity fail this test as well, so such a brush is dropped, whereas a missing
        // diameter passes as 10.
        if (diameter > 0.0 && diameter < 5000.0) {
            const auto hrdn = number(hrdn_key);
            const auto spcn = number(spcn_key);
            // A value that is not a number counts as absent: a NaN spacing
            // would leave the stroke no step between dabs.
            const double hardness = hrdn && !std::isnan(*hrdn) ? std::clamp(*hrdn / 100.0, 0.0, 1.0) : 1.0;
            // The file holds percentages: 25 becomes 0.25, 0 is raised to 0.01 and 900 is cut to
            // 5.0.
            const double spacing = spcn && !std::isnan(*spcn) ? std::clamp(*spcn / 100.0, 0.01, 5.0) : 0.25;
            BrushPreset p = make_preset(fmt::format("abr_comp_{}", q), std::move(name));
            p.style = BrushStyle::Round;
            p.tip.style = BrushStyle::Round;
            p.tip.size = static_cast<float>(diameter);
            p.tip.hardness = static_cast<float>(hardness);
            p.tip.spacing = static_cast<float>(spacing);
            out.push_back(std::move(p));
        }
        // Steps over the marker only, not the window, because the next brush may begin inside it.
        q += 9;
    }
}

// Collects the non-empty names of the first "8BIMdesc" section in file order, the order in which
// `parse_abr` hands them out.
std::vector<std::string> descriptor_names(Bytes data) {
    std::vector<std::string> names;
    const std::size_t L = data.size();
    if (L < 8) return names;
    auto d = find_in(data, "8BIMdesc", L - 8);
    if (!d || *d + 12 > L) return names;
    const std::uint64_t end = std::min<std::uint64_t>(L, static_cast<std::uint64_t>(*d) + 12 + be32(data, *d + 8));
    const Bytes e = data.subspan(*d + 12, static_cast<std::size_t>(end) - (*d + 12));
    std::size_t k = 0;
    while (k + 8 < e.size()) {
        if (!match(e, k, "Nm  TEXT")) {
            ++k;
            continue;
        }
        // The loop guarantees only the 8 marker bytes; without 4 more there is no length, and no
        // later entry could fit either.
        if (k + 12 > e.size()) break;
        const std::uint64_t n = be32(e, k + 8);
        // An empty or overlong name is treated as a chance match, so the search goes on one byte
        // further.
        if (n == 0 || k + 12 + 2 * n > e.size()) {
            ++k;
            continue;
        }
        std::string name = name_text(e, k + 12, static_cast<std::uint32_t>(n));
        if (!name.empty()) names.push_back(std::move(name));
        // Jumps over the text as well: 5 characters take 12 + 10 = 22 bytes.
        k += 12 + 2 * static_cast<std::size_t>(n);
    }
    return names;
}

}  // namespace

namespace {

// Unpacks PackBits into one byte per pixel and scales the result to the target size. A stream that
// ends early still gives a tip, with the missing pixels zero; nothing comes back when no byte was
// decoded or the budget does not cover the tip.
std::optional<std::vector<std::uint8_t>> decode_tip(std::span<const std::uint8_t> image, std::uint64_t source_w,
                                                    std::uint64_t source_h, std::uint32_t target_w,
                                                    std::uint32_t target_h, Budget& budget) {
    if (budget.left == 0) return std::nullopt;
    const std::uint64_t expected = source_w * source_h;
    // Runs are kept as decoded; zero padding up to the expected size is implied,
    // so nothing beyond what the stream itself describes is allocated.
    std::vector<std::uint8_t> decoded;
    // Limited by the stream's length, so a large rectangle over little data does not reserve its
    // full area.
    decoded.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, image.size() * 2)));
    std::size_t pos = 0;
    while (pos < image.size() && decoded.size() < expected) {
        if (decoded.size() > budget.left) break;  // refused below
        const auto n = static_cast<std::int8_t>(image[pos++]);
        if (n >= 0) {
            const std::size_t run = static_cast<std::size_t>(n) + 1;
            // A literal run cut short by the end of the data is dropped whole; what was decoded
            // before it is kept.
            if (image.size() - pos < run) break;
            decoded.insert(decoded.end(), image.begin() + static_cast<std::ptrdiff_t>(pos),
                           image.begin() + static_cast<std::ptrdiff_t>(pos + run));
            pos += run;
        } else if (n != -128) {
            if (pos >= image.size()) break;
            // A control byte of -2 repeats the next byte 1 - (-2) = 3 times; -128 produces nothing
            // and is passed over.
            decoded.insert(decoded.end(), static_cast<std::size_t>(1 - n), image[pos++]);
        }
    }
    if (decoded.empty()) return std::nullopt;
    // The last run may go past the expected size, as the loop tests only between runs.
    if (decoded.size() > expected) decoded.resize(static_cast<std::size_t>(expected));
    const std::uint64_t result_size = target_w == source_w && target_h == source_h
                                          ? expected
                                          : static_cast<std::uint64_t>(target_w) * target_h;
    // The charge covers the runs and the finished tip: 4000 decoded bytes of an unscaled 100x100
    // tip cost 14000. The first tip that does not fit empties the budget, so smaller ones after it
    // are refused too.
    if (decoded.size() + result_size > budget.left) {
        budget.left = 0;
        return std::nullopt;
    }
    budget.left -= decoded.size() + result_size;

    if (target_w == source_w && target_h == source_h) {
        decoded.resize(static_cast<std::size_t>(expected), 0);
        return decoded;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(target_w) * target_h);
    // A target side of zero ends here, before it is used as a divisor.
    if (out.empty()) return out;
    // Nearest-pixel scaling: from 2048 to 1024 wide sx is 2, so target column 3 reads source
    // column 6.
    const float sx = static_cast<float>(source_w) / static_cast<float>(target_w);
    const float sy = static_cast<float>(source_h) / static_cast<float>(target_h);
    for (std::uint32_t y = 0; y < target_h; ++y) {
        const auto row = static_cast<std::uint64_t>(static_cast<float>(y) * sy);
        for (std::uint32_t x = 0; x < target_w; ++x) {
            const auto col = static_cast<std::uint64_t>(static_cast<float>(x) * sx);
            // Positions past the decoded runs are the implied zero padding, read here without ever
            // being stored.
            const std::uint64_t index = row * source_w + col;
            out[static_cast<std::size_t>(y) * target_w + x] = index < decoded.size() ? decoded[index] : 0;
        }
    }
    return out;
}

}  // namespace

// Decodes a single tip outside a parse, where there is no file-wide budget to share.
std::optional<std::vector<std::uint8_t>> decode_tip_bitmap(std::span<const std::uint8_t> image, std::uint64_t source_w,
                                                           std::uint64_t source_h, std::uint32_t target_w,
                                                           std::uint32_t target_h) {
    Budget unlimited = Budget::unlimited();
    return decode_tip(image, source_w, source_h, target_w, target_h, unlimited);
}

// Names are matched to bitmap presets by position alone. Computed brushes are skipped without
// using up a name, bitmap presets beyond the last name keep "Brush WxH", and surplus names are
// ignored.
std::vector<BrushPreset> parse_abr(std::span<const std::uint8_t> data) {
    std::vector<BrushPreset> presets;
    if (data.size() < 4) return presets;
    section_pass(data, presets);
    computed_pass(data, presets);
    const auto names = descriptor_names(data);
    std::size_t next = 0;
    for (auto& p : presets) {
        if (next >= names.size()) break;
        if (p.style == BrushStyle::Bitmap) p.name = names[next++];
    }
    return presets;
}

// Ids from `parse_abr` are built from offsets and sizes, so two files can produce the same one;
// the file name sets them apart. "My Set.abr" gives the prefix "My_Set_abr", and a brush "Soft" is
// shown as "Soft (My_Set_abr)".
std::vector<BrushPreset> import_abr(std::span<const std::uint8_t> data, std::string_view file_name) {
    std::string prefix(file_name);
    std::replace(prefix.begin(), prefix.end(), ' ', '_');
    std::replace(prefix.begin(), prefix.end(), '.', '_');
    auto presets = parse_abr(data);
    for (auto& p : presets) {
        p.id = fmt::format("{}_{}", prefix, p.id);
        p.name = fmt::format("{} ({})", p.name, prefix);
    }
    return presets;
}

}  // namespace mesk::io::brush_import
