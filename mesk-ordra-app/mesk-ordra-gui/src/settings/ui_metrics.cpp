// The interface font and metrics from the font settings.
#include "settings/ui_metrics.hpp"
#include "settings/app_settings.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace mesk::ordra_gui {

namespace {

std::once_flag g_family_once;
// Written once under g_family_once, before it is published by g_family.
std::string g_family_name;
std::atomic<const std::string*> g_family{nullptr};

// The finite check comes first because std::max(NaN, minimum) would return the NaN. An infinite
// value falls back to the minimum as well.
float at_least(float v, float minimum) { return std::isfinite(v) ? std::max(v, minimum) : minimum; }

// Here t is the interface text size and p the panel text size. With 14 and 13 the results equal
// the defaults in UiMetrics; with p = 20, small text becomes 19 and rows 32. Spacings, paddings
// and icon sizes are not scaled and keep the struct's defaults.
UiMetrics metrics_for(ui::Font font, float t, float p) {
    UiMetrics m;
    m.font = std::move(font);
    m.small_text_size = std::max(p - 1.0f, 12.0f);
    m.ui_text_size = t;
    m.panel_text_size = p;
    m.heading_text_size = std::max(t, p) + 1.0f;
    m.title_text_size = t + 1.0f;
    m.menu_text_size = t;
    m.caption_text_size = std::max(p - 1.0f, 12.0f);
    m.row_height = std::max(p + 12.0f, 25.0f);
    m.header_height = std::max(t + 15.0f, 30.0f);
    m.bar_height = std::max(t + 16.0f, 30.0f);
    return m;
}

}  // namespace

void register_ui_family(std::string family) {
    // The name is written before the release store, so a reader whose acquire load sees the
    // pointer also sees the whole string. The string is not written again, which keeps the
    // returned pointer valid without a lock.
    std::call_once(g_family_once, [&] {
        g_family_name = std::move(family);
        g_family.store(&g_family_name, std::memory_order_release);
    });
}

const std::string* registered_ui_family() { return g_family.load(std::memory_order_acquire); }

UiMetrics default_ui_metrics() { return metrics_for(ui::Font{}, 14.0f, 13.0f); }

ui::Font AppSettings::ui_font() const {
    ui::Font font;
    if (ui_font_weight == "Bold") font.weight = ui::Font::Weight::Bold;
    else if (ui_font_weight == "SemiBold") font.weight = ui::Font::Weight::Semibold;
    else if (ui_font_weight == "Normal") font.weight = ui::Font::Weight::Normal;
    else font.weight = ui::Font::Weight::Medium;
    // An unlisted family name selects the registered family, or sans-serif while none is
    // registered.
    if (ui_font_family == "Serif") font.family = ui::Font::Family::Serif;
    else if (ui_font_family == "Sans-serif") font.family = ui::Font::Family::SansSerif;
    else if (ui_font_family == "Monospace") font.family = ui::Font::Family::Monospace;
    else if (const std::string* family = registered_ui_family()) {
        font.family = ui::Font::Family::Name;
        font.name = *family;
    } else {
        font.family = ui::Font::Family::SansSerif;
    }
    return font;
}

UiMetrics AppSettings::ui_metrics() const {
    // The settings can only enlarge text: a size of 10 gives 14 for the interface and 13 for
    // panels.
    return metrics_for(ui_font(), at_least(ui_font_size, 14.0f), at_least(panel_font_size, 13.0f));
}

}  // namespace mesk::ordra_gui
