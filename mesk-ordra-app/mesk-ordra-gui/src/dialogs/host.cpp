// The open DialogKind dialog as a layer of the window: the view of its kind,
// called with its fields, a copy of the palette and the drag offset.
#include "app/app.hpp"
#include "dialogs/about/view.hpp"
#include "dialogs/adjustment_layer/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/layer_style/view.hpp"
#include "dialogs/new_image/view.hpp"
#include "dialogs/open_documents/view.hpp"
#include "dialogs/unsaved_changes/view.hpp"
#include "document/document_tab.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/widget.hpp>

#include <algorithm>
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
    case DialogKind::About: return about::view({app.version_text, palette, dx, dy});
    case DialogKind::AdjustmentLayer: {
        if (!app.adjustment_session) return std::nullopt;
        const AdjustmentSession& s = *app.adjustment_session;
        const auto tab = std::ranges::find(app.documents, s.document_serial, &DocumentTab::serial);
        if (tab == app.documents.end()) return std::nullopt;
        const auto& layers = tab->engine.document.layers;
        const auto layer = std::ranges::find(layers, s.layer_id, &protocol::Layer::id);
        return adjustment_layer::view({s, layer != layers.end() && layer->locked, palette, dx, dy});
    }
    case DialogKind::LayerStyle: return layer_style::view(layer_style::input(app));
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
