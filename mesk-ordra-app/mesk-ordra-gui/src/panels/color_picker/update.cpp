// Messages of the colour pickers: the layer-style colour picker's shown HSL
// and the colour selector's target, colour, hex text and tab. Every colour
// the selector produces goes on to the setter of its target.
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "document/document_tab.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"
#include "messages/layer_styles.hpp"
#include "messages/shapes.hpp"
#include "messages/text_settings.hpp"
#include "panels/color_picker/hex.hpp"
#include "panels/color_picker/hsl.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace mesk::ordra_gui::handlers {

namespace {

using protocol::LayerStyle;

PackedColor packed(Rgba8 c) { return pack_rgba(c[0], c[1], c[2], c[3]); }

std::array<float, 3> hsl_of(const protocol::Color& c) {
    const auto hsl = color_picker::rgb_to_hsl(c[0], c[1], c[2]);
    return {hsl.hue, hsl.saturation, hsl.lightness};
}

bool foreground_or_background(ColorPickerTarget t) {
    return t == ColorPickerTarget::Foreground || t == ColorPickerTarget::Background;
}

void show_in_selector(App& app, Rgba8 color) {
    app.color_selector_color = color;
    app.color_selector_hex = color_picker::hex_rgba(color);
}

// The style entry of `kind` on the active layer of the active document: the
// layer has a nonzero id and the kind is one of the ten. No document or no
// such layer: nothing to look at (the shown HSL stays).
std::optional<std::vector<LayerStyle>> active_layer_styles(const App& app, std::size_t kind) {
    if (app.documents.empty() || kind > 9) return std::nullopt;
    const auto& engine = app.active_tab().engine;
    const std::uint64_t id = engine.document.active_layer_id().value_or(0);
    if (id == 0) return std::nullopt;
    return engine.layer_styles(id);
}

const LayerStyle* entry_of(const std::vector<LayerStyle>& styles, std::size_t kind) {
    const auto it = std::ranges::find_if(styles, [&](const LayerStyle& s) { return static_cast<std::size_t>(s.kind()) == kind; });
    return it == styles.end() ? nullptr : &*it;
}

// The colour a style shows: its colour, a bevel's highlight, black for the
// gradient and pattern overlays.
protocol::Color display_color(const LayerStyle& style) {
    return std::visit(
        [](const auto& e) -> protocol::Color {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, protocol::style::BevelEmboss>) return e.highlight_color;
            else if constexpr (requires { e.color; }) return e.color;
            else return {0, 0, 0, 255};
        },
        static_cast<const LayerStyle::variant&>(style));
}

ui::Task forward(App& app, Rgba8 c) {
    const auto [target, kind] = app.color_selector_target;
    switch (target) {
        case ColorPickerTarget::Foreground: {
            group::Colours m{msg::SetPrimaryColor{packed(c)}};
            return handle(app, m);
        }
        case ColorPickerTarget::Background: {
            group::Colours m{msg::SetSecondaryColor{packed(c)}};
            return handle(app, m);
        }
        case ColorPickerTarget::ShapeFill: {
            group::Shapes m{msg::SetShapeFillColor{packed(c)}};
            return handle(app, m);
        }
        case ColorPickerTarget::ShapeStroke: {
            group::Shapes m{msg::SetShapeStrokeColor{packed(c)}};
            return handle(app, m);
        }
        case ColorPickerTarget::LayerStyle:
        case ColorPickerTarget::LayerStyleAlt: {
            group::LayerStyles m{msg::SetLayerStyleColor{kind, c}};
            return handle(app, m);
        }
        case ColorPickerTarget::BevelShadow: {
            group::LayerStyles m{msg::SetBevelShadowColor{kind, c}};
            return handle(app, m);
        }
        case ColorPickerTarget::Text: {
            group::TextSettings m{msg::SetTextColor{packed(c)}};
            return handle(app, m);
        }
        case ColorPickerTarget::None: break;
    }
    return app.finish_update();
}

ui::Task picker(App& app, msg::OpenStyleColorPicker& m) {
    app.style_color_picker_open = true;
    app.style_color_for_shadow = false;
    app.style_color_kind = m.style_kind;
    if (const auto styles = active_layer_styles(app, m.style_kind)) {
        const LayerStyle* entry = entry_of(*styles, m.style_kind);
        app.style_color_hsl = entry ? hsl_of(display_color(*entry)) : std::array<float, 3>{0, 0, 0};
    }
    return app.finish_update();
}

ui::Task picker(App& app, msg::OpenBevelShadowColorPicker& m) {
    app.style_color_picker_open = true;
    app.style_color_for_shadow = true;
    app.style_color_kind = m.style_kind;
    if (const auto styles = active_layer_styles(app, m.style_kind)) {
        const LayerStyle* entry = entry_of(*styles, m.style_kind);
        const auto* bevel = entry ? std::get_if<protocol::style::BevelEmboss>(entry) : nullptr;
        app.style_color_hsl = bevel ? hsl_of(bevel->shadow_color) : std::array<float, 3>{0, 0, 0};
    }
    return app.finish_update();
}

ui::Task picker(App& app, msg::CloseStyleColorPicker&) {
    app.style_color_picker_open = false;
    return app.finish_update();
}

ui::Task picker(App& app, msg::OpenColorSelector& m) {
    app.color_selector_target = {m.target, m.style_kind};
    show_in_selector(app, m.color);
    return app.finish_update();
}

ui::Task picker(App& app, msg::CloseColorSelector&) {
    app.color_selector_target.first = ColorPickerTarget::None;
    return app.finish_update();
}

ui::Task picker(App& app, msg::SetColorSelectorMode& m) {
    app.color_selector_mode = std::min<std::size_t>(m.value, 3);
    return app.finish_update();
}

ui::Task picker(App& app, msg::ColorSelectorPick& m) {
    show_in_selector(app, m.color);
    return forward(app, m.color);
}

ui::Task picker(App& app, msg::ColorSelectorHexInput& m) {
    app.color_selector_hex = m.text;
    const auto parsed = color_picker::parse_hex_color(m.text, app.color_selector_color[3]);
    if (!parsed) return app.finish_update();
    msg::ColorSelectorPick pick{*parsed};
    return picker(app, pick);
}

ui::Task picker(App& app, msg::ColorSelectorSetSecondary& m) {
    app.color_selector_target.first = ColorPickerTarget::Background;
    show_in_selector(app, m.color);
    group::Colours secondary{msg::SetSecondaryColor{packed(m.color)}};
    return handle(app, secondary);
}

ui::Task picker(App& app, msg::ColorSelectorSwitchTarget& m) {
    if (!foreground_or_background(app.color_selector_target.first) || !foreground_or_background(m.target))
        return app.finish_update();
    app.color_selector_target = {m.target, m.style_kind};
    const PackedColor c = m.target == ColorPickerTarget::Foreground ? app.primary_color : app.secondary_color;
    show_in_selector(app, {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)});
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::ColourPicker& m) {
    return std::visit([&](auto& message) { return picker(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers

// Colours and the palette: primary and secondary colour, the live pick of the
// colour picker, swap and reset, the palette's view switches, dismissing the
// open popups and the custom shape list.
namespace mesk::ordra_gui::handlers {

namespace {

void colours_changed(App& app) {
    app.colors_dirty = true;
    app.invalidate_composite();
    app.invalidate_panels();
}

// After any change of the foreground or background colour (a swap, a reset,
// the Color Palette, the eyedropper) the open colour selector shows the new
// colour of its target, so that its next slider step starts from it.
ui::Task refresh_selector(App& app) {
    const auto [target, style_kind] = app.color_selector_target;
    if (target != ColorPickerTarget::Foreground && target != ColorPickerTarget::Background)
        return app.finish_update();
    group::ColourPicker refresh{msg::ColorSelectorSwitchTarget{target, style_kind}};
    return handle(app, refresh);
}

}  // namespace

ui::Task colours(App& app, msg::SetPrimaryColor& m) {
    app.set_primary_color(m.rgba);
    return refresh_selector(app);
}

// The field keeps what was typed, a value being edited included; a complete
// colour also becomes the primary colour.
ui::Task colours(App& app, msg::PaletteHexInput& m) {
    const ui::Msg read = color_picker::hex_input_message(m.text, m.alpha);
    if (const auto* set = read.as<msg::SetPrimaryColor>()) app.set_primary_color(set->rgba);
    app.palette_hex_draft = state::Colours::HexDraft{std::move(m.text), app.primary_color};
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::SetSecondaryColor& m) {
    app.secondary_color = m.rgba;
    if (!app.color_pick_live) {
        app.push_recent_color(m.rgba);
        colours_changed(app);
    }
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::PreviewPrimaryColor& m) {
    app.color_pick_live = true;
    app.color_pick_pending = m.rgba;
    app.primary_color = m.rgba;
    if (!app.documents.empty()) app.active_tab().engine.set_brush_color(app.primary_color);
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::CommitPrimaryColor&) {
    app.color_pick_live = false;
    if (auto pending = std::exchange(app.color_pick_pending, std::nullopt)) app.set_primary_color(*pending);
    app.invalidate_composite();
    app.invalidate_panels();
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::SwapColors&) {
    std::swap(app.primary_color, app.secondary_color);
    if (!app.documents.empty()) app.active_tab().engine.set_brush_color(app.primary_color);
    app.push_recent_color(app.primary_color);
    colours_changed(app);
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::ResetColors&) {
    app.primary_color = pack_rgba(0, 0, 0, 255);
    app.secondary_color = pack_rgba(255, 255, 255, 255);
    if (!app.documents.empty()) app.active_tab().engine.set_brush_color(app.primary_color);
    colours_changed(app);
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::SetColorPaletteMode& m) {
    app.color_palette_mode = std::min<std::size_t>(m.mode, 2);
    return app.finish_update();
}

ui::Task colours(App& app, msg::ToggleColorHistory&) {
    app.color_history_expanded = !app.color_history_expanded;
    return app.finish_update();
}

ui::Task colours(App& app, msg::DismissPopups&) {
    if (app.dock.flyout) app.dock.flyout.reset();
    else app.open_menu.reset();
    return app.finish_update();
}

ui::Task colours(App& app, msg::RefreshCustomShapes&) {
    if (!app.documents.empty()) {
        auto& library = app.active_tab().engine.custom_shapes;
        library.refresh();
        app.custom_shape_list.clear();
        for (const auto& shape : library.shapes) app.custom_shape_list.emplace_back(shape.name, shape.svg);
    }
    return app.finish_update();
}

ui::Task handle(App& app, group::Colours& m) {
    const auto colours_before = std::pair{app.primary_color, app.secondary_color};
    ui::Task task = std::visit([&](auto& message) { return colours(app, message); }, m);
    // The Gradient Map runs from these colours: a preview of it shows the new
    // ones, at once for a swap or a reset, else when the pointer lets go.
    if (app.selected_filter == FilterDialogKind::GradientMap && app.filter_preview_on &&
        colours_before != std::pair{app.primary_color, app.secondary_color}) {
        app.filter_preview_pending = true;
        if (std::holds_alternative<msg::SwapColors>(m) || std::holds_alternative<msg::ResetColors>(m)) {
            std::vector<ui::Task> tasks;
            tasks.push_back(std::move(task));
            tasks.push_back(dialogs::refresh_live_preview(app));
            return ui::Task::batch(std::move(tasks));
        }
    }
    return task;
}

}  // namespace mesk::ordra_gui::handlers
