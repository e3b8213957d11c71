// Every entry of every menu, in the states a user meets them in: an entry the
// menu offers must do something (or say in the status bar why it cannot),
// and one that could only do nothing must be shown disabled.
#include "dispatch_fixture.hpp"
#include "menu_test_support.hpp"

#include "menus/input.hpp"
#include "messages/all.hpp"

#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/inspect.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::test {
namespace {

using K = MenuAction::Kind;

struct Scenario {
    std::string name;
    std::function<void(App&)> set_up;
};

std::uint64_t active_id(App& app) { return app.active_tab().engine.document.active_layer_id().value_or(0); }

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> list{
        {"welcome card", [](App& app) { app.show_welcome = true; }},
        {"document, no selection", [](App&) {}},
        {"document with a selection", [](App& app) { select_square(app); }},
        {"selection just deselected",
         [](App& app) {
             select_square(app);
             app.update(msg::Deselect{});
         }},
        {"group layer active", [](App& app) { app.update(msg::GroupLayer{active_id(app)}); }},
        {"adjustment layer active", [](App& app) { app.update(msg::AddAdjustmentLayer{0}); }},
        {"text layer active", [](App& app) { type_text_layer(app, 5, 5); }},
        {"vector layer active", [](App& app) { drag_vector_rect(app, 2, 2, 20, 20); }},
        {"new empty layer above", [](App& app) { app.update(msg::AddLayer{}); }},
    };
    return list;
}

App scenario_app(const Scenario& scenario) {
    App app = app_with_canvas(40, 30);
    scenario.set_up(app);
    app.open_menu.reset();
    app.status_message.reset();
    return app;
}

// The model the menu bar shows now, with the leaves of both Image submenus
// after the menus (they are shown only while their opener is enabled).
std::vector<std::pair<std::string, MenuItem>> offered_leaves(const App& app) {
    const menus::ModelInputs in = menus::model_inputs(app);
    std::vector<std::pair<std::string, MenuItem>> leaves;
    for (const Menu& menu : menus::build_menu_model(in.recent_files, in.facts, in.language))
        for (const MenuItem& item : menu.items) {
            if (!item.command) continue;
            leaves.emplace_back(menu.title + " > " + item.label, item);
            if (item.has_submenu && item.enabled)
                for (const MenuItem& leaf :
                     menus::build_image_submenu(item.command->byte(), in.facts.editable_raster_layer))
                    if (leaf.command) leaves.emplace_back(menu.title + " > " + item.label + " > " + leaf.label, leaf);
        }
    return leaves;
}

std::size_t bytes_hash(std::span<const std::uint8_t> bytes) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// What a user can see or get back from the application: the clipboard, the
// window's state and, with a document shown, the window's texts and every
// document's pixels, selection, history and view.
std::string fingerprint(App& app, ui::MemoryClipboard& clipboard) {
    std::ostringstream out;
    out << "clipboard text " << clipboard.read() << '\n';
    if (const auto image = clipboard.read_image()) out << "clipboard image " << bytes_hash(image->bytes) << '\n';
    out << "documents " << app.documents.size() << " active " << app.active_document << " welcome " << app.show_welcome
        << " viewer " << app.viewer_open << " tool " << int(app.tool_state.tool.kind) << " theme "
        << int(app.settings.theme_preset) << " dialog " << int(app.open_dialog.kind) << " menu "
        << (app.open_menu ? int(*app.open_menu) : -1) << " submenu " << int(app.open_submenu) << " recent files "
        << app.recent_files.size() << '\n';
    for (const auto& [pane, panel] : app.dock.grid.panes()) out << "pane " << int(panel) << ' ';
    for (const auto& floating : app.dock.floating) out << "floating " << int(floating.panel) << ' ';
    out << '\n';
    // The blank document behind the welcome card is no user's, nor are the
    // panels' and the status bar's readings of it.
    if (app.show_welcome) return out.str();
    out << ui::text_content(app.view()) << '\n';
    for (DocumentTab& tab : app.documents) {
        const auto& doc = tab.engine.document;
        out << "doc " << doc.width << 'x' << doc.height << " layers " << doc.layers.size() << " active "
            << doc.active_layer << " history " << doc.history.size() << '@' << doc.history.cursor() << " zoom "
            << tab.zoom << " pan " << tab.pan_offset.first << ',' << tab.pan_offset.second << " mode "
            << int(tab.selection_mode) << " transform " << tab.transform.has_value() << " crop "
            << tab.crop.rect.has_value() << " saved selection " << tab.saved_selection.has_value() << '\n';
        if (doc.selection_mask) out << "selection " << bytes_hash(*doc.selection_mask) << '\n';
        for (const auto& layer : doc.layers) out << "layer " << layer.id << ' ' << bytes_hash(layer.pixels) << '\n';
    }
    return out.str();
}

// Hands the task's messages and work back to the application until none is
// left; whether some step leaves the application (a file dialog, a window
// action, a stream).
bool drive(App& app, ui::Task task, ui::MemoryClipboard& clipboard) {
    bool leaves_app = false;
    for (int round = 0; round < 50 && !task.entries().empty(); ++round) {
        std::vector<ui::Task> next;
        for (auto& entry : task.entries()) {
            if (entry.is_aborted()) continue;
            std::visit(
                [&](auto& action) {
                    using T = std::decay_t<decltype(action)>;
                    if constexpr (std::is_same_v<T, ui::Task::Ready>) next.push_back(app.update(action.message));
                    else if constexpr (std::is_same_v<T, ui::Task::Work>) next.push_back(app.update(action.run()));
                    else if constexpr (std::is_same_v<T, ui::Task::ClipboardAccess>)
                        next.push_back(action.run(clipboard));
                    else if constexpr (std::is_same_v<T, ui::Task::FileDialog> || std::is_same_v<T, ui::Task::Window> ||
                                       std::is_same_v<T, ui::Task::Stream>)
                        leaves_app = true;
                },
                entry.action);
        }
        task = ui::Task::batch(std::move(next));
    }
    return leaves_app;
}

// A choice, or a view that is set back, already in effect has nothing left
// to do, as in every editor: those entries stay enabled.
bool already_in_effect(App& app, const MenuAction& action) {
    const DocumentTab& tab = app.active_tab();
    switch (action.kind()) {
        case K::Tool: return app.tool_state.tool == action.chosen_tool();
        case K::Theme: return app.settings.theme_preset == action.theme_preset();
        case K::SelectionMode: return tab.selection_mode == action.combine_mode();
        case K::PixelToPixel: return tab.zoom == 1.0f;
        case K::ResetPan: return tab.pan_offset == std::pair{0.0f, 0.0f};
        // RGB, Grayscale and CMYK convert at once: the mode the document is in
        // is no step (Indexed and Bitmap open their dialogs).
        case K::ColorMode:
            return action.byte() != 2 && action.byte() != 3 &&
                   tab.engine.document.color_mode == static_cast<document::ColorMode>(action.byte());
        case K::ResetLayout: return menus::docked_panels(app.dock) == menus::docked_panels(DockState::default_layout());
        default: return false;
    }
}

TEST(MenuSweep, EveryOfferedEntryDoesSomethingOrSaysWhyNot) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        const App probe = scenario_app(scenario);
        for (const auto& [name, item] : offered_leaves(probe)) {
            if (!item.enabled) continue;
            App app = scenario_app(scenario);
            ui::MemoryClipboard clipboard;
            if (already_in_effect(app, *item.command)) continue;
            const std::string before = fingerprint(app, clipboard);
            const bool leaves_app = drive(app, app.update(msg::MenuCommand{*item.command}), clipboard);
            const bool told = app.status_message.has_value();
            EXPECT_TRUE(leaves_app || told || fingerprint(app, clipboard) != before)
                << name << " is enabled but does nothing";
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::test
