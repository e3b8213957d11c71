#include "selection/masks.hpp"

#include "selection/reused_buffers.hpp"

#include <mesk/support/parallel.hpp>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mesk::ordra_gui {

namespace selection {

std::vector<std::uint8_t> combine_masks(const std::vector<std::uint8_t>& existing,
                                        const std::vector<std::uint8_t>& added, SelectionCombineMode mode) {
    using enum SelectionCombineMode;
    if (existing.size() != added.size() || (mode != Add && mode != Subtract && mode != Intersect)) return added;
    std::vector<std::uint8_t> out(added.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t a = existing[i], b = added[i];
        out[i] = mode == Add ? std::max(a, b) : mode == Subtract ? std::uint8_t(a > b ? a - b : 0) : std::min(a, b);
    }
    return out;
}

namespace {

// Joins the flagged cells of a grid into rectangles: runs along each cell
// row, and a run continued by the same run in the next row.
std::vector<DirtyRect> join_cells(const std::vector<std::uint8_t>& cells, std::uint32_t columns, std::uint32_t rows,
                                  std::uint32_t w, std::uint32_t h) {
    std::vector<DirtyRect> done;
    std::vector<DirtyRect> open;  // runs that reached the previous cell row
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::vector<DirtyRect> next;
        for (std::uint32_t c = 0; c < columns;) {
            if (!cells[static_cast<std::size_t>(r) * columns + c]) {
                ++c;
                continue;
            }
            std::uint32_t end = c;
            while (end < columns && cells[static_cast<std::size_t>(r) * columns + end]) ++end;
            const std::uint32_t x0 = c * kOutlineCell, x1 = std::min(end * kOutlineCell, w);
            const std::uint32_t y0 = r * kOutlineCell, y1 = std::min((r + 1) * kOutlineCell, h);
            const auto above = std::find_if(open.begin(), open.end(),
                                            [&](const DirtyRect& o) { return o.x0 == x0 && o.x1 == x1; });
            if (above != open.end()) {
                next.push_back({x0, above->y0, x1, y1});
                open.erase(above);
            } else {
                next.push_back({x0, y0, x1, y1});
            }
            c = end;
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

// closed[x] = up[x] & row[x] & down[x] for x in [x0, x1): its top bit is set
// where the three pixels of column x are all selected.
void closed_columns(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down, std::uint8_t* closed,
                    std::uint32_t x0, std::uint32_t x1) {
    std::uint32_t x = x0;
#if defined(__SSE2__)
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (; x + 16 <= x1; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(closed + x),
                         _mm_and_si128(_mm_and_si128(load(up + x), load(row + x)), load(down + x)));
#endif
    for (; x < x1; ++x) closed[x] = up[x] & row[x] & down[x];
}

// The overlay of row[x] for x in [x0, x1): 0 unselected, 128 selected with
// its eight neighbours selected (closed[x - 1], closed[x] and closed[x + 1]
// all have the top bit), 255 selected on the border.
void overlay_span(const std::uint8_t* row, const std::uint8_t* closed, std::uint8_t* o, std::uint32_t x0,
                  std::uint32_t x1) {
    std::uint32_t x = x0;
#if defined(__SSE2__)
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi8(0x7f);
    for (; x + 16 <= x1; x += 16) {
        const __m128i around =
            _mm_and_si128(_mm_and_si128(load(closed + x - 1), load(closed + x)), load(closed + x + 1));
        // Bytes of 128 or more are negative as signed bytes.
        const __m128i selected = _mm_cmplt_epi8(load(row + x), zero);
        const __m128i inside = _mm_cmplt_epi8(around, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_andnot_si128(_mm_and_si128(inside, low), selected));
    }
#endif
    for (; x < x1; ++x) {
        const std::uint8_t* around = closed + x;
        const bool inside = ((around[-1] & around[0] & around[1]) & 0x80) != 0;
        o[x] = row[x] < 128 ? 0 : inside ? 128 : 255;
    }
}

// Whether any of the n bytes at p is 255 (every other overlay value has its
// lowest bit clear).
bool has_border(const std::uint8_t* p, std::uint32_t n) {
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        if (word & 0x0101010101010101u) return true;
    }
    for (; i < n; ++i)
        if (p[i] == 255) return true;
    return false;
}

}  // namespace

OverlayMask encode_overlay_mask(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h) {
    OverlayMask out;
    if (w == 0 || h == 0 || mask.size() != static_cast<std::size_t>(w) * h) return out;
    // Only the box of the pixels the mask touches is encoded: outside it the
    // overlay is zero, and a retired overlay's storage is cleared only where
    // it still holds something.
    const std::optional<DirtyRect> box = nonzero_box(mask, w, h);
    out.overlay = reused_zeroed_outside(w, h, box);
    if (!box) return out;
    const std::uint32_t columns = (w + kOutlineCell - 1) / kOutlineCell;
    const std::uint32_t rows = (h + kOutlineCell - 1) / kOutlineCell;
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(columns) * rows, 0);
    // Per row, the first and last selected column (first > last: none).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(h, {w, 0});
    // The columns whose openness the box's pixels look at.
    const std::uint32_t open_x0 = box->x0 > 0 ? box->x0 - 1 : 0, open_x1 = std::min(w, box->x1 + 1);
    // Each cell row on its own: its rows only write their own overlay rows,
    // spans and cell flags.
    parallel::parallel_for(
        box->y0 / kOutlineCell, (box->y1 - 1) / kOutlineCell + 1, [&](std::size_t r0, std::size_t r1) {
            // closed[x]: the top bit is set where every pixel of column x
            // among rows y-1..y+1 (inside the image) is selected; the columns
            // beyond the image's edges count as closed.
            std::vector<std::uint8_t> closed_row(std::size_t{w} + 2, 0xff);
            std::uint8_t* closed = closed_row.data() + 1;
            // The cells of the box's columns; the overlay is zero outside the box.
            const std::uint32_t first_cell = box->x0 / kOutlineCell, end_cell = (box->x1 - 1) / kOutlineCell + 1;
            for (std::size_t r = r0; r < r1; ++r) {
                const auto y0 = std::max(static_cast<std::uint32_t>(r * kOutlineCell), box->y0);
                const std::uint32_t y1 =
                    std::min({static_cast<std::uint32_t>(r * kOutlineCell) + kOutlineCell, h, box->y1});
                for (std::uint32_t y = y0; y < y1; ++y) {
                    const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * w;
                    const std::uint8_t* up = y > 0 ? row - w : row;
                    const std::uint8_t* down = y + 1 < h ? row + w : row;
                    closed_columns(up, row, down, closed, open_x0, open_x1);
                    std::uint8_t* o = out.overlay.data() + static_cast<std::size_t>(y) * w;
                    overlay_span(row, closed, o, box->x0, box->x1);
                    auto& span = spans[y];
                    std::uint32_t first = box->x0, last = box->x1;
                    while (first < last && o[first] == 0) ++first;
                    while (last > first && o[last - 1] == 0) --last;
                    if (first == last) continue;
                    span = {first, last - 1};
                    for (std::uint32_t c = first_cell; c < end_cell; ++c) {
                        const std::uint32_t x = c * kOutlineCell;
                        if (!cells[r * columns + c] && has_border(o + x, std::min(kOutlineCell, w - x)))
                            cells[r * columns + c] = 1;
                    }
                }
            }
        });
    std::uint32_t min_x = w, min_y = h, max_x = 0, max_y = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        if (spans[y].first > spans[y].second) continue;
        min_x = std::min(min_x, spans[y].first);
        max_x = std::max(max_x, spans[y].second);
        min_y = std::min(min_y, y);
        max_y = y;
    }
    if (min_x <= max_x && min_y <= max_y) out.bounds = DirtyRect{min_x, min_y, max_x + 1, max_y + 1};
    out.outline = join_cells(cells, columns, rows, w, h);
    return out;
}

}  // namespace selection

}  // namespace mesk::ordra_gui
