// The one table of menu actions. Many actions only hand another message on
// (a ready task, or the other message's handler at once); the rest act on the
// active document here or in command_edits.cpp and command_filters.cpp.
#include "menus/command.hpp"
#include "app/status.hpp"

#include "app/handlers.hpp"
#include "dialogs/image_menu/update.hpp"
#include "dock/workspace_view.hpp"
#include "document/document_tab.hpp"
#include "document/open_task.hpp"
#include "files/imports.hpp"
#include "image_operations/image_operations.hpp"
#include "menus/command_rows.hpp"
#include "messages/canvas_view.hpp"
#include "messages/clipboard.hpp"
#include "messages/files.hpp"
#include "messages/history.hpp"
#include "messages/layer_styles.hpp"
#include "messages/layers.hpp"
#include "messages/live_filters.hpp"
#include "messages/selection.hpp"
#include "messages/ticks.hpp"
#include "messages/tool_choice.hpp"
#include "messages/viewer.hpp"
#include "persist/persisted_files.hpp"
#include "settings/app_settings.hpp"
#include "tasks/filter.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace mesk::ordra_gui::menus {

namespace {

// Shows or hides a panel; one that opens floating over the canvas starts
// below the document tabs, whose strip grows with the interface text.
void toggle_panel(App& app, PanelId panel) {
    const bool was_floating = app.dock.is_floating(panel);
    app.dock.toggle_panel(panel);
    if (was_floating || !app.dock.is_floating(panel)) return;
    const auto canvas = app.dock.pane_of(PanelId::Canvas);
    if (!canvas) return;
    const ui::Rect area = app.dock_area();
    const auto rects = app.dock.pane_rects(area.size());
    const auto it = rects.find(*canvas);
    if (it == rects.end()) return;
    const float top = area.y + it->second.y + dock::document_tab_strip_height(app.settings.ui_metrics()) + 4.0f;
    for (const auto& entry : app.dock.floating) {
        if (entry.panel != panel || entry.rect.y >= top) continue;
        DockRect rect = entry.rect;
        // Lowered by the difference; shortened to keep its bottom edge.
        rect.height = std::max(rect.height - (top - rect.y), 120.0f);
        rect.y = top;
        app.dock.set_floating_rect(panel, rect, {app.settings.window.width, app.settings.window.height});
        return;
    }
}

using K = MenuAction::Kind;

template <class M>
ui::Task ready(M message) {
    return ui::Task::done(std::move(message));
}

// Handles `message` at once through the handler of its group.
template <class Group, class M>
ui::Task handled_as(App& app, M message) {
    Group group{std::move(message)};
    return handlers::handle(app, group);
}

// A quick filter of the canvas menu: the filter's form with the size its
// label names.
ui::Task quick_filter(App& app, FilterDialogKind kind, std::string key, double size) {
    (void)handled_as<group::LiveFilters>(app, msg::SelectFilter{kind});
    return handled_as<group::LiveFilters>(
        app, msg::SetFilterParam{std::move(key), std::make_shared<const nlohmann::json>(size)});
}

ui::Task open_recent(App& app, std::string_view path_text) {
    app.open_menu.reset();
    const std::filesystem::path path{std::string(path_text)};
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(path, ec))) {
        log::error(kAppLogTarget, "Recent file no longer exists: {}", path_text);
        show_open_failure(app, path, "the file no longer exists");
        return app.finish_update();
    }
    return files::start_open(app, path);
}

ui::Task selection_modify(App& app, std::string operation, float amount) {
    app.selection_modify_amount = amount;
    app.open_dialog = DialogKind::selection_modify(std::move(operation));
    return app.finish_update();
}

// A dialog opens where it was built, not where the last one was dragged to.
ui::Task open_dialog(App& app, DialogKind::Kind kind) {
    app.open_dialog = kind;
    app.dialog_offset = {0.0f, 0.0f};
    return app.finish_update();
}

ui::Task fit_the_area(App& app) {
    msg::ZoomToFit fit;
    group::CanvasView group{fit};
    return handlers::handle(app, group);
}

ui::Task auto_adjust(App& app, std::uint8_t kind) {
    if (filters_wait(app.active_tab()))
        return refuse_filter(app, kind == 1 ? "Auto Contrast" : kind == 2 ? "Auto Color" : "Auto Tone");
    return tasks::filter_active_layer_checked(
        app, image_operations::auto_adjustment_filter(kind), nlohmann::json::object(),
        [kind](App& a, DocumentTab&, const std::expected<bool, std::string>& changed) {
            if (changed && !*changed) {
                // An empty layer, or one whose tones already span the range.
                const std::string_view name = kind == 1 ? "Auto Contrast" : kind == 2 ? "Auto Color" : "Auto Tone";
                show_status(a, fmt::format("{} changed nothing on this layer", name), std::chrono::seconds(4), false);
            }
            if (changed) return;
            log::error(kAppLogTarget, "Auto correction failed: {}", changed.error());
            show_failure(a, "Auto correction failed: " + changed.error());
        });
}

ui::Task set_theme_preset(App& app, ThemePreset preset) {
    if (static_cast<std::uint8_t>(preset) >= kThemePresetCount) return app.finish_update();
    set_theme(app.theme, preset);
    app.settings.theme_preset = preset;
    app.save_settings();
    app.invalidate_panels();
    return app.finish_update();
}

// The actions that act on the active document once the menus are closed.
ui::Task document_action(App& app, const MenuAction& action) {
    DocumentTab& tab = app.active_tab();
    const bool start_screen = app.show_welcome;
    switch (action.kind()) {
    case K::Fill: return fill(app);
    case K::Stroke: return stroke_selection(app);
    case K::FreeTransform: return free_transform(app);
    case K::TransformSelection: return transform_selection(app);
    case K::CanvasSize: dialogs::image_menu::open_canvas_size(app); return app.finish_update();
    case K::ImageSize: dialogs::image_menu::open_image_size(app); return app.finish_update();
    case K::ColorMode:
        return dialogs::image_menu::color_mode_command(app, action.byte());
    case K::BrightnessContrast:
        return handled_as<group::LiveFilters>(app, msg::OpenDialog{DialogKind::BrightnessContrast});
    case K::HueSaturation: return handled_as<group::LiveFilters>(app, msg::OpenDialog{DialogKind::HueSaturation});
    case K::AdjustmentFilter:
        return handled_as<group::LiveFilters>(app, msg::SelectFilter{action.filter_dialog()});
    case K::Curves: return handled_as<group::LiveFilters>(app, msg::OpenDialog{DialogKind::Curves});
    case K::AutoAdjust: return auto_adjust(app, action.byte());
    case K::ReduceColors: dialogs::image_menu::open_reduce_colors(app); return app.finish_update();
    case K::Rotate90Cw:
    case K::Rotate90Ccw:
    case K::Rotate180:
    case K::FlipHorizontal:
    case K::FlipVertical: return turn_document(app, action.kind());
    // The canvas menu's Crop Image is the Image menu's Crop: it crops to the
    // selection it is shown for.
    case K::Crop:
    case K::CropImage: return start_screen ? app.finish_update() : crop(app);
    case K::InvertNegative: return invert_negative(app);
    case K::Duplicate: return duplicate_document(app);
    case K::ApplyImage: dialogs::image_menu::open_apply_image(app); return app.finish_update();
    case K::DuplicateLayer: return duplicate_layer(app);
    case K::DeleteLayer: {
        const auto& doc = tab.engine.document;
        if (doc.active_layer >= doc.layers.size()) return app.finish_update();
        return handled_as<group::Layers>(app, msg::DeleteLayer{doc.layers[doc.active_layer].id});
    }
    case K::GroupLayers: {
        const auto& doc = tab.engine.document;
        if (doc.active_layer >= doc.layers.size()) return app.finish_update();
        return handled_as<group::Layers>(app, msg::GroupLayer{doc.layers[doc.active_layer].id});
    }
    case K::AlignLayer:
        if (auto moved = tab.engine.align_active_layer(align_kind(action.text())); !moved) {
            show_failure(app, "Align Layer failed: " + moved.error());
            return app.finish_update();
        } else if (!*moved) {
            // Already in place (or nothing to move): the document is as it
            // was, and the user is told so.
            show_status(app, "Nothing moved: the layer's content already lies there, or the layer is empty",
                        std::chrono::seconds(4), false);
            return app.finish_update();
        }
        return refresh(app);
    case K::SelectAll: return handled_as<group::Selection>(app, msg::SelectAll{});
    case K::Deselect: return handled_as<group::Selection>(app, msg::Deselect{});
    case K::Reselect: return reselect(app);
    case K::Inverse: return handled_as<group::Selection>(app, msg::InvertSelection{});
    case K::Filter:
    case K::NoiseFilter:
    case K::PixelateFilter:
    case K::ColorFilter:
    case K::RestoreFilter:
    case K::StylizeFilter:
    case K::TextureFilter: return menu_filter(app, action);
    case K::FitTheArea: return fit_the_area(app);
    case K::ResetPan: tab.pan_offset = {0.0f, 0.0f}; return app.finish_update();
    default: break;
    }
    return app.finish_update();
}

}  // namespace

ui::Task run_command(App& app, const MenuAction& action) {
    switch (action.kind()) {
    case K::OpenRecent: return open_recent(app, action.text());
    case K::ClearRecent:
        app.open_menu.reset();
        app.recent_files.clear();
        save_recent_files(app.recent_files);
        return app.finish_update();
    case K::ImageSubmenu:
        app.open_menu = MenuId::Image;
        app.open_submenu = app.open_submenu == action.byte() ? kNoSubmenu : action.byte();
        return app.finish_update();
    default: break;
    }

    app.open_menu.reset();
    app.open_submenu = kNoSubmenu;
    app.canvas_context_menu.reset();
    // The palette and other senders reach here too: over the welcome
    // placeholder a document command has no document to act on.
    if (app.show_welcome && action.needs_document()) return app.finish_update();

    switch (action.kind()) {
    case K::New: return ready(msg::OpenDialog{DialogKind::NewImage});
    case K::Open: return ready(msg::ShowOpenDialog{});
    case K::Save: return ready(msg::Save{});
    case K::SaveAs: return ready(msg::SaveAs{});
    case K::Import: return files::begin_file_op(app, PendingFileOp::Kind::ImportImage);
    case K::ImportSvg: return files::begin_file_op(app, PendingFileOp::Kind::ImportSvg);
    case K::ImportAbrBrushes: return files::begin_file_op(app, PendingFileOp::Kind::ImportBrushes);
    case K::Export: return ready(msg::ShowExportDialog{});
    case K::StepBackward: return ready(msg::Undo{});
    case K::StepForward: return ready(msg::Redo{});
    case K::Copy: return ready(msg::Copy{});
    case K::Cut: return ready(msg::Cut{});
    case K::Clear: return ready(msg::ClearSelectedPixels{});
    case K::Paste: return ready(msg::Paste{});
    case K::PasteAsNewLayer: return ready(msg::PasteAsNewLayer{});
    // Preferences reopens on the page shown last.
    case K::Preferences: return open_dialog(app, DialogKind::Preferences);
    case K::NewLayer: return ready(msg::AddLayer{});
    case K::LayerStyle: return ready(msg::OpenLayerStyleDialog{});
    case K::MergeDown: return ready(msg::MergeDown{});
    case K::FlattenImage: return ready(msg::FlattenImage{});
    case K::Grow: return selection_modify(app, "Grow", 5.0f);
    case K::Shrink: return selection_modify(app, "Shrink", 5.0f);
    case K::Feather: return selection_modify(app, "Feather", 10.0f);
    case K::Border: return selection_modify(app, "Border", 5.0f);
    case K::Smooth: return selection_modify(app, "Smooth", 5.0f);
    case K::SelectionMode: return ready(msg::SetSelectionMode{action.combine_mode()});
    case K::ConvertSelectionToLayerMask: return ready(msg::SelectionToLayerMask{});
    case K::SaveSelection: return ready(msg::SaveSelection{});
    case K::LoadSelection: return ready(msg::LoadSelection{});
    case K::ZoomIn: return ready(msg::ZoomBy{1.1f});
    case K::ZoomOut: return ready(msg::ZoomBy{static_cast<float>(1.0 / 1.1)});
    case K::PixelToPixel: return ready(msg::SetZoom{1.0f});
    case K::ViewerMode: return ready(msg::OpenViewer{});
    case K::TogglePanel:
        // Kept like a panel closed by its own button: the next start shows it so.
        toggle_panel(app, action.panel());
        app.persist_dock_layout();
        app.invalidate_panels();
        return app.finish_update();
    case K::OpenDocuments: return open_dialog(app, DialogKind::OpenDocuments);
    // Every dock change is saved as it is made, so the saved layout is the
    // one on screen: resetting goes back to the default dock, for the next
    // start too.
    case K::ResetLayout:
        app.dock = DockState::default_layout();
        app.relayout_dock();
        app.persist_dock_layout();
        app.invalidate_panels();
        return app.finish_update();
    case K::Tool: return ready(msg::SelectTool{action.chosen_tool()});
    case K::Theme: return set_theme_preset(app, action.theme_preset());
    case K::GaussianBlur5px: return quick_filter(app, FilterDialogKind::GaussianBlur, "radius", 5.0);
    // The Mosaic form starts at 8 pixels anyway.
    case K::MosaicPixelate8px: return ready(msg::SelectFilter{FilterDialogKind::Mosaic});
    case K::UnsharpMask: return ready(msg::SelectFilter{FilterDialogKind::UnsharpMask});
    case K::About: return open_dialog(app, DialogKind::About);
    default: break;
    }
    if (app.documents.empty()) return app.finish_update();
    return document_action(app, action);
}

}  // namespace mesk::ordra_gui::menus
