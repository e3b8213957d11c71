#include "theme/theme_palette.hpp"
#include "theme/readable_on.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace mesk::ordra_gui {

namespace {

constexpr ui::Color rgb(float r, float g, float b) { return ui::Color::rgb(r, g, b); }
constexpr ui::Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return ui::Color::rgb8(r, g, b); }

// The colours every literal palette shares.
constexpr ui::Color kSuccess = rgb(0.298f, 0.686f, 0.314f);
constexpr ui::Color kListBg = rgb(0.91f, 0.91f, 0.91f);
constexpr ui::Color kListHighlight = rgb(0.702f, 0.851f, 1.0f);
constexpr ui::Color kListText = rgb(0.0f, 0.0f, 0.0f);
constexpr ui::Color kListTextSecondary = rgb(0.4f, 0.4f, 0.4f);

constexpr ThemePalette literal(ui::Color window_bg, ui::Color panel_bg, ui::Color hover_bg, ui::Color pressed_bg,
                               ui::Color accent, ui::Color accent_alt, ui::Color error, ui::Color divider,
                               ui::Color border, ui::Color text, ui::Color text_secondary, ui::Color text_muted,
                               bool is_light) {
    return ThemePalette{window_bg,  panel_bg,      hover_bg,       pressed_bg,     accent,
                        accent_alt, kSuccess,      error,          divider,        border,
                        text,       text_secondary, text_muted,    kListBg,        kListHighlight,
                        kListText,  kListTextSecondary, is_light};
}

// Presets 0 to 5.
constexpr std::array<ThemePalette, 6> kLiteral{
    // Photopea
    literal(rgb(0.11f, 0.11f, 0.11f), rgb(0.153f, 0.153f, 0.153f), rgb(0.22f, 0.22f, 0.22f),
            rgb(0.19f, 0.19f, 0.19f), rgb(0.29f, 0.62f, 1.0f), rgb(0.35f, 0.68f, 1.0f),
            rgb(0.906f, 0.298f, 0.235f), rgb(0.18f, 0.18f, 0.18f), rgb(0.25f, 0.25f, 0.25f),
            rgb(0.878f, 0.878f, 0.878f), rgb(0.6f, 0.6f, 0.6f), rgb(0.4f, 0.4f, 0.4f), false),
    // Photoshop
    literal(rgb(0.1f, 0.1f, 0.108f), rgb(0.178f, 0.178f, 0.194f), rgb(0.23f, 0.23f, 0.246f),
            rgb(0.21f, 0.21f, 0.226f), rgb(0.22f, 0.471f, 0.863f), rgb(0.26f, 0.52f, 0.9f),
            rgb(0.8f, 0.2f, 0.2f), rgb(0.157f, 0.157f, 0.165f), rgb(0.251f, 0.251f, 0.267f),
            rgb(0.878f, 0.878f, 0.878f), rgb(0.58f, 0.58f, 0.596f), rgb(0.35f, 0.35f, 0.36f), false),
    // ProDark
    literal(rgb(0.078f, 0.074f, 0.063f), rgb(0.137f, 0.141f, 0.118f), rgb(0.2f, 0.208f, 0.176f),
            rgb(0.164f, 0.168f, 0.145f), rgb(0.902f, 0.588f, 0.196f), rgb(0.94f, 0.64f, 0.26f),
            rgb(0.78f, 0.22f, 0.267f), rgb(0.165f, 0.169f, 0.141f), rgb(0.243f, 0.251f, 0.212f),
            rgb(0.973f, 0.973f, 0.941f), rgb(0.58f, 0.588f, 0.533f), rgb(0.35f, 0.35f, 0.33f), false),
    // Amoled
    literal(rgb(0.084f, 0.076f, 0.118f), rgb(0.141f, 0.149f, 0.194f), rgb(0.208f, 0.215f, 0.276f),
            rgb(0.17f, 0.178f, 0.226f), rgb(1.0f, 0.475f, 0.776f), rgb(1.0f, 0.53f, 0.82f),
            rgb(0.753f, 0.22f, 0.294f), rgb(0.173f, 0.18f, 0.227f), rgb(0.267f, 0.275f, 0.345f),
            rgb(0.973f, 0.973f, 0.949f), rgb(0.588f, 0.596f, 0.667f), rgb(0.35f, 0.35f, 0.38f), false),
    // PhotoshopLight
    literal(rgb(0.992f, 0.965f, 0.89f), rgb(1.0f, 0.98f, 0.922f), rgb(0.933f, 0.91f, 0.835f),
            rgb(0.878f, 0.855f, 0.78f), rgb(0.796f, 0.294f, 0.086f), rgb(0.84f, 0.34f, 0.14f),
            rgb(0.8f, 0.2f, 0.2f), rgb(0.871f, 0.847f, 0.769f), rgb(0.784f, 0.753f, 0.667f),
            rgb(0.196f, 0.196f, 0.157f), rgb(0.471f, 0.463f, 0.392f), rgb(0.65f, 0.64f, 0.58f), true),
    // ProLight
    literal(rgb(0.894f, 0.91f, 0.933f), rgb(0.925f, 0.937f, 0.957f), rgb(0.847f, 0.871f, 0.902f),
            rgb(0.816f, 0.839f, 0.871f), rgb(0.369f, 0.506f, 0.675f), rgb(0.41f, 0.54f, 0.71f),
            rgb(0.82f, 0.22f, 0.22f), rgb(0.831f, 0.855f, 0.886f), rgb(0.706f, 0.737f, 0.784f),
            rgb(0.18f, 0.204f, 0.251f), rgb(0.392f, 0.431f, 0.502f), rgb(0.58f, 0.61f, 0.65f), true),
};

// Presets 6 to 14: window_bg, text, text_secondary, error, success, panel_bg,
// panel_shade, hover_shade, pressed_bg, accent_a, accent_b, light.
constexpr std::array<ThemeScheme, 9> kSchemes{
    // BreezeDark
    ThemeScheme{rgb8(35, 38, 41), rgb8(239, 240, 241), rgb8(189, 195, 199), rgb8(218, 68, 83), rgb8(39, 174, 96),
                rgb8(49, 54, 59), rgb8(77, 77, 77), rgb8(77, 77, 77), rgb8(49, 54, 59), rgb8(61, 174, 233),
                rgb8(29, 153, 243), false},
    // BreezeLight
    ThemeScheme{rgb8(252, 252, 252), rgb8(49, 54, 59), rgb8(136, 135, 134), rgb8(191, 3, 3), rgb8(0, 110, 40),
                rgb8(239, 240, 241), rgb8(218, 217, 216), rgb8(224, 223, 222), rgb8(239, 240, 241),
                rgb8(61, 174, 233), rgb8(62, 138, 204), true},
    // BreezeHighContrast
    ThemeScheme{rgb8(35, 38, 41), rgb8(252, 252, 252), rgb8(127, 140, 141), rgb8(218, 68, 83), rgb8(39, 174, 96),
                rgb8(49, 54, 59), rgb8(189, 195, 199), rgb8(189, 195, 199), rgb8(77, 77, 77), rgb8(52, 73, 94),
                rgb8(29, 153, 243), false},
    // KritaBlender
    ThemeScheme{rgb8(61, 61, 61), rgb8(235, 235, 235), rgb8(195, 195, 195), rgb8(204, 102, 112),
                rgb8(0, 212, 163), rgb8(48, 48, 48), rgb8(29, 29, 29), rgb8(80, 80, 80), rgb8(84, 84, 84),
                rgb8(89, 131, 197), rgb8(87, 122, 191), false},
    // KritaBright
    ThemeScheme{rgb8(244, 244, 244), rgb8(24, 24, 24), rgb8(96, 128, 160), rgb8(238, 50, 51), rgb8(115, 154, 49),
                rgb8(212, 212, 212), rgb8(202, 202, 202), rgb8(216, 216, 216), rgb8(228, 228, 228),
                rgb8(92, 144, 188), rgb8(77, 121, 157), true},
    // KritaDark
    ThemeScheme{rgb8(56, 56, 56), rgb8(200, 200, 200), rgb8(156, 162, 174), rgb8(238, 83, 52), rgb8(151, 202, 64),
                rgb8(71, 71, 71), rgb8(75, 75, 75), rgb8(66, 65, 64), rgb8(54, 54, 54), rgb8(83, 114, 142),
                rgb8(96, 126, 163), false},
    // KritaDarkOrange
    ThemeScheme{rgb8(36, 36, 36), rgb8(255, 255, 255), rgb8(199, 199, 199), rgb8(218, 68, 83), rgb8(255, 162, 0),
                rgb8(31, 31, 31), rgb8(42, 42, 42), rgb8(77, 77, 77), rgb8(31, 31, 31), rgb8(255, 162, 0),
                rgb8(180, 113, 31), false},
    // KritaDarker
    ThemeScheme{rgb8(28, 28, 28), rgb8(235, 235, 235), rgb8(120, 119, 117), rgb8(232, 88, 72), rgb8(120, 183, 83),
                rgb8(50, 50, 50), rgb8(43, 42, 41), rgb8(66, 65, 64), rgb8(45, 45, 45), rgb8(83, 114, 142),
                rgb8(22, 68, 120), false},
    // KritaNeutral
    ThemeScheme{rgb8(170, 170, 170), rgb8(30, 30, 30), rgb8(82, 82, 82), rgb8(154, 33, 35), rgb8(73, 98, 31),
                rgb8(128, 128, 128), rgb8(162, 162, 162), rgb8(107, 107, 107), rgb8(136, 136, 136),
                rgb8(42, 91, 143), rgb8(36, 78, 121), true},
};

// a + (b - a) * t on red, green and blue; the result is opaque.
ui::Color mix(ui::Color a, ui::Color b, float t) {
    return ui::Color::rgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

float linear_channel(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

float relative_luminance(ui::Color c) {
    return 0.2126f * linear_channel(c.r) + 0.7152f * linear_channel(c.g) + 0.0722f * linear_channel(c.b);
}

float contrast_ratio(ui::Color a, ui::Color b) {
    const float la = relative_luminance(a);
    const float lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

ThemePalette ThemePalette::derive(const ThemeScheme& s) {
    ThemePalette p;
    p.window_bg = s.window_bg;
    p.panel_bg = s.panel_bg;
    p.hover_bg = mix(s.hover_shade, s.pressed_bg, 0.6f);
    p.pressed_bg = s.pressed_bg;
    // Ties go to the first candidate.
    p.accent = contrast_ratio(s.accent_b, s.window_bg) > contrast_ratio(s.accent_a, s.window_bg) ? s.accent_b
                                                                                                  : s.accent_a;
    p.accent_alt = p.accent == s.accent_a ? s.accent_b : s.accent_a;
    p.success = s.success;
    p.error = s.error;
    p.divider = mix(s.panel_bg, s.panel_shade, 0.5f);
    p.border = mix(p.divider, s.text_secondary, 0.25f);
    p.text = s.text;
    p.text_secondary = s.text_secondary;
    p.text_muted = mix(s.text_secondary, s.window_bg, 0.5f);
    p.list_bg = s.window_bg;
    p.list_highlight = s.accent_a;
    p.list_text = s.text;
    p.list_text_secondary = s.text_secondary;
    p.is_light = s.is_light;
    return p;
}

ui::Color raised_surface(const ThemePalette& p) {
    const float t = p.is_light ? 0.035f : 0.075f;
    const ui::Color c = p.panel_bg;
    return ui::Color::rgba(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, 1);
}

ui::Color selected_surface(const ThemePalette& p) { return mix(p.panel_bg, p.accent, kSelectedTint); }

ui::Color text_on(ui::Color surface) {
    return contrast_ratio(ui::Color::White, surface) >= contrast_ratio(ui::Color::Black, surface) ? ui::Color::White
                                                                                                   : ui::Color::Black;
}

namespace {

// sRGB and OKLab, for moving a coloured text lighter or darker without
// changing its hue.
float decoded(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float encoded(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f; }

struct Lab {
    float l, a, b;
};

Lab to_lab(ui::Color c) {
    const float r = decoded(c.r), g = decoded(c.g), b = decoded(c.b);
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// The linear red, green and blue of a Lab colour (may lie outside 0..1).
std::array<float, 3> linear_rgb(Lab c) {
    const float l = std::pow(c.l + 0.3963377774f * c.a + 0.2158037573f * c.b, 3.0f);
    const float m = std::pow(c.l - 0.1055613458f * c.a - 0.0638541728f * c.b, 3.0f);
    const float s = std::pow(c.l - 0.0894841775f * c.a - 1.2914855480f * c.b, 3.0f);
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076146010f * s};
}

bool in_gamut(Lab c) {
    for (float v : linear_rgb(c))
        if (v < -1e-5f || v > 1 + 1e-5f) return false;
    return true;
}

// The colour of OK lightness `lightness` with the hue of `c` and as much of
// its chroma as sRGB holds there.
ui::Color with_lightness(ui::Color c, float lightness) {
    const Lab lab = to_lab(c);
    float lo = 0, hi = 1;
    if (!in_gamut({lightness, lab.a, lab.b}))
        for (int i = 0; i < 20; ++i) {
            const float mid = (lo + hi) / 2;
            (in_gamut({lightness, lab.a * mid, lab.b * mid}) ? lo : hi) = mid;
        }
    else
        lo = 1;
    const auto rgb = linear_rgb({lightness, lab.a * lo, lab.b * lo});
    const auto channel = [](float v) { return std::clamp(encoded(std::clamp(v, 0.0f, 1.0f)), 0.0f, 1.0f); };
    return ui::Color::rgba(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), c.a);
}

using Slot = ui::Color ThemePalette::*;

// What fitting aims at: a hair above the limit, so that rounding never
// leaves a fitted colour just under it.
constexpr float kFitted = kReadableContrast + 0.01f;

enum class Derived : std::uint8_t { None, Raised, Selected };

// A background text is drawn on. Raised and selected surfaces are computed
// from panel_bg (and the accent); fitting them moves panel_bg.
struct Surface {
    const char* name;
    Slot slot;
    Derived derived = Derived::None;
};

constexpr Surface kPanelSurfaces[] = {
    {"window_bg", &ThemePalette::window_bg},
    {"panel_bg", &ThemePalette::panel_bg},
    {"hover_bg", &ThemePalette::hover_bg},
    {"pressed_bg", &ThemePalette::pressed_bg},
    {"raised", &ThemePalette::panel_bg, Derived::Raised},
    {"selected", &ThemePalette::panel_bg, Derived::Selected},
};
// Status and error messages stand on the window, a panel or a dialog.
constexpr Surface kStatusSurfaces[] = {
    {"window_bg", &ThemePalette::window_bg},
    {"panel_bg", &ThemePalette::panel_bg},
    {"raised", &ThemePalette::panel_bg, Derived::Raised},
};
// Menus and the command palette: rows on list_bg, the row under the pointer
// or the chosen entry on list_highlight.
constexpr Surface kListSurfaces[] = {
    {"list_bg", &ThemePalette::list_bg},
    {"list_highlight", &ThemePalette::list_highlight},
};

struct TextSlot {
    const char* name;
    Slot slot;
    std::span<const Surface> surfaces;
};

// The text levels of each group, the faintest first.
constexpr TextSlot kPanelLevels[] = {
    {"text_muted", &ThemePalette::text_muted, kPanelSurfaces},
    {"text_secondary", &ThemePalette::text_secondary, kPanelSurfaces},
    {"text", &ThemePalette::text, kPanelSurfaces},
};
constexpr TextSlot kListLevels[] = {
    {"list_text_secondary", &ThemePalette::list_text_secondary, kListSurfaces},
    {"list_text", &ThemePalette::list_text, kListSurfaces},
};
// The accent as text: the active tab (on pressed_bg), the chosen entry of a
// list, headings (a selected row names its item in the main text colour).
constexpr Surface kAccentSurfaces[] = {
    {"window_bg", &ThemePalette::window_bg},
    {"panel_bg", &ThemePalette::panel_bg},
    {"pressed_bg", &ThemePalette::pressed_bg},
};
// Texts whose colour carries meaning: the accent, success and error.
constexpr TextSlot kColouredTexts[] = {
    {"accent", &ThemePalette::accent, kAccentSurfaces},
    {"success", &ThemePalette::success, kStatusSurfaces},
    {"error", &ThemePalette::error, kStatusSurfaces},
};

ui::Color colour_of(const ThemePalette& p, const Surface& s) {
    switch (s.derived) {
    case Derived::Raised: return raised_surface(p);
    case Derived::Selected: return selected_surface(p);
    case Derived::None: break;
    }
    return p.*s.slot;
}

float least_contrast(const ThemePalette& p, ui::Color c, std::span<const Surface> surfaces) {
    float least = 1e9f;
    for (const Surface& s : surfaces) least = std::min(least, contrast_ratio(c, colour_of(p, s)));
    return least;
}

// The pole that contrasts more with all of the surfaces.
ui::Color better_pole(const ThemePalette& p, std::span<const Surface> surfaces) {
    return least_contrast(p, ui::Color::Black, surfaces) >= least_contrast(p, ui::Color::White, surfaces)
               ? ui::Color::Black
               : ui::Color::White;
}

// The least t in 0..1 for which reads(t) holds (reads(1) is assumed).
template <class Reads>
float least_mix(Reads reads) {
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        if (reads(mid)) hi = mid;
        else lo = mid;
    }
    return hi;
}

ui::Color mixed_keeping_alpha(ui::Color c, ui::Color towards, float t) {
    ui::Color out = mix(c, towards, t);
    out.a = c.a;
    return out;
}

// How far `upper` stands out beyond `lower` towards the pole: their contrast
// when `upper` is the nearer to the pole, else below 1.
float step_towards(ui::Color upper, ui::Color lower, ui::Color pole) {
    const float c = contrast_ratio(upper, lower);
    const bool nearer = contrast_ratio(upper, pole) <= contrast_ratio(lower, pole);
    return nearer ? c : 1 / c;
}

// A surface of mid lightness leaves no room between the least contrast and
// the pole for distinct text levels (a mid-grey panel, a light accent
// highlight in a dark menu). Such a surface is moved away from the pole just
// as far as the levels need; a raised or selected surface moves its panel.
void fit_surfaces(ThemePalette& p, std::span<const Surface> surfaces, std::size_t levels) {
    const ui::Color pole = better_pole(p, surfaces);
    const ui::Color away = pole == ui::Color::Black ? ui::Color::White : ui::Color::Black;
    const float room = kFitted * std::pow(kLevelStep, static_cast<float>(levels - 1)) * 1.01f;
    for (const Surface& s : surfaces) {
        if (contrast_ratio(pole, colour_of(p, s)) >= room) continue;
        const ui::Color original = p.*s.slot;
        const float t = least_mix([&](float t) {
            ThemePalette q = p;
            q.*s.slot = mixed_keeping_alpha(original, away, t);
            return contrast_ratio(pole, colour_of(q, s)) >= room;
        });
        p.*s.slot = mixed_keeping_alpha(original, away, t);
    }
}

// Each level reads on every surface of its group, and each stands out from
// the one below it by kLevelStep: a level is first raised towards the pole
// as far as it takes, and where the pole is not far enough the levels below
// it step back towards the surfaces.
void fit_levels(ThemePalette& p, std::span<const TextSlot> levels) {
    const auto surfaces = levels.front().surfaces;
    const ui::Color pole = better_pole(p, surfaces);
    const ui::Color away = pole == ui::Color::Black ? ui::Color::White : ui::Color::Black;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        ui::Color& c = p.*levels[i].slot;
        const ui::Color original = c;
        const ThemePalette before = p;
        const auto reads = [&](ui::Color candidate) {
            if (least_contrast(before, candidate, surfaces) < kFitted) return false;
            return i == 0 || step_towards(candidate, before.*levels[i - 1].slot, pole) >= kLevelStep;
        };
        if (!reads(original)) c = mixed_keeping_alpha(original, pole, least_mix([&](float m) {
                                                           return reads(mix(original, pole, m));
                                                       }));
    }
    for (std::size_t i = levels.size() - 1; i-- > 0;) {
        ui::Color& c = p.*levels[i].slot;
        const ui::Color upper = p.*levels[i + 1].slot;
        if (step_towards(upper, c, pole) >= kLevelStep) continue;
        const ui::Color original = c;
        c = mixed_keeping_alpha(original, away, least_mix([&](float m) {
                                    return step_towards(upper, mix(original, away, m), pole) >= kLevelStep;
                                }));
    }
}

// A coloured text is made lighter or darker, keeping its hue, just as far as
// it takes to read on all of its surfaces.
void fit_coloured(ThemePalette& p, const TextSlot& t) {
    ui::Color& c = p.*t.slot;
    const auto reads = [&](ui::Color candidate) {
        ThemePalette q = p;
        q.*t.slot = candidate;
        return least_contrast(q, candidate, t.surfaces) >= kFitted;
    };
    if (reads(c)) return;
    const ui::Color original = c;
    const float from = to_lab(original).l;
    const float to = better_pole(p, t.surfaces) == ui::Color::White ? 1.0f : 0.0f;
    c = with_lightness(original, from + (to - from) * least_mix([&](float m) {
                                     return reads(with_lightness(original, from + (to - from) * m));
                                 }));
}

}  // namespace

std::vector<TextOnSurface> text_on_surfaces(const ThemePalette& p) {
    std::vector<TextOnSurface> out;
    for (auto group : {std::span<const TextSlot>(kPanelLevels), std::span<const TextSlot>(kListLevels),
                       std::span<const TextSlot>(kColouredTexts)})
        for (const TextSlot& t : group)
            for (const Surface& s : t.surfaces) out.push_back({t.name, p.*t.slot, s.name, colour_of(p, s)});
    return out;
}

ui::Color tinted(ui::Color surface, ui::Color tint, float amount) {
    return ui::Color::rgb(surface.r + (tint.r - surface.r) * amount, surface.g + (tint.g - surface.g) * amount,
                          surface.b + (tint.b - surface.b) * amount);
}

ui::Color readable_on(ui::Color text, ui::Color surface) {
    const auto reads = [&](ui::Color c) { return contrast_ratio(c, surface) >= kFitted; };
    if (reads(text)) return text;
    const float from = to_lab(text).l;
    const float to = text_on(surface) == ui::Color::White ? 1.0f : 0.0f;
    return with_lightness(text, from + (to - from) * least_mix([&](float m) {
                                           return reads(with_lightness(text, from + (to - from) * m));
                                       }));
}

ThemePalette readable(ThemePalette p) {
    // The selected surface follows the accent, which is fitted to the
    // surfaces: the surfaces are fitted again once the accent has moved, and
    // the coloured texts again from their own colours.
    const ThemePalette given = p;
    for (int round = 0; round < 3; ++round) {
        fit_surfaces(p, kPanelSurfaces, std::size(kPanelLevels));
        fit_surfaces(p, kListSurfaces, std::size(kListLevels));
        for (auto group : {std::span<const TextSlot>(kColouredTexts), std::span<const TextSlot>(kPanelLevels),
                           std::span<const TextSlot>(kListLevels)})
            for (const TextSlot& t : group) p.*t.slot = given.*t.slot;
        for (const TextSlot& t : kColouredTexts) fit_coloured(p, t);
        fit_levels(p, kPanelLevels);
        fit_levels(p, kListLevels);
    }
    return p;
}

ThemePalette ThemePalette::as_designed(ThemePreset preset) {
    auto index = static_cast<std::size_t>(preset);
    if (index >= kThemePresetCount) index = 0;
    if (index < kLiteral.size()) return kLiteral[index];
    return derive(kSchemes[index - kLiteral.size()]);
}

ThemePalette ThemePalette::for_preset(ThemePreset preset) {
    // Text colours and crowded surfaces are moved where a preset's own
    // values would read poorly.
    return readable(as_designed(preset));
}

}  // namespace mesk::ordra_gui
