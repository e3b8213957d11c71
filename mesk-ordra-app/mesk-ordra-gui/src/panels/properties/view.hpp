#pragma once
// The Properties panel: the Layer Info block of the active layer, a rule, and
// the section of the current tool (its options, or a short usage hint).
//
// The view is a pure function of the panel's State and a narrow read-only
// Input that the dock's panel content builds from App
// (panels/properties/update.cpp). It includes neither App nor the engine; it
// runs after every message, so it measures no text and copies no shape list.

#include "layer_ui/layer_ui.hpp"
#include "panels/properties/state.hpp"
#include "panels/tool_settings/clone/view.hpp"

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"
#include "tools/tool_settings.hpp"

#include <mesk/blend/blend_mode.hpp>
#include <mesk/protocol/tool.hpp>
#include <mesk/protocol/layer.hpp>
#include <mesk/protocol/text_effect.hpp>
#include <mesk/protocol/vector_shape.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::panels::properties {

// The active layer as the Layer Info block shows it; the defaults are what it
// shows when the document has no active layer.
struct LayerSummary {
    std::uint64_t id = 0;
    std::string_view name = "\u2014";
    float opacity = 1.0f;
    bool visible = true;
    blend::BlendMode blend_mode = blend::BlendMode::Normal;
    protocol::LayerType kind = protocol::LayerType::Raster;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The live brush values of the current tool (ToolState).
struct BrushValues {
    float size = 10.0f;
    float opacity = 1.0f;
    float hardness = 0.8f;
    float variant_amount = 0.0f;
    float cyclic_speed = 0.5f;
    bool color_variant = false;
    bool cyclic_color = false;
};

// A rectangle dragged on the canvas, from its press point to the pointer.
struct DragRect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The running inline text edit of the active document, as the text section
// reads it.
struct TextEditSummary {
    std::optional<std::uint64_t> editing_layer;  // an existing text layer being re-edited
    std::optional<std::uint64_t> live_layer;     // the layer created for new text
    std::string_view text;
    std::string_view font;
    std::span<const protocol::TextEffect> effects;
    float size = 24.0f;
    float angle = 0.0f;
    PackedColor color = pack_rgba(0, 0, 0, 255);
    std::uint8_t orientation = 0;  // Horizontal 0, Vertical 1
    std::uint8_t alignment = 0;    // Left 0, Center 1, Right 2, Justify 3
};

struct Input {
    protocol::Tool tool;
    BrushValues brush;
    LayerSummary layer;
    // The stored tool options (vector, spray, flood fill, selection, text).
    ToolSettings settings;
    PackedColor primary_color = pack_rgba(0, 0, 0, 255);
    PackedColor secondary_color = pack_rgba(255, 255, 255, 255);
    // The active layer's shapes (empty unless its content is a vector list)
    // and the selected one's index.
    std::span<const protocol::VectorShape> shapes;
    std::optional<std::size_t> selected_shape;
    std::optional<DragRect> shape_drag;
    std::optional<DragRect> selection_drag;
    // The document's size: what a selection drag can hold.
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    // The Recolor tool's locked source colour and the Clone Stamp's options
    // and source, for the sections the Tool Settings panel shares.
    std::optional<PackedColor> recolor_locked_source;
    tool_settings::CloneStampPanelState clone;
    // The text tool.
    std::optional<TextEditSummary> text_edit;
    std::span<const std::string> font_names;
    std::string_view text_size_input;
    std::string_view text_angle_input;
    UiMetrics metrics = default_ui_metrics();
    ThemePalette palette;
};

ui::Element view(const State& state, const Input& input);

// One text option button of the text section ("Left" ... "Justify",
// "Horizontal", "Vertical") in the theme's colours: on the accent when
// index == current; a press sends
// the label to the alignment or the orientation setter.
enum class OptionKind : std::uint8_t { Orientation, Alignment };
ui::Element properties_option_button(std::string label, std::uint8_t index, std::uint8_t current, const ui::Font& font,
                                     float text_size, OptionKind kind, const ThemePalette& palette);

// The names the panel writes: a blend mode ("Color Dodge"), a layer kind
// ("Raster" ... "Group") and a dragged size ("7×15"); a shape's label and
// kind come from shapes/shape_look.hpp.
std::string_view blend_mode_label(blend::BlendMode mode);
using layer_ui::layer_kind_label;
std::string drag_size_text(const DragRect& rect);

}  // namespace mesk::ordra_gui::panels::properties
