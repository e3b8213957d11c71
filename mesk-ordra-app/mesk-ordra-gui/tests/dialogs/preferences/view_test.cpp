// The Preferences dialog's view: the tabs and pages, which option each
// stored value selects, the text sizes, the notes and the preview line.
#include "../dialog_picture.hpp"
#include "view_finders.hpp"
#include "dialogs/preferences/view.hpp"
#include "messages/dialogs.hpp"
#include "messages/preferences.hpp"
#include "messages/tool_settings.hpp"
#include "settings/app_settings.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <cmath>
#include <functional>
#include <limits>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace prefs = mesk::ordra_gui::dialogs::preferences;

namespace {

// view_of hands this palette to the view and selected() compares fills with its accent, so both
// must use the same one. It stays preset 0 even where a case stores theme 7 or 14: the stored
// preset decides which theme button is chosen, while the accent that marks it comes from here.
const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// Builds the dialog from settings alone, with no App behind it, so pressing a control changes
// nothing: a test reads the message a control carries, and needs a new view after it changes the
// settings. A null system_family means that no family is registered for the system default.
ui::Element view_of(const AppSettings& s, std::size_t page, bool opengl = false,
                    const std::string* system_family = nullptr) {
    return prefs::view({s, kPalette, page, 0.0f, 0.0f, system_family, opengl});
}

// The label is the text inside the button's first child, so a button must have a child before it
// is passed here.
std::string label_of(const ui::Button* b) { return ui::text_content(b->child_elements()[0]); }

// The buttons drawn as chosen (accent fill at rest), but Close, which is
// always on the accent.
std::vector<std::string> selected(const ui::Element& view) {
    std::vector<std::string> out;
    // The labels come out in the order the buttons are found, and the tabs are found first. With
    // default settings page 1 gives Typography, System Default, Medium, 14, 12, where 14 is from
    // the title size row and 12 from the panel size row.
    for (const ui::Button* b : ui::find_all<ui::Button>(view)) {
        const ui::ButtonStyle rest = b->style_for(ui::ButtonStatus::Active);
        if (rest.background == kPalette.accent && label_of(b) != "Close") out.push_back(label_of(b));
    }
    return out;
}

using mesk::ordra_gui::test::text_named;

bool shows(const ui::Element& view, std::string_view content) { return text_named(view, content) != nullptr; }

// The position of a name is its page number, and the number of names marks where the valid pages
// end. A tab added or moved in the dialog has to be changed here at the same place.
const std::vector<std::string> kTabs{"General", "Typography", "Canvas", "AI & Vision", "Shortcuts", "Performance"};

TEST(PreferencesDialog, EachTabShowsItsPageAndAPageOutOfRangeShowsGeneralWithNoTab) {
    struct Case {
        std::size_t page;
        std::string heading;
        // The tab that must be drawn as chosen; nullopt when the page number belongs to no tab.
        std::optional<std::string> tab;
    };
    const AppSettings s;
    // Page 6 is the first number past the six tabs and std::size_t(-1) the largest one there is,
    // so both ends of the invalid range are tried. Both must show the General page's heading.
    for (const Case& c : {Case{0, "Application Theme", "General"}, Case{1, "Font Family", "Typography"},
                          Case{2, "Canvas Background", "Canvas"}, Case{3, "ComfyUI Server Endpoint", "AI & Vision"},
                          Case{4, "Keyboard Shortcuts Reference", "Shortcuts"},
                          Case{5, "Input Hardware", "Performance"}, Case{6, "Application Theme", std::nullopt},
                          Case{std::size_t(-1), "Application Theme", std::nullopt}}) {
        SCOPED_TRACE(c.page);
        const ui::Element view = view_of(s, c.page);
        EXPECT_TRUE(shows(view, c.heading));
        EXPECT_TRUE(shows(view, "Preferences"));  // the title bar
        // The six tabs come first and select their page.
        const auto buttons = ui::find_all<ui::Button>(view);
        // Six tabs and the two footer buttons make eight; with fewer, the indexes used below for
        // the tabs and the footer would overlap or leave the list.
        ASSERT_GE(buttons.size(), 8u);
        for (std::size_t i = 0; i < kTabs.size(); ++i) {
            EXPECT_EQ(label_of(buttons[i]), kTabs[i]);
            EXPECT_EQ(buttons[i]->message()->as<msg::SelectPreferencesTab>()->page, i);
            // The same test for a chosen button as in selected(): its fill at rest is the accent.
            const bool chosen = buttons[i]->style_for(ui::ButtonStatus::Active).background == kPalette.accent;
            // An empty optional equals no string, so for pages 6 and std::size_t(-1) this demands
            // that each of the six tabs is unchosen.
            EXPECT_EQ(chosen, c.tab == kTabs[i]) << kTabs[i];
        }
        // The footer closes the page list.
        EXPECT_EQ(label_of(buttons[buttons.size() - 2]), "Reset Defaults");
        EXPECT_TRUE(buttons[buttons.size() - 2]->message()->as<msg::ResetPreferences>());
        EXPECT_EQ(label_of(buttons.back()), "Close");
        EXPECT_TRUE(buttons.back()->message()->as<msg::CloseDialog>());
        // The pages out of range are left out, as their pictures would only repeat the General
        // page. The page number keeps the six file names apart.
        if (c.page < kTabs.size())
            test::write_dialog_picture(view, {900, 640}, "preferences-" + std::to_string(c.page));
    }
}

TEST(PreferencesDialog, AStoredValueSelectsTheOptionItMatchesOrNone) {
    struct Case {
        std::string what;
        std::size_t page;
        // Changes only what the case is about; the other rows of the page keep their default
        // choice, which therefore stands in the wanted list too, such as Checker and 5 min on page
        // 2.
        std::function<void(AppSettings&)> set;
        std::vector<std::string> chosen;  // the chosen buttons of the page, tabs aside
    };
    // Sizes match with a small tolerance: 14.05 still selects 14, but 14.5 selects nothing. The
    // velocity amount goes to the nearest step within reach: 0.6 is 0.1 from 0.5 and 0.15 from
    // 0.75, so Medium; 0.65 is the other way round, so High; 0.625 is 0.125 from both and selects
    // neither. An interval of 15 or a script limit of 45 s has no button, so its row shows no
    // choice.
    const std::vector<Case> cases{
        {"defaults, typography", 1, [](AppSettings&) {}, {"System Default", "Medium", "14", "12"}},
        {"title 14.05", 1, [](AppSettings& s) { s.ui_font_size = 14.05f; }, {"System Default", "Medium", "14", "12"}},
        {"title 14.5", 1, [](AppSettings& s) { s.ui_font_size = 14.5f; }, {"System Default", "Medium", "12"}},
        {"title 11, panel 16",
         1,
         [](AppSettings& s) {
             s.ui_font_size = 11.0f;
             s.panel_font_size = 16.0f;
         },
         {"System Default", "Medium", "11", "16"}},
        {"not finite sizes",
         1,
         [](AppSettings& s) {
             // NaN and infinity must match no size button, so both size rows are left without a
             // choice while the family and weight rows keep theirs.
             s.ui_font_size = std::numeric_limits<float>::quiet_NaN();
             s.panel_font_size = std::numeric_limits<float>::infinity();
         },
         {"System Default", "Medium"}},
        {"family and weight compared exactly",
         1,
         [](AppSettings& s) {
             // The lower case "serif" is not the option "Serif", so the family row has no choice,
             // while "Bold" matches its button exactly.
             s.ui_font_family = "serif";
             s.ui_font_weight = "Bold";
         },
         {"Bold", "14", "12"}},
        {"amount 0.6",
         2,
         [](AppSettings& s) { s.tool_settings.brush_velocity_amount = 0.6f; },
         {"Checker", "5 min", "Medium (50%)"}},
        {"amount 0.65",
         2,
         [](AppSettings& s) { s.tool_settings.brush_velocity_amount = 0.65f; },
         {"Checker", "5 min", "High (75%)"}},
        {"amount 0.625",
         2,
         [](AppSettings& s) { s.tool_settings.brush_velocity_amount = 0.625f; },
         {"Checker", "5 min"}},
        {"grey, off",
         2,
         [](AppSettings& s) {
             s.canvas_bg = 3;
             s.auto_save_interval = 0;
             s.tool_settings.brush_velocity_amount = 1.0f;
         },
         {"Grey", "Off", "Max (100%)"}},
        {"background 9, interval 15",
         2,
         [](AppSettings& s) {
             // Neither value has a button, so only the intensity row still has a choice.
             s.canvas_bg = 9;
             s.auto_save_interval = 15;
         },
         {"Medium (50%)"}},
        {"theme 7", 0, [](AppSettings& s) { s.theme_preset = ThemePreset{7}; }, {"Breeze Light"}},
        {"theme 14", 0, [](AppSettings& s) { s.theme_preset = ThemePreset{14}; }, {"KDE Neutral"}},
        {"performance amount 0.25",
         5,
         [](AppSettings& s) { s.tool_settings.brush_velocity_amount = 0.25f; },
         {"Low (25%)", "30 s"}},
        {"script limit 2 min", 5, [](AppSettings& s) { s.script_time_limit = 120; }, {"Medium (50%)", "2 min"}},
        {"script limit 45 s", 5, [](AppSettings& s) { s.script_time_limit = 45; }, {"Medium (50%)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings s;
        c.set(s);
        // The page's own tab is on the accent as well and is found before the page's options, so
        // it leads the wanted list. The comparison covers order and count: an extra chosen button
        // fails the case just as a missing one does.
        std::vector<std::string> want{kTabs[c.page]};
        want.insert(want.end(), c.chosen.begin(), c.chosen.end());
        EXPECT_EQ(selected(view_of(s, c.page)), want);
    }
}

TEST(PreferencesDialog, OptionButtonsSendTheirValues) {
    const AppSettings s;
    struct Case {
        std::size_t page;
        std::string label;
        std::function<bool(const ui::Msg&)> sends;
    };
    // The units differ by page: "20 min" on the Canvas page sends 20, as the interval is kept in
    // minutes, but "5 min" on the Performance page sends 300, as the script limit is kept in
    // seconds. The page number matters for this reason too, since "5 min" is an option on both
    // pages.
    const std::vector<Case> cases{
        {0, "AMOLED", [](const ui::Msg& m) { return m.as<msg::SetThemePreset>()->preset == 3; }},
        {0, "KDE Orange", [](const ui::Msg& m) { return m.as<msg::SetThemePreset>()->preset == 12; }},
        {1, "Monospace", [](const ui::Msg& m) { return m.as<msg::SetUiFontFamily>()->text == "Monospace"; }},
        {1, "SemiBold", [](const ui::Msg& m) { return m.as<msg::SetUiFontWeight>()->text == "SemiBold"; }},
        {1, "18", [](const ui::Msg& m) { return m.as<msg::SetUiFontSize>()->value == 18.0f; }},
        {2, "Black", [](const ui::Msg& m) { return m.as<msg::SetCanvasBg>()->value == 2; }},
        {2, "20 min", [](const ui::Msg& m) { return m.as<msg::SetAutoSaveInterval>()->value == 20u; }},
        {2, "Off", [](const ui::Msg& m) { return m.as<msg::SetAutoSaveInterval>()->value == 0u; }},
        {5, "High (75%)", [](const ui::Msg& m) { return m.as<msg::SetBrushVelocityAmount>()->value == 0.75f; }},
        {5, "10 s", [](const ui::Msg& m) { return m.as<msg::SetScriptTimeLimit>()->seconds == 10u; }},
        {5, "5 min", [](const ui::Msg& m) { return m.as<msg::SetScriptTimeLimit>()->seconds == 300u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ui::Element view = view_of(s, c.page);
        // Finding a button by its label is enough only where the label occurs once on the page; 12
        // does not, so it is counted separately below.
        const ui::Button* b = ui::find_button(view, c.label);
        ASSERT_TRUE(b && b->message());
        EXPECT_TRUE(c.sends(*b->message()));
    }
    // 12 stands in both size rows; each sends its own message.
    const ui::Element typography = view_of(s, 1);
    int title = 0, panel = 0;
    // The message type tells the two rows apart: a 12 that sends SetUiFontSize counts for the
    // title row, another one for the panel row. Two rows wired to the same message would give 2
    // and 0 instead of 1 and 1.
    for (const ui::Button* b : ui::find_all<ui::Button>(typography))
        if (label_of(b) == "12") (b->message()->as<msg::SetUiFontSize>() ? title : panel) += 1;
    EXPECT_EQ(title, 1);
    EXPECT_EQ(panel, 1);
}

TEST(PreferencesDialog, TextsAreSizedFromTheFontSettingsWithTheirFloors) {
    struct Case {
        float ui, panel;
        prefs::TextSizes want;
    };
    // NaN fails every ordered comparison, so a floor made by comparing could let it through. The
    // last case demands the same sizes for NaN and minus infinity as for 11 and 12, which lie
    // under the floors.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first two wanted sizes are the stored ones, but at least 14 and 13; the third is one
    // more than the larger of those two. So 16 / 18 gives 16, 18, 19, and 18 / 13 gives 18, 13,
    // 19.
    for (const Case& c : {Case{11, 12, {14, 13, 15}}, Case{14, 12, {14, 13, 15}}, Case{16, 18, {16, 18, 19}},
                          Case{18, 13, {18, 13, 19}}, Case{nan, -std::numeric_limits<float>::infinity(), {14, 13, 15}}}) {
        SCOPED_TRACE(testing::Message() << c.ui << " / " << c.panel);
        const prefs::TextSizes z = prefs::text_sizes(c.ui, c.panel);
        EXPECT_EQ(z.s, c.want.s);
        EXPECT_EQ(z.p, c.want.p);
        EXPECT_EQ(z.h, c.want.h);

        AppSettings s;
        s.ui_font_size = c.ui;
        s.panel_font_size = c.panel;
        const ui::Element view = view_of(s, 1);
        auto size_of = [&](std::string_view content) { return text_named(view, content)->text_size().value(); };
        // From here the view is held against what text_sizes returned, not against fixed numbers,
        // so the dialog has to draw with the sizes that function gives.
        EXPECT_EQ(size_of("Sample Panel Title"), z.s + 1);
        EXPECT_EQ(size_of("Panel Section Heading"), z.h);
        EXPECT_EQ(size_of("Font Family"), z.h);
        EXPECT_EQ(size_of("Small caption / tool hint text rendering in active font weight"), z.p - 1);
        EXPECT_EQ(size_of("Reset Defaults"), z.s);
        EXPECT_EQ(size_of("Typography"), z.s - 1);
        // The square sign does not follow the font settings: it is 8 in each case.
        EXPECT_EQ(size_of("\u25A0"), 8.0f);
    }
    // The "Current:" lines show the stored value, not the floor.
    AppSettings s;
    // Both values lie under their floors of 14 and 13, so a line showing the size in use would
    // read 14 px or 13 px. 12.4 also shows that the fraction is dropped from the text.
    s.ui_font_size = 11.0f;
    s.panel_font_size = 12.4f;
    const ui::Element view = view_of(s, 1);
    EXPECT_TRUE(shows(view, "Current: 11 px"));
    EXPECT_TRUE(shows(view, "Current: 12 px"));
}

TEST(PreferencesDialog, TheCanvasNotesFollowTheStoredValues) {
    struct Case {
        std::uint8_t bg;
        std::uint32_t minutes;
        std::string bg_note;
        std::string interval_note;
    };
    // The wanted note is put together from the minutes and this ending; an interval of 0 has a
    // text of its own without it.
    const std::string stored = "; automatic saving is not available yet";
    for (const Case& c : {Case{0, 0, "Transparent areas show as a grey/white checkerboard", "Auto-save is disabled"},
                          Case{3, 15, "Canvas backdrop is medium grey", "The interval of 15 minutes is stored" + stored},
                          Case{1, 5, "Canvas backdrop is solid white", "The interval of 5 minutes is stored" + stored},
                          Case{9, 30, "", "The interval of 30 minutes is stored" + stored}}) {
        SCOPED_TRACE(c.interval_note);
        AppSettings s;
        s.canvas_bg = c.bg;
        s.auto_save_interval = c.minutes;
        const ui::Element view = view_of(s, 2);
        const ui::Text* heading = text_named(view, "Canvas Background");
        ASSERT_TRUE(heading);
        EXPECT_TRUE(shows(view, c.bg_note));
        EXPECT_TRUE(shows(view, c.interval_note));
        // The font sizes are left at their defaults here, so the 12 comes from the title size of
        // 14; another default would change this number.
        EXPECT_EQ(text_named(view, c.interval_note)->text_size(), 12.0f);  // S - 2
        // Nothing claims that documents are saved on a timer.
        EXPECT_EQ(ui::text_content(view).find("saved automatically"), std::string::npos);
    }
}

TEST(PreferencesDialog, ThePreviewNamesTheFamilyAndTheOneItStandsFor) {
    const std::string cantarell = "Cantarell";
    struct Case {
        std::string family;
        const std::string* registered;
        std::string line;
    };
    // The weight and the size are those of default settings, since the cases change only the
    // family.
    const std::string rest = "  \u00B7  Weight: Medium  \u00B7  Base Size: 14px";
    // The name in brackets differs from the family only for System Default: it is the registered
    // family, or Ordra Default when there is none. Any other family is repeated there, even while
    // Cantarell is registered, and even if it is no option of the dialog, like Comic Note.
    for (const Case& c : {Case{"System Default", nullptr, "Family: System Default (Ordra Default)" + rest},
                          Case{"System Default", &cantarell, "Family: System Default (Cantarell)" + rest},
                          Case{"Comic Note", &cantarell, "Family: Comic Note (Comic Note)" + rest},
                          Case{"Serif", nullptr, "Family: Serif (Serif)" + rest}}) {
        SCOPED_TRACE(c.line);
        AppSettings s;
        s.ui_font_family = c.family;
        const ui::Element view = view_of(s, 1, false, c.registered);
        const ui::Text* line = text_named(view, c.line);
        ASSERT_TRUE(line);
        // The default panel size of 12 is raised to its floor of 13.
        EXPECT_EQ(line->text_size(), 13.0f);  // P
        // Every text of the dialog is in the interface font of the settings.
        EXPECT_EQ(line->text_font(), s.ui_font());
        EXPECT_EQ(text_named(view, "Sample Panel Title")->text_font(), s.ui_font());
    }
}

TEST(PreferencesDialog, BothVelocityRowsShowOneSettingAndSendItsInverse) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        AppSettings s;
        s.tool_settings.brush_velocity_pressure = on;
        for (std::size_t page : {std::size_t{2}, std::size_t{5}}) {
            const ui::Element view = view_of(s, page);
            EXPECT_TRUE(shows(view, "Dynamics Intensity (Low / Medium / High / Max)"));
            const ui::Checkbox* velocity = nullptr;
            const auto boxes = ui::find_all<ui::Checkbox>(view);
            // The velocity row is the last check row of either page.
            ASSERT_FALSE(boxes.empty());
            // Taken by position, so a check row added below the velocity row on either page would
            // make this test read the wrong box.
            velocity = boxes.back();
            EXPECT_EQ(velocity->is_checked(), on);
            const auto sent = velocity->toggle_message();
            ASSERT_TRUE(sent && sent->as<msg::SetBrushVelocityPressure>());
            // The message carries the new value itself, so the inverse has to be worked out when
            // the view is built: a box that is on sends false. The toggles of the General page
            // carry no value.
            EXPECT_EQ(sent->as<msg::SetBrushVelocityPressure>()->value, !on);
        }
    }
    // One setting, but each page words its row differently; the tests that click the box in the
    // running application find it by the start of these titles.
    const ui::Element canvas = view_of(AppSettings{}, 2);
    EXPECT_TRUE(shows(canvas, "Speed Dynamics (Velocity-based brush pressure)"));
    const ui::Element performance = view_of(AppSettings{}, 5);
    EXPECT_TRUE(shows(performance, "Mouse Speed Dynamics (Velocity Pressure)"));
}

TEST(PreferencesDialog, CheckRowsSendTheirToggleWhateverTheirState) {
    AppSettings s;
    // One box is on and the other off, so the test sees the toggle message sent from both states.
    s.debug_mode = true;
    const ui::Element general = view_of(s, 0);
    const auto boxes = ui::find_all<ui::Checkbox>(general);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0]->is_checked());
    EXPECT_TRUE(boxes[0]->toggle_message()->as<msg::ToggleNativeDecorations>());
    EXPECT_TRUE(boxes[1]->is_checked());
    EXPECT_TRUE(boxes[1]->toggle_message()->as<msg::ToggleDebugMode>());
    // The title is a text of its own beside the box, not the box's label; the finder in
    // update_test.cpp relies on such a row of two children.
    EXPECT_TRUE(boxes[1]->label().empty());
}

TEST(PreferencesDialog, ServerFieldsShowTheStoredTextAndSendEveryEdit) {
    AppSettings s;
    // An empty address must stay empty in the field, with the default shown only as the
    // placeholder; putting the default in as the value would hide that nothing is stored.
    s.comfy_url.clear();
    s.ai_server_url = "http://llm:9";
    const ui::Element view = view_of(s, 3);
    const auto fields = ui::find_all<ui::TextInput>(view);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->value(), "");
    EXPECT_EQ(fields[0]->placeholder(), default_comfy_url());
    EXPECT_NE(default_comfy_url().find("8188"), std::string::npos);
    EXPECT_EQ(fields[1]->value(), "http://llm:9");
    EXPECT_EQ(fields[1]->placeholder(), default_ai_server_url());
    EXPECT_EQ(fields[0]->message_for_input("h")->as<msg::SetComfyUrl>()->text, "h");
    // Clearing a field is an edit like any other and must send the empty text, or the old address
    // would stay stored.
    EXPECT_EQ(fields[1]->message_for_input("")->as<msg::SetAiServerUrl>()->text, "");
    EXPECT_TRUE(ui::find_all<ui::Checkbox>(view).back()->toggle_message()->as<msg::ToggleAiAutoConnect>());
}

TEST(PreferencesDialog, ThePerformancePageNamesTheDrawingPathInUse) {
    const AppSettings s;
    const ui::Element gl = view_of(s, 5, true);
    EXPECT_TRUE(shows(gl, "GPU Acceleration is active via OpenGL."));
    const ui::Element software = view_of(s, 5, false);
    EXPECT_TRUE(shows(software, "GPU Acceleration is off: the window draws in software."));
    // The software page must not mention OpenGL anywhere, not just lack the line that says it is
    // active.
    EXPECT_EQ(ui::text_content(software).find("OpenGL"), std::string::npos);
    // The first test writes preferences-5 with the software line, so this picture needs its own
    // name to keep both.
    test::write_dialog_picture(gl, {900, 640}, "preferences-5-opengl");
}

TEST(PreferencesDialog, TheShortcutsPageListsItsNineteenRowsInOrder) {
    const ui::Element view = view_of(AppSettings{}, 4);
    const auto texts = ui::find_all<ui::Text>(view);
    // Gives the index of the first text with that content, or texts.size() if there is none, which
    // the ASSERT_LT below turns into a failure before the index is used.
    auto at = [&](std::string_view content) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i]->content() == content) return i;
        return texts.size();
    };
    const std::size_t first = at("Ctrl + N");
    ASSERT_LT(first, texts.size());
    EXPECT_EQ(texts[first + 1]->content(), "New Image / Document");
    // shortcut_keys_test.cpp reads the list from Ctrl + N on for as long as the key is in the
    // accent colour, so this colour is also what tells it where the rows end.
    EXPECT_EQ(texts[first]->text_color(), kPalette.accent);
    // Each row is two texts, the key and then its description, so row n starts at first + 2 * (n -
    // 1). The nineteenth key is at first + 36 and its description at first + 37; a row added or
    // removed before it shifts both.
    EXPECT_EQ(at("Delete"), first + 36);
    EXPECT_EQ(texts[first + 37]->content(), "Clear Selected Area / Layer");
    EXPECT_LT(at("Ctrl + K"), at("F12"));
}

}  // namespace
