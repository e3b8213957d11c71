// The panel rows: one per dockable panel, in PanelId order, and the lookups
// that read them.
#include "dock/panel_row.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "dock/workspace_view.hpp"
#include "panels/ai_assistant/view.hpp"
#include "panels/ai_script/view.hpp"
#include "panels/brushes/input.hpp"
#include "panels/canvas/input.hpp"
#include "panels/color_picker/input.hpp"
#include "panels/custom_shapes/input.hpp"
#include "panels/filters/input.hpp"
#include "panels/geometry/input.hpp"
#include "panels/history/input.hpp"
#include "panels/layer_details/input.hpp"
#include "panels/layer_styles/input.hpp"
#include "panels/layers/input.hpp"
#include "panels/properties/input.hpp"
#include "panels/script/view.hpp"
#include "panels/tool_settings/input.hpp"

#include <array>
#include <limits>
#include <vector>

namespace mesk::ordra_gui::dock {

namespace {

using Axis = ui::SplitAxis;
using Palette = ThemePalette;
using Metrics = UiMetrics;

// Used as a maximum, it leaves that dimension without an upper bound.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Width min/preferred/max, height min/preferred/max, and the priority both share.
constexpr PanelSizeLimits limits(float w_min, float w_pref, float w_max, float h_min, float h_pref, float h_max,
                                 std::uint16_t priority) {
    // The Color Palette row, limits(180, 220, 280, 230, 300, 400, 1), becomes a width of 180 to
    // 280 preferring 220 and a height of 230 to 400 preferring 300, both with priority 1.
    return {{w_min, w_pref, w_max, priority}, {h_min, h_pref, h_max, priority}};
}

// The document workspace: the tab strip over the canvas, or the welcome card.
ui::Element canvas_content(const App& app, const Palette& palette, const Metrics& metrics) {
    // The Canvas row leaves needs_document false, so panel_content calls this even with no
    // document open, and the empty case has to be handled here. Past this line there is at least
    // one tab for active_document to refer to.
    if (app.show_welcome || app.documents.empty()) return welcome_placeholder(palette);
    std::vector<DocumentLabel> labels;
    labels.reserve(app.documents.size());
    // Labels follow the order of app.documents, so active_document can serve as the position in
    // both lists.
    for (const auto& tab : app.documents) labels.push_back({tab.name, tab.unsaved()});
    return document_workspace(labels, app.active_document, canvas::canvas_panel_view(canvas::panel_input(app)), palette,
                              metrics);
}

// clang-format off
constexpr std::array<PanelRow, kPanelCount> kRows{{
    {PanelId::Canvas, "canvas", "Canvas", "icons/panel-settings.svg", Axis::Vertical, 0, 0,
     limits(320, 800, kInf, 240, 600, kInf, 100), false, canvas_content},
    // A Layers row shows "Background" whole, and the least height shows the
    // panel's controls and its two rows of buttons with two layer rows
    // between them.
    {PanelId::Layers, "layers", "Layers", "icons/panel-layers.svg", Axis::Horizontal, 1, 3,
     limits(240, 300, kInf, 252, 300, kInf, 35), true,
     [](const App& app, const Palette&, const Metrics&) {
         // The lambdas in these rows capture nothing, which is what lets them convert to the plain
         // function pointer PanelContent; a capture would not compile. Whatever a panel shows must
         // therefore be reached through the App, the palette or the metrics. As this row needs a
         // document, panel_content calls it only while one is open.
         return panels::layers::view(app.layers_panel, panels::layers::input(app));
     }},
    {PanelId::History, "history", "History", "icons/panel-history.svg", Axis::Horizontal, 2, 4,
     limits(160, 300, kInf, 120, 300, kInf, 35), true,
     [](const App& app, const Palette&, const Metrics&) {
         return panels::history::view({}, panels::history::input(app));
     }},
    {PanelId::Brushes, "brushes", "Brushes & Tips", "icons/panel-brush.svg", Axis::Vertical, 3, 1,
     limits(160, 300, kInf, 112, 280, kInf, 30), false,
     [](const App& app, const Palette& palette, const Metrics&) {
         return panels::brushes::view(panels::brushes::input(app, palette));
     }},
    // The least height keeps a group header and its first filters in view
    // above Preview, Apply and Reset.
    {PanelId::Filters, "filters", "Filters", "icons/panel-filters.svg", Axis::Vertical, 4, 5,
     limits(240, 400, kInf, 168, 320, kInf, 30), false,
     [](const App& app, const Palette&, const Metrics&) {
         // This row does not ask for a document, so the call also happens when app.documents is
         // empty, and the input function has to cope with that. Setting needs_document would show
         // the bare title instead.
         return panels::filters::view(panels::filters::input(app));
     }},
    {PanelId::ColorPicker, "color_picker", "Color Palette", "icons/panel-colorbox.svg", Axis::Vertical, 5, 2,
     limits(180, 220, 280, 230, 300, 400, 1), false,
     [](const App& app, const Palette& palette, const Metrics&) {
         return color_picker::palette_panel_view(color_picker::palette_input(app, palette));
     }},
    {PanelId::Properties, "properties", "Properties", "icons/panel-settings.svg", Axis::Horizontal, 6, 0,
     limits(160, 280, kInf, 120, 280, kInf, 25), true,
     [](const App& app, const Palette&, const Metrics&) {
         return panels::properties::view({}, panels::properties::input(app));
     }},
    // The least height keeps the run row in view under a short editor.
    {PanelId::Script, "script", "Script", "icons/panel-pen.svg", Axis::Vertical, 9, 0,
     limits(220, 360, kInf, 210, 420, kInf, 60), false,
     [](const App& app, const Palette& palette, const Metrics&) {
         return panels::script::view({}, panels::script::panel_input(app, palette));
     }},
    {PanelId::AiChat, "ai_chat", "AI Assistant", "icons/panel-ai.svg", Axis::Vertical, 7, 0,
     limits(220, 360, kInf, 180, 420, kInf, 60), false,
     [](const App& app, const Palette& palette, const Metrics&) {
         return panels::ai_assistant::view({}, panels::ai_assistant::panel_input(app, palette));
     }},
    {PanelId::LayerDetails, "layer_details", "Layer Details", "icons/panel-layers.svg", Axis::Horizontal, 10, 0,
     limits(160, 300, kInf, 120, 300, kInf, 35), true,
     [](const App& app, const Palette&, const Metrics&) {
         return panels::layer_details::view({}, panels::layer_details::input(app));
     }},
    {PanelId::Geometry, "geometry", "Geometry", "icons/vector_rect.svg", Axis::Vertical, 8, 0,
     limits(160, 280, kInf, 120, 280, kInf, 25), false,
     [](const App& app, const Palette&, const Metrics&) {
         return panels::geometry::view({}, panels::geometry::input(app));
     }},
    // Its sliders take height before the brush tiles above it, which scroll:
    // in a low window the brush's size, opacity and flow stay in view.
    {PanelId::ToolSettings, "tool_settings", "Tool Settings", "icons/panel-settings.svg", Axis::Vertical, 0, 0,
     limits(190, 280, kInf, 120, 280, kInf, 32), false,
     [](const App& app, const Palette& palette, const Metrics&) {
         return panels::tool_settings::panel(app, palette);
     }},
    {PanelId::AiScript, "ai_script", "AI Script Generator", "icons/panel-ai.svg", Axis::Horizontal, 11, 0,
     limits(220, 360, kInf, 180, 420, kInf, 60), false,
     [](const App& app, const Palette& palette, const Metrics&) {
         return panels::ai_script::view({}, panels::ai_script::panel_input(app, palette));
     }},
    {PanelId::CustomShapes, "custom_shapes", "Custom Shapes", "icons/star.svg", Axis::Vertical, 12, 6,
     limits(160, 220, kInf, 160, 300, kInf, 25), false,
     [](const App& app, const Palette&, const Metrics&) {
         return panels::custom_shapes::view({}, panels::custom_shapes::input(app));
     }},
    {PanelId::LayerStyles, "layer_styles", "Layer Styles", "icons/panel-settings.svg", Axis::Horizontal, 13, 0,
     limits(160, 280, kInf, 120, 280, kInf, 25), false,
     [](const App& app, const Palette&, const Metrics&) {
         return panels::layer_styles::view({}, panels::layer_styles::input(app));
     }},
}};
// clang-format on

constexpr std::array<std::string_view, kPanelCount> kKeys = [] {
    // The keys are copied from the rows at compile time, so the two tables cannot drift apart, and
    // index i stands for the same panel in both.
    std::array<std::string_view, kPanelCount> keys{};
    for (std::size_t i = 0; i < kPanelCount; ++i) keys[i] = kRows[i].key;
    return keys;
}();

}  // namespace

// PanelId fixes the order of the rows, so other orders live in the position fields. In the Window
// menu Script is 9th though its id is 7, and the places 1 to 13 are each used once. A fresh
// settings file lists Brushes first, then Color Palette, Layers, History, Filters and Custom
// Shapes. The span refers to a constant table and stays valid for the whole run.
std::span<const PanelRow> panel_rows() { return kRows; }

// The id's value is the index, so Brushes (3) reads the fourth row. This holds only while kRows
// follows PanelId order: a row out of place would give one panel the title and content of another,
// with no error. None (15) would read past the last row, hence the is_panel precondition. A row
// left out at the end would still compile, as a default row with a null content function.
const PanelRow& panel_row(PanelId panel) { return kRows[static_cast<std::uint8_t>(panel)]; }

// Position equals the PanelId value here too, so a reader can turn the index of a matching key
// back into the panel.
std::span<const std::string_view> panel_keys() { return kKeys; }

}  // namespace mesk::ordra_gui::dock

namespace mesk::ordra_gui {

// This and the two lookups below test is_panel before panel_row, so None or an out-of-range byte
// gives an empty view instead of a read outside the table.
std::string_view as_str(PanelId panel) { return is_panel(panel) ? dock::panel_row(panel).key : std::string_view{}; }

std::string_view title(PanelId panel) { return is_panel(panel) ? dock::panel_row(panel).title : std::string_view{}; }

std::string_view icon_path(PanelId panel) {
    return is_panel(panel) ? dock::panel_row(panel).icon : std::string_view{};
}

// Searches the rows in order and returns the first match. "Brushes & Tips" gives Brushes, while
// "brushes & tips" or the key "brushes" gives None. An empty text also gives None, since no row
// has an empty title.
PanelId panel_id_from_title(std::string_view text) {
    for (const dock::PanelRow& row : dock::kRows)
        if (row.title == text) return row.id;
    return PanelId::None;
}

}  // namespace mesk::ordra_gui
