// Renaming a layer through the Rename Layer dialog: start, follow the typed
// text, apply, abandon. The rename keeps the document it was started in: a
// confirm after a switch renames the layer there, never a layer with the
// same id in the document shown now.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "dialogs/rename_layer/view.hpp"
#include "messages/rename.hpp"
#include "panels/layers/commands.hpp"

#include <mesk/document/commands.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

namespace mesk::ordra_gui::handlers {

namespace {

using namespace panels::layers;

ui::Task rename(App& app, msg::LayerRenameStart& m) {
    app.layer_context_menu.reset();
    app.adjustment_picker_target.reset();
    DocumentTab& tab = app.active_tab();
    if (auto info = tab.engine.document.layer_info(m.layer_id)) {
        app.layer_rename = LayerRename{std::move(info->name), m.layer_id, tab.serial};
    } else {
        app.layer_rename.reset();
        log::warn(kAppLogTarget, "LayerRenameStart({}): layer no longer exists", m.layer_id);
        return app.finish_update();
    }
    // The name field takes the keyboard at once.
    return handlers::finish_with_field_selected(app, dialogs::rename_layer::kNameFieldId);
}

ui::Task rename(App& app, msg::LayerRenameInput& m) {
    if (app.layer_rename) app.layer_rename->text = std::move(m.text);
    return app.finish_update();
}

ui::Task rename(App& app, msg::LayerRenameConfirm&) {
    if (!app.layer_rename) return ui::Task::none();
    std::string name(text::trim(app.layer_rename->text));
    if (name.empty()) return ui::Task::none();
    const LayerRename taken = *std::exchange(app.layer_rename, std::nullopt);
    DocumentTab* tab = app.document_by_serial(taken.document_serial);
    if (!tab || !tab->engine.document.layer_info(taken.layer_id)) {
        log::warn(kAppLogTarget, "LayerRenameConfirm({}): layer no longer exists", taken.layer_id);
        return ui::Task::none();
    }
    // The name is stored with the layer: one history step.
    auto& doc = tab->engine.document;
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        if (doc.layers[i].id != taken.layer_id) continue;
        auto before = document::LayerProperties::of(doc.layers[i]);
        tab->engine.rename_layer(taken.layer_id, std::move(name));
        doc.record_layer_properties(i, std::move(before), "Rename Layer", false);
        break;
    }
    refresh_rows(*tab);
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task rename(App& app, msg::LayerRenameCancel&) {
    app.layer_rename.reset();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Rename& m) {
    return std::visit([&](auto& message) { return rename(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
