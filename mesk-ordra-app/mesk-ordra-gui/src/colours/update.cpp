// Colours and the palette: primary and secondary colour, the live pick of the
// colour picker, swap and reset, the palette's view switches, dismissing the
// open popups and the custom shape list.
#include "app/handlers.hpp"
#include "color_picker/hex.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"
#include "document/document_tab.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

// A finished colour change goes through here, while PreviewPrimaryColor skips it during a live
// pick and leaves the redraw to the commit.
void colours_changed(App& app) {
    app.colors_dirty = true;
    app.invalidate_composite();
    app.invalidate_panels();
}

// After a swap or reset the open colour selector shows the new colour of its
// target.
ui::Task refresh_selector(App& app) {
    const auto [target, style_kind] = app.color_selector_target;
    // Swap and reset touch just these two colours, so a selector open on another target has
    // nothing new to show.
    if (target != ColorPickerTarget::Foreground && target != ColorPickerTarget::Background)
        return app.finish_update();
    group::ColourPicker refresh{msg::ColorSelectorSwitchTarget{target, style_kind}};
    return handle(app, refresh);
}

}  // namespace

ui::Task colours(App& app, msg::SetPrimaryColor& m) {
    app.set_primary_color(m.rgba);
    return app.finish_update();
}

// The field keeps what was typed, a value being edited included; a complete
// colour also becomes the primary colour.
ui::Task colours(App& app, msg::PaletteHexInput& m) {
    // The text must be read before it is moved into the draft below.
    const ui::Msg read = color_picker::hex_input_message(m.text, m.alpha);
    if (const auto* set = read.as<msg::SetPrimaryColor>()) app.set_primary_color(set->rgba);
    // Built after the colour is set, so the draft pairs the text with the primary colour that now
    // applies.
    app.palette_hex_draft = state::Colours::HexDraft{std::move(m.text), app.primary_color};
    return app.finish_update();
}

ui::Task colours(App& app, msg::SetSecondaryColor& m) {
    app.secondary_color = m.rgba;
    // During a live pick only the field changes, so the shades passed on the way do not fill the
    // recent colours.
    if (!app.color_pick_live) {
        app.push_recent_color(m.rgba);
        colours_changed(app);
    }
    return app.finish_update();
}

ui::Task colours(App& app, msg::PreviewPrimaryColor& m) {
    app.color_pick_live = true;
    // Kept apart from primary_color so that CommitPrimaryColor knows a pick is waiting to be
    // applied.
    app.color_pick_pending = m.rgba;
    app.primary_color = m.rgba;
    // active_tab() is asked for only when a document is open; without one the colour lives in the
    // app alone.
    if (!app.documents.empty()) app.active_tab().engine.set_brush_color(app.primary_color);
    return app.finish_update();
}

ui::Task colours(App& app, msg::CommitPrimaryColor&) {
    app.color_pick_live = false;
    // The exchange empties the pending colour as it reads it, so a second commit without a new
    // preview does not apply it again.
    if (auto pending = std::exchange(app.color_pick_pending, std::nullopt)) app.set_primary_color(*pending);
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task colours(App& app, msg::SwapColors&) {
    std::swap(app.primary_color, app.secondary_color);
    if (!app.documents.empty()) app.active_tab().engine.set_brush_color(app.primary_color);
    // The primary colour is by now the former secondary one, and it alone joins the recent
    // colours.
    app.push_recent_color(app.primary_color);
    colours_changed(app);
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::ResetColors&) {
    // Opaque black over opaque white; unlike a swap, a reset adds nothing to the recent colours.
    app.primary_color = pack_rgba(0, 0, 0, 255);
    app.secondary_color = pack_rgba(255, 255, 255, 255);
    if (!app.documents.empty()) app.active_tab().engine.set_brush_color(app.primary_color);
    colours_changed(app);
    return refresh_selector(app);
}

ui::Task colours(App& app, msg::SetColorPaletteMode& m) {
    // Modes run from 0 to 2, and a larger value such as 7 becomes 2.
    app.color_palette_mode = std::min<std::size_t>(m.mode, 2);
    return app.finish_update();
}

ui::Task colours(App& app, msg::ToggleColorHistory&) {
    app.color_history_expanded = !app.color_history_expanded;
    return app.finish_update();
}

ui::Task colours(App& app, msg::DismissPopups&) {
    // One layer goes per message: an open flyout closes first and the menu stays until the next
    // dismissal.
    if (app.dock.flyout) app.dock.flyout.reset();
    else app.open_menu.reset();
    return app.finish_update();
}

ui::Task colours(App& app, msg::RefreshCustomShapes&) {
    if (!app.documents.empty()) {
        auto& library = app.active_tab().engine.custom_shapes;
        library.refresh();
        // Emptied before refilling, so shapes gone from the library disappear and none is listed
        // twice.
        app.custom_shape_list.clear();
        for (const auto& shape : library.shapes) app.custom_shape_list.emplace_back(shape.name, shape.svg);
    }
    return app.finish_update();
}

ui::Task handle(App& app, group::Colours& m) {
    // Overload resolution picks the handler by message type, so a type added to the group does not
    // compile until it has a colours() overload.
    return std::visit([&](auto& message) { return colours(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
