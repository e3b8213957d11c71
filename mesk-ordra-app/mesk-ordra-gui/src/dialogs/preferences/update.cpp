// Messages of the Preferences dialog and the colour theme: each preference is
// a field of the settings, written to settings.json at once. Views take the
// new values when they are next built.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "dock/dock_state.hpp"
#include "dock/refit.hpp"
#include "messages/preferences.hpp"
#include "settings/theme_choice.hpp"
#include "theme/shared_theme.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace mesk::ordra_gui {

// A change that cannot be written would be lost at the next start: the
// window says so, each time it happens.
void App::save_settings() {
    if (auto saved = settings.save(); !saved)
        show_status(*this, fmt::format("Settings not saved: {}", saved.error()), std::chrono::seconds(8), true);
}

bool choose_theme(App& app, std::uint8_t preset) {
    if (preset >= kThemePresetCount) {
        log::warn(kSettingsLogTarget, "Ignored theme preset {}: there are {} presets", preset, kThemePresetCount);
        return false;
    }
    set_theme(app.theme, preset);
    app.settings.theme_preset = static_cast<ThemePreset>(preset);
    app.save_settings();
    return true;
}

}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::handlers {

namespace {

// Stores a preference and writes the file.
template <class F>
ui::Task store(App& app, F&& change) {
    change(app.settings);
    app.save_settings();
    return app.finish_update();
}

// A text size changes the bars around the dock and what the panels need: the
// dock's splits, sized for the old text, are sized again from the panels'
// limits for the new one, all but those the user dragged, which keep their
// proportions where no panel is cut; that layout is kept.
ui::Task store_text_size(App& app, float AppSettings::* size, float value) {
    if (app.settings.*size == value) return app.finish_update();
    const std::optional<ui::Size> before = app.dock.last_viewport;
    app.settings.*size = value;
    const ui::Size after = app.dock_area().size();
    if (before && after.width > 0 && after.height > 0) {
        dock::refit_keeping_drags(app.dock, after, *before);
        app.dock.fresh_layout = false;
    } else {
        app.dock.fresh_layout = true;
    }
    app.dock.last_viewport.reset();
    app.relayout_dock();
    app.persist_dock_layout();
    return app.finish_update();
}

ui::Task preferences(App& app, msg::SelectThemePreset& m) {
    choose_theme(app, m.preset);
    return app.finish_update();
}
ui::Task preferences(App& app, msg::SetThemePreset& m) {
    choose_theme(app, m.preset);
    return app.finish_update();
}
ui::Task preferences(App& app, msg::ToggleTheme&) {
    const bool light = current_theme_palette(app.theme).is_light;
    choose_theme(app, static_cast<std::uint8_t>(light ? ThemePreset::Photopea : ThemePreset::ProLight));
    return app.finish_update();
}
ui::Task preferences(App& app, msg::Ignored&) { return app.finish_update(); }
ui::Task preferences(App& app, msg::SetUiFontSize& m) {
    return store_text_size(app, &AppSettings::ui_font_size, m.value);
}
ui::Task preferences(App& app, msg::SetPanelFontSize& m) {
    return store_text_size(app, &AppSettings::panel_font_size, m.value);
}
ui::Task preferences(App& app, msg::SetUiFontFamily& m) {
    return store(app, [&](AppSettings& s) { s.ui_font_family = std::move(m.text); });
}
ui::Task preferences(App& app, msg::SetUiFontWeight& m) {
    return store(app, [&](AppSettings& s) { s.ui_font_weight = std::move(m.text); });
}
ui::Task preferences(App& app, msg::ToggleNativeDecorations&) {
    return store(app, [](AppSettings& s) { s.show_native_decorations = !s.show_native_decorations; });
}
ui::Task preferences(App& app, msg::ToggleDebugMode&) {
    return store(app, [](AppSettings& s) { s.debug_mode = !s.debug_mode; });
}
ui::Task preferences(App& app, msg::SetComfyUrl& m) {
    return store(app, [&](AppSettings& s) { s.comfy_url = std::move(m.text); });
}
ui::Task preferences(App& app, msg::SetAiServerUrl& m) {
    return store(app, [&](AppSettings& s) { s.ai_server_url = std::move(m.text); });
}
ui::Task preferences(App& app, msg::ToggleAiAutoConnect&) {
    return store(app, [](AppSettings& s) { s.ai_auto_connect = !s.ai_auto_connect; });
}
ui::Task preferences(App& app, msg::SelectPreferencesTab& m) { return assign(app, &App::preferences_tab, m.page); }
ui::Task preferences(App& app, msg::ToggleCanvasBg&) {
    return store(app, [](AppSettings& s) { s.canvas_bg = s.canvas_bg == 0 ? 1 : 0; });
}
ui::Task preferences(App& app, msg::TogglePressureSensitivity&) {
    return store(app, [](AppSettings& s) { s.pressure_sensitivity = !s.pressure_sensitivity; });
}
ui::Task preferences(App& app, msg::ToggleSelectionAntiAlias&) {
    return store(app, [](AppSettings& s) { s.tool_settings.selection_anti_alias = !s.tool_settings.selection_anti_alias; });
}
ui::Task preferences(App& app, msg::SavePreferences&) {
    return store(app, [](AppSettings&) {});
}
ui::Task preferences(App& app, msg::ToggleShowLayerNames&) {
    return store(app, [](AppSettings& s) { s.show_layer_names = !s.show_layer_names; });
}
ui::Task preferences(App& app, msg::SetCanvasBg& m) {
    return store(app, [&](AppSettings& s) { s.canvas_bg = m.value; });
}
ui::Task preferences(App& app, msg::SetAutoSaveInterval& m) {
    return store(app, [&](AppSettings& s) { s.auto_save_interval = m.value; });
}
ui::Task preferences(App& app, msg::SetScriptTimeLimit& m) {
    return store(app, [&](AppSettings& s) {
        s.script_time_limit = std::clamp(m.seconds, kMinScriptTimeLimit, kMaxScriptTimeLimit);
    });
}
ui::Task preferences(App& app, msg::ToggleScrollInvert&) {
    return store(app, [](AppSettings& s) { s.scroll_invert = !s.scroll_invert; });
}
// Everything back to its defaults but the theme and the saved dock; the live
// tool state keeps its values.
ui::Task preferences(App& app, msg::ResetPreferences&) {
    const ThemePreset theme = app.settings.theme_preset;
    PersistedDockLayout dock_layout = std::move(app.settings.panel_layout.dock_layout);
    app.settings = AppSettings{};
    app.settings.panel_layout.dock_layout = std::move(dock_layout);
    choose_theme(app, static_cast<std::uint8_t>(theme));
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Preferences& m) {
    return std::visit([&](auto& message) { return preferences(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
