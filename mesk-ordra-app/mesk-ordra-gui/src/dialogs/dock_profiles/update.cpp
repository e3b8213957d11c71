// Messages of the Dock Layout Profiles dialog: a named profile records which
// panels are docked; applying it rebuilds the default dock with those panels
// shown, and that dock is kept for the next start. The profiles live in the
// settings and are saved with them.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "dialogs/dock_profiles/view.hpp"
#include "messages/dock_profiles.hpp"

#include <mesk/support/text.hpp>

#include <fmt/format.h>


namespace mesk::ordra_gui::handlers {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The name without Unicode white space at either end.
std::string trimmed(std::string_view name) {
    std::size_t begin = 0;
    std::size_t end = 0;  // after the last character that is not white space
    bool started = false;
    for (std::size_t i = 0; i < name.size();) {
        const text::Utf8Sequence seq = text::decode_utf8(name, i);
        const std::size_t len = seq.length ? seq.length : 1;
        if (!seq.length || !is_white_space(seq.code_point)) {
            if (!started) begin = i;
            started = true;
            end = i + len;
        }
        i += len;
    }
    return started ? std::string(name.substr(begin, end - begin)) : std::string();
}

// Renames the profile at `index`; the mark follows it. A name that another
// profile has is refused: two profiles of one name could no longer be told
// apart, and deleting either would delete both.
bool rename_profile(App& app, std::size_t index, std::string name) {
    const auto& profiles = app.settings.dock_profiles;
    for (std::size_t i = 0; i < profiles.size(); ++i)
        if (i != index && profiles[i].name == name) {
            show_status(app, fmt::format("A dock profile named {} already exists", name), std::chrono::seconds(6),
                        true);
            return false;
        }
    DockProfile& profile = app.settings.dock_profiles[index];
    log::info(kAppLogTarget, "Dock profile renamed: {} -> {}", profile.name, name);
    if (app.active_dock_profile == profile.name) app.active_dock_profile = name;
    profile.name = std::move(name);
    app.save_settings();
    return true;
}

void end_rename(App& app) {
    app.dock_profile_rename.reset();
    app.dock_profile_rename_text.clear();
}

// Saving keeps whatever dialog is open: closing a Levels or Curves dialog
// here would skip its cancel step and leave its preview in the layer.
ui::Task profiles(App& app, msg::SaveDockProfile& m) {
    std::string name = trimmed(m.name);
    if (name.empty()) return ui::Task::none();
    DockProfile profile;
    profile.name = name;
    for (const auto& [pane, panel] : app.dock.grid.panes()) profile.visible_panels.emplace_back(title(panel));
    std::erase_if(app.settings.dock_profiles, [&](const DockProfile& p) { return p.name == name; });
    app.settings.dock_profiles.push_back(std::move(profile));
    app.active_dock_profile = name;
    app.new_dock_profile_name.clear();
    log::info(kAppLogTarget, "Dock profile saved: {}", name);
    app.save_settings();
    return app.finish_update();
}

ui::Task profiles(App& app, msg::ApplyDockProfile& m) {
    const DockProfile* profile = find_dock_profile_named(app.settings.dock_profiles, m.name);
    if (!profile) return app.finish_update();
    const std::vector<std::string> titles = profile->visible_panels;
    app.dock = DockState::default_layout();
    for (const std::string& t : titles)
        if (const PanelId id = panel_id_from_title(t); id != PanelId::None) app.dock.show_panel(id);
    app.active_dock_profile = m.name;
    log::info(kAppLogTarget, "Dock profile applied: {}", m.name);
    app.relayout_dock();
    // Kept like any other change of the dock: the next start comes back
    // with the profile's panels.
    app.persist_dock_layout();
    return app.finish_update();
}

ui::Task profiles(App& app, msg::RenameDockProfile& m) {
    std::string name = trimmed(m.new_name);
    if (name.empty()) return ui::Task::none();
    if (auto index = position_of_dock_profile_named(app.settings.dock_profiles, m.old_name))
        rename_profile(app, *index, std::move(name));
    end_rename(app);
    return app.finish_update();
}

ui::Task profiles(App& app, msg::DeleteDockProfile& m) {
    const auto removed =
        std::erase_if(app.settings.dock_profiles, [&](const DockProfile& p) { return p.name == m.name; });
    if (removed > 0) {
        if (app.active_dock_profile == m.name) app.active_dock_profile.reset();
        log::info(kAppLogTarget, "Dock profile deleted: {}", m.name);
        app.save_settings();
    }
    return app.finish_update();
}

ui::Task profiles(App& app, msg::StartDockProfileRename& m) {
    if (auto index = position_of_dock_profile_named(app.settings.dock_profiles, m.name)) {
        app.dock_profile_rename = *index;
        app.dock_profile_rename_text = m.name;
        // The row's rename field takes the keyboard at once.
        return handlers::finish_with_field_selected(app, dialogs::dock_profiles::kRenameFieldId);
    }
    return app.finish_update();
}

ui::Task profiles(App& app, msg::ConfirmDockProfileRename&) {
    if (app.dock_profile_rename && *app.dock_profile_rename < app.settings.dock_profiles.size()) {
        std::string name = trimmed(app.dock_profile_rename_text);
        // A refused name stays in the field, to be changed.
        if (!name.empty() && !rename_profile(app, *app.dock_profile_rename, std::move(name)))
            return app.finish_update();
    }
    end_rename(app);
    return app.finish_update();
}

ui::Task profiles(App& app, msg::CancelDockProfileRename&) {
    end_rename(app);
    return app.finish_update();
}

ui::Task profiles(App& app, msg::SetNewDockProfileName& m) {
    return assign(app, &App::new_dock_profile_name, std::move(m.text));
}

ui::Task profiles(App& app, msg::SetDockProfileRenameText& m) {
    return assign(app, &App::dock_profile_rename_text, std::move(m.text));
}

ui::Task profiles(App& app, msg::OpenDockProfiles&) {
    app.dock_profiles_open = true;
    app.dialog_offset = {0.0f, 0.0f};
    app.dialog_dragging = false;
    app.dialog_drag_anchor.reset();
    return app.finish_update();
}

ui::Task profiles(App& app, msg::CloseDockProfiles&) {
    app.dock_profiles_open = false;
    end_rename(app);
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::DockProfiles& m) {
    return std::visit([&](auto& message) { return profiles(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
