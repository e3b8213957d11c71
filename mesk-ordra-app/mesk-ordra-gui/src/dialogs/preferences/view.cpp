/*
 * Builds the Preferences dialog: a bar of tabs, the chosen page and a footer, from the settings
 * handed in. view() first gathers palette, text sizes and font into a Look, which the builders
 * below share so that the pages look alike. Nothing is written here: a control sends a message,
 * its handler changes the settings and saves them, and the next build shows the result. Choices
 * are therefore marked by comparing each option with the stored setting, and a stored value that
 * matches no option leaves its row unmarked.
 */
#include "dialogs/preferences/view.hpp"

#include "dialogs/kit/kit.hpp"
#include "messages/dialogs.hpp"
#include "messages/preferences.hpp"
#include "messages/tool_settings.hpp"
#include "settings/app_settings.hpp"
#include "startup/startup.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/wrap.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui::dialogs::preferences {

namespace {

constexpr ui::Length kFill = ui::Length::fill();
constexpr float kDialogWidth = 560.0f;
// Used twice in page_frame, as the height a short page is stretched to and as the limit a long one
// scrolls within.
constexpr float kPageHeight = 400.0f;

// The position of a label is the page number its tab sends, so the order must follow the page
// constants that page_content switches on.
constexpr std::array<std::string_view, kPageCount> kTabLabels{"General",     "Typography", "Canvas",
                                                              "AI & Vision", "Shortcuts",  "Performance"};

// The index is the preset number: "AMOLED", at 3, sends SetThemePreset{3}. The order must follow
// ThemePreset, because choose_theme casts the number to it and ignores one at or above
// kThemePresetCount.
constexpr std::array<std::string_view, 15> kThemeLabels{
    "Dark",      "Classic",     "Pro Dark",     "AMOLED",          "Classic Light",
    "Pro Light", "Breeze Dark", "Breeze Light", "Breeze High Contrast", "KDE Blender",
    "KDE Bright", "KDE Dark",   "KDE Orange",   "KDE Deep",        "KDE Neutral"};

// A row of the reference page, text for reading; changing it here binds no key.
struct Shortcut {
    std::string_view keys;
    std::string_view description;
};
// Each key picks what its row names: a row naming two tools names the key
// of each, in the same order.
constexpr std::array<Shortcut, 19> kShortcuts{{
    {"Ctrl + N", "New Image / Document"},
    {"Ctrl + O", "Open Image / File"},
    {"Ctrl + S", "Save Document"},
    {"Ctrl + Shift + S", "Save Document As..."},
    {"Ctrl + Z", "Undo Last Action"},
    {"Ctrl + Y", "Redo Action"},
    {"Ctrl + A", "Select All Canvas"},
    {"Ctrl + D", "Deselect / Clear Selection"},
    {"Ctrl + Shift + I", "Invert Active Selection"},
    {"Ctrl + K", "Preferences / Settings Dialog"},
    {"F12", "Take Full Application Screenshot"},
    {"Space + Drag", "Pan Canvas Viewport"},
    {"Ctrl + Scroll", "Zoom In / Zoom Out Viewport"},
    {"B", "Brush Tool"},
    {"E", "Eraser Tool"},
    {"V / M", "Move / Select Tool"},
    {"P / U", "Pen / Vector Tool"},
    {"G / F", "Gradient / Bucket Tool"},
    {"Delete", "Clear Selected Area / Layer"},
}};

// One choice of brush dynamics: the label shown and the amount sent when it is picked.
struct Intensity {
    std::string_view label;
    float value;
};
// The amounts lie 0.25 apart, which the selector's tolerance of 0.12 relies on: closer values
// could mark two buttons at once.
constexpr std::array<Intensity, 4> kIntensities{
    {{"Low (25%)", 0.25f}, {"Medium (50%)", 0.5f}, {"High (75%)", 0.75f}, {"Max (100%)", 1.0f}}};

// These strings are stored in the settings as they stand and compared with them later, so
// rewording one leaves an earlier saved choice unmarked. typography_page also tests for "System
// Default" by its exact text.
constexpr std::array<std::string_view, 4> kFamilies{"System Default", "Sans-serif", "Serif", "Monospace"};
constexpr std::array<std::string_view, 4> kWeights{"Normal", "Medium", "SemiBold", "Bold"};
// The smaller sizes can be stored, but text_sizes keeps this dialog's own text at 14 or more:
// picking 11 marks the 11 button and leaves the dialog's texts at their minimum.
constexpr std::array<float, 7> kTitleSizes{11, 12, 13, 14, 15, 16, 18};
constexpr std::array<float, 5> kPanelSizes{12, 13, 14, 15, 16};
// The index is the value of canvas_bg, and background_note describes the same four numbers; a new
// entry needs a case there too.
constexpr std::array<std::string_view, 4> kBackgrounds{"Checker", "White", "Black", "Grey"};
// Minutes between saves; 0 stands for off, as interval_label and auto_save_note both read it.
constexpr std::array<std::uint32_t, 6> kIntervals{0, 2, 5, 10, 20, 30};

// What every builder of the dialog reads: colours, sizes and the font.
struct Look {
    // Held by value, so a style callback that captures the whole Look, as in tab_bar, carries its
    // own palette.
    ThemePalette palette;
    // Already passed through text_sizes, so builders may subtract a point or two without reaching
    // unreadable sizes.
    TextSizes sizes;
    ui::Font font;
    // panel_bg moved toward white, opaque: tabs at rest, heading and preview
    // cards.
    ui::Color lightened;
};

// Moves each channel a fraction of its remaining way to white, so a channel within 0 to 1 stays
// there. On a dark theme 0.2 becomes 0.2 + 0.8 * 0.075 = 0.26; a light theme takes the smaller
// step of 0.035, having less room left. The alpha of panel_bg is dropped.
ui::Color lighten_panel(const ThemePalette& p) {
    const float f = p.is_light ? 0.035f : 0.075f;
    const ui::Color c = p.panel_bg;
    return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, 1.0f};
}

// The one way the dialog writes text: the interface font, line height 1.3.
ui::Text label(const Look& look, std::string content, float size, ui::Color color) {
    return ui::text(std::move(content))
        .size(size)
        .font(look.font)
        .line_height(ui::LineHeight::relative(1.3f))
        .color(color);
}

// A text whose colour comes from the button around it.
ui::Text button_label(const Look& look, std::string content, float size) {
    // Sets no colour on purpose: a colour fixed here would stop the text from following the
    // button's hover and selected states.
    return ui::text(std::move(content)).size(size).font(look.font).line_height(ui::LineHeight::relative(1.3f));
}

ui::BoxStyle bordered_box(ui::Color background, ui::Color border, float radius) {
    ui::BoxStyle s;
    s.background = background;
    s.border = ui::Border{border, 1.0f, ui::Radius(radius)};
    return s;
}

// Differs from option_button in two colours: a tab at rest is lightened to stand out from the bar,
// and its border stays the divider colour under the pointer.
ui::ButtonStyle tab_style(const Look& look, bool selected, ui::ButtonStatus status) {
    const ThemePalette& p = look.palette;
    const dialogs::OptionColors colors{.rest_fill = look.lightened,
                                       .hover_fill = p.hover_bg,
                                       .selected_fill = p.accent,
                                       .rest_border = p.divider,
                                       .hover_border = p.divider,
                                       .hover_text = p.text,
                                       .rest_text = p.text_secondary};
    return dialogs::option_button_style(colors, selected, status);
}

// Close is on the accent at rest, Reset Defaults on the panel colour; both
// take the control colour under the pointer.
ui::ButtonStyle footer_style(const ThemePalette& p, bool accent, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    // Tested before accent, so both footer buttons look the same under the pointer. A pressed or
    // disabled button falls through to its look at rest.
    if (status == ui::ButtonStatus::Hovered) {
        s.background = p.hover_bg;
        s.text_color = p.text;
        s.border = ui::Border{p.border, 1.0f, ui::Radius(0.0f)};
    } else if (accent) {
        s.background = p.accent;
        // The accent changes with the theme, so the text colour is worked out from it and not
        // fixed.
        s.text_color = text_on(p.accent);
        s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(0.0f)};
    } else {
        s.background = p.panel_bg;
        s.text_color = p.text_secondary;
        s.border = ui::Border{p.divider, 1.0f, ui::Radius(0.0f)};
    }
    return s;
}

// The button for one choice out of several, used for themes, fonts, sizes, backgrounds and limits.
// The caller decides whether it is selected; pressing it just sends the message, and the mark
// moves when the dialog is next built from the changed settings.
ui::Element option_button(const Look& look, std::string text, ui::Msg message, bool selected,
                          ui::Padding padding = ui::Padding(4.0f, 10.0f)) {
    const ThemePalette& p = look.palette;
    // Filled by position, where tab_style names its fields: the values share one type, so swapping
    // two would still compile and only show as wrong colours.
    const OptionColors colors{p.panel_bg, p.hover_bg, p.accent, p.divider, p.border, p.text, p.text_secondary};
    return ui::button(button_label(look, std::move(text), look.sizes.s - 1.0f))
        .padding(padding)
        .on_press(std::move(message))
        .style([colors, selected](ui::ButtonStatus s) { return option_button_style(colors, selected, s); });
}

// Opens a section with a small accent square and the title in a bordered band. The square keeps
// its size of 8 while the title follows the text size, and both are centred on one line.
ui::Element section_heading(const Look& look, std::string title) {
    const ThemePalette& p = look.palette;
    ui::Element mark = ui::text("\u25A0").size(8.0f).color(p.accent);
    return ui::container(ui::row(std::move(mark), label(look, std::move(title), look.sizes.h, p.text))
                             .spacing(6.0f)
                             .align_y(ui::Alignment::Center))
        .padding(ui::Padding(5.0f, 10.0f))
        .width(kFill)
        .style(bordered_box(look.lightened, p.divider, 2.0f));
}

// One setting that is on or off, with a title and a smaller explanation beside its box. The
// message is made by the caller before the click, so checked must come from the same setting that
// the message changes.
ui::Element toggle_row(const Look& look, std::string title, std::string description, bool checked,
                       ui::Msg message) {
    const ThemePalette& p = look.palette;
    // At the smallest interface size, 14, this gives 12.5. The floor of 8 would matter only for a
    // Look whose sizes did not come from text_sizes.
    const float described = std::max(look.sizes.s - 1.5f, 8.0f);
    // The new state the checkbox reports is ignored: the message already says what to do, either
    // flipping the setting or carrying its new value. The callback returns a copy, so the box can
    // send it more than once.
    ui::Element box = ui::checkbox("", checked).size(16.0f).on_toggle([message](bool) { return message; });
    return ui::row(std::move(box),
                   ui::column(label(look, std::move(title), look.sizes.s, p.text),
                              label(look, std::move(description), described, p.text_secondary))
                       .spacing(2.0f))
        .spacing(8.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element rule() { return ui::Rule::horizontal(1.0f); }

ui::Element dynamics_intensity_selector(const Look& look, float amount) {
    ui::Wrap options;
    options.spacing(4.0f).line_spacing(4.0f);
    // Marks the option within 0.12 of the stored amount, so a value set elsewhere still finds its
    // neighbour: 0.6 is 0.1 from 0.5 and marks Medium. Halfway between two options, as at 0.375,
    // the distance is 0.125 to both and neither is marked.
    for (const Intensity& option : kIntensities)
        options.push(option_button(look, std::string(option.label), msg::SetBrushVelocityAmount{option.value},
                                   std::abs(amount - option.value) < 0.12f, ui::Padding(4.0f, 8.0f)));
    return ui::column(label(look, "Dynamics Intensity (Low / Medium / High / Max)",
                            std::max(look.sizes.s - 1.5f, 8.0f), look.palette.text_secondary),
                      std::move(options))
        .spacing(4.0f);
}

// The row for brush_velocity_pressure, placed on both the Canvas and the Performance page with
// different wording; the two show and change one setting.
ui::Element velocity_row(const Look& look, const AppSettings& s, std::string title, std::string description) {
    const bool on = s.tool_settings.brush_velocity_pressure;
    // Unlike the Toggle messages, this one carries the value to set, the opposite of the one read
    // when the row was built.
    return toggle_row(look, std::move(title), std::move(description), on, msg::SetBrushVelocityPressure{!on});
}

// Rounds and does not cut off: 13.6 is written as "14".
std::string no_decimals(float v) { return fmt::format("{:.0f}", v); }

// Pages ----------------------------------------------------------------------

ui::Column general_page(const Look& look, const AppSettings& s) {
    // The choices wrap to the card's width.
    ui::Wrap grid;
    grid.spacing(6.0f).line_spacing(6.0f);
    // The counter has the type the message carries, and the fifteen labels fit it easily. The
    // stored preset is cast to the same type for the comparison that marks the current theme.
    for (std::uint8_t preset = 0; preset < kThemeLabels.size(); ++preset)
        grid.push(option_button(look, std::string(kThemeLabels[preset]), msg::SetThemePreset{preset},
                                static_cast<std::uint8_t>(s.theme_preset) == preset));
    return ui::column(section_heading(look, "Application Theme"), std::move(grid), rule(),
                      section_heading(look, "Window & Interface Options"),
                      toggle_row(look, "Native window decorations",
                                 "Use operating system window borders instead of custom title bar",
                                 s.show_native_decorations, msg::ToggleNativeDecorations{}),
                      toggle_row(look, "Debug mode (show UI overlays)",
                                 "Draw bounding boxes and layout inspector guides", s.debug_mode,
                                 msg::ToggleDebugMode{}));
}

// Offers family, weight and the two text sizes, then a preview drawn with the same Look. A choice
// here changes the settings first, so the preview follows at the next build. system_family may be
// null.
ui::Column typography_page(const Look& look, const AppSettings& s, const std::string* system_family) {
    const ThemePalette& p = look.palette;
    const TextSizes& z = look.sizes;
    ui::Wrap families;
    families.spacing(4.0f).line_spacing(4.0f);
    for (std::string_view f : kFamilies)
        families.push(option_button(look, std::string(f), msg::SetUiFontFamily{std::string(f)}, s.ui_font_family == f));
    ui::Wrap weights;
    weights.spacing(4.0f).line_spacing(4.0f);
    for (std::string_view w : kWeights)
        weights.push(option_button(look, std::string(w), msg::SetUiFontWeight{std::string(w)}, s.ui_font_weight == w));
    ui::Wrap title_sizes;
    title_sizes.spacing(4.0f).line_spacing(4.0f);
    // Sizes are floats, so they are compared with a tolerance of 0.1. The options lie at least 1
    // apart, so no more than one is marked; a stored 12.5 marks none.
    for (float v : kTitleSizes)
        title_sizes.push(option_button(look, no_decimals(v), msg::SetUiFontSize{v}, std::abs(s.ui_font_size - v) < 0.1f));
    ui::Wrap panel_sizes;
    panel_sizes.spacing(4.0f).line_spacing(4.0f);
    for (float v : kPanelSizes)
        panel_sizes.push(
            option_button(look, no_decimals(v), msg::SetPanelFontSize{v}, std::abs(s.panel_font_size - v) < 0.1f));

    // For "System Default" the preview names the real font: the system family when one was passed
    // in, otherwise kDefaultFontName. Any other choice is shown by its own name.
    const std::string shown = s.ui_font_family == "System Default"
                                  ? (system_family ? *system_family : std::string(kDefaultFontName))
                                  : s.ui_font_family;
    // Reports the stored choices, not the sizes the sample is drawn in: with a stored size of 12
    // it says "Base Size: 12px" while the sample title is drawn at 15, the minimum of 14 plus 1.
    const std::string facts =
        fmt::format("Family: {} ({})  \u00B7  Weight: {}  \u00B7  Base Size: {}px", s.ui_font_family, shown,
                    s.ui_font_weight, no_decimals(s.ui_font_size));
    // The four lines go through label(), so they take the chosen font, and each uses another step
    // of the sizes: title, heading, panel text and caption.
    ui::Element preview =
        ui::container(ui::column(label(look, "Sample Panel Title", z.s + 1.0f, p.text),
                                 label(look, "Panel Section Heading", z.h, p.text),
                                 label(look, facts, z.p, p.text_secondary),
                                 label(look, "Small caption / tool hint text rendering in active font weight",
                                       z.p - 1.0f, p.text_secondary))
                          .spacing(5.0f))
            .padding(ui::Padding(10.0f, 14.0f))
            .width(kFill)
            .style(bordered_box(look.lightened, p.divider, 4.0f));

    return ui::column(section_heading(look, "Font Family"), std::move(families),
                      section_heading(look, "Font Weight (Thickness / Boldness)"), std::move(weights),
                      section_heading(look, "Title / Dialog Font Size (px)"),
                      label(look, "Current: " + no_decimals(s.ui_font_size) + " px", z.s - 1.0f, p.text_secondary),
                      std::move(title_sizes), section_heading(look, "Panel / Label Font Size (px)"),
                      label(look, "Current: " + no_decimals(s.panel_font_size) + " px", z.s - 1.0f,
                            p.text_secondary),
                      std::move(panel_sizes), section_heading(look, "Live Typography Preview"), std::move(preview));
}

// Explains the stored background under its buttons. SetCanvasBg stores the number it is given
// without a check, so a value above 3 can get here and yields an empty note.
std::string background_note(std::uint8_t bg) {
    switch (bg) {
    case 0: return "Transparent areas show as a grey/white checkerboard";
    case 1: return "Canvas backdrop is solid white";
    case 2: return "Canvas backdrop is solid black";
    case 3: return "Canvas backdrop is medium grey";
    default: return {};
    }
}

// Nothing saves documents on a timer yet: the note says the interval is only
// kept.
std::string auto_save_note(std::uint32_t minutes) {
    if (minutes == 0) return "Auto-save is disabled";
    return fmt::format("The interval of {} minutes is stored; automatic saving is not available yet", minutes);
}

// The text on an interval button: 0 gives "Off" and 5 gives "5 min".
std::string interval_label(std::uint32_t minutes) {
    return minutes == 0 ? std::string("Off") : fmt::format("{} min", minutes);
}

// Groups the canvas backdrop, the auto-save interval and the drawing options. The notes under the
// first two are worked out from the stored value, so they change along with the marked button.
ui::Column canvas_page(const Look& look, const AppSettings& s) {
    const ThemePalette& p = look.palette;
    // Two points under the interface text, so 12 at the least.
    const float note = look.sizes.s - 2.0f;
    ui::Wrap backgrounds;
    backgrounds.spacing(4.0f).line_spacing(4.0f);
    // The index is both the value sent and the value compared with canvas_bg, so the place in
    // kBackgrounds decides what is stored.
    for (std::uint8_t i = 0; i < kBackgrounds.size(); ++i)
        backgrounds.push(option_button(look, std::string(kBackgrounds[i]), msg::SetCanvasBg{i}, s.canvas_bg == i));
    ui::Wrap intervals;
    intervals.spacing(4.0f).line_spacing(4.0f);
    for (std::uint32_t minutes : kIntervals)
        intervals.push(option_button(look, interval_label(minutes), msg::SetAutoSaveInterval{minutes},
                                     s.auto_save_interval == minutes));
    return ui::column(
        section_heading(look, "Canvas Background"), std::move(backgrounds),
        label(look, background_note(s.canvas_bg), note, p.text_secondary), rule(),
        section_heading(look, "Auto-Save Interval"), std::move(intervals),
        label(look, auto_save_note(s.auto_save_interval), note, p.text_secondary), rule(),
        section_heading(look, "Canvas Overlay & Tool Options"),
        toggle_row(look, "Show layer names in canvas", "Overlay active layer name on canvas viewport",
                   s.show_layer_names, msg::ToggleShowLayerNames{}),
        toggle_row(look, "Anti-aliasing for selection tools",
                   "Smooth edges on lasso, marquee, and magic wand selections",
                   s.tool_settings.selection_anti_alias, msg::ToggleSelectionAntiAlias{}),
        toggle_row(look, "Invert scroll direction", "Reverse mouse wheel zoom/pan direction", s.scroll_invert,
                   msg::ToggleScrollInvert{}),
        velocity_row(look, s, "Speed Dynamics (Velocity-based brush pressure)",
                     "Dynamically taper stroke pressure with cursor speed (uncheck for constant uniform width on "
                     "mouse/touch)"),
        dynamics_intensity_selector(look, s.tool_settings.brush_velocity_amount));
}

// make is a plain function pointer, so the lambdas passed in must capture nothing. The handlers of
// both addresses save the settings for each message, so each edit reported by the field is written
// to disk at once.
ui::Element server_field(std::string placeholder, const std::string& value, ui::Msg (*make)(std::string)) {
    return ui::text_input(std::move(placeholder), value).padding(ui::Padding(6.0f)).width(kFill).on_input(make);
}

// Two server addresses and the switch for connecting at startup. Each default address is handed to
// its field as the placeholder and is not stored by being shown.
ui::Column ai_page(const Look& look, const AppSettings& s) {
    const ThemePalette& p = look.palette;
    const float z = look.sizes.s - 1.0f;
    return ui::column(
        section_heading(look, "ComfyUI Server Endpoint"),
        label(look, "URL for ComfyUI background removal, inpainting, and super-resolution:", z, p.text_secondary),
        server_field(default_comfy_url(), s.comfy_url,
                     [](std::string text) -> ui::Msg { return msg::SetComfyUrl{std::move(text)}; }),
        rule(), section_heading(look, "AI Model / LLM Server Endpoint"),
        label(look, "URL for Ollama / LMStudio / OpenAI-compatible chat server:", z, p.text_secondary),
        server_field(default_ai_server_url(), s.ai_server_url,
                     [](std::string text) -> ui::Msg { return msg::SetAiServerUrl{std::move(text)}; }),
        rule(), section_heading(look, "Automation & Integration"),
        toggle_row(look, "Auto-connect to AI services on startup",
                   "Probe local ComfyUI and Ollama instances when app launches", s.ai_auto_connect,
                   msg::ToggleAiAutoConnect{}));
}

// Lists kShortcuts in table order, one bordered box per row. The keys column has a fixed width of
// 140 so that the descriptions line up; it does not grow with the text size.
ui::Column shortcuts_page(const Look& look) {
    const ThemePalette& p = look.palette;
    const float z = look.sizes.s - 1.0f;
    ui::Column rows = ui::column().spacing(4.0f);
    for (const Shortcut& sc : kShortcuts)
        rows.push(ui::container(ui::row(label(look, std::string(sc.keys), z, p.accent).width(ui::Length::fixed(140.0f)),
                                        label(look, std::string(sc.description), z, p.text))
                                    .spacing(12.0f))
                      .padding(ui::Padding(4.0f, 8.0f))
                      .width(kFill)
                      .style(bordered_box(p.panel_bg, p.divider, 2.0f)));
    return ui::column(section_heading(look, "Keyboard Shortcuts Reference"), std::move(rows));
}

// Whole minutes are written as minutes, the rest as seconds: 120 gives "2 min", 90 gives "90 s".
std::string script_limit_label(std::uint32_t seconds) {
    return seconds % 60 == 0 ? fmt::format("{} min", seconds / 60) : fmt::format("{} s", seconds);
}

// Spells the limit out in seconds even where the button says minutes: 120 reads "120 seconds", and
// 1 drops the plural ending.
std::string script_limit_note(std::uint32_t seconds) {
    return fmt::format("A script stops after {} second{} of work", seconds, seconds == 1 ? "" : "s");
}

// Collects pen and mouse dynamics, drawing and memory facts, and the script time limit. The tile
// size and the buffer figures are fixed text, not measurements, so they must be edited by hand
// when the engine changes.
ui::Column performance_page(const Look& look, const AppSettings& s, bool opengl) {
    const ThemePalette& p = look.palette;
    const float z = look.sizes.s - 1.0f;
    const float note = look.sizes.s - 2.0f;
    // opengl selects this sentence and nothing else on the page.
    std::string path = opengl ? "GPU Acceleration is active via OpenGL."
                              : "GPU Acceleration is off: the window draws in software.";
    ui::Wrap script_limits;
    script_limits.spacing(4.0f).line_spacing(4.0f);
    // The handler clamps the limit to kMinScriptTimeLimit and kMaxScriptTimeLimit. An option
    // outside that range would be stored as the nearest bound, and its own button would never be
    // marked.
    for (std::uint32_t seconds : kScriptTimeLimits)
        script_limits.push(option_button(look, script_limit_label(seconds), msg::SetScriptTimeLimit{seconds},
                                         s.script_time_limit == seconds));
    return ui::column(
        section_heading(look, "Input Hardware"),
        toggle_row(look, "Pressure sensitivity", "Use stylus/pen pressure to modulate brush size and opacity",
                   s.pressure_sensitivity, msg::TogglePressureSensitivity{}),
        velocity_row(look, s, "Mouse Speed Dynamics (Velocity Pressure)",
                     "Dynamically taper stroke pressure with mouse speed (uncheck for constant uniform width)"),
        dynamics_intensity_selector(look, s.tool_settings.brush_velocity_amount), rule(),
        section_heading(look, "Display & Hardware Acceleration"), label(look, std::move(path), z, p.text),
        label(look,
              "Tile size: 256\u00D7256 px \u2014 Nearest-neighbour sampler filtering \u2014 Partial texture "
              "uploads.",
              note, p.text_secondary),
        rule(), section_heading(look, "Engine Scratch Memory Pools"),
        label(look, "\u2022 Composite scratch buffer: ~33 MB (reusable pool)", z, p.text_secondary),
        label(look, "\u2022 Active stroke mask: ~8 MB (reusable pool)", z, p.text_secondary),
        label(look, "\u2022 Below-layer composite cache: preserved across strokes", z, p.text_secondary),
        label(look, "Scratch memory pools optimize 4K rendering performance and prevent allocation pauses.", note,
              p.text_secondary),
        rule(), section_heading(look, "Script Time Limit"), std::move(script_limits),
        label(look, script_limit_note(s.script_time_limit), note, p.text_secondary));
}

// Builds just the chosen page. A number without a case of its own, the General page's included,
// gives the General page, so an unexpected value still shows something usable.
ui::Column page_content(const Look& look, const Input& in) {
    switch (in.page) {
    case Typography: return typography_page(look, in.settings, in.system_family);
    case Canvas: return canvas_page(look, in.settings);
    case AiVision: return ai_page(look, in.settings);
    case Shortcuts: return shortcuts_page(look);
    case Performance: return performance_page(look, in.settings, in.opengl);
    default: return general_page(look, in.settings);
    }
}

// Every page is kPageHeight high, so the dialog keeps its size from tab to
// tab; in a lower window the page takes what the tabs and the footer leave
// and scrolls.
ui::Element page_frame(const Look& look, ui::Column page) {
    // The spacing between a page's sections and its full width are set here once, which is why the
    // page builders return bare columns.
    ui::Element padded = ui::container(std::move(page).spacing(12.0f).width(kFill))
                             .padding(ui::Padding(14.0f, 18.0f))
                             .width(kFill);
    // An invisible strut with no width: as the row's other child it holds the scrolled content to
    // at least kPageHeight. A page needing 250 still takes 400, while one needing 900 is cut to
    // 400 by the container's max_height and scrolls.
    ui::Element strut = ui::Space(ui::Length::fixed(0.0f), ui::Length::fixed(kPageHeight));
    ui::Element scroll = ui::scrollable(ui::row(std::move(strut), std::move(padded)).spacing(0.0f).width(kFill))
                             .fit(true)
                             .width(kFill)
                             .bar_width(10.0f)
                             .scroller_width(10.0f);
    return ui::container(std::move(scroll))
        .width(kFill)
        .max_height(kPageHeight)
        .style(bordered_box(look.palette.panel_bg, look.palette.divider, 0.0f));
}

// The tabs take a second line when large text makes them wider than the card.
ui::Element tab_bar(const Look& look, std::size_t page) {
    // Builds the six tabs in label order and marks the one whose index equals page; an index past
    // the last label marks none.
    ui::Wrap tabs;
    tabs.spacing(2.0f).line_spacing(2.0f);
    for (std::size_t i = 0; i < kTabLabels.size(); ++i) {
        // Captured by value together with the Look, because the style callback may run after this
        // loop and this function are done.
        const bool selected = i == page;
        tabs.push(ui::button(button_label(look, std::string(kTabLabels[i]), look.sizes.s - 1.0f))
                      .padding(ui::Padding(6.0f, 12.0f))
                      .on_press(msg::SelectPreferencesTab{i})
                      .style([look, selected](ui::ButtonStatus s) { return tab_style(look, selected, s); }));
    }
    return ui::container(std::move(tabs))
        .padding(ui::Padding(4.0f, 6.0f))
        .width(kFill)
        .style(bordered_box(look.palette.panel_bg, look.palette.divider, 0.0f));
}

// "Reset Defaults" at the left, "Close" at the right; in a narrow window
// "Close" takes a line of its own.
ui::Element footer(const Look& look) {
    // A copy, which each style callback captures again for itself. The callbacks differ in the
    // flag for footer_style: false for Reset Defaults, true for Close.
    const ThemePalette p = look.palette;
    const float z = look.sizes.s;
    // spread pushes the two buttons to opposite ends while they share a line; line_spacing
    // separates them once Close has wrapped.
    ui::Element buttons = ui::wrap(ui::button(button_label(look, "Reset Defaults", z))
                                       .padding(ui::Padding(6.0f, 14.0f))
                                       .on_press(msg::ResetPreferences{})
                                       .style([p](ui::ButtonStatus s) { return footer_style(p, false, s); }),
                                   ui::button(button_label(look, "Close", z))
                                       .padding(ui::Padding(6.0f, 16.0f))
                                       .on_press(msg::CloseDialog{})
                                       .style([p](ui::ButtonStatus s) { return footer_style(p, true, s); }))
                              .spacing(8.0f)
                              .line_spacing(6.0f)
                              .spread(true);
    return ui::container(std::move(buttons)).padding(ui::Padding(8.0f, 12.0f)).width(kFill);
}

}  // namespace

// Turns the two stored sizes into the dialog's sizes, with minimums of 14 and 13 so that the
// dialog stays readable whatever was stored. Headings stand one point above the larger of the two:
// stored 12 and 16 give s = 14, p = 16 and h = 17.
TextSizes text_sizes(float ui_font_size, float panel_font_size) {
    TextSizes z;
    // The finite check must come first: std::max with NaN as its first argument returns NaN, which
    // would then spread to every size taken from it.
    z.s = std::isfinite(ui_font_size) ? std::max(ui_font_size, 14.0f) : 14.0f;
    z.p = std::isfinite(panel_font_size) ? std::max(panel_font_size, 13.0f) : 13.0f;
    z.h = std::max(z.s, z.p) + 1.0f;
    return z;
}

// Puts tabs, page and footer under each other without gaps and wraps them in the dialog frame. The
// Frame is made anew instead of passing in on, so that its text size is the one raised by
// text_sizes and the title never comes out smaller than the page's texts.
ui::Element view(const Input& in) {
    // Built once per view and passed by reference; it ends with this call, so callbacks that need
    // it later must copy it.
    const Look look{in.palette, text_sizes(in.settings.ui_font_size, in.settings.panel_font_size),
                    in.settings.ui_font(), lighten_panel(in.palette)};
    // As wide as the window allows, up to its own width.
    ui::Element content = ui::container(ui::column(tab_bar(look, in.page), page_frame(look, page_content(look, in)),
                                                   footer(look))
                                            .spacing(0.0f))
                              .width(ui::Length::fill())
                              .max_width(kDialogWidth);
    // The title at the interface text size, as the page's texts.
    return dialog_frame("Preferences", std::move(content), Frame{in.palette, in.dx, in.dy, look.sizes.s});
}

}  // namespace mesk::ordra_gui::dialogs::preferences
