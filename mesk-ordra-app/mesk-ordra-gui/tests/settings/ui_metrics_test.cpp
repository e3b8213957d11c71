// The interface font and metrics derived from the four font settings.
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace mesk;
using namespace mesk::ordra_gui;

namespace {

// The order here is the order of the expected list in the first test, so a new size must go into
// the same place in both. The font is not part of it and is checked separately.
std::array<float, 19> sizes(const UiMetrics& m) {
    return {m.small_text_size, m.ui_text_size,  m.panel_text_size, m.heading_text_size, m.title_text_size,
            m.menu_text_size,  m.caption_text_size, m.row_height,   m.header_height,     m.bar_height,
            m.menu_padding,    m.spacing,        m.icon_size,       m.button_size,       m.corner_radius,
            m.control_spacing, m.button_padding, m.content_padding, m.large_spacing};
}

// Where no generic family is named: the registered interface family when
// start-up found one (a test elsewhere in this program registers one),
// else sans-serif.
ui::Font::Family fallback_family() {
    return registered_ui_family() ? ui::Font::Family::Name : ui::Font::Family::SansSerif;
}

AppSettings with_sizes(float ui, float panel) {
    AppSettings s;
    s.ui_font_size = ui;
    s.panel_font_size = panel;
    return s;
}

}  // namespace

TEST(UiMetrics, DefaultSettingsGiveTheDefaultMetrics) {
    const std::array<float, 19> expected = {12, 14, 13, 15, 15, 14, 12, 25, 30, 30, 8, 4, 14, 28, 3, 2, 4, 8, 12};
    // The default panel size 12 is raised to 13.
    const UiMetrics m = AppSettings{}.ui_metrics();
    EXPECT_EQ(sizes(m), expected);
    EXPECT_EQ(sizes(default_ui_metrics()), expected);
    // The built-in metrics and those made from default settings agree in sizes but not in font:
    // Normal sans-serif here, Medium and possibly the registered family below.
    EXPECT_EQ(default_ui_metrics().font.weight, ui::Font::Weight::Normal);
    EXPECT_EQ(default_ui_metrics().font.family, ui::Font::Family::SansSerif);
    EXPECT_EQ(m.font.family, fallback_family());
    EXPECT_EQ(m.font.weight, ui::Font::Weight::Medium);
}

TEST(UiMetrics, TextSizesRaiseTheDerivedSizes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows fit simple sums. Interface size 20 gives title 21, header 35 and bar 36; 14.5 gives
    // header 29.5, raised to its minimum of 30. Panel size 16 gives small 15 and row 28. The
    // heading is one above the larger of the two sizes: 16 against 14 gives 17. A small, negative
    // or non-finite size gives the same results as 14 for the interface or 13 for panels.
    const struct {
        float ui, panel;
        float title, header, bar, small, row, heading;
    } cases[] = {
        {20, 12, 21, 35, 36, 12, 25, 21},
        {14.5f, 12, 15.5f, 30, 30.5f, 12, 25, 15.5f},
        {10, 12, 15, 30, 30, 12, 25, 15},
        {nan, -4, 15, 30, 30, 12, 25, 15},
        {inf, nan, 15, 30, 30, 12, 25, 15},
        {14, 16, 15, 30, 30, 15, 28, 17},
    };
    for (const auto& c : cases) {
        const UiMetrics m = with_sizes(c.ui, c.panel).ui_metrics();
        SCOPED_TRACE(testing::Message() << c.ui << " / " << c.panel);
        EXPECT_EQ(m.title_text_size, c.title);
        EXPECT_EQ(m.header_height, c.header);
        EXPECT_EQ(m.bar_height, c.bar);
        EXPECT_EQ(m.small_text_size, c.small);
        EXPECT_EQ(m.caption_text_size, c.small);
        EXPECT_EQ(m.row_height, c.row);
        EXPECT_EQ(m.heading_text_size, c.heading);
        // Menu text has no setting of its own in these cases and must follow the interface size,
        // including where that was replaced.
        EXPECT_EQ(m.ui_text_size, m.menu_text_size);
    }
}

TEST(UiMetrics, WeightAndFamilyNamesMatchExactly) {
    using W = ui::Font::Weight;
    using F = ui::Font::Family;
    // Matching is by exact spelling: "SemiBold" is known but "Semibold" is not, and an unknown or
    // empty name gives Medium, not Normal.
    const struct {
        const char* weight;
        W expected;
    } weights[] = {{"Bold", W::Bold},   {"bold", W::Medium},         {"SemiBold", W::Semibold}, {"Semibold", W::Medium},
                   {"Normal", W::Normal}, {"Medium", W::Medium}, {"", W::Medium}};
    for (const auto& c : weights) {
        AppSettings s;
        s.ui_font_weight = c.weight;
        EXPECT_EQ(s.ui_font().weight, c.expected) << c.weight;
    }
    // Only "Serif", "Sans-serif" and "Monospace" in exactly this spelling are generic names. A
    // different case, as in "Sans-Serif", is treated like an unknown font and takes the fallback.
    const struct {
        const char* family;
        F expected;
    } families[] = {{"Serif", F::Serif},           {"serif", fallback_family()},      {"Sans-serif", F::SansSerif},
                    {"Sans-Serif", fallback_family()}, {"Monospace", F::Monospace},   {"monospace", fallback_family()},
                    {"DejaVu Sans", fallback_family()}, {"System Default", fallback_family()}};
    for (const auto& c : families) {
        AppSettings s;
        s.ui_font_family = c.family;
        const ui::Font font = s.ui_font();
        EXPECT_EQ(font.family, c.expected) << c.family;
        // The setting's text is never used as a family name.
        EXPECT_EQ(font.name, font.family == F::Name ? *registered_ui_family() : "") << c.family;
        EXPECT_EQ(font.stretch, ui::Font::Stretch::Normal);
        EXPECT_EQ(font.style, ui::Font::Style::Normal);
    }
}
