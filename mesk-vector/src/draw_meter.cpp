#include "mesk/vector/draw_meter.hpp"

#include <fmt/format.h>

namespace mesk::vector {

namespace {
thread_local DrawMeter* open_meter = nullptr;
}  // namespace

struct DrawMeterAccess {
    static bool count(std::uint64_t visits) {
        DrawMeter* m = open_meter;
        if (!m) return true;
        m->visits_ = visits > ~std::uint64_t{0} - m->visits_ ? ~std::uint64_t{0} : m->visits_ + visits;
        return !m->dry_;
    }
};

DrawMeter::DrawMeter(bool dry) : outer_(open_meter), dry_(dry) { open_meter = this; }

DrawMeter::~DrawMeter() { open_meter = outer_; }

std::string DrawMeter::excess() const {
    if (visits_ <= kMaxDrawVisits) return {};
    return fmt::format("its shapes would visit {} pixels, more than {}", visits_, kMaxDrawVisits);
}

namespace detail {
bool count_draw(std::uint64_t visits) { return DrawMeterAccess::count(visits); }
}  // namespace detail

}  // namespace mesk::vector
