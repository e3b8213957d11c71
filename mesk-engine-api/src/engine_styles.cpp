// The engine's layer-style operations: the effective style list of a layer,
// setting one style and removing one kind, and the history entry that makes a
// batch of style edits undoable. Effects render from these lists during the
// next tile sync; the pixels are never touched here.

#include <algorithm>
#include <memory>

#include "mesk/engine_api/engine.hpp"
#include "mesk/fx/apply_effects.hpp"
#include "mesk/history/swap_command.hpp"
#include "mesk/protocol/effect_blend.hpp"

namespace mesk::engine_api {

namespace pr = protocol;

namespace {

// Disabled, so it draws no shadow; the marker noise is what is_style_placeholder knows it by.
// Changing the noise here without changing the test there would list it as a style of the user's.
pr::LayerEffect placeholder() {
    pr::effect::DropShadow ds;
    ds.enabled = false;
    ds.blend_mode = "Normal";
    ds.noise = fx::kMarkerNoise;
    return ds;
}

// Values without a case of their own are named InnerBevel, so the result is never empty.
std::string bevel_style_name(pr::BevelStyle s) {
    switch (s) {
        case pr::BevelStyle::OuterBevel:
            return "OuterBevel";
        case pr::BevelStyle::Emboss:
            return "Emboss";
        case pr::BevelStyle::PillowEmboss:
            return "PillowEmboss";
        case pr::BevelStyle::StrokeEmboss:
            return "StrokeEmboss";
        default:
            return "InnerBevel";
    }
}

// Effects read from files name their blend modes as those files do
// ("linear light"); a style names it by the label its editor lists.
std::string blend_label(const std::string& name) { return std::string(pr::effect_blend_label(name)); }

// The style a stored effect is listed as. Fields without a place in the style
// (noise, most contours, the inner glow's source, the satin's blend mode and
// the stroke's fill type) are dropped.
pr::LayerStyle style_of(const pr::LayerEffect& effect) {
    // The branch is picked at compile time for each alternative, and the last one takes whatever
    // was not tested before it. A new effect kind therefore needs its own branch ahead of the
    // stroke's.
    return std::visit(
        [](const auto& e) -> pr::LayerStyle {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, pr::effect::DropShadow>) {
                // Filled by position: the values must follow the order in which the style declares
                // its fields, since two swapped fields of the same type would still compile.
                return pr::style::DropShadow{e.enabled, e.opacity, e.angle, e.distance,
                                             e.spread,  e.size,    e.color, blend_label(e.blend_mode)};
            } else if constexpr (std::is_same_v<T, pr::effect::InnerShadow>) {
                // Choke stands where the drop shadow has its spread.
                return pr::style::InnerShadow{e.enabled, e.opacity, e.angle, e.distance,
                                              e.choke,   e.size,    e.color, blend_label(e.blend_mode)};
            } else if constexpr (std::is_same_v<T, pr::effect::OuterGlow>) {
                return pr::style::OuterGlow{e.enabled, e.opacity, e.spread, e.size, e.color, blend_label(e.blend_mode)};
            } else if constexpr (std::is_same_v<T, pr::effect::InnerGlow>) {
                return pr::style::InnerGlow{e.enabled, e.opacity, e.choke, e.size, e.color, blend_label(e.blend_mode)};
            } else if constexpr (std::is_same_v<T, pr::effect::BevelEmboss>) {
                pr::style::BevelEmboss s;
                s.enabled = e.enabled;
                s.depth = e.depth;
                s.size = e.size;
                s.angle = e.angle;
                s.altitude = e.altitude;
                s.highlight_opacity = e.highlight_opacity;
                s.shadow_opacity = e.shadow_opacity;
                s.direction = e.direction == pr::BevelDirection::Down ? "Down" : "Up";
                s.style = bevel_style_name(e.style);
                s.technique = e.technique == pr::BevelTechnique::Smooth       ? "Smooth"
                              : e.technique == pr::BevelTechnique::ChiselHard ? "ChiselHard"
                                                                              : "ChiselSoft";
                s.soften = e.soften;
                s.highlight_blend_mode = blend_label(e.highlight_blend);
                s.highlight_color = e.highlight_color;
                s.shadow_blend_mode = blend_label(e.shadow_blend);
                s.shadow_color = e.shadow_color;
                // A style knows only two contour names, so the curve is judged by its middle
                // point. Three points with a middle height of 1.0 give Cone; a middle height of
                // 0.5, any other number of points or no contour gives Linear.
                const bool cone = e.contour && e.contour->points.size() == 3 && e.contour->points[1][1] > 0.5f;
                s.contour = cone ? "Cone" : "Linear";
                return s;
            } else if constexpr (std::is_same_v<T, pr::effect::Satin>) {
                return pr::style::Satin{e.enabled, e.opacity, e.angle, e.distance, e.size, e.color, e.invert};
            } else if constexpr (std::is_same_v<T, pr::effect::ColorOverlay>) {
                return pr::style::ColorOverlay{e.enabled, e.opacity, e.color, blend_label(e.blend_mode)};
            } else if constexpr (std::is_same_v<T, pr::effect::GradientOverlay>) {
                // Of the gradient itself only the type is carried over.
                return pr::style::GradientOverlay{e.enabled, e.opacity, blend_label(e.blend_mode),
                                                  e.angle,   e.scale,   e.gradient.gradient_type};
            } else if constexpr (std::is_same_v<T, pr::effect::PatternOverlay>) {
                return pr::style::PatternOverlay{e.enabled, e.opacity, blend_label(e.blend_mode), e.scale, e.pattern_id};
            } else {
                const char* position = e.position == pr::StrokePosition::Inside   ? "Inside"
                                       : e.position == pr::StrokePosition::Center ? "Center"
                                                                                  : "Outside";
                return pr::style::Stroke{e.enabled, e.size, position, e.opacity, e.color, blend_label(e.blend_mode)};
            }
        },
        static_cast<const pr::LayerEffect::variant&>(effect));
}

// After a style edit: the placeholder is present exactly when some style is
// enabled and no other effect entry exists.
void keep_placeholder_invariant(pr::Layer& l) {
    // Disabled styles do not count: a layer whose styles are all off gets no placeholder.
    const bool any_enabled = std::any_of(l.styles.begin(), l.styles.end(), [](const auto& s) { return s.enabled(); });
    // The old placeholder goes first, so it is neither taken for a real effect in the next test
    // nor added twice. Repeated calls still leave one at most.
    std::erase_if(l.effects, is_style_placeholder);
    if (any_enabled && l.effects.empty()) l.effects.push_back(placeholder());
}

// One layer's style lists before and after a batch of style edits.
struct StyleLists {
    // Both lists are kept because one edit can change both: setting a stroke on a layer with an
    // imported stroke effect removes the effect and adds a style.
    std::vector<pr::LayerStyle> styles;
    std::vector<pr::LayerEffect> effects;
};

// The swap command's way of putting either state back. The lists are copied, not moved, so the
// command can apply them again. The layer is looked up by id, so reordering does not matter, and a
// layer that is gone is passed over. Only the layer is marked here, as the engine's own flags are
// out of reach.
void put_style_lists(document::LayerList& layers, std::uint64_t id, const StyleLists& lists) {
    for (auto& l : layers) {
        if (l.id != id) continue;
        l.styles = lists.styles;
        l.effects = lists.effects;
        l.effects_dirty = true;
        l.dirty = true;
        l.effect_cache.clear();
        return;
    }
}
using LayerStyleEditCommand = history::SwapCommand<document::LayerList, std::uint64_t, StyleLists, &put_style_lists>;

}  // namespace

// The noise alone decides; the enabled flag and blend mode are not looked at. The exact comparison
// holds because placeholder() assigns the same constant.
bool is_style_placeholder(const pr::LayerEffect& e) {
    const auto* ds = std::get_if<pr::effect::DropShadow>(&e);
    return ds && ds->noise == fx::kMarkerNoise;
}

// The layer's own styles come first, then the effects of kinds not yet listed. An unknown id gives
// an empty list, just like a layer without styles.
std::vector<pr::LayerStyle> Engine::layer_styles(std::uint64_t id) const {
    const auto i = find_layer(id);
    if (!i) return {};
    const pr::Layer& l = document.layers[*i];
    std::vector<pr::LayerStyle> out = l.styles;
    for (const auto& e : l.effects) {
        if (is_style_placeholder(e)) continue;  // bookkeeping, never a style the user made
        const auto kind = e.kind();
        // Tested against the growing result, so a style hides an effect of its kind, and of two
        // effects of one kind only the first is listed. A Stroke style with one Stroke and two
        // DropShadow effects gives two entries: the Stroke style and the first shadow.
        if (std::none_of(out.begin(), out.end(), [&](const pr::LayerStyle& s) { return s.kind() == kind; }))
            out.push_back(style_of(e));
    }
    return out;
}

// Shared by the style edits. The layer's cached effects are dropped, and the whole canvas is
// marked because effects can draw beyond the layer's own pixels.
void Engine::mark_effects_changed(pr::Layer& l) {
    l.effects_dirty = true;
    l.dirty = true;
    l.effect_cache.clear();
    document.composite_dirty = true;
    whole_canvas_dirty();
    below_cache_dirty = true;
}

// Keeps one style per kind: an existing one is replaced where it stands, so its place in the list
// is kept. No history entry is made; record_layer_style_edit does that for the whole batch.
void Engine::set_layer_style(std::uint64_t id, pr::LayerStyle style) {
    const auto i = find_layer(id);
    if (!i) return;
    pr::Layer& l = document.layers[*i];
    // Does nothing if the layer already has an entry, so a second style does not replace the
    // pixels kept at the first.
    effect_source_map.try_emplace(l.id, l.pixels);
    // Read before the style is moved from, as the erase further down still needs it.
    const auto kind = style.kind();
    const auto same =
        std::find_if(l.styles.begin(), l.styles.end(), [&](const pr::LayerStyle& s) { return s.kind() == kind; });
    if (same != l.styles.end())
        *same = std::move(style);
    else
        l.styles.push_back(std::move(style));
    // An imported effect of this kind is replaced by the style; left in place, both would be
    // drawn. For a DropShadow this takes the placeholder out too, and the next call puts it back
    // if it is needed.
    std::erase_if(l.effects, [&](const pr::LayerEffect& e) { return e.kind() == kind; });
    keep_placeholder_invariant(l);
    mark_effects_changed(l);
    layer_effects_present = true;
}

void Engine::remove_layer_style(std::uint64_t id, std::uint32_t kind) {
    // The kind arrives as a plain number, so it is checked before the cast to the enum.
    if (kind >= pr::kEffectKindCount) return;
    const auto i = find_layer(id);
    if (!i) return;
    pr::Layer& l = document.layers[*i];
    const auto k = static_cast<pr::EffectKind>(kind);
    const auto of_kind = [&](const auto& entry) { return entry.kind() == k; };
    // layer_styles lists an imported effect of a kind with no style of its
    // own as that kind's style, so removing the kind removes it too. The
    // placeholder is a DropShadow entry of the engine's, not an effect.
    const auto imported_of_kind = [&](const pr::LayerEffect& e) { return of_kind(e) && !is_style_placeholder(e); };
    // With nothing of this kind to remove, no cache is dropped and nothing is redrawn. A
    // placeholder alone does not count as a drop shadow here.
    if (std::none_of(l.styles.begin(), l.styles.end(), of_kind) &&
        std::none_of(l.effects.begin(), l.effects.end(), imported_of_kind))
        return;
    std::erase_if(l.styles, of_kind);
    // This also takes the placeholder when the kind is DropShadow. If an enabled stroke style
    // remains and no other effect does, keep_placeholder_invariant adds a new one.
    std::erase_if(l.effects, of_kind);
    keep_placeholder_invariant(l);
    mark_effects_changed(l);
    // The kept pixels go only with the last entry of both lists; a disabled style that remains
    // still holds them.
    if (l.styles.empty() && l.effects.empty()) effect_source_map.erase(l.id);
}

// Gives the lists as stored, placeholder included, where layer_styles gives the merged view. An
// unknown id gives nullopt, which differs from a layer with two empty lists.
std::optional<LayerStyleLists> Engine::layer_style_lists(std::uint64_t id) const {
    const auto i = find_layer(id);
    if (!i) return std::nullopt;
    const pr::Layer& l = document.layers[*i];
    return LayerStyleLists{l.styles, l.effects};
}

// Puts back lists taken with layer_style_lists. They are stored as given, without
// keep_placeholder_invariant, so they must already hold the placeholder where one is due. No
// history entry is made.
void Engine::restore_layer_style_lists(std::uint64_t id, LayerStyleLists lists) {
    const auto i = find_layer(id);
    if (!i) return;
    pr::Layer& l = document.layers[*i];
    // Equal lists cost no redraw.
    if (l.styles == lists.styles && l.effects == lists.effects) return;
    effect_source_map.try_emplace(l.id, l.pixels);
    l.styles = std::move(lists.styles);
    l.effects = std::move(lists.effects);
    mark_effects_changed(l);
    layer_effects_present = true;
    if (l.styles.empty() && l.effects.empty()) effect_source_map.erase(l.id);
}

// Call it after the edits, with the lists from before them; the state after is read from the
// layer. Ten set_layer_style calls during one drag thus become a single undo step. The entry holds
// only lists, no pixels.
void Engine::record_layer_style_edit(std::uint64_t id, std::vector<pr::LayerStyle> styles_before,
                                     std::vector<pr::LayerEffect> effects_before, std::string label) {
    const auto i = find_layer(id);
    if (!i) return;
    const pr::Layer& l = document.layers[*i];
    if (l.styles == styles_before && l.effects == effects_before) return;  // nothing to undo
    document.history.push(
        std::make_unique<LayerStyleEditCommand>(id, StyleLists{std::move(styles_before), std::move(effects_before)},
                                                StyleLists{l.styles, l.effects}, std::move(label)));
    document.modified = true;
}

}  // namespace mesk::engine_api
