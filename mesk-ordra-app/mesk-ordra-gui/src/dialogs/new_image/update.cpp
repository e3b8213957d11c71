/*
 * Holds the handlers behind the New Image dialog: the field messages write name, size and
 * background into App, and Create reads them back to make an engine, wrap it in a tab and make
 * that tab active. Create leaves the open documents alone until the engine exists, so a refusal or
 * a failure keeps the dialog and its values.
 */
#include "dialogs/new_image/update.hpp"

#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::dialogs::new_image {

ui::Task update(App& app, msg::SetNewImageName& m) {
    return handlers::assign(app, &App::new_image_name, std::move(m.text));
}

ui::Task update(App& app, msg::SetNewImageWidth& m) { return handlers::assign(app, &App::new_image_width, m.value); }

ui::Task update(App& app, msg::SetNewImageHeight& m) { return handlers::assign(app, &App::new_image_height, m.value); }

ui::Task update(App& app, msg::SetNewImageTransparent& m) {
    return handlers::assign(app, &App::new_image_transparent, m.value);
}

// Sets both sizes in one update, so no view is built with one old and one new size; name and
// background stay.
ui::Task update(App& app, msg::SetNewImagePreset& m) {
    app.new_image_width = m.width;
    app.new_image_height = m.height;
    return app.finish_update();
}

ui::Task update(App& app, msg::CreateNewImage&) {
    const std::uint32_t w = app.new_image_width;
    const std::uint32_t h = app.new_image_height;
    // The dialog shows an inert Create button while a size is zero; this check holds for the
    // message itself, whoever sends it.
    if (w == 0 || h == 0) {
        log::warn(kAppLogTarget, "Refusing to create a {}\u00d7{} document: dimensions must be at least 1", w, h);
        return ui::Task::none();
    }
    auto engine = engine_api::Engine::create(app.new_image_name, w, h, app.new_image_transparent);
    if (!engine) {
        // Too large for memory: the dialog stays open with its values.
        log::error(kAppLogTarget, "{}", engine.error());
        show_failure(app, fmt::format("Could not create a {}\u00d7{} image: {}", w, h, engine.error()));
        return app.finish_update();
    }
    DocumentTab tab = DocumentTab::from_document(std::move(*engine), app.new_image_name, std::nullopt, false);
    // A text drag or a text being typed on the document left behind ends
    // as its step.
    app.finish_inline_text_edit();
    if (app.show_welcome && app.documents.size() == 1) {
        // The blank document behind the welcome card gives way.
        app.documents.clear();
        app.documents.push_back(std::move(tab));
        app.active_document = 0;
    } else {
        app.documents.push_back(std::move(tab));
        // Taken after the push: with two documents open, the new one is third and gets index 2.
        app.active_document = app.documents.size() - 1;
    }
    // active_tab() must already mean the new tab, so the brush setup comes after active_document
    // is set.
    app.active_tab().engine.set_brush_color(app.primary_color);
    app.sync_brush_to_document();
    app.show_welcome = false;
    app.open_dialog = DialogKind{};
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::dialogs::new_image
