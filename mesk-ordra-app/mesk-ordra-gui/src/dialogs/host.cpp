// The open DialogKind dialog as a layer of the window: the view of its kind,
// called with its fields, a copy of the palette and the drag offset.
#include "app/app.hpp"
#include "dialogs/about/view.hpp"
#include "dialogs/adjustment_layer/view.hpp"
#include "dialogs/brush_editor/view.hpp"
#include "dialogs/canvas_size/view.hpp"
#include "dialogs/curves/view.hpp"
#include "dialogs/expand_canvas/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/image_menu/views.hpp"
#include "dialogs/image_size/view.hpp"
#include "dialogs/layer_style/view.hpp"
#include "dialogs/levels/view.hpp"
#include "dialogs/new_image/view.hpp"
#include "dialogs/open_documents/view.hpp"
#include "dialogs/preferences/view.hpp"
#include "dialogs/save_check/view.hpp"
#include "dialogs/save_error/view.hpp"
#include "dialogs/selection_modify/view.hpp"
#include "dialogs/tone/view.hpp"
#include "dialogs/unsaved_changes/view.hpp"
#include "document/document_tab.hpp"
#include "files/save_checks.hpp"
#include "panels/filters/input.hpp"
#include "settings/ui_metrics.hpp"
#include "startup/drawing_path.hpp"
#include "theme/control_text.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/support/text.hpp>
#include <mesk/ui/default_text_size.hpp>
#include <mesk/ui/widget.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace mesk::ordra_gui::dialogs {

namespace {

// The raster layers of the active document, in stored order: Apply Image's sources.
std::vector<image_menu::SourceLayerChoice> raster_sources(const App& app) {
    std::vector<image_menu::SourceLayerChoice> sources;
    // active_tab() needs an open document, so without one the list stays empty.
    if (app.documents.empty()) return sources;
    for (const auto& info : app.active_tab().engine.document.layer_infos())
        if (info.layer_type == protocol::LayerType::Raster) sources.push_back({info.id, info.name});
    return sources;
}

// Continues dialog_view's switch with the kinds whose view reads the shared Image-menu record. A
// kind that neither switch names ends in nullopt, and dialog_layer then adds no layer for it.
std::optional<ui::Element> image_menu_layer(const App& app, const Frame& frame) {
    const ImageMenuDialogState& s = app.image_menu_dialogs;
    switch (app.open_dialog.kind) {
    case DialogKind::Trim: return image_menu::trim_view(s, frame);
    // The source list is read from the document at each build of the view, so a layer that was
    // added, renamed or removed needs no update of the dialog's state.
    case DialogKind::ApplyImage: return image_menu::apply_image_view(s, raster_sources(app), frame);
    case DialogKind::BitmapMode: return image_menu::bitmap_mode_view(s, frame);
    case DialogKind::IndexedColor: return image_menu::indexed_color_view(s, frame);
    case DialogKind::ReduceColors: return image_menu::reduce_colors_view(s, frame);
    case DialogKind::Wavelet: return image_menu::wavelet_view(s, frame);
    case DialogKind::Variables: return image_menu::variables_view(s, frame);
    case DialogKind::VectorizeBitmap: return image_menu::vectorize_bitmap_view(s, frame);
    default: return std::nullopt;
    }
}

}  // namespace

Frame dialog_frame_of(const App& app) {
    // The fields are filled by position: palette, horizontal offset, vertical offset, text size.
    // The two offsets are both plain numbers, so swapping them would still compile.
    return {current_theme_palette(app.theme), app.dialog_offset.first, app.dialog_offset.second,
            app.settings.ui_metrics().ui_text_size};
}

ui::Rect dialog_room(const App& app) {
    ui::Rect room = app.dock_area();
    // The top edge stays where the dock area begins and the height is worked out anew down to the
    // window's bottom edge: a window 800 high with the area starting at 90 gives a room 710 high.
    // A window shorter than that start gives 0 instead of a negative height.
    room.height = std::max(app.settings.window.height - room.y, 0.0f);
    return room;
}

bool modal_dialog_open(const App& app) {
    // Three separate parts of App can each put up a modal card. A new modal kept outside
    // open_dialog has to be added here, or the canvas goes on taking presses beneath it.
    return app.open_dialog.is_open() || app.layer_rename.has_value() || app.dock_profiles_open;
}

namespace {

// Builds the view of the open kind from values in App, which it can read but not change. nullopt
// can also mean that something the kind needs is gone, such as its document; the dialog is then
// not drawn, while open_dialog stays set.
std::optional<ui::Element> dialog_view(const App& app, const Frame& frame) {
    const ThemePalette& palette = frame.palette;
    switch (app.open_dialog.kind) {
    case DialogKind::NewImage:
        return new_image::view({frame, app.new_image_name, app.new_image_width, app.new_image_height,
                                app.new_image_transparent});
    case DialogKind::UnsavedChanges: {
        if (app.documents.empty()) return std::nullopt;
        return unsaved_changes::view({frame, app.active_tab().name});
    }
    case DialogKind::BrightnessContrast: {
        // Both tone dialogs read this one record and the same preview switch; each takes just its
        // own values from it.
        const auto& v = app.tone_dialog_values;
        return tone::brightness_contrast_view({frame, v.brightness, v.contrast, app.tone_preview_on});
    }
    case DialogKind::HueSaturation: {
        const auto& v = app.tone_dialog_values;
        return tone::hue_saturation_view({frame, v.hue, v.saturation, v.lightness, app.tone_preview_on});
    }
    case DialogKind::SelectionModify:
        return selection_modify::view({frame, app.open_dialog.operation(), app.selection_modify_amount});
    case DialogKind::LiveFilter:
        return levels::view({frame, app.filter_params.get(), app.filter_preview_on,
                             panels::filters::active_layer_can_apply(app)});
    case DialogKind::Curves:
        return curves::view({frame, app.curves_dialog_points, app.curves_histogram, app.curves_preview_on,
                             panels::filters::active_layer_can_apply(app), app.curves_error});
    case DialogKind::About: return about::view({frame, app.version_text});
    case DialogKind::BrushEditor: {
        const auto& preset = app.tool_state.selected_preset;
        // The view is given the present time in whole seconds since the clock's epoch and so need
        // not read the clock itself.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return brush_editor::view({app.tool_state, preset ? std::optional(preset->name) : std::nullopt,
                                   app.brush_editor_tab, app.dialog_offset, palette,
                                   std::chrono::duration_cast<std::chrono::seconds>(now).count(), frame.text_size});
    }
    case DialogKind::SaveError: {
        if (!app.save_failure) return std::nullopt;
        const SaveFailure& f = *app.save_failure;
        // A file name may hold bytes that are not valid UTF-8, so the text to show is converted
        // with loss. app.save_failure keeps the exact paths; these strings are for display.
        const std::string target = text::from_utf8_lossy(std::string_view(f.path.native()));
        const std::string suggested = text::from_utf8_lossy(std::string_view(f.suggested_path.native()));
        return save_error::view({frame, target, f.error, suggested});
    }
    case DialogKind::SaveCheck: {
        // The question is worded from the active tab, so both a waiting check and an open document
        // are needed.
        if (!app.save_check || app.documents.empty()) return std::nullopt;
        const auto said = files::save_check_text(app.save_check->question, app.active_tab());
        return save_check::view({frame, said.title, said.text, said.go_on, said.save_as});
    }
    case DialogKind::AdjustmentLayer: {
        if (!app.adjustment_session) return std::nullopt;
        const AdjustmentSession& s = *app.adjustment_session;
        // The session finds its document by serial and its layer by id, so it does not depend on
        // which tab is active or on positions in the lists. With the document gone nothing is
        // drawn; with just the layer gone the dialog is drawn as for an unlocked layer.
        const auto tab = std::ranges::find(app.documents, s.document_serial, &DocumentTab::serial);
        if (tab == app.documents.end()) return std::nullopt;
        const auto& layers = tab->engine.document.layers;
        const auto layer = std::ranges::find(layers, s.layer_id, &protocol::Layer::id);
        return adjustment_layer::view({frame, s, layer != layers.end() && layer->locked});
    }
    case DialogKind::LayerStyle: return layer_style::view(layer_style::input(app));
    case DialogKind::OpenDocuments: {
        std::vector<open_documents::Entry> entries;
        entries.reserve(app.documents.size());
        // The entries keep the order of app.documents, which is what lets active_document mark the
        // right row.
        for (const DocumentTab& tab : app.documents) entries.push_back({tab.name, tab.unsaved()});
        return open_documents::view({frame, entries, app.active_document});
    }
    case DialogKind::ImageResize:
        // The pixel size and the lock come from App, the resolution, the resampling and the error
        // from the Image-menu record. open_image_size refreshes all of these except the
        // resampling, which stays as last chosen.
        return image_size::view({frame, app.image_size_width, app.image_size_height,
                                 app.image_menu_dialogs.image_size_resolution, app.image_size_constrain,
                                 app.image_menu_dialogs.image_size_resample, app.image_menu_dialogs.error});
    case DialogKind::CanvasSize:
        return canvas_size::view({frame, app.canvas_size_width, app.canvas_size_height,
                                  app.image_menu_dialogs.canvas_size_relative, app.canvas_size_anchor.first,
                                  app.canvas_size_anchor.second, app.image_menu_dialogs.error});
    case DialogKind::Preferences:
        return preferences::view({app.settings, palette, app.preferences_tab, frame.dx, frame.dy, registered_ui_family(),
                                  draws_with_opengl()});
    case DialogKind::ExpandCanvas: return expand_canvas::view({frame, app.open_dialog.expand_sizes()});
    default: return image_menu_layer(app, frame);
    }
}

}  // namespace

std::optional<ui::Element> dialog_layer(const App& app) {
    if (!app.open_dialog.is_open()) return std::nullopt;
    const Frame frame = dialog_frame_of(app);
    auto built = dialog_view(app, frame);
    if (!built) return std::nullopt;
    // The wrapping is done once here for whichever view was built, so no case in dialog_view has
    // to do it.
    return with_control_text(std::move(*built), frame);
}

ui::Element with_control_text(ui::Element dialog, const Frame& frame) {
    return ui::default_text_size(dialog_control_text_size(frame.text_size), std::move(dialog));
}

}  // namespace mesk::ordra_gui::dialogs
