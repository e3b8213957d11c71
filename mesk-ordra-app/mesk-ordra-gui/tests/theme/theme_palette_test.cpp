#include "menus/menu_titles.hpp"
#include "theme/shared_theme.hpp"
#include "theme/theme_palette.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace mesk::ordra_gui;
using mesk::ui::Color;

namespace {

ThemePalette preset(int i) { return ThemePalette::for_preset(static_cast<std::uint8_t>(i)); }

}  // namespace

TEST(ThemePalette, EveryPresetIsOpaqueInEverySlotAndKnowsWhetherItIsLight) {
    const bool light[kThemePresetCount] = {false, false, false, false, true,  true,  false, true,
                                           false, false, true,  false, false, false, true};
    for (int i = 0; i < kThemePresetCount; ++i) {
        const ThemePalette p = preset(i);
        for (std::size_t slot = 0; slot < kThemePaletteSlotCount; ++slot)
            EXPECT_EQ((p.*kThemePaletteSlots[slot]).a, 1.0f) << "preset " << i << " slot " << slot;
        EXPECT_EQ(p.is_light, light[i]) << "preset " << i;
    }
}

// The literal constants hold wherever they read; the few text colours that
// do not (grey on the hover and pressed backgrounds, red on light ones) are
// raised, which the readability test below covers.
TEST(ThemePalette, LiteralPresetsHoldTheirExactConstants) {
    EXPECT_EQ(preset(0).window_bg, Color::rgb(0.11f, 0.11f, 0.11f));
    EXPECT_EQ(preset(0).accent, Color::rgb(0.29f, 0.62f, 1.0f));
    EXPECT_EQ(preset(2).text, Color::rgb(0.973f, 0.973f, 0.941f));
    EXPECT_EQ(preset(3).hover_bg, Color::rgb(0.208f, 0.215f, 0.276f));
    EXPECT_EQ(preset(4).border, Color::rgb(0.784f, 0.753f, 0.667f));
    EXPECT_EQ(preset(5).text, Color::rgb(0.18f, 0.204f, 0.251f));
    EXPECT_EQ(preset(4).text, Color::rgb(0.196f, 0.196f, 0.157f));
    EXPECT_EQ(preset(5).list_highlight, Color::rgb(0.702f, 0.851f, 1.0f));
    EXPECT_EQ(preset(1).list_text, Color::rgb(0, 0, 0));
}

// Every text colour of every preset reads at 4.5:1 or better on each surface
// it is drawn on; colours that already read and stand apart keep their
// exact values.
TEST(ThemePalette, EveryPresetsTextsReadOnEverySurfaceTheyAreDrawnOn) {
    for (int i = 0; i < kThemePresetCount; ++i) {
        for (const TextOnSurface& t : text_on_surfaces(preset(i)))
            EXPECT_GE(contrast_ratio(t.text, t.surface), kReadableContrast)
                << "preset " << i << ": " << t.text_name << " on " << t.surface_name;
        // The selected row is the accent over the panel, and reads too.
        EXPECT_GE(contrast_ratio(preset(i).text, selected_surface(preset(i))), kReadableContrast) << "preset " << i;
        EXPECT_EQ(preset(i), ThemePalette::for_preset(ThemePreset{static_cast<std::uint8_t>(i)}));
        EXPECT_EQ(preset(i), readable(ThemePalette::as_designed(ThemePreset{static_cast<std::uint8_t>(i)})));
    }
    EXPECT_EQ(preset(0).text, Color::rgb(0.878f, 0.878f, 0.878f));
    EXPECT_EQ(preset(4).text, Color::rgb(0.196f, 0.196f, 0.157f));
    EXPECT_EQ(preset(5).text, Color::rgb(0.18f, 0.204f, 0.251f));
    EXPECT_EQ(preset(2).accent, Color::rgb(0.902f, 0.588f, 0.196f));
    // A palette that reads already is left as it is.
    for (int i : {0, 2, 4, 5}) EXPECT_EQ(readable(preset(i)), preset(i)) << "preset " << i;
    // Grey on grey is raised to the darker pole, on dark surfaces to the lighter.
    ThemePalette grey = preset(0);
    grey.text_muted = grey.panel_bg;
    EXPECT_GT(relative_luminance(readable(grey).text_muted), relative_luminance(grey.panel_bg));
    ThemePalette light = preset(5);
    light.text_muted = light.panel_bg;
    EXPECT_LT(relative_luminance(readable(light).text_muted), relative_luminance(light.panel_bg));
}

// Main, secondary and muted text stay three levels: each stands out from
// the next by kLevelStep, in the same order as designed. A mid-grey theme
// whose surfaces leave no room for that is lightened (KDE Neutral: its
// three levels had all become near-black).
TEST(ThemePalette, TheTextLevelsStayDistinct) {
    const auto step = [](Color upper, Color lower, bool light) {
        const bool ordered = light ? relative_luminance(upper) < relative_luminance(lower)
                                   : relative_luminance(upper) > relative_luminance(lower);
        return ordered ? contrast_ratio(upper, lower) : 0.0f;
    };
    for (int i = 0; i < kThemePresetCount; ++i) {
        const ThemePalette p = preset(i);
        const bool light_panels = relative_luminance(p.panel_bg) > 0.18f;
        EXPECT_GE(step(p.text, p.text_secondary, light_panels), kLevelStep - 1e-3f) << "preset " << i;
        EXPECT_GE(step(p.text_secondary, p.text_muted, light_panels), kLevelStep - 1e-3f) << "preset " << i;
        const bool light_list = relative_luminance(p.list_bg) > 0.18f;
        EXPECT_GE(step(p.list_text, p.list_text_secondary, light_list), kLevelStep - 1e-3f) << "preset " << i;
    }
    const ThemePalette neutral = preset(14);
    const ThemePalette designed = ThemePalette::as_designed(ThemePreset::KritaNeutral);
    EXPECT_GT(relative_luminance(neutral.panel_bg), relative_luminance(designed.panel_bg));
    EXPECT_EQ(neutral.window_bg, designed.window_bg);  // it read already
    EXPECT_NE(neutral.text, neutral.text_secondary);
    EXPECT_NE(neutral.text_secondary, neutral.text_muted);
}

namespace {

struct Hsv {
    float hue;  // degrees, -180..180 with red at 0
    float saturation;
};

Hsv hsv(Color c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    const float d = hi - lo;
    float h = 0;
    if (d > 0) {
        if (hi == c.r) h = 60 * std::fmod((c.g - c.b) / d, 6.0f);
        else if (hi == c.g) h = 60 * ((c.b - c.r) / d + 2);
        else h = 60 * ((c.r - c.g) / d + 4);
    }
    if (h > 180) h -= 360;
    return {h, hi > 0 ? d / hi : 0};
}

}  // namespace

// Making a colour read never takes its meaning away: error stays red,
// success green (amber where the theme's success is amber) and the accent
// keeps its hue, each still clearly coloured. Breeze High Contrast's error
// had become near-white (254, 251, 252).
TEST(ThemePalette, ColouredTextsKeepTheirHue) {
    for (int i = 0; i < kThemePresetCount; ++i) {
        const ThemePalette p = preset(i);
        const ThemePalette designed = ThemePalette::as_designed(ThemePreset{static_cast<std::uint8_t>(i)});
        EXPECT_LE(std::abs(hsv(p.error).hue), 20.0f) << "preset " << i;
        const float success = hsv(p.success).hue;
        if (i == 12) {
            EXPECT_NEAR(success, 38.0f, 12.0f);  // amber
        } else {
            EXPECT_GE(success, 75.0f) << "preset " << i;
            EXPECT_LE(success, 170.0f) << "preset " << i;
        }
        for (auto slot : {&ThemePalette::error, &ThemePalette::success, &ThemePalette::accent}) {
            EXPECT_NEAR(hsv(p.*slot).hue, hsv(designed.*slot).hue, 12.0f) << "preset " << i;
            EXPECT_GE(hsv(p.*slot).saturation, 0.3f) << "preset " << i;
        }
    }
    const Color bhc_error = preset(8).error;
    EXPECT_GT(bhc_error.r - std::max(bhc_error.g, bhc_error.b), 0.3f);
}

// A light highlight in a dark menu leaves no room for two text levels
// between it and white next to the dark rows: the highlight darkens until
// white has that room, and the rows keep their colour; a
// dark highlight in a light menu lightens.
TEST(ThemePalette, AHighlightOutOfReachOfBothPolesMovesAwayFromTheText) {
    ThemePalette dark = preset(0);
    dark.list_bg = Color::rgb8(35, 38, 41);
    dark.list_text = Color::rgb8(239, 240, 241);
    dark.list_text_secondary = Color::rgb8(189, 195, 199);
    dark.list_highlight = Color::rgb8(61, 174, 233);
    const ThemePalette fitted_dark = readable(dark);
    EXPECT_EQ(fitted_dark.list_bg, dark.list_bg);
    EXPECT_LT(relative_luminance(fitted_dark.list_highlight), relative_luminance(dark.list_highlight));
    // Just as far as needed.
    EXPECT_GE(contrast_ratio(Color::White, fitted_dark.list_highlight), kReadableContrast * kLevelStep);
    EXPECT_LT(contrast_ratio(Color::White, fitted_dark.list_highlight), kReadableContrast * kLevelStep * 1.05f);
    EXPECT_GT(fitted_dark.list_highlight.b, fitted_dark.list_highlight.r);  // still blue

    ThemePalette bright = preset(5);
    bright.list_bg = Color::rgb8(170, 170, 170);
    bright.list_text = Color::rgb8(30, 30, 30);
    bright.list_highlight = Color::rgb8(42, 91, 143);
    const ThemePalette fitted_bright = readable(bright);
    EXPECT_GT(relative_luminance(fitted_bright.list_highlight), relative_luminance(bright.list_highlight));
    EXPECT_GE(contrast_ratio(fitted_bright.list_text_secondary, fitted_bright.list_highlight), kReadableContrast);

    // The mid-grey hover of a dark theme darkens under its white text.
    EXPECT_LT(relative_luminance(preset(8).hover_bg), relative_luminance(Color::rgb8(122, 124, 125)));
}

TEST(ThemePalette, DerivedPresetsPickTheAccentWithTheBetterContrast) {
    const auto designed = [](int i) { return ThemePalette::as_designed(ThemePreset{static_cast<std::uint8_t>(i)}); };
    // The schemes' first accent candidates, presets 6 to 14.
    const Color first[] = {Color::rgb8(61, 174, 233), Color::rgb8(61, 174, 233), Color::rgb8(52, 73, 94),
                           Color::rgb8(89, 131, 197), Color::rgb8(92, 144, 188), Color::rgb8(83, 114, 142),
                           Color::rgb8(255, 162, 0),  Color::rgb8(83, 114, 142), Color::rgb8(42, 91, 143)};
    const int from_first[] = {6, 9, 12, 13};
    const int from_second[] = {7, 8, 10, 11, 14};
    for (int i : from_first) {
        EXPECT_EQ(designed(i).accent, first[i - 6]) << "preset " << i;
        EXPECT_NE(designed(i).accent_alt, designed(i).accent) << "preset " << i;
    }
    for (int i : from_second) {
        EXPECT_EQ(designed(i).accent_alt, first[i - 6]) << "preset " << i;
        EXPECT_NE(designed(i).accent, designed(i).accent_alt) << "preset " << i;
    }

    EXPECT_EQ(designed(6).accent, Color::rgb8(61, 174, 233));
    EXPECT_EQ(designed(6).accent_alt, Color::rgb8(29, 153, 243));
    EXPECT_EQ(designed(8).accent, Color::rgb8(29, 153, 243));
    EXPECT_EQ(designed(8).accent_alt, Color::rgb8(52, 73, 94));
    EXPECT_EQ(designed(12).success, Color::rgb8(255, 162, 0));
    EXPECT_EQ(designed(12).accent, designed(12).success);
}

TEST(ThemePalette, DeriveMixesTheSchemeColours) {
    ThemeScheme s;
    s.window_bg = Color::rgb(0.2f, 0.2f, 0.2f);
    s.text = Color::rgb(0.9f, 0.9f, 0.9f);
    s.text_secondary = Color::rgb(0.6f, 0.6f, 0.6f);
    s.error = Color::rgb(1, 0, 0);
    s.success = Color::rgba(0, 1, 0, 0.5f);  // copied slots keep their alpha
    s.panel_bg = Color::rgb(0.0f, 0.4f, 0.8f);
    s.panel_shade = Color::rgb(0.4f, 0.0f, 0.0f);
    s.hover_shade = Color::rgba(0.0f, 0.0f, 1.0f, 0.3f);
    s.pressed_bg = Color::rgb(1.0f, 0.5f, 0.0f);
    s.accent_a = Color::rgb(0.3f, 0.3f, 0.9f);
    s.accent_b = s.accent_a;
    s.is_light = true;
    const ThemePalette p = ThemePalette::derive(s);

    EXPECT_EQ(p.window_bg, s.window_bg);
    EXPECT_EQ(p.pressed_bg, s.pressed_bg);
    EXPECT_EQ(p.success, s.success);
    EXPECT_FLOAT_EQ(p.hover_bg.r, 0.6f);
    EXPECT_FLOAT_EQ(p.hover_bg.g, 0.3f);
    EXPECT_FLOAT_EQ(p.hover_bg.b, 0.4f);
    EXPECT_EQ(p.hover_bg.a, 1.0f);  // mixed slots are opaque
    EXPECT_FLOAT_EQ(p.divider.r, 0.2f);
    EXPECT_FLOAT_EQ(p.divider.g, 0.2f);
    EXPECT_FLOAT_EQ(p.divider.b, 0.4f);
    // The border mixes the mixed divider, not the scheme's panel colour.
    EXPECT_FLOAT_EQ(p.border.r, 0.3f);
    EXPECT_FLOAT_EQ(p.border.b, 0.45f);
    EXPECT_FLOAT_EQ(p.text_muted.r, 0.4f);
    EXPECT_EQ(p.list_bg, s.window_bg);
    EXPECT_EQ(p.list_text, s.text);
    EXPECT_EQ(p.list_text_secondary, s.text_secondary);
    // Equal candidates fill both accent slots.
    EXPECT_EQ(p.accent, s.accent_a);
    EXPECT_EQ(p.accent_alt, s.accent_a);
    EXPECT_TRUE(p.is_light);
}

TEST(ThemePalette, ContrastRatioFollowsTheWcagFormula) {
    EXPECT_NEAR(contrast_ratio(Color::White, Color::Black), 21.0f, 1e-4f);
    EXPECT_NEAR(contrast_ratio(Color::Black, Color::White), 21.0f, 1e-4f);
    EXPECT_FLOAT_EQ(contrast_ratio(Color::rgb(0.5f, 0.5f, 0.5f), Color::rgba(0.5f, 0.5f, 0.5f, 0.0f)), 1.0f);
    // Below the knee the channel is linear.
    EXPECT_FLOAT_EQ(relative_luminance(Color::rgb(0.03f, 0, 0)), 0.2126f * 0.03f / 12.92f);
    for (int i = 0; i < kThemePresetCount; ++i) {
        const ThemePalette p = preset(i);
        for (auto a : kThemePaletteSlots)
            for (auto b : kThemePaletteSlots) EXPECT_GE(contrast_ratio(p.*a, p.*b), 1.0f);
    }
}

TEST(ThemePalette, PresetNumbersPastTheLastGiveTheFirstPreset) {
    for (int n : {15, 16, 200, 255}) EXPECT_EQ(preset(n), preset(0)) << n;
    EXPECT_EQ(ThemePalette::for_preset(ThemePreset{99}), preset(0));

    SharedTheme theme = make_shared_theme(ThemePreset::KritaDark);
    EXPECT_EQ(current_theme_palette(theme), preset(11));
    set_theme(theme, std::uint8_t{4});
    EXPECT_EQ(current_theme_preset(theme), ThemePreset::PhotoshopLight);
    EXPECT_EQ(current_theme_palette(theme), preset(4));
    set_theme(theme, std::uint8_t{15});
    EXPECT_EQ(current_theme_preset(theme), ThemePreset::Photopea);
    EXPECT_EQ(current_theme_palette(theme), preset(0));
}

TEST(ThemePalette, ReadersNeverSeeAMixtureOfTwoPalettes) {
    SharedTheme theme = make_shared_theme(ThemePreset::Photopea);
    const ThemePalette dark = preset(0);
    const ThemePalette light = preset(7);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) set_theme(theme, i % 2 ? ThemePreset::BreezeLight : ThemePreset::Photopea);
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const ThemePalette p = current_theme_palette(theme);
        if (p != dark && p != light) ++torn;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(MenuTitleIndex, ComparesAsciiLettersWithoutCase) {
    struct Case {
        MenuLanguage language;
        const char* text;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {
        {MenuLanguage::English, "Image", 3},
        {MenuLanguage::English, "image", 3},
        {MenuLanguage::English, "IMAGE", 3},
        {MenuLanguage::English, "Images", std::nullopt},
        {MenuLanguage::English, "", std::nullopt},
        {MenuLanguage::English, "more", 9},
        {MenuLanguage::Turkish, "düzen", 1},
        {MenuLanguage::Turkish, "DÜZEN", std::nullopt},  // Ü is no ASCII letter
        {MenuLanguage::Turkish, "DAHA FAZLA", 9},
        {MenuLanguage::English, "Düzen", std::nullopt},
        {MenuLanguage::Turkish, "File", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(menu_title_index(c.language, c.text), c.index) << c.text;
}
