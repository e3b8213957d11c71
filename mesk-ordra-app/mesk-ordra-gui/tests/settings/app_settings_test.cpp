// The settings in the running application: start-up from a settings file,
// and the preference, theme and dock-profile messages, with settings.json
// checked after each step.
#include "settings/settings_test_support.hpp"
#include "test_support.hpp"

#include "dock/dock_area.hpp"
#include "dock/dock_state.hpp"
#include "settings/custom_brushes.hpp"
#include "theme/shared_theme.hpp"
#include "state/assistant.hpp"

#include <mesk/assistant/conversation.hpp>
#include "sidebar/tool_groups.hpp"

using namespace mesk;
using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
using protocol::ToolKind;

namespace {

App make_app(std::optional<ScreenshotRequest> screenshot = std::nullopt) {
    return std::move(App::create(std::nullopt, std::move(screenshot)).first);
}

// settings.json as the next start would read it.
AppSettings saved() {
    LoadedSettings loaded = load_settings_from(settings_path());
    EXPECT_FALSE(loaded.warning) << *loaded.warning;
    return loaded.settings;
}

std::vector<std::string> profile_names(const AppSettings& s) {
    std::vector<std::string> names;
    for (const DockProfile& p : s.dock_profiles) names.push_back(p.name);
    return names;
}

using AppSettingsFile = ScratchHome;

}  // namespace

TEST_F(AppSettingsFile, TheServerAddressesOfPreferencesAreWhereTheAssistantStarts) {
    AppSettings s;
    s.ai_server_url = "http://models.local:11434";
    s.comfy_url = "http://render.local:8188";
    ASSERT_TRUE(s.save());
    App app = make_app();
    EXPECT_EQ(app.ai_chat.server_url, "http://models.local:11434");
    EXPECT_EQ(app.comfyui_url, "http://render.local:8188");
    // Emptied fields keep the built-in addresses.
    s.ai_server_url.clear();
    s.comfy_url.clear();
    ASSERT_TRUE(s.save());
    App plain = make_app();
    EXPECT_EQ(plain.ai_chat.server_url, mesk::assistant::ai_assistant_defaults().server_url);
    EXPECT_EQ(plain.comfyui_url, kComfyUiDefaultUrl);
}

TEST_F(AppSettingsFile, StartsWithTheRememberedToolBrushValuesDockAndTheme) {
    AppSettings s;
    s.tool_settings.last_active_tool = "Eraser";
    s.tool_settings.brush.size = 33.0f;
    s.tool_settings.brush.opacity = 0.25f;
    s.tool_settings.text_size = 500.0f;  // past its control: read as 200
    s.tool_settings.text_angle = -12.5f;
    s.theme_preset = ThemePreset::BreezeLight;
    s.window = {1000.0f, 700.0f, false};
    s.panel_layout.dock_layout.revision = 1;
    s.panel_layout.dock_layout.tree = DockLayoutNode::split(SplitAxis::Vertical, 0.6f,
                                                            DockLayoutNode::panel(PanelId::Canvas),
                                                            DockLayoutNode::panel(PanelId::History));
    s.panel_layout.dock_layout.auto_hidden = {{PanelId::Layers, DockEdge::Right}};
    ASSERT_TRUE(s.save());
    brush_engine::BrushPreset custom = brush_engine::BrushPreset::make("c1", "Mine", "Custom", {});
    ASSERT_TRUE(save_custom_brushes({custom}));

    App app = make_app();
    AppSettings read = s;
    read.tool_settings.text_size = 200.0f;
    EXPECT_EQ(app.settings, read);
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Eraser);
    EXPECT_EQ(app.active_tool_group, sidebar::tool_group_of(app.tool_state.tool));
    EXPECT_EQ(app.tool_state.brush.size, 33.0f);
    EXPECT_EQ(app.tool_state.brush.opacity, 0.25f);
    EXPECT_EQ(app.text_size_input, "200");
    EXPECT_EQ(app.text_angle_input, "-12.5");
    EXPECT_EQ(app.dock.to_persisted(), DockState::from_persisted(s.panel_layout.dock_layout).to_persisted());
    EXPECT_TRUE(app.dock.is_on_rail(PanelId::Layers));
    EXPECT_FALSE(app.dock.is_docked(PanelId::Brushes));
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset::BreezeLight);
    EXPECT_TRUE(current_theme_palette(app.theme).is_light);
    EXPECT_EQ(app.tool_state.custom_brushes, std::vector{custom});
    // The window size is the dock's viewport until the first resize.
    EXPECT_EQ(app.dock_area().size(), dock::dock_area_rect({1000.0f, 700.0f}, app.dock_chrome()).size());

    // A screenshot shows the start values of the tools, but the rest of the
    // settings all the same.
    App shot = make_app(ScreenshotRequest{"out.png"});
    EXPECT_EQ(shot.tool_state.tool.kind, ToolKind::Brush);
    EXPECT_EQ(shot.tool_state.brush.size, ToolState::create().brush.size);
    EXPECT_EQ(shot.tool_state.brush.opacity, ToolState::create().brush.opacity);
    EXPECT_EQ(shot.settings, read);
    EXPECT_TRUE(shot.dock.is_on_rail(PanelId::Layers));
}

TEST_F(AppSettingsFile, TheStoredRoundnessGivesTheLiveTipsAndOldFilesStartRound) {
    // Files written before the Roundness control drove the tip hold 0 under
    // brush_size_variance, the default of that time.
    EXPECT_NE(AppSettings{}.to_pretty_json().find("\"brush_size_variance\": 0.0,"), std::string::npos);
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {-2.0f, 1.0f}, {0.4f, 0.4f}, {7.0f, 1.0f}};
    for (const auto& [stored, live] : cases) {
        AppSettings s;
        s.tool_settings.brush.roundness = stored;
        ASSERT_TRUE(s.save());
        App app = make_app();
        EXPECT_EQ(app.tool_state.brush.roundness, live) << stored;
    }
}

TEST_F(AppSettingsFile, UnusableFileStartsWithTheDefaultsAndTheDefaultDock) {
    write_file_text(settings_file(), "{\"tool_settings\": {}");
    App app = make_app();
    EXPECT_EQ(app.settings, AppSettings{});
    EXPECT_EQ(app.dock.to_persisted(), DockState::default_layout().to_persisted());
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Brush);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("The settings could not be read and were reset")) << app.status_message->text;
}

// Custom brushes that cannot be used are said in the window, not only in
// the log: an unreadable file (kept beside itself) and presets with a
// damaged tip. A settings notice of the same start stays in the line.
TEST_F(AppSettingsFile, UnusableCustomBrushesAreSaidInTheWindow) {
    App clean = make_app();
    EXPECT_FALSE(clean.status_message);

    write_file_text(custom_brushes_path(), "[{\"id\": ");
    App unreadable = make_app();
    EXPECT_TRUE(unreadable.tool_state.custom_brushes.empty());
    ASSERT_TRUE(unreadable.status_message);
    EXPECT_TRUE(unreadable.status_message->warning);
    std::filesystem::path kept = custom_brushes_path();
    kept += ".bad";
    EXPECT_EQ(unreadable.status_message->text,
              "Your custom brushes could not be read and are not loaded; the file is kept as " + kept.string());
    EXPECT_EQ(read_file_text(kept), "[{\"id\": ");

    brush_engine::BrushTip tip;
    tip.style = brush_engine::BrushStyle::Bitmap;
    tip.bitmap_pixels = {1, 2, 3};
    tip.bitmap_w = 2;
    tip.bitmap_h = 2;
    brush_engine::BrushTip whole = tip;
    whole.bitmap_pixels.push_back(4);
    ASSERT_TRUE(save_custom_brushes({brush_engine::BrushPreset::make("a", "A", "Custom", tip),
                                     brush_engine::BrushPreset::make("b", "B", "Custom", whole),
                                     brush_engine::BrushPreset::make("c", "C", "Custom", tip)}));
    write_file_text(settings_file(), "not settings");
    App damaged = make_app();
    ASSERT_EQ(damaged.tool_state.custom_brushes.size(), 1u);
    ASSERT_TRUE(damaged.status_message);
    EXPECT_TRUE(damaged.status_message->text.starts_with("The settings could not be read and were reset"))
        << damaged.status_message->text;
    EXPECT_TRUE(damaged.status_message->text.ends_with("  |  2 custom brushes with a damaged tip were left out"))
        << damaged.status_message->text;
}

TEST_F(AppSettingsFile, OneBadValueKeepsTheThemeToolAndDockAndIsNamedInTheWindow) {
    AppSettings mine;
    mine.theme_preset = ThemePreset::KritaDark;
    mine.tool_settings.last_active_tool = "Spray";
    mine.ui_font_size = 16.0f;
    mine.panel_layout.sidebar_expanded = false;
    mine.panel_layout.sidebar_width = 36.0f;
    std::string text = mine.to_pretty_json();
    // What the program makes of the good file.
    write_file_text(settings_file(), text);
    AppSettings expected = make_app().settings;
    expected.ui_font_size = AppSettings{}.ui_font_size;
    const std::string size = "\"ui_font_size\": 16.0";
    ASSERT_NE(text.find(size), std::string::npos);
    text.replace(text.find(size), size.size(), "\"ui_font_size\": \"large\"");
    write_file_text(settings_file(), text);
    App app = make_app();
    EXPECT_EQ(app.settings.to_pretty_json(), expected.to_pretty_json());
    EXPECT_EQ(app.settings.theme_preset, ThemePreset::KritaDark);
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Spray);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_TRUE(app.status_message->text.starts_with("Some settings could not be read and were reset: ui_font_size; "
                                                     "the old file is kept as "))
        << app.status_message->text;
    // The first change writes what was read; the bad value stays in the kept copy.
    app.update(msg::SelectTool{protocol::Tool{ToolKind::Brush}});
    const AppSettings after = saved();
    EXPECT_EQ(after.tool_settings.last_active_tool, "Brush");
    EXPECT_EQ(after.theme_preset, ThemePreset::KritaDark);
    EXPECT_EQ(after.ui_font_size, AppSettings{}.ui_font_size);
    EXPECT_FALSE(after.panel_layout.sidebar_expanded);
    std::filesystem::path kept = settings_file();
    kept += ".bad";
    EXPECT_EQ(read_file_text(kept), text);
}

TEST_F(AppSettingsFile, ToolAndDockChangesAreSavedAsTheyHappen) {
    App app = make_app();
    app.update(msg::WindowResized{1200.0f, 800.0f});
    EXPECT_FALSE(std::filesystem::exists(settings_file()));  // a resize alone saves nothing
    app.update(msg::SelectTool{protocol::Tool{ToolKind::Spray}});
    EXPECT_EQ(saved().tool_settings.last_active_tool, "Spray");
    EXPECT_EQ(saved().window, (WindowSettings{1200.0f, 800.0f, false}));

    const auto pane = app.dock.pane_of(PanelId::Layers);
    ASSERT_TRUE(pane);
    app.update(msg::DockClosePane{*pane});
    const AppSettings after = saved();
    EXPECT_EQ(after.panel_layout.dock_layout, app.dock.to_persisted());
    EXPECT_EQ(after.panel_layout.dock_layout.revision, 1u);
    EXPECT_EQ(std::count(after.panel_layout.visible_panels.begin(), after.panel_layout.visible_panels.end(), "Layers"),
              0);
    EXPECT_EQ(std::count(after.panel_layout.visible_panels.begin(), after.panel_layout.visible_panels.end(), "Canvas"),
              1);
    // The next start comes back with that dock.
    EXPECT_FALSE(make_app().dock.is_docked(PanelId::Layers));
}

TEST_F(AppSettingsFile, ThemeMessages) {
    App app = make_app();
    app.update(msg::SetThemePreset{3});
    EXPECT_EQ(saved().theme_preset, ThemePreset::Amoled);
    app.update(msg::ToggleTheme{});
    EXPECT_EQ(saved().theme_preset, ThemePreset::ProLight);
    EXPECT_TRUE(current_theme_palette(app.theme).is_light);
    app.update(msg::ToggleTheme{});
    EXPECT_EQ(saved().theme_preset, ThemePreset::Photopea);
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset::Photopea);
    app.update(msg::SelectThemePreset{14});
    EXPECT_EQ(saved().theme_preset, ThemePreset::KritaNeutral);

    // A number past the last preset changes nothing, in either message.
    std::filesystem::remove(settings_file());
    app.update(msg::SelectThemePreset{15});
    app.update(msg::SetThemePreset{255});
    EXPECT_EQ(app.settings.theme_preset, ThemePreset::KritaNeutral);
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset::KritaNeutral);
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
}

TEST_F(AppSettingsFile, PreferenceMessagesStoreTheirFieldAndSave) {
    App app = make_app();
    app.update(msg::SetUiFontSize{16.0f});
    EXPECT_EQ(saved().ui_font_size, 16.0f);
    app.update(msg::SetUiFontWeight{"SemiBold"});
    app.update(msg::SetUiFontFamily{"Monospace"});
    app.update(msg::SetComfyUrl{"http://gpu:1"});
    app.update(msg::SetCanvasBg{2});
    app.update(msg::ToggleCanvasBg{});
    EXPECT_EQ(saved().canvas_bg, 0);
    app.update(msg::ToggleCanvasBg{});
    app.update(msg::SetAutoSaveInterval{30});
    app.update(msg::ToggleSelectionAntiAlias{});
    app.update(msg::ToggleAiAutoConnect{});
    app.update(msg::SelectPreferencesTab{3});
    AppSettings s = saved();
    EXPECT_EQ(s.ui_font_weight, "SemiBold");
    EXPECT_EQ(s.ui_font_family, "Monospace");
    EXPECT_EQ(s.comfy_url, "http://gpu:1");
    EXPECT_EQ(s.canvas_bg, 1);
    EXPECT_EQ(s.auto_save_interval, 30u);
    EXPECT_FALSE(s.tool_settings.selection_anti_alias);
    EXPECT_FALSE(s.ai_auto_connect);
    EXPECT_EQ(app.preferences_tab, 3u);
    EXPECT_EQ(s, app.settings);
}

TEST_F(AppSettingsFile, TheScriptTimeLimitIsSavedAndKeptWithinItsRange) {
    App app = make_app();
    EXPECT_EQ(app.settings.script_time_limit, 30u);
    app.update(msg::SetScriptTimeLimit{120});
    EXPECT_EQ(saved().script_time_limit, 120u);
    EXPECT_EQ(make_app().settings.script_time_limit, 120u);
    // No time at all would stop every script at once; hours would hold the document.
    app.update(msg::SetScriptTimeLimit{0});
    EXPECT_EQ(saved().script_time_limit, 1u);
    app.update(msg::SetScriptTimeLimit{1'000'000});
    EXPECT_EQ(saved().script_time_limit, 3600u);
    // A file written before the setting existed, or with a value out of range.
    for (const auto& [text, want] : {std::pair<std::string, std::uint32_t>{"", 30},
                                     {", \"script_time_limit\": 0", 1},
                                     {", \"script_time_limit\": 99999", 3600}}) {
        SCOPED_TRACE(text);
        std::string json = AppSettings{}.to_pretty_json();
        const auto field = json.find("\"script_time_limit\"");
        ASSERT_NE(field, std::string::npos);
        json.erase(json.rfind(',', field), json.find('\n', field) - json.rfind(',', field));
        json.insert(json.rfind('}'), text);
        std::ofstream(settings_path()) << json;
        EXPECT_EQ(make_app().settings.script_time_limit, want);
    }
}

TEST_F(AppSettingsFile, ResetPreferencesKeepsTheThemeAndTheSavedDock) {
    App app = make_app();
    app.update(msg::SetThemePreset{11});
    app.update(msg::WindowResized{1400.0f, 900.0f});
    ASSERT_TRUE(app.dock.pane_of(PanelId::Filters));
    app.update(msg::DockClosePane{*app.dock.pane_of(PanelId::Filters)});
    app.update(msg::SaveDockProfile{"Mine"});
    app.update(msg::SetPanelFontSize{18.0f});
    app.settings.tool_settings.brush.size = 70.0f;
    const PersistedDockLayout dock_layout = app.settings.panel_layout.dock_layout;
    ASSERT_TRUE(dock_layout.tree);

    app.update(msg::ResetPreferences{});
    const AppSettings s = saved();
    AppSettings expected;
    expected.theme_preset = ThemePreset::KritaDark;
    expected.panel_layout.dock_layout = dock_layout;
    EXPECT_EQ(s, expected);
    EXPECT_TRUE(s.dock_profiles.empty());
    EXPECT_EQ(s.window, WindowSettings{});
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset::KritaDark);
}

TEST_F(AppSettingsFile, DockProfilesAreSavedRenamedDeletedAndApplied) {
    App app = make_app();
    app.update(msg::SaveDockProfile{"  Other "});
    app.update(msg::SaveDockProfile{"My Layout"});
    ASSERT_TRUE(app.dock.pane_of(PanelId::Layers));
    app.update(msg::DockClosePane{*app.dock.pane_of(PanelId::Layers)});
    app.update(msg::SaveDockProfile{"My Layout"});
    // One profile of the name, moved to the end, with the panels docked now.
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"Other", "My Layout"}));
    const AppSettings now = saved();  // kept: the reference below must not outlive it
    const auto& panels = now.dock_profiles.back().visible_panels;
    EXPECT_EQ(std::count(panels.begin(), panels.end(), "Layers"), 0);
    EXPECT_EQ(std::count(panels.begin(), panels.end(), "Canvas"), 1);
    EXPECT_EQ(app.active_dock_profile, "My Layout");
    EXPECT_TRUE(app.new_dock_profile_name.empty());

    // Blank names change nothing.
    app.update(msg::SaveDockProfile{" \t"});
    app.update(msg::RenameDockProfile{"Other", "\xC2\xA0"});
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"Other", "My Layout"}));

    // A rename onto another profile's name is refused with a word, so that
    // deleting that name later cannot take both; its own name is no clash.
    app.update(msg::RenameDockProfile{"My Layout", " Other"});
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"Other", "My Layout"}));
    EXPECT_EQ(app.active_dock_profile, "My Layout");
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "A dock profile named Other already exists");
    EXPECT_TRUE(app.status_message->warning);
    app.update(msg::RenameDockProfile{"My Layout", "My Layout "});
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"Other", "My Layout"}));
    app.update(msg::DeleteDockProfile{"Other"});
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"My Layout"}));
    app.update(msg::DeleteDockProfile{"My Layout"});
    EXPECT_TRUE(saved().dock_profiles.empty());
    EXPECT_FALSE(app.active_dock_profile);

    // Applying: the default dock with the listed panels shown; a title that
    // names no panel is skipped. The dock it gives is kept for the next start.
    app.settings.dock_profiles = {{"Odd", {"Script", "No Such Panel", "Layers"}, 0, 0, 0, 0, 0}};
    std::filesystem::remove(settings_file());
    app.update(msg::ApplyDockProfile{"odd"});  // names match exactly
    EXPECT_FALSE(app.active_dock_profile);
    EXPECT_FALSE(std::filesystem::exists(settings_file()));
    app.update(msg::ApplyDockProfile{"Odd"});
    EXPECT_TRUE(app.dock.is_docked(PanelId::Script));
    EXPECT_TRUE(app.dock.is_docked(PanelId::Layers));
    EXPECT_TRUE(app.dock.is_docked(PanelId::Brushes));  // from the default layout
    EXPECT_TRUE(app.dock.panels_are_unique());
    EXPECT_EQ(app.active_dock_profile, "Odd");
    EXPECT_EQ(saved().panel_layout.dock_layout, app.dock.to_persisted());
    EXPECT_TRUE(make_app().dock.is_docked(PanelId::Script));
}

TEST_F(AppSettingsFile, RenameFieldAndDialogState) {
    App app = make_app();
    app.update(msg::SaveDockProfile{"A"});
    app.update(msg::SaveDockProfile{"B"});
    app.update(msg::StartDockProfileRename{"B"});
    EXPECT_EQ(app.dock_profile_rename, 1u);
    EXPECT_EQ(app.dock_profile_rename_text, "B");
    app.update(msg::SetDockProfileRenameText{"   "});
    app.update(msg::ConfirmDockProfileRename{});  // blank: unchanged, rename over
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(app.dock_profile_rename);
    // The other profile's name is refused and stays in the open field.
    app.update(msg::StartDockProfileRename{"B"});
    app.update(msg::SetDockProfileRenameText{"A"});
    app.update(msg::ConfirmDockProfileRename{});
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(app.dock_profile_rename, 1u);
    EXPECT_EQ(app.dock_profile_rename_text, "A");
    app.update(msg::SetDockProfileRenameText{" C "});
    app.update(msg::ConfirmDockProfileRename{});
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(app.active_dock_profile, "C");
    EXPECT_TRUE(app.dock_profile_rename_text.empty());

    app.dialog_offset = {5.0f, 5.0f};
    app.update(msg::OpenDockProfiles{});
    EXPECT_TRUE(app.dock_profiles_open);
    EXPECT_EQ(app.dialog_offset, (std::pair{0.0f, 0.0f}));
    app.update(msg::StartDockProfileRename{"A"});
    app.update(msg::CloseDockProfiles{});
    EXPECT_FALSE(app.dock_profiles_open);
    EXPECT_FALSE(app.dock_profile_rename);
}

TEST_F(AppSettingsFile, SavingAProfileLeavesTheOpenDialogOpen) {
    App app = make_app();
    app.open_dialog = DialogKind::Curves;
    app.update(msg::SaveDockProfile{"While Curves"});
    EXPECT_EQ(app.open_dialog, DialogKind::Curves);
    EXPECT_EQ(profile_names(saved()), (std::vector<std::string>{"While Curves"}));
}
