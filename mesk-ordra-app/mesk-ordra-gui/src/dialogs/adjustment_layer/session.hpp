#pragma once
// The edit state of the adjustment-layer editor: a working copy of the
// layer's adjustment plus what the stored adjustment does not keep (the
// control points of one curves channel, the stops of a gradient map), and
// the plain operations on it. Nothing here touches the engine: the handlers
// write `working` to the layer after each accepted change.

#include <mesk/protocol/adjustment.hpp>
#include <mesk/protocol/layer_adjustment_state.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

// One stop of a gradient map: 0 at the left end, 1 at the right; no alpha.
struct GradientStop {
    float position = 0.0f;
    std::array<std::uint8_t, 3> color{};
    bool operator==(const GradientStop&) const = default;
};

using CurvePoint = std::pair<float, float>;
using Lut = std::vector<std::uint8_t>;

// The kind byte of a new adjustment layer, in the picker's order.
enum class AdjustmentKind : std::uint8_t {
    HueSaturation = 0,
    Curves = 1,
    GradientMap = 2,
    BrightnessContrast = 3,
};

struct AdjustmentSession {
    std::vector<CurvePoint> curve_points;
    std::vector<GradientStop> gradient_stops;
    protocol::Adjustment working;
    // The layer's adjustment when editing began; none when the session added the layer.
    std::optional<protocol::Adjustment> initial;
    // All the edited layer stored of its adjustment when editing began (an
    // imported layer's raw data too): Cancel puts it back, Apply records the
    // change from it as one entry.
    std::optional<protocol::LayerAdjustmentState> opened;
    // The document (DocumentTab::serial), which keeps naming it when other
    // documents open, close or become active.
    std::uint64_t document_serial = 0;
    std::uint64_t layer_id = 0;
    std::optional<std::uint64_t> previous_active_layer;
    std::size_t curve_channel = 0;
    std::size_t selected_stop = 0;
    bool was_unrecorded = false;

    static AdjustmentSession from_layer_adjustment(std::uint64_t document_serial, std::uint64_t layer_id,
                                                   std::optional<std::uint64_t> previous_active_layer,
                                                   std::optional<protocol::Adjustment> initial,
                                                   protocol::Adjustment working, bool was_unrecorded);

    // Picks channel min(channel, 2) and loads its points (empty unless Curves);
    // unapplied point moves of the previous channel are dropped.
    void select_curve_channel(std::size_t channel);
    // The selected channel's table rebuilt from the points (Curves only).
    void rebuild_curve_lut();
    // A stop halfway between the selected one and its neighbour, selected.
    void add_gradient_stop();
    // Removes the selected stop while more than two remain.
    void remove_gradient_stop();
    // Sorts the stops, keeps the selection's index in range, rebuilds the tables.
    void sort_gradient_stops();
};

namespace adjustment_session {

// "Hue / Saturation", "Curves", "Gradient Map", "Brightness / Contrast"; also
// the names of new adjustment layers. Unknown kinds read as Hue / Saturation.
std::string_view kind_name(std::uint8_t kind);
// The kind of an adjustment, as the picker numbers it.
AdjustmentKind kind_of(const protocol::Adjustment& adjustment);

protocol::Adjustment default_adjustment(std::uint8_t kind);
std::vector<CurvePoint> curve_points_from_lut(std::span<const std::uint8_t> lut);
Lut lut_from_curve_points(std::span<const CurvePoint> points);
std::array<Lut, 3> gradient_map_luts(std::span<const GradientStop> stops);

}  // namespace adjustment_session

}  // namespace mesk::ordra_gui
