/*
 * Keeps the open meters of each thread as a stack linked through outer_. Primitives book into the
 * innermost one alone, whose dry flag decides whether they draw; its totals are not passed outward
 * on closing.
 */
#include "mesk/vector/draw_meter.hpp"

#include <fmt/format.h>

#include "mesk/support/written_rows.hpp"

namespace mesk::vector {

namespace {
thread_local DrawMeter* open_meter = nullptr;
}  // namespace

struct DrawMeterAccess {
    static bool count(std::uint64_t visits) {
        DrawMeter* m = open_meter;
        if (!m) return true;
        // Compares with the room left before adding, because a wrapped sum would look small and
        // pass excess().
        m->visits_ = visits > ~std::uint64_t{0} - m->visits_ ? ~std::uint64_t{0} : m->visits_ + visits;
        return !m->dry_;
    }
    static void rows(std::uint64_t width, std::uint64_t span_pixels, std::uint64_t rows) {
        DrawMeter* m = open_meter;
        if (!m) return;
        const std::uint64_t bytes =
            memory::written_rows_bytes(saturating_times4(width), saturating_times4(span_pixels), rows);
        m->written_ = bytes > ~std::uint64_t{0} - m->written_ ? ~std::uint64_t{0} : m->written_ + bytes;
    }
    static std::uint64_t saturating_times4(std::uint64_t v) {
        // Four times 2^62 would wrap to 0, so values above 2^62 - 1 become the maximum.
        return v > (~std::uint64_t{0} >> 2) ? ~std::uint64_t{0} : v * 4;
    }
};

DrawMeter::DrawMeter(bool dry) : outer_(open_meter), dry_(dry) { open_meter = this; }

// Meters must close in reverse order of opening, on the thread that opened them.
DrawMeter::~DrawMeter() { open_meter = outer_; }

std::string DrawMeter::excess() const {
    // Exactly 2^30 visits still passes.
    if (visits_ <= kMaxDrawVisits) return {};
    return fmt::format("its shapes would visit {} pixels, more than {}", visits_, kMaxDrawVisits);
}

namespace detail {
bool count_draw(std::uint64_t visits) { return DrawMeterAccess::count(visits); }
void count_rows(std::uint64_t width, std::uint64_t span_pixels, std::uint64_t rows) {
    DrawMeterAccess::rows(width, span_pixels, rows);
}
}  // namespace detail

}  // namespace mesk::vector
