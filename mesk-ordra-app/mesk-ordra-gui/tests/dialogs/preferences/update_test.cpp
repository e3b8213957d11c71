// The Preferences dialog in the running application: each control is taken
// from the dialog as the window shows it, its message is fed back, and
// settings.json is read as the next start would read it.
#include "settings/settings_test_support.hpp"
#include "test_support.hpp"

#include "dialogs/hosting.hpp"
#include "dock/dock_state.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text_input.hpp>

#include <functional>
#include <map>

using namespace mesk;
using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

using PreferencesInTheApp = ScratchHome;

App preferences_open() {
    App app = boot();
    app.open_dialog = DialogKind::Preferences;
    return app;
}

ui::Element dialog_of(const App& app) {
    auto layer = dialogs::dialog_layer(app);
    return layer ? std::move(*layer) : ui::Element();
}

AppSettings saved() {
    LoadedSettings loaded = load_settings_from(settings_path());
    EXPECT_FALSE(loaded.warning) << *loaded.warning;
    return loaded.settings;
}

std::string label_of(const ui::Button* b) { return ui::text_content(b->child_elements()[0]); }

// Presses the n-th button of that label in the dialog as it is now.
void press(App& app, std::string_view label, std::size_t nth = 0) {
    const ui::Element view = dialog_of(app);
    for (const ui::Button* b : ui::find_all<ui::Button>(view))
        if (label_of(b) == label && nth-- == 0) {
            ASSERT_TRUE(b->message()) << label;
            app.update(*b->message());
            return;
        }
    FAIL() << "no button " << label;
}

// The check box of the row titled `title` (the title may be cut short).
const ui::Checkbox* check_box(const ui::Element& view, std::string_view title) {
    for (const ui::Row* row : ui::find_all<ui::Row>(view)) {
        const auto kids = row->child_elements();
        if (kids.size() != 2) continue;
        const auto boxes = ui::find_all<ui::Checkbox>(kids[0]);
        if (boxes.size() == 1 && ui::text_content(kids[1]).starts_with(title)) return boxes[0];
    }
    ADD_FAILURE() << "no check row " << title;
    return nullptr;
}

// Clicks the check box of that row.
void check(App& app, std::string_view title) {
    const ui::Element view = dialog_of(app);
    const ui::Checkbox* box = check_box(view, title);
    ASSERT_TRUE(box && box->toggle_message()) << title;
    app.update(*box->toggle_message());
}

bool checked(const App& app, std::string_view title) {
    const ui::Element view = dialog_of(app);
    const ui::Checkbox* box = check_box(view, title);
    return box && box->is_checked();
}

void show_page(App& app, std::string_view tab) { press(app, tab); }

TEST_F(PreferencesInTheApp, EveryControlChangesItsSettingAndWritesTheFileAtOnce) {
    App app = preferences_open();
    struct Step {
        std::string tab;
        std::function<void(App&)> act;
        std::function<bool(const AppSettings&)> saved_ok;
    };
    const std::vector<Step> steps{
        {"General", [](App& a) { press(a, "Breeze Light"); },
         [](const AppSettings& s) { return s.theme_preset == ThemePreset{7}; }},
        {"General", [](App& a) { check(a, "Native window decorations"); },
         [](const AppSettings& s) { return s.show_native_decorations; }},
        {"General", [](App& a) { check(a, "Debug mode"); }, [](const AppSettings& s) { return s.debug_mode; }},
        {"Typography", [](App& a) { press(a, "Monospace"); },
         [](const AppSettings& s) { return s.ui_font_family == "Monospace"; }},
        {"Typography", [](App& a) { press(a, "Bold"); }, [](const AppSettings& s) { return s.ui_font_weight == "Bold"; }},
        {"Typography", [](App& a) { press(a, "16"); }, [](const AppSettings& s) { return s.ui_font_size == 16.0f; }},
        {"Typography", [](App& a) { press(a, "13", 1); },
         [](const AppSettings& s) { return s.panel_font_size == 13.0f && s.ui_font_size == 16.0f; }},
        {"Canvas", [](App& a) { press(a, "Black"); }, [](const AppSettings& s) { return s.canvas_bg == 2; }},
        {"Canvas", [](App& a) { press(a, "Off"); }, [](const AppSettings& s) { return s.auto_save_interval == 0u; }},
        {"Canvas", [](App& a) { check(a, "Show layer names"); }, [](const AppSettings& s) { return s.show_layer_names; }},
        {"Canvas", [](App& a) { check(a, "Anti-aliasing"); },
         [](const AppSettings& s) { return !s.tool_settings.selection_anti_alias; }},
        {"Canvas", [](App& a) { check(a, "Invert scroll"); }, [](const AppSettings& s) { return s.scroll_invert; }},
        {"Canvas", [](App& a) { press(a, "Max (100%)"); },
         [](const AppSettings& s) { return s.tool_settings.brush_velocity_amount == 1.0f; }},
        {"AI & Vision", [](App& a) { check(a, "Auto-connect"); }, [](const AppSettings& s) { return !s.ai_auto_connect; }},
        {"Performance", [](App& a) { check(a, "Pressure sensitivity"); },
         [](const AppSettings& s) { return !s.pressure_sensitivity; }},
    };
    for (const Step& step : steps) {
        show_page(app, step.tab);
        std::filesystem::remove(settings_file());
        step.act(app);
        ASSERT_TRUE(std::filesystem::exists(settings_file()));
        const AppSettings s = saved();
        EXPECT_TRUE(step.saved_ok(s));
        EXPECT_EQ(s, app.settings);
        EXPECT_EQ(app.open_dialog, DialogKind::Preferences);
    }
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset{7});
    // The live tool state follows the intensity too.
    EXPECT_EQ(app.tool_state.brush_velocity_amount, 1.0f);

    // A restart reads every one of them back, and the window takes them.
    const App again = boot();
    EXPECT_EQ(again.settings, app.settings);
    EXPECT_EQ(current_theme_preset(again.theme), ThemePreset{7});
    EXPECT_EQ(again.tool_state.brush_velocity_amount, 1.0f);
}

TEST_F(PreferencesInTheApp, TheServerFieldsStoreEachEditAsTyped) {
    App app = preferences_open();
    app.settings.comfy_url.clear();
    show_page(app, "AI & Vision");
    auto field = [&](std::size_t i) { return ui::find_all<ui::TextInput>(dialog_of(app))[i]->message_for_input("h"); };
    app.update(*field(0));
    EXPECT_EQ(saved().comfy_url, "h");
    app.update(*ui::find_all<ui::TextInput>(dialog_of(app))[1]->message_for_input(" not a url "));
    EXPECT_EQ(saved().ai_server_url, " not a url ");
    EXPECT_EQ(ui::find_all<ui::TextInput>(dialog_of(app))[0]->value(), "h");
}

TEST_F(PreferencesInTheApp, TheTwoVelocityRowsEditOneSetting) {
    App app = preferences_open();
    show_page(app, "Canvas");
    ASSERT_FALSE(checked(app, "Speed Dynamics"));
    check(app, "Speed Dynamics");
    EXPECT_TRUE(saved().tool_settings.brush_velocity_pressure);
    show_page(app, "Performance");
    EXPECT_TRUE(checked(app, "Mouse Speed Dynamics"));
    check(app, "Mouse Speed Dynamics");
    EXPECT_FALSE(saved().tool_settings.brush_velocity_pressure);
    show_page(app, "Canvas");
    EXPECT_FALSE(checked(app, "Speed Dynamics"));
}

TEST_F(PreferencesInTheApp, ResetDefaultsKeepsTheThemeAndTheSavedDockAndDropsTheProfiles) {
    App app = preferences_open();
    press(app, "Breeze Light");
    app.update(msg::WindowResized{1400.0f, 900.0f});
    ASSERT_TRUE(app.dock.pane_of(PanelId::Filters));
    app.update(msg::DockClosePane{*app.dock.pane_of(PanelId::Filters)});
    app.update(msg::SaveDockProfile{"Mine"});
    ASSERT_EQ(saved().dock_profiles.size(), 1u);
    show_page(app, "Typography");
    press(app, "Serif");
    press(app, "SemiBold");
    press(app, "18");
    press(app, "16", 1);
    const PersistedDockLayout dock_layout = app.settings.panel_layout.dock_layout;
    ASSERT_TRUE(dock_layout.tree);

    press(app, "Reset Defaults");
    const AppSettings s = saved();
    EXPECT_EQ(s.theme_preset, ThemePreset{7});
    EXPECT_EQ(s.panel_layout.dock_layout, dock_layout);
    EXPECT_TRUE(s.dock_profiles.empty());
    EXPECT_EQ(s.ui_font_family, "System Default");
    EXPECT_EQ(s.ui_font_weight, "Medium");
    EXPECT_EQ(s.ui_font_size, 14.0f);
    EXPECT_EQ(s.panel_font_size, 12.0f);
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset{7});
    // The dialog stays open on its page and shows the defaults.
    EXPECT_EQ(app.open_dialog, DialogKind::Preferences);
    EXPECT_EQ(app.preferences_tab, 1u);
    EXPECT_NE(ui::text_content(dialog_of(app)).find("Current: 14 px"), std::string::npos);
}

TEST_F(PreferencesInTheApp, TheDialogReopensOnThePageShownLastAndCloseEndsIt) {
    App app = preferences_open();
    EXPECT_EQ(app.preferences_tab, 0u);
    show_page(app, "Shortcuts");
    press(app, "Close");
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(dialogs::dialog_layer(app));
    app.open_dialog = DialogKind::Preferences;
    EXPECT_NE(ui::text_content(dialog_of(app)).find("Keyboard Shortcuts Reference"), std::string::npos);
    // The page is not a setting: a new start shows General.
    EXPECT_EQ(boot().preferences_tab, 0u);
}

TEST_F(PreferencesInTheApp, ASettingThatCannotBeWrittenIsShownInTheWindow) {
    App app = preferences_open();
    // A file where the settings folder should be: nothing can be written.
    std::filesystem::remove_all(home_ / ".mesk");
    write_file_text(home_ / ".mesk", "not a folder");
    app.status_message.reset();
    app.update(msg::ToggleDebugMode{});
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_TRUE(app.status_message->text.starts_with("Settings not saved: ")) << app.status_message->text;
    EXPECT_TRUE(app.settings.debug_mode);  // the change stays for the next save
    // Once the folder can be made again, the next change is written and
    // says nothing.
    std::filesystem::remove(home_ / ".mesk");
    app.status_message.reset();
    app.update(msg::ToggleDebugMode{});
    EXPECT_FALSE(app.status_message);
    EXPECT_FALSE(saved().debug_mode);
}

// A text size set here fits the dock again for the area the larger bars
// around it leave (the splits made for the old text cut the panels), and
// keeps that layout.
TEST_F(PreferencesInTheApp, ATextSizeFitsTheDockAgainAndKeepsThatLayout) {
    const auto started = [](auto set) {
        App app = boot();
        app.dock = DockState::default_layout();
        set(app.settings);
        app.update(msg::WindowResized{1280, 800});
        return app;
    };
    struct Case {
        const char* name;
        ui::Msg message;
        void (*set)(AppSettings&);
    };
    for (const Case& c :
         {Case{"interface 24", msg::SetUiFontSize{24.0f}, [](AppSettings& s) { s.ui_font_size = 24; }},
          Case{"panels 24", msg::SetPanelFontSize{24.0f}, [](AppSettings& s) { s.panel_font_size = 24; }}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settings_path());
        App app = started([](AppSettings&) {});
        app.update(ui::Msg(c.message));
        const App fresh = started(c.set);
        ASSERT_EQ(app.dock.last_viewport, fresh.dock.last_viewport);
        // The dock is laid out for the area the new bars leave, and the next
        // start shows that layout.
        EXPECT_EQ(saved().panel_layout.dock_layout, app.settings.panel_layout.dock_layout);
    }
}

// The splits of a dock tree: each split's ratio by its id, and the split
// whose first side is a panel's pane.
void collect_splits(const ui::PaneNode& node, std::map<ui::SplitId, float>& ratios) {
    if (!node.is_split) return;
    ratios[node.split] = node.ratio;
    collect_splits(*node.first, ratios);
    collect_splits(*node.second, ratios);
}

std::map<ui::SplitId, float> split_ratios(const DockState& dock) {
    std::map<ui::SplitId, float> ratios;
    collect_splits(dock.grid.layout().root(), ratios);
    return ratios;
}

// The split right over a panel's pane (its nearest split), found by side.
std::optional<ui::SplitId> split_over(const ui::PaneNode& node, ui::PaneId pane) {
    if (!node.is_split) return std::nullopt;
    for (const ui::PaneNode* side : {node.first.get(), node.second.get()})
        if (!side->is_split && side->pane == pane) return node.split;
    if (auto in_first = split_over(*node.first, pane)) return in_first;
    return split_over(*node.second, pane);
}

// A divider the user dragged keeps its proportion when the text size
// changes, unless that would cut a panel; every other split is fitted
// again as a fresh start at that size would fit it.
TEST_F(PreferencesInTheApp, ATextSizeKeepsTheDividersTheUserDraggedWhereNoPanelIsCut) {
    const auto started = [](float ui_font) {
        App app = boot();
        app.dock = DockState::default_layout();
        app.settings.ui_font_size = ui_font;
        app.update(msg::WindowResized{1280, 800});
        return app;
    };
    struct Case {
        const char* name;
        PanelId panel;  // the divider next to this panel is dragged
        float to;       // this far down its split's area; 0: the upper side at its least
        bool kept;
    };
    // Brushes and Tool Settings over Filters at their least, kept in the
    // lower area of the larger text, would be cut.
    for (const Case& c : {Case{"Color Palette 330 px high", PanelId::ColorPicker, 330.0f, true},
                          Case{"Brushes and Tool Settings at their least", PanelId::Filters, 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        App app = started(14.0f);
        const auto pane = app.dock.pane_of(c.panel);
        ASSERT_TRUE(pane);
        const auto split = split_over(app.dock.grid.layout().root(), *pane);
        ASSERT_TRUE(split);
        const ui::Size area = *app.dock.last_viewport;
        const auto region = app.dock.grid.layout().split_regions(area, dock::kPaneGap).at(*split).area;
        const ui::PaneNode* node = app.dock.grid.layout().find_split(*split);
        ASSERT_TRUE(node);
        const float least =
            dock::subtree_size_limits(*node->first, ui::SplitAxis::Horizontal, app.dock.grid.panes()).min;
        app.update(msg::DockSplitDragged{*split, (c.to > 0 ? c.to : least + 2.0f) / region.height});
        const float dragged = split_ratios(app.dock).at(*split);
        ASSERT_NE(dragged, split_ratios(started(14.0f).dock).at(*split));

        app.update(msg::SetUiFontSize{24.0f});
        const App fresh = started(24.0f);
        ASSERT_EQ(app.dock.last_viewport, fresh.dock.last_viewport);
        const auto ratios = split_ratios(app.dock);
        for (const auto& [id, ratio] : split_ratios(fresh.dock)) {
            if (id == *split && c.kept) EXPECT_NEAR(ratios.at(id), dragged, 1e-4f);
            else EXPECT_NEAR(ratios.at(id), ratio, 1e-4f) << "split " << id;
        }
        // No docked panel is cut under its least size.
        for (const auto& [id, rect] : app.dock.pane_rects(*app.dock.last_viewport)) {
            const dock::PanelSizeLimits limits = dock::panel_size_limits(app.dock.panel_at(id));
            EXPECT_GE(rect.height + 0.5f, limits.height.min) << title(app.dock.panel_at(id));
            EXPECT_GE(rect.width + 0.5f, limits.width.min) << title(app.dock.panel_at(id));
        }
        EXPECT_EQ(saved().panel_layout.dock_layout, app.settings.panel_layout.dock_layout);
    }
}

}  // namespace
