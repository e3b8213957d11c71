/*
 * Builds the controls that edit one layer effect, chosen by a kind index that is also read as an
 * Effect. effect_editor finds the kind's entry, takes the values common to the kinds through
 * shown_of, and then adds the kind's own controls with push_own_sliders or, for the bevel,
 * push_bevel. A kind without an entry is shown with default values. Nothing is stored here: each
 * control sends a message carrying the kind, and the values shown come from the entries given to
 * the next call.
 */
#include "panels/layer_styles/effect_editor.hpp"

#include "messages/colour_picker.hpp"
#include "messages/layer_styles.hpp"
#include "settings/ui_metrics.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::layer_styles {

namespace {

namespace st = protocol::style;

// Colours are four bytes with alpha last; swatch turns them into the 0..1 channels the interface
// uses.
constexpr protocol::Color kBlack{0, 0, 0, 255};
constexpr protocol::Color kWhite{255, 255, 255, 255};

// What the editor shows for a kind without an entry.
struct Shown {
    std::string blend_mode = "Normal";
    float opacity = 1.0f;
    protocol::Color color = kBlack;
};

// A text in the editor's font at the panel size.
ui::Text label(std::string s, const UiMetrics& m) { return ui::text(std::move(s)).size(m.panel_text_size).font(m.font); }

// A pick list that shows `shown` even when it is none of its options.
template <std::size_t N, class F>
ui::Element choice(const std::array<std::string_view, N>& options, std::string_view shown, const UiMetrics& m,
                   F make, ui::Length width = ui::Length::shrink()) {
    std::vector<std::string> texts(options.begin(), options.end());
    // Stays empty when the shown text is not among the options; the placeholder below then shows
    // that text, so an unknown stored value is not passed off as the first option.
    std::optional<std::size_t> selected;
    if (const auto it = std::ranges::find(options, shown); it != options.end())
        selected = static_cast<std::size_t>(it - options.begin());
    // The callback keeps its own copy of the array, because labels_of hands in a temporary that is
    // gone before anything is picked. Only the views are copied: the characters they point to must
    // outlive the list.
    return ui::PickList(std::move(texts), selected,
                        [options, make](std::size_t i) { return make(std::string(options[i])); })
        .placeholder(std::string(shown))
        .width(width)
        .text_size(m.panel_text_size)
        .font(m.font)
        .style([](ui::PickListStatus) {
            ui::PickListStyle s;
            s.placeholder_color = s.text_color;  // a stored value outside the list, shown as it is
            return s;
        });
}

template <std::size_t N>
std::array<std::string_view, N> labels_of(const std::array<LabelledOption, N>& options) {
    // Keeps the table's order and only views its labels, so the table has to outlive the result.
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = options[i].label;
    return out;
}

// A slider whose name and value texts follow the editor's interface text size.
template <class F>
ui::Element slider(const char* name, float value, std::pair<float, float> range, float step, const ThemePalette& p,
                   const UiMetrics& m, F on_change) {
    return dialog_slider(name, value, range, step, "", 1, p, m.ui_text_size, std::move(on_change));
}

// One message type serves all the numeric fields: the key says which field and the kind which
// effect. The key is copied into a string so that the callback owns it after this call has
// returned.
ui::Element number_slider(const char* name, const char* key, float value, std::pair<float, float> range, float step,
                          std::size_t kind, const ThemePalette& p, const UiMetrics& m) {
    return slider(name, value, range, step, p, m,
                  [key = std::string(key), kind](float v) { return msg::SetLayerStyleNumber{key, kind, v}; });
}
// Short form for the ranges that start at 0: a `hi` of 360 becomes {0, 360}. Ranges with another
// lower end use the overload above.
ui::Element number_slider(const char* name, const char* key, float value, float hi, float step, std::size_t kind,
                          const ThemePalette& p, const UiMetrics& m) {
    return number_slider(name, key, value, {0.0f, hi}, step, kind, p, m);
}

ui::Element swatch(const char* name, ColorPickerTarget target, std::size_t kind, protocol::Color color,
                   const ThemePalette& p, const UiMetrics& m) {
    // Bytes become fractions, 255 to 1 and 51 to 0.2. Alpha is carried over too, so a translucent
    // colour gives a translucent chip.
    const ui::Color rgba = ui::Color::rgba(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f);
    const ui::BoxStyle fill = bordered_box(rgba, p.border, 1.0f, 2.0f);
    // 28 x 16 beside a name at the default text (13), growing with it.
    const float grown = std::max(m.panel_text_size, 13.0f) / 13.0f;
    // The factor never falls below 1: a panel text of 26 gives a chip of 56 x 32, a text of 10
    // still 28 x 16.
    ui::Element chip =
        ui::container(ui::Space(ui::Length::fixed(28.0f * grown), ui::Length::fixed(16.0f * grown))).style(fill);
    return ui::button(ui::row(std::move(chip), label(name, m).color(p.text)).spacing(6.0f).align_y(ui::Alignment::Center))
        .padding(ui::Padding(2.0f, 4.0f, 2.0f, 4.0f))
        .on_press(msg::OpenColorSelector{target, kind, color})
        .style([p](ui::ButtonStatus status) {
            // The palette is captured by copy, since this function is called for as long as the
            // button lives, after the reference passed to swatch may have ended.
            ui::ButtonStyle s;
            s.text_color = p.text;
            s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : ui::Color::rgba(0, 0, 0, 0);
            s.border = ui::Border{ui::Color::Transparent, 0.0f, ui::Radius(3.0f)};
            return s;
        });
}

// The kind's common values: blend mode, opacity and colour.
Shown shown_of(const protocol::LayerStyle* entry) {
    Shown out;
    // Without an entry the defaults of Shown stand: Normal, full opacity, black.
    if (!entry) return out;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            // A bevel has a highlight and a shadow, each with its own opacity and colour. The
            // highlight's stand for the common values, and the blend mode keeps its default.
            if constexpr (std::is_same_v<T, st::BevelEmboss>) {
                out.opacity = e.highlight_opacity;
                out.color = e.highlight_color;
            } else {
                // Each kind other than the bevel must have an opacity, or this does not compile.
                // Blend mode and colour are optional: a type without the member keeps the default
                // from Shown, as Satin does for the blend mode.
                out.opacity = e.opacity;
                if constexpr (requires { e.blend_mode; }) out.blend_mode = e.blend_mode;
                if constexpr (requires { e.color; }) out.color = e.color;
            }
        },
        static_cast<const protocol::LayerStyle::variant&>(*entry));
    return out;
}

template <class T>
T entry_or(const protocol::LayerStyle* entry, T fallback) {
    // The fallback is returned both for a null entry and for an entry that holds another effect
    // type, so callers can read the fields of the result without further checks.
    if (entry)
        if (const T* e = std::get_if<T>(entry)) return *e;
    return fallback;
}

void push_own_sliders(ui::Column& c, std::size_t kind, const protocol::LayerStyle* entry, const ThemePalette& p,
                      const UiMetrics& m) {
    // Each case first settles the values, from the entry or from defaults, and then adds its
    // sliders. The keys passed along are plain text that the compiler does not check against the
    // field names.
    switch (static_cast<Effect>(kind)) {
    case Effect::DropShadow:
    case Effect::InnerShadow: {
        // Both shadow kinds share the slider set; their defaults are equal.
        float angle = 120, distance = 5, spread = 0, size = 5;
        if (entry)
            std::visit(
                [&](const auto& e) {
                    // Lets one visitor be compiled for every effect type: those lacking one of
                    // these members leave the defaults alone. `size` is read but not tested, so a
                    // type that passes must have it as well.
                    if constexpr (requires { e.distance; e.spread; e.angle; }) {
                        angle = e.angle;
                        distance = e.distance;
                        spread = e.spread;
                        size = e.size;
                    }
                },
                static_cast<const protocol::LayerStyle::variant&>(*entry));
        c.push(number_slider("Angle", "angle", angle, 360, 1, kind, p, m));
        c.push(number_slider("Distance", "distance", distance, 100, 1, kind, p, m));
        c.push(number_slider("Spread", "spread", spread, 100, 1, kind, p, m));
        c.push(number_slider("Size", "size", size, 250, 1, kind, p, m));
        break;
    }
    case Effect::OuterGlow:
    case Effect::InnerGlow: {
        float spread = 0, size = 5;
        if (entry)
            std::visit(
                [&](const auto& e) {
                    // The shadow types have these two members and pass the test as well, so it
                    // does not pick out glows by itself; the entry has to be of the kind being
                    // drawn.
                    if constexpr (requires { e.spread; e.size; }) {
                        spread = e.spread;
                        size = e.size;
                    }
                },
                static_cast<const protocol::LayerStyle::variant&>(*entry));
        c.push(number_slider("Spread", "spread", spread, 100, 1, kind, p, m));
        c.push(number_slider("Size", "size", size, 250, 1, kind, p, m));
        break;
    }
    case Effect::Satin: {
        // The fallback is filled by position: reordering the fields of st::Satin would change the
        // defaults shown here. The same holds for the overlay and stroke fallbacks below.
        const auto s = entry_or(entry, st::Satin{false, 1.0f, 120.0f, 11.0f, 14.0f, kBlack, false});
        c.push(number_slider("Angle", "angle", s.angle, 360, 1, kind, p, m));
        c.push(number_slider("Distance", "distance", s.distance, 100, 1, kind, p, m));
        c.push(number_slider("Size", "size", s.size, 250, 1, kind, p, m));
        break;
    }
    case Effect::GradientOverlay: {
        // Scale in percent, as the renderer and the files read it.
        const auto g = entry_or(entry, st::GradientOverlay{false, 1.0f, "Normal", 90.0f, 100.0f, 0});
        c.push(number_slider("Angle", "angle", g.angle, 360, 1, kind, p, m));
        // The braces choose the overload that takes both ends, which keeps the scale from reaching
        // 0. The pattern overlay does the same with its wider 1 to 1000.
        c.push(number_slider("Scale", "scale", g.scale, {10.0f, 150.0f}, 1, kind, p, m));
        break;
    }
    case Effect::PatternOverlay: {
        const auto g = entry_or(entry, st::PatternOverlay{false, 1.0f, "Normal", 100.0f, ""});
        c.push(number_slider("Scale", "scale", g.scale, {1.0f, 1000.0f}, 1, kind, p, m));
        break;
    }
    case Effect::Stroke: {
        const auto s = entry_or(entry, st::Stroke{false, 3.0f, "Outside", 1.0f, kBlack, "Normal"});
        c.push(number_slider("Size", "size", s.size, 100, 1, kind, p, m));
        break;
    }
    // Kinds without a case have no sliders of their own and show just the common controls. The
    // bevel is drawn by push_bevel and is not sent here.
    default: break;
    }
}

ui::Element centred_row(std::vector<ui::Element> children, float spacing) {
    // The children are moved out one by one, so a caller gives up its vector with std::move and
    // does not use it again.
    ui::Row r;
    for (auto& child : children) r.push(std::move(child));
    return std::move(r).spacing(spacing).align_y(ui::Alignment::Center).width(ui::Length::fill());
}

void push_bevel(ui::Column& c, const protocol::LayerStyle* entry, std::size_t kind, const ThemePalette& p,
                const UiMetrics& m) {
    // Stands in when the kind has no entry. It only supplies values to show: nothing of it is
    // stored, and a control sends just the one value the user changes. Built by field name, unlike
    // the positional fallbacks above, so it does not depend on the order of the fields.
    st::BevelEmboss d;
    d.style = "InnerBevel";
    d.technique = "Smooth";
    d.direction = "Up";
    d.highlight_blend_mode = "Screen";
    d.highlight_opacity = 0.75f;
    d.highlight_color = kWhite;
    d.shadow_blend_mode = "Multiply";
    d.shadow_opacity = 0.75f;
    d.shadow_color = kBlack;
    d.contour = "Linear";
    d.depth = 100;
    d.size = 5;
    d.angle = 120;
    d.altitude = 30;
    d.soften = 0;
    const st::BevelEmboss b = entry_or(entry, d);
    // Takes a key and returns a callback that sends the picked text under it. It suits the lists
    // whose options are stored as they are shown; style and technique need a translation and build
    // their own callbacks. Each callback owns its key and kind.
    const auto text_msg = [kind](const char* key) {
        return [kind, key = std::string(key)](std::string v) { return msg::SetBevelText{key, std::move(v), kind}; };
    };
    std::vector<ui::Element> row1;
    row1.push_back(label("Style:", m));
    // The list works in labels while the entry holds stored names: the stored style is turned into
    // its label to be shown, and the picked label back into the stored name before it is sent.
    // Sending the label itself would put a display text where a stored name belongs.
    row1.push_back(choice(labels_of(BEVEL_STYLE_LABELS), bevel_style_label(b.style), m, [kind](std::string l) {
        return msg::SetBevelText{"style", std::string(bevel_style_stored(l)), kind};
    }, ui::Length::fill()));
    // Sets the three name and list pairs apart: 10 plus the row's spacing of 3 on either side
    // leaves 16 between pairs, against 3 within one.
    row1.push_back(ui::Space(ui::Length::fixed(10.0f), ui::Length::shrink()));
    row1.push_back(label("Tech:", m));
    // Translated both ways like the style, with the technique's own pair of functions.
    row1.push_back(choice(labels_of(BEVEL_TECHNIQUE_LABELS), bevel_technique_label(b.technique), m,
                          [kind](std::string l) {
                              return msg::SetBevelText{"technique", std::string(bevel_technique_stored(l)), kind};
                          }, ui::Length::fill()));
    row1.push_back(ui::Space(ui::Length::fixed(10.0f), ui::Length::shrink()));
    row1.push_back(label("Dir:", m));
    row1.push_back(choice(BEVEL_DIRECTIONS, b.direction, m, text_msg("direction"), ui::Length::fill()));
    c.push(centred_row(std::move(row1), 3.0f));
    c.push(ui::Rule::horizontal(1.0f));
    c.push(label("Shading", m));
    std::vector<ui::Element> hl;
    hl.push_back(label("Hl Mode:", m));
    // The key is "highlight_blend" although the field read is highlight_blend_mode; it has to
    // match what the handler of SetBevelText looks for, not the member's name.
    hl.push_back(choice(BLEND_MODE_NAMES, b.highlight_blend_mode, m, text_msg("highlight_blend")));
    c.push(centred_row(std::move(hl), 3.0f));
    c.push(number_slider("Hl Opacity", "highlight_opacity", b.highlight_opacity, 1, 0.01f, kind, p, m));
    // The bevel's swatches all send the same kind, so the target alone says which colour is being
    // picked. For a bevel with an entry, the common Color swatch shows this highlight colour too,
    // under the target LayerStyle.
    c.push(swatch("Highlight Color", ColorPickerTarget::LayerStyleAlt, kind, b.highlight_color, p, m));
    std::vector<ui::Element> sh;
    sh.push_back(label("Sh Mode:", m));
    // The shadow's blend mode travels in its own message type instead of SetBevelText, so no key
    // is needed.
    sh.push_back(choice(BLEND_MODE_NAMES, b.shadow_blend_mode, m,
                        [kind](std::string v) { return msg::SetBevelShadowBlendMode{std::move(v), kind}; }));
    c.push(centred_row(std::move(sh), 3.0f));
    // Calls slider directly because the shadow's opacity also has a message of its own, without a
    // key; number_slider would send SetLayerStyleNumber.
    c.push(slider("Sh Opacity", b.shadow_opacity, {0.0f, 1.0f}, 0.01f, p, m,
                  [kind](float v) { return msg::SetBevelShadowOpacity{kind, v}; }));
    c.push(swatch("Shadow Color", ColorPickerTarget::BevelShadow, kind, b.shadow_color, p, m));
    c.push(ui::Rule::horizontal(1.0f));
    c.push(label("Geometry", m));
    c.push(ui::row(label("Contour:", m), choice(CONTOUR_NAMES, b.contour, m, text_msg("contour")))
               .spacing(3.0f)
               .align_y(ui::Alignment::Start));
    // These five run from 0 to the end given here, in whole steps. The fallback values lie within
    // them: depth 100 of 500, size 5 of 250, angle 120 of 360, altitude 30 of 90, soften 0 of 16.
    c.push(number_slider("Depth", "depth", b.depth, 500, 1, kind, p, m));
    c.push(number_slider("Size", "size", b.size, 250, 1, kind, p, m));
    c.push(number_slider("Angle", "angle", b.angle, 360, 1, kind, p, m));
    c.push(number_slider("Altitude", "altitude", b.altitude, 90, 1, kind, p, m));
    c.push(number_slider("Soften", "soften", b.soften, 16, 1, kind, p, m));
}

}  // namespace

ui::Element effect_editor(std::size_t kind, std::span<const protocol::LayerStyle> entries, const ThemePalette& p,
                          const UiMetrics& m) {
    // An index at or past the count means that no style is chosen. This must come before the
    // lookup in EFFECT_KINDS and the cast to Effect below, which both take the index as valid.
    if (kind >= kEffectKindCount)
        return ui::text("Select a style from the list").size(m.ui_text_size).font(m.font);
    // Null when the kind has no entry. The pointer is into the caller's entries and is used only
    // while the controls are built; the callbacks keep the kind and the keys, never the entry.
    const protocol::LayerStyle* entry = first_entry_of(entries, kind);
    const Shown shown = shown_of(entry);
    // The same index picks the title from EFFECT_KINDS and the enumerator here, so the table and
    // Effect must keep the same order.
    const auto effect = static_cast<Effect>(kind);
    const bool bevel = effect == Effect::BevelEmboss;
    ui::Column c;
    c.spacing(4.0f);
    c.push(ui::text(std::string(EFFECT_KINDS[kind].label)).size(m.heading_text_size).font(m.font));
    c.push(ui::Rule::horizontal(1.0f));
    // Satin has no blend mode, the gradient and pattern overlays no colour:
    // those controls are left out for them.
    if (effect != Effect::Satin) {
        std::vector<ui::Element> mode;
        mode.push_back(label("Blend Mode:", m));
        // A bevel has two blend modes, shown in its own section, so this list reads Normal for it
        // whatever the entry holds. The view into `shown` is good for this call, and choice copies
        // the text it keeps.
        mode.push_back(choice(BLEND_MODE_NAMES, bevel ? std::string_view("Normal") : shown.blend_mode, m,
                              [kind](std::string v) { return msg::SetLayerStyleBlendMode{std::move(v), kind}; }));
        c.push(centred_row(std::move(mode), 4.0f));
    }
    // Added for every kind. Opacity is a fraction, so it moves in hundredths of the range 0 to 1.
    c.push(number_slider("Opacity", "opacity", shown.opacity, 1, 0.01f, kind, p, m));
    if (effect != Effect::GradientOverlay && effect != Effect::PatternOverlay)
        c.push(swatch("Color", ColorPickerTarget::LayerStyle, kind, shown.color, p, m));
    // The own controls come last, below the common ones; the bevel's include lists and swatches as
    // well as sliders, hence the separate function.
    if (bevel)
        push_bevel(c, entry, kind, p, m);
    else push_own_sliders(c, kind, entry, p, m);
    return ui::scrollable(std::move(c)).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::layer_styles
