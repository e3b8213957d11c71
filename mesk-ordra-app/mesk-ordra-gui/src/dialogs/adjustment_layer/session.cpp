// The adjustment session's arithmetic: control points and gradient stops to
// and from the 256-entry tables the adjustment layers store. All in f32, in
// a fixed order, so the tables come out the same on every machine.
#include "dialogs/adjustment_layer/session.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>

namespace mesk::ordra_gui {

namespace pa = protocol::adjustment;

namespace {

// The smallest distance used between two neighbours, so that points at the same place do not
// divide by zero. If the last two curve points are (100, 0) and (100, 255), entry 101 divides 1 by
// this, the clamp makes it 1 and the result is 255.
constexpr float kMinSpan = 1.1920929e-7f;  // 2^-23

// IEEE-754 total order on f32: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int32_t total_order_key(float v) {
    const auto bits = std::bit_cast<std::int32_t>(v);
    // For a negative value the shifts give 0x7fffffff, which flips all bits but the sign, so
    // larger magnitudes sort lower. -0 (0x80000000) becomes -1, just below the 0 of +0; positive
    // values keep their bits.
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// Plain < is no valid sort order once a NaN is among the values; this one is.
bool total_less(float a, float b) { return total_order_key(a) < total_order_key(b); }

// Clamped before the cast so that the value fits a byte; halves round up, 127.5 to 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0f, 255.0f))); }

Lut identity_lut() {
    Lut t(256);
    for (std::size_t i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

const std::vector<GradientStop>& default_pair() {
    static const std::vector<GradientStop> pair{{0.0f, {0, 0, 0}}, {1.0f, {255, 255, 255}}};
    return pair;
}

void sort_stops(std::vector<GradientStop>& stops) {
    // Stable, so stops at the same position keep their order, which decides the colour on each
    // side of a hard edge.
    std::ranges::stable_sort(stops, total_less, &GradientStop::position);
}

Lut* curve_table(protocol::Adjustment& adj, std::size_t channel) {
    auto* c = std::get_if<pa::Curves>(&adj);
    if (!c) return nullptr;
    // The result points into `adj` and is good only until another adjustment is assigned to it.
    // Channels above 1 all mean blue.
    return channel == 0 ? &c->lut_r : channel == 1 ? &c->lut_g : &c->lut_b;
}

}  // namespace

namespace adjustment_session {

std::string_view kind_name(std::uint8_t kind) {
    switch (static_cast<AdjustmentKind>(kind)) {
    case AdjustmentKind::Curves: return "Curves";
    case AdjustmentKind::GradientMap: return "Gradient Map";
    case AdjustmentKind::BrightnessContrast: return "Brightness / Contrast";
    default: return "Hue / Saturation";
    }
}

// By the alternative's type: the variant's own order is the stored one, not the picker's.
AdjustmentKind kind_of(const protocol::Adjustment& adjustment) {
    if (std::holds_alternative<pa::Curves>(adjustment)) return AdjustmentKind::Curves;
    if (std::holds_alternative<pa::GradientMap>(adjustment)) return AdjustmentKind::GradientMap;
    if (std::holds_alternative<pa::BrightnessContrast>(adjustment)) return AdjustmentKind::BrightnessContrast;
    return AdjustmentKind::HueSaturation;
}

protocol::Adjustment default_adjustment(std::uint8_t kind) {
    switch (static_cast<AdjustmentKind>(kind)) {
    case AdjustmentKind::Curves: return pa::Curves{identity_lut(), identity_lut(), identity_lut()};
    // The same tables that gradient_map_luts() makes from the black to white default pair.
    case AdjustmentKind::GradientMap: return pa::GradientMap{identity_lut(), identity_lut(), identity_lut()};
    case AdjustmentKind::BrightnessContrast: return pa::BrightnessContrast{0.0f, 0.0f};
    default: return pa::HueSaturation{0, 0, 0};
    }
}

std::vector<CurvePoint> curve_points_from_lut(std::span<const std::uint8_t> lut) {
    // Any other size cannot be sampled, so the curve starts as the plain diagonal.
    if (lut.size() != 256) return {{0.0f, 0.0f}, {255.0f, 255.0f}};
    std::vector<CurvePoint> points;
    points.reserve(17);
    for (std::size_t k = 0; k <= 16; ++k) {
        // Samples entries 0, 15, 31 and so on up to 255, 17 points in all. The way through a table
        // is therefore lossy: a point set at 100 does not come back, only its neighbours at 95 and
        // 111.
        const std::size_t x = k == 0 ? 0 : 16 * k - 1;
        points.emplace_back(static_cast<float>(x), static_cast<float>(lut[x]));
    }
    return points;
}

Lut lut_from_curve_points(std::span<const CurvePoint> points) {
    // The code below reads sorted[0] and needs at least one point.
    if (points.empty()) return identity_lut();
    // Sorting a copy leaves the caller's list, and the indices into it, as they were.
    std::vector<CurvePoint> sorted(points.begin(), points.end());
    std::ranges::stable_sort(sorted, total_less, &CurvePoint::first);
    Lut out(256);
    for (std::size_t i = 0; i < 256; ++i) {
        const float v = static_cast<float>(i);
        // j becomes the first point at or to the right of v. The negated comparison steps past a
        // point whose x is NaN.
        std::size_t j = 0;
        while (j < sorted.size() && !(v <= sorted[j].first)) ++j;
        // Beyond the last point the last pair is used with t clamped to 1, which holds the final
        // output.
        if (j == sorted.size()) j = sorted.size() - 1;
        float y = sorted[0].second;
        if (j > 0) {
            const auto [x0, y0] = sorted[j - 1];
            const auto [x1, y1] = sorted[j];
            // With points (50, 40) and (150, 240), entry 100 gets t = 0.5 and output 140; entries
            // up to 50 stay at 40 and those from 150 on at 240.
            const float t = std::clamp((v - x0) / std::max(x1 - x0, kMinSpan), 0.0f, 1.0f);
            y = y0 + (y1 - y0) * t;
        }
        out[i] = to_byte(y);
    }
    return out;
}

std::array<Lut, 3> gradient_map_luts(std::span<const GradientStop> given) {
    std::vector<GradientStop> stops = given.empty() ? default_pair() : std::vector(given.begin(), given.end());
    sort_stops(stops);
    std::array<Lut, 3> luts{Lut(256), Lut(256), Lut(256)};
    for (std::size_t i = 0; i < 256; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        // Same search as in lut_from_curve_points(), done once per entry because the three
        // channels share the stops around it.
        std::size_t j = 0;
        while (j < stops.size() && !(t <= stops[j].position)) ++j;
        if (j == stops.size()) j = stops.size() - 1;
        for (std::size_t c = 0; c < 3; ++c) {
            float v = stops[0].color[c];
            if (j > 0) {
                const GradientStop& a = stops[j - 1];
                const GradientStop& b = stops[j];
                // From red at 0 to blue at 1, entry 51 has f = 0.2, which gives red 204 and blue
                // 51.
                const float f =
                    std::clamp((t - a.position) / std::max(b.position - a.position, kMinSpan), 0.0f, 1.0f);
                const float ca = a.color[c];
                const float cb = b.color[c];
                v = ca + (cb - ca) * f;
            }
            luts[c][i] = to_byte(v);
        }
    }
    return luts;
}

}  // namespace adjustment_session

AdjustmentSession AdjustmentSession::from_layer_adjustment(std::uint64_t document_serial, std::uint64_t layer_id,
                                                           std::optional<std::uint64_t> previous_active_layer,
                                                           std::optional<protocol::Adjustment> initial,
                                                           protocol::Adjustment working, bool was_unrecorded) {
    AdjustmentSession s;
    if (const auto* g = std::get_if<pa::GradientMap>(&working)) {
        // All three tables are checked because each is read up to entry 255 below.
        if (g->lut_r.size() == 256 && g->lut_g.size() == 256 && g->lut_b.size() == 256) {
            // Nine stops, at entries 0, 31, 63 and so on up to 255. They approximate the stored
            // tables, which stay as they are in `working` until the stops are next applied.
            for (std::size_t k = 0; k <= 8; ++k) {
                const std::size_t e = k == 0 ? 0 : 32 * k - 1;
                s.gradient_stops.push_back(
                    {static_cast<float>(e) / 255.0f, {g->lut_r[e], g->lut_g[e], g->lut_b[e]}});
            }
        } else {
            s.gradient_stops = default_pair();
        }
    } else if (const auto* c = std::get_if<pa::Curves>(&working)) {
        // Red, because curve_channel starts at 0; the other channels are loaded by
        // select_curve_channel().
        s.curve_points = adjustment_session::curve_points_from_lut(c->lut_r);
    }
    // Moved only now: g and c above point into the parameter. `opened` is not set here.
    s.working = std::move(working);
    s.initial = std::move(initial);
    s.document_serial = document_serial;
    s.layer_id = layer_id;
    s.previous_active_layer = previous_active_layer;
    s.was_unrecorded = was_unrecorded;
    return s;
}

void AdjustmentSession::select_curve_channel(std::size_t channel) {
    curve_channel = std::min<std::size_t>(channel, 2);
    const Lut* table = curve_table(working, curve_channel);
    // Loaded from the table, so rebuild_curve_lut() has to run first if moved points of the old
    // channel are to be kept.
    curve_points = table ? adjustment_session::curve_points_from_lut(*table) : std::vector<CurvePoint>{};
}

void AdjustmentSession::rebuild_curve_lut() {
    Lut table = adjustment_session::lut_from_curve_points(curve_points);
    // Only the selected channel is written; for other kinds of adjustment the new table is
    // dropped.
    if (Lut* target = curve_table(working, curve_channel)) *target = std::move(table);
}

void AdjustmentSession::sort_gradient_stops() {
    sort_stops(gradient_stops);
    // The index is clamped but does not follow a stop that sorting moves, so a caller that cares
    // which stop is selected must find it again, as add_gradient_stop() does.
    selected_stop = gradient_stops.empty() ? 0 : std::min(selected_stop, gradient_stops.size() - 1);
    // An empty list still gives tables, those of the default pair, while the list itself stays
    // empty.
    auto luts = adjustment_session::gradient_map_luts(gradient_stops);
    if (auto* g = std::get_if<pa::GradientMap>(&working)) {
        g->lut_r = std::move(luts[0]);
        g->lut_g = std::move(luts[1]);
        g->lut_b = std::move(luts[2]);
    }
}

void AdjustmentSession::add_gradient_stop() {
    // Two stops are needed for a neighbour to exist; with two or more, index - 1 below cannot wrap
    // around.
    if (gradient_stops.size() < 2) gradient_stops = default_pair();
    const std::size_t index = std::min(selected_stop, gradient_stops.size() - 1);
    // The stop to the right, or the one to the left when the last stop is selected.
    const std::size_t neighbour = index + 1 < gradient_stops.size() ? index + 1 : index - 1;
    const GradientStop& a = gradient_stops[index];
    const GradientStop& b = gradient_stops[neighbour];
    GradientStop added;
    // Black at 0 and white at 1 give a stop at 0.5 with 127 in each channel, as the halves are cut
    // off. It is completed before push_back, which may move the list and leave a and b dangling.
    added.position = (a.position + b.position) * 0.5f;
    for (std::size_t c = 0; c < 3; ++c)
        added.color[c] = static_cast<std::uint8_t>((unsigned{a.color[c]} + unsigned{b.color[c]}) / 2);
    gradient_stops.push_back(added);
    sort_stops(gradient_stops);
    // Equal position and colour: a NaN position never matches, which selects 0.
    const auto it = std::ranges::find_if(gradient_stops, [&](const GradientStop& s) {
        return s.position == added.position && s.color == added.color;
    });
    // If an identical stop was there already, the first of them is selected, which makes no
    // visible difference.
    selected_stop = it == gradient_stops.end() ? 0 : static_cast<std::size_t>(it - gradient_stops.begin());
    // The order is already right; this call is for the rebuilt tables.
    sort_gradient_stops();
}

void AdjustmentSession::remove_gradient_stop() {
    if (gradient_stops.size() <= 2) return;
    const std::size_t index = std::min(selected_stop, gradient_stops.size() - 1);
    gradient_stops.erase(gradient_stops.begin() + static_cast<std::ptrdiff_t>(index));
    // The index now names the stop that followed the removed one, or the new last stop: removing 2
    // of 0..2 selects 1.
    selected_stop = std::min(index, gradient_stops.size() - 1);
    sort_gradient_stops();
}

}  // namespace mesk::ordra_gui
