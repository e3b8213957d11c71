/*
 * Finds layer styles by effect kind, builds the entry a kind starts from, and translates bevel
 * texts between their stored form and their labels. The style variant's alternatives and the rows
 * of EFFECT_KINDS must keep the same order, because an entry's variant index is used directly as
 * its kind number. A lookup by number becomes a search by name that walks the list with an
 * EffectCursor, and the enabled test builds on that lookup.
 */
#include "panels/layer_styles/effect_kinds.hpp"

#include <algorithm>

namespace mesk::ordra_gui::layer_styles {

namespace st = protocol::style;

bool effect_name_matches(std::string_view name, const protocol::LayerStyle& entry) {
    // A variant left without a value reports an index far above the table size, so the bounds
    // check covers that case too before EFFECT_KINDS is read.
    const std::size_t kind = entry.index();
    return kind < EFFECT_KINDS.size() && EFFECT_KINDS[kind].name == name;
}

const protocol::LayerStyle* find_next_effect_named(EffectCursor& cursor, std::string_view name) {
    while (cursor.pos_ < cursor.list_.size()) {
        // The position moves on before the test, so a match is already passed and the next call
        // resumes after it. The returned pointer refers into the list's own storage and is valid
        // only as long as that is.
        const protocol::LayerStyle& entry = cursor.list_[cursor.pos_++];
        if (effect_name_matches(name, entry)) return &entry;
    }
    return nullptr;
}

const protocol::LayerStyle* first_entry_of(std::span<const protocol::LayerStyle> list, std::size_t kind) {
    // An out-of-range kind has to stop here, since its name is read from the table below.
    if (kind >= EFFECT_KINDS.size()) return nullptr;
    EffectCursor cursor(list);
    return find_next_effect_named(cursor, EFFECT_KINDS[kind].name);
}

bool kind_enabled(std::span<const protocol::LayerStyle> list, std::size_t kind) {
    // Only the first entry counts: a disabled drop shadow followed by an enabled one reads as off.
    const protocol::LayerStyle* entry = first_entry_of(list, kind);
    return entry && entry->enabled();
}

protocol::LayerStyle default_entry(std::size_t kind) {
    constexpr protocol::Color black{0, 0, 0, 255};
    constexpr protocol::Color white{255, 255, 255, 255};
    constexpr protocol::Color red{255, 0, 0, 255};
    constexpr protocol::Color glow{255, 255, 190, 255};
    // The braced values are positional, so they depend on the field order of each style type.
    // Stroke is the default branch, which means an out-of-range kind also comes back as a stroke.
    switch (static_cast<Effect>(kind)) {
    case Effect::DropShadow: return st::DropShadow{true, 0.75f, 120.0f, 5.0f, 0.0f, 5.0f, black, "Multiply"};
    case Effect::InnerShadow: return st::InnerShadow{true, 0.75f, 120.0f, 5.0f, 0.0f, 5.0f, black, "Multiply"};
    case Effect::OuterGlow: return st::OuterGlow{true, 0.75f, 0.0f, 5.0f, glow, "Screen"};
    case Effect::InnerGlow: return st::InnerGlow{true, 0.75f, 0.0f, 5.0f, glow, "Screen"};
    case Effect::BevelEmboss: {
        st::BevelEmboss b;
        b.enabled = true;
        // The bevel renderer and the editor read depth as a percent.
        b.depth = 100.0f;
        b.size = 5.0f;
        b.angle = 120.0f;
        b.altitude = 30.0f;
        b.highlight_opacity = 0.75f;
        b.shadow_opacity = 0.75f;
        b.direction = "Up";
        b.style = "InnerBevel";
        b.technique = "Smooth";
        b.soften = 0.0f;
        b.highlight_blend_mode = "Screen";
        b.highlight_color = white;
        b.shadow_blend_mode = "Multiply";
        b.shadow_color = black;
        b.contour = "Linear";
        return b;
    }
    case Effect::Satin: return st::Satin{true, 0.5f, 120.0f, 11.0f, 14.0f, black, true};
    case Effect::ColorOverlay: return st::ColorOverlay{true, 1.0f, red, "Normal"};
    // The overlay renderer, like the files, reads scale as a percent.
    case Effect::GradientOverlay: return st::GradientOverlay{true, 1.0f, "Normal", 90.0f, 100.0f, 0};
    case Effect::PatternOverlay: return st::PatternOverlay{true, 1.0f, "Normal", 100.0f, ""};
    default: return st::Stroke{true, 3.0f, "Outside", 1.0f, red, "Normal"};
    }
}

namespace {

template <std::size_t N>
std::string_view label_of(const std::array<LabelledOption, N>& options, std::string_view stored) {
    // The search compares the stored member of each option, so "ChiselHard" gives "Chisel Hard",
    // while a text not in the technique list gives "Smooth".
    const auto it = std::ranges::find(options, stored, &LabelledOption::stored);
    return it == options.end() ? options.front().label : it->label;
}

template <std::size_t N>
std::string_view stored_of(const std::array<LabelledOption, N>& options, std::string_view label) {
    const auto it = std::ranges::find(options, label, &LabelledOption::label);
    return it == options.end() ? options.front().stored : it->stored;
}

}  // namespace

std::string_view bevel_style_label(std::string_view stored) { return label_of(BEVEL_STYLE_LABELS, stored); }
std::string_view bevel_technique_label(std::string_view stored) { return label_of(BEVEL_TECHNIQUE_LABELS, stored); }
std::string_view bevel_style_stored(std::string_view label) { return stored_of(BEVEL_STYLE_LABELS, label); }
std::string_view bevel_technique_stored(std::string_view label) { return stored_of(BEVEL_TECHNIQUE_LABELS, label); }

}  // namespace mesk::ordra_gui::layer_styles
