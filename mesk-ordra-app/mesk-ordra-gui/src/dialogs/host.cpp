// The open DialogKind dialog as a layer of the window: the view of its kind,
// called with its fields, a copy of the palette and the drag offset.
#include "app/app.hpp"
#include "dialogs/about/view.hpp"
#include "dialogs/curves/view.hpp"
#include "dialogs/levels/view.hpp"
#include "dialogs/selection_modify/view.hpp"
#include "dialogs/tone/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/new_image/view.hpp"
#include "dialogs/open_documents/view.hpp"
#include "dialogs/unsaved_changes/view.hpp"
#include "document/document_tab.hpp"
#include "panels/filters/input.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/widget.hpp>

#include <vector>

namespace mesk::ordra_gui::dialogs {

std::optional<ui::Element> dialog_layer(const App& app) {
    if (!app.open_dialog.is_open()) return std::nullopt;
    const ThemePalette palette = current_theme_palette(app.theme);
    const float dx = app.dialog_offset.first;
    const float dy = app.dialog_offset.second;
    switch (app.open_dialog.kind) {
    case DialogKind::NewImage:
        return new_image::view({app.new_image_name, app.new_image_width, app.new_image_height,
                                app.new_image_transparent, palette, dx, dy});
    case DialogKind::UnsavedChanges: {
        if (app.documents.empty()) return std::nullopt;
        return unsaved_changes::view({app.active_tab().name, palette, dx, dy});
    }
    case DialogKind::BrightnessContrast: {
        const auto& v = app.tone_dialog_values;
        return tone::brightness_contrast_view({v[0], v[1], app.tone_preview_on, palette, dx, dy});
    }
    case DialogKind::HueSaturation: {
        const auto& v = app.tone_dialog_values;
        return tone::hue_saturation_view({v[2], v[3], v[4], app.tone_preview_on, palette, dx, dy});
    }
    case DialogKind::SelectionModify:
        return selection_modify::view({app.open_dialog.operation(), app.selection_modify_amount, palette, dx, dy});
    case DialogKind::LiveFilter:
        return levels::view({app.filter_params.get(), app.filter_preview_on,
                             panels::filters::active_layer_can_apply(app), palette, dx, dy});
    case DialogKind::Curves:
        return curves::view({app.curves_dialog_points, app.curves_preview_on,
                             panels::filters::active_layer_can_apply(app), app.curves_error, palette, dx, dy});
    case DialogKind::About: return about::view({app.version_text, palette, dx, dy});
    case DialogKind::OpenDocuments: {
        std::vector<open_documents::Entry> entries;
        entries.reserve(app.documents.size());
        for (const DocumentTab& tab : app.documents) entries.push_back({tab.name, tab.unsaved});
        return open_documents::view({entries, app.active_document, palette, dx, dy});
    }
    default: return std::nullopt;
    }
}

}  // namespace mesk::ordra_gui::dialogs
