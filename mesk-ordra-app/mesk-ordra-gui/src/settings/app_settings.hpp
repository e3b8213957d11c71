#pragma once
// The one settings record of the application: the tool settings, the panel
// layout with the saved dock, the window size, the dock profiles and the
// preferences. Read from settings.json once at start-up (AppSettings::load),
// changed in place by the handlers and written whole after each change
// (AppSettings::save). The JSON codec stays out of this header: the record
// forms live in settings/settings_file.cpp.

#include "dock/persisted.hpp"
#include "theme/theme_preset.hpp"
#include "tools/tool_settings.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ui {
struct Font;
}

namespace mesk::ordra_gui {

struct DockState;
struct ToolState;
struct UiMetrics;

inline constexpr std::string_view kSettingsLogTarget = "mesk_ordra_gui::settings";

// Defaults of the text fields; each call returns a new text.
std::string default_ui_font_family();
std::string default_ui_font_weight();
std::string default_comfy_url();
std::string default_ai_server_url();
// The six panel titles a fresh panel layout lists, in order.
std::vector<std::string> default_panel_titles();

// The main window's inner size in logical pixels; stored on every resize
// and used as the dock's viewport.
struct WindowSettings {
    float width = 1280.0f;
    float height = 800.0f;
    bool maximized = false;
    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

struct PanelLayout {
    // 72 when the tool sidebar is expanded, 36 when collapsed.
    float sidebar_width = 72.0f;
    bool sidebar_expanded = true;
    float tool_settings_width = 200.0f;
    // Titles of the docked panels (rebuilt by capture_dock).
    std::vector<std::string> visible_panels = default_panel_titles();
    std::vector<std::string> panel_order = default_panel_titles();
    // Empty (no tree, no rails, no floating panels): the default dock.
    PersistedDockLayout dock_layout;

    // Stores the live dock into dock_layout and visible_panels (the titles of
    // the docked panels, in pane order). Writes no file.
    void capture_dock(const DockState& dock);

    friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

// The dock to use for a panel layout: the default one when nothing is saved
// (no tree, no rail and no floating entry), else the saved one, repaired.
DockState apply_saved_dock_layout(const PanelLayout& layout);

// A named set of docked panels. The five widths are stored only.
struct DockProfile {
    std::string name;
    std::vector<std::string> visible_panels;
    float left_col1_w = 0.0f;
    float left_col2_w = 0.0f;
    float right_col1_w = 0.0f;
    float right_col2_w = 0.0f;
    float last_window_width = 0.0f;
    friend bool operator==(const DockProfile&, const DockProfile&) = default;
};

// The first profile of that name (exact bytes), or null.
const DockProfile* find_dock_profile_named(const std::vector<DockProfile>& profiles, std::string_view name);
DockProfile* find_dock_profile_named(std::vector<DockProfile>& profiles, std::string_view name);
// The index of the first profile of that name.
std::optional<std::size_t> position_of_dock_profile_named(const std::vector<DockProfile>& profiles,
                                                          std::string_view name);

// The script time limits the Preferences offer, in seconds; the default is
// among them.
inline constexpr std::uint32_t kDefaultScriptTimeLimit = 30;
// A value from elsewhere (the settings file, a plug-in) is kept within
// [1 s, 1 h]: a script needs a moment to run at all, and none should hold a
// document for hours.
inline constexpr std::uint32_t kScriptTimeLimits[] = {5, 10, 30, 60, 120, 300};
inline constexpr std::uint32_t kMinScriptTimeLimit = 1, kMaxScriptTimeLimit = 3600;

struct AppSettings {
    ToolSettings tool_settings;
    PanelLayout panel_layout;
    WindowSettings window;
    std::vector<DockProfile> dock_profiles;
    ThemePreset theme_preset = ThemePreset::Photopea;
    std::optional<std::string> viewer_last_dir;
    std::string ui_font_family = default_ui_font_family();
    float ui_font_size = 14.0f;
    float panel_font_size = 12.0f;
    // 0 checkerboard, 1 white, 2 black, 3 grey.
    std::uint8_t canvas_bg = 0;
    // Minutes; 0 is off.
    std::uint32_t auto_save_interval = 5;
    bool pressure_sensitivity = true;
    bool show_layer_names = false;
    bool scroll_invert = false;
    std::string ui_font_weight = default_ui_font_weight();
    bool show_native_decorations = false;
    bool debug_mode = false;
    std::string comfy_url = default_comfy_url();
    std::string ai_server_url = default_ai_server_url();
    bool ai_auto_connect = true;
    // Seconds of processor time a drawing script may run before it is
    // stopped, besides its budget of work.
    std::uint32_t script_time_limit = kDefaultScriptTimeLimit;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;

    // settings.json, or the defaults: silently when there is no file, with a
    // warning when it cannot be read or parsed (a copy of the file is kept
    // beside it, settings/bad_file.hpp); a file with a few bad values keeps
    // the others (load_settings_from).
    static AppSettings load();
    // Writes settings.json atomically. The error text on failure; a failed
    // save is logged once per distinct text.
    std::expected<void, std::string> save() const;
    // The pretty text of settings.json (no final line feed).
    std::string to_pretty_json() const;
    // Parses a whole settings text; the error carries its line and column.
    static std::expected<AppSettings, std::string> from_json(std::string_view text);

    // The interface font and the sizes every view derives from the four font
    // settings (settings/ui_metrics.hpp).
    ui::Font ui_font() const;
    UiMetrics ui_metrics() const;

    // The bridge to the live tool state (tools/tool_settings.hpp).
    void apply_tool_settings(ToolState& state) const;
    void capture_tool_settings(const ToolState& state);
};

// HOME/.mesk/settings.json, with "." for HOME when it is unset or not UTF-8.
std::filesystem::path settings_path();

// The outcome of reading one settings file: the record, and the warning
// text when the file existed but was unusable, with where the unusable file
// was kept. A JSON object the strict reader refuses keeps every value that
// reads (`partial`); the bad values left at their defaults are named in
// `reset` ("window.width"). Missing keys take their defaults and a repeated
// key its last value, without a warning.
struct LoadedSettings {
    AppSettings settings;
    std::optional<std::string> warning;
    std::optional<std::filesystem::path> kept;
    std::vector<std::string> reset;
    bool partial = false;
};
LoadedSettings load_settings_from(const std::filesystem::path& path);
std::expected<void, std::string> save_settings_to(const AppSettings& settings, const std::filesystem::path& path);

}  // namespace mesk::ordra_gui
