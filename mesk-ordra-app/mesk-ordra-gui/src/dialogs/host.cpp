// The open DialogKind dialog as a layer of the window: the view of its kind,
// called with its fields, a copy of the palette and the drag offset.
#include "app/app.hpp"
#include "dialogs/about/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/new_image/view.hpp"
#include "dialogs/open_documents/view.hpp"
#include "dialogs/save_error/view.hpp"
#include "dialogs/unsaved_changes/view.hpp"
#include "document/document_tab.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/support/text.hpp>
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
    case DialogKind::About: return about::view({app.version_text, palette, dx, dy});
    case DialogKind::SaveError: {
        if (!app.save_failure) return std::nullopt;
        const SaveFailure& f = *app.save_failure;
        const std::string target = text::from_utf8_lossy(std::string_view(f.path.native()));
        const std::string suggested = text::from_utf8_lossy(std::string_view(f.suggested_path.native()));
        return save_error::view({target, f.error, suggested, palette, dx, dy});
    }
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
