// The brush editor window, the user's own brush presets (saving, importing,
// deleting) and the brush context menu.
#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "messages/brushes.hpp"
#include "messages/custom_brushes.hpp"
#include "settings/custom_brushes.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <algorithm>
#include <chrono>
#include <fmt/format.h>

namespace mesk::ordra_gui::handlers {

namespace {

using brush_engine::BrushPreset;
using std::chrono::milliseconds;
using std::chrono::seconds;

// `base`, or `base` with the first free "_N" suffix: every preset of the
// list keeps an id of its own, so a delete removes only the preset chosen.
std::string unique_preset_id(const std::vector<BrushPreset>& presets, const std::string& base) {
    auto taken = [&](const std::string& id) { return std::ranges::any_of(presets, [&](const auto& p) { return p.id == id; }); };
    if (!taken(base)) return base;
    for (std::size_t n = 2;; ++n) {
        std::string id = fmt::format("{}_{}", base, n);
        if (!taken(id)) return id;
    }
}

// The brush as the editor shows it: style, shape, paint and dynamics of the
// live values. A bitmap tip keeps the picture of the preset it came from.
BrushPreset preset_from_live_brush(const App& app, std::string id, std::string name) {
    const ToolState& t = app.tool_state;
    // Every value of the live brush, its paint (wet mixing, impasto, spray)
    // included, so the brush comes back as it was tuned.
    brush_engine::BrushTip tip;
    static_cast<brush_engine::BrushParams&>(tip) = t.brush;
    tip.style = brush_engine::style_for_type(static_cast<std::uint32_t>(t.brush_type));
    if (tip.style == brush_engine::BrushStyle::Bitmap && t.selected_preset) {
        const brush_engine::BrushTip& from = t.selected_preset->tip;
        tip.bitmap_pixels = from.bitmap_pixels;
        tip.bitmap_w = from.bitmap_w;
        tip.bitmap_h = from.bitmap_h;
    }
    BrushPreset preset = BrushPreset::make(std::move(id), std::move(name), "Custom", std::move(tip));
    preset.jitter_position = t.brush.jitter_amount;
    preset.jitter_angle = 0.0f;
    return preset;
}

std::int64_t unix_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::duration_cast<milliseconds>(since).count(), 0);
}

ui::Task custom(App& app, msg::OpenBrushEditor&) {
    app.open_dialog = DialogKind::BrushEditor;
    // "Edit Brush..." of the brush context menu: the menu has done its job.
    app.brush_context_menu.reset();
    return app.finish_update();
}

ui::Task custom(App& app, msg::CloseBrushEditor&) {
    app.open_dialog = DialogKind{};
    return app.finish_update();
}

ui::Task custom(App& app, msg::SelectBrushEditorTab& m) { return assign(app, &App::brush_editor_tab, m.value); }

ui::Task custom(App& app, msg::SaveCustomBrush& m) {
    auto& presets = app.tool_state.custom_brushes;
    std::string id = unique_preset_id(presets, fmt::format("custom_{}", unix_millis()));
    presets.push_back(preset_from_live_brush(app, std::move(id), std::move(m.name)));
    if (auto saved = save_custom_brushes(presets); !saved) {
        log::error(kAppLogTarget, "Failed to persist custom brush: {}", saved.error());
        show_status(app, fmt::format("Brush saved for this session only: {}", saved.error()), seconds(8), true);
    }
    app.brush_context_menu.reset();
    return app.finish_update();
}

ui::Task custom(App& app, msg::BrushImportResult& m) {
    app.pending_file_op.reset();
    if (!m.result) {
        log::error(kAppLogTarget, "Failed to import brush file: {}", m.result.error());
        show_status(app, fmt::format("Import failed: {}", m.result.error()), seconds(6), true);
        return app.finish_update();
    }
    std::vector<BrushPreset>& imported = *m.result;
    if (imported.empty()) {
        log::warn(kAppLogTarget, "No brush presets found in the selected file");
        show_status(app, "No brushes found in the selected file", seconds(5), true);
        return app.finish_update();
    }
    const std::size_t n = imported.size();
    log::info(kAppLogTarget, "Imported {} brush presets", n);
    auto& presets = app.tool_state.custom_brushes;
    for (BrushPreset& preset : imported) {
        preset.id = unique_preset_id(presets, preset.id);
        presets.push_back(std::move(preset));
    }
    app.brush_category = 6;
    if (auto saved = save_custom_brushes(presets); !saved) {
        log::error(kAppLogTarget, "Failed to persist imported brushes: {}", saved.error());
        show_status(app, fmt::format("Imported {} brushes, but persistence failed: {}", n, saved.error()), seconds(8),
                    true);
        app.invalidate_panels();
        return ui::Task::none();
    }
    show_status(app, fmt::format("Imported {} brush presets", n), seconds(5), false);
    return app.finish_update();
}

ui::Task custom(App& app, msg::OpenBrushContextMenu& m) {
    BrushContextMenu menu;
    if (m.preset) {
        menu.preset_id = m.preset->id;
        menu.category = m.preset->category;
        // "Edit Brush..." and "Save as Custom" act on the live brush: the
        // preset pressed becomes it, as a right press on a layer row makes
        // that layer the active one.
        const auto& selected = app.tool_state.selected_preset;
        if (!selected || *selected != *m.preset) {
            group::Brushes select{msg::SelectBrushPreset{*m.preset}};
            (void)handle(app, select);
        }
    }
    menu.x = m.x;
    menu.y = m.y;
    app.brush_context_menu = std::move(menu);
    return app.finish_update();
}

ui::Task custom(App& app, msg::CloseBrushContextMenu&) {
    app.brush_context_menu.reset();
    return app.finish_update();
}

ui::Task custom(App& app, msg::DeleteCustomBrush& m) {
    auto& presets = app.tool_state.custom_brushes;
    std::erase_if(presets, [&](const BrushPreset& p) { return p.id == m.preset_id; });
    if (app.tool_state.selected_preset && app.tool_state.selected_preset->id == m.preset_id)
        app.tool_state.selected_preset.reset();
    if (auto saved = save_custom_brushes(presets); !saved) {
        log::error(kAppLogTarget, "Failed to persist custom brush deletion: {}", saved.error());
        show_status(app, fmt::format("Brush removed for this session only: {}", saved.error()), seconds(8), true);
    }
    app.brush_context_menu.reset();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::CustomBrushes& m) {
    return std::visit([&](auto& message) { return custom(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
