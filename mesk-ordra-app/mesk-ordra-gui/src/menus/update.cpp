// Messages of the menu bar and the command palette. Running a chosen action
// lives in menus/command.cpp; the menu bar, the palette rows and Enter in the
// search field all end there.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "menus/input.hpp"
#include "menus/command.hpp"
#include "messages/menus.hpp"
#include "messages/transform.hpp"

#include <mesk/ui/task.hpp>

#include <algorithm>
#include <vector>

namespace mesk::ordra_gui::handlers {

namespace {

void close_palette(App& app) {
    app.palette_query.clear();
    app.palette_open = false;
    app.palette_highlight = 0;
}

void close_menu(App& app) {
    app.open_menu.reset();
    app.open_submenu = kNoSubmenu;
}

ui::Task menus_message(App& app, msg::MenuCommand& m) { return menus::run_command(app, m.action); }

ui::Task menus_message(App& app, msg::ToggleMenu& m) {
    close_palette(app);
    if (app.open_menu == m.menu) app.open_menu.reset();
    else app.open_menu = m.menu;
    app.open_submenu = kNoSubmenu;
    return app.finish_update();
}

// Closes the innermost open thing: a crop rectangle, a running transform,
// the open menu, then a dialog.
ui::Task menus_message(App& app, msg::Dismiss&) {
    if (!app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        if (app.tool_state.tool.kind == protocol::ToolKind::Crop && tab.crop.rect) {
            tab.crop = SelectionDrag{};
            return app.finish_update();
        }
        if (tab.transform) {
            group::Transform cancel = msg::TransformCancel{};
            return handle(app, cancel);
        }
    }
    if (app.open_menu) close_menu(app);
    else if (app.open_dialog.is_open()) app.open_dialog = DialogKind::None;
    return app.finish_update();
}

ui::Task menus_message(App& app, msg::PaletteQueryChanged& m) {
    app.palette_query = std::move(m.text);
    app.palette_open = true;
    app.palette_highlight = 0;
    close_menu(app);
    return app.finish_update();
}

ui::Task menus_message(App& app, msg::OpenPalette&) {
    app.palette_open = true;
    app.palette_highlight = 0;
    close_menu(app);
    app.canvas_context_menu.reset();
    app.brush_context_menu.reset();
    app.layer_context_menu.reset();
    std::vector<ui::Task> tasks;
    tasks.push_back(app.finish_update());
    tasks.push_back(ui::widget_ops::focus(ui::WidgetId("title-search")));
    return ui::Task::batch(std::move(tasks));
}

ui::Task menus_message(App& app, msg::PaletteMoveSelection& m) {
    const std::size_t n = menus::command_palette_matches(app).size();
    if (n == 0) {
        app.palette_highlight = 0;
    } else {
        const auto count = static_cast<std::int64_t>(n);
        const auto current = static_cast<std::int64_t>(std::min(app.palette_highlight, n - 1));
        app.palette_highlight = static_cast<std::size_t>((((current + m.step) % count) + count) % count);
    }
    return app.finish_update();
}

ui::Task menus_message(App& app, msg::RunMenuItem& m) {
    close_palette(app);
    return menus::run_command(app, m.action);
}

// Runs the highlighted match; a highlight past the current matches (they
// shrank since it was set) does nothing.
ui::Task menus_message(App& app, msg::PaletteActivate&) {
    std::vector<PaletteEntry> matches = menus::command_palette_matches(app);
    if (app.palette_highlight >= matches.size()) return app.finish_update();
    msg::RunMenuItem run{std::move(matches[app.palette_highlight].command)};
    return menus_message(app, run);
}

ui::Task menus_message(App& app, msg::ClosePalette&) {
    close_palette(app);
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Menus& m) {
    return std::visit([&](auto& message) { return menus_message(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
