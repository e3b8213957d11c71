// The clone stamp's settings and its source: each setting is stored, pushed
// into the active document's clone state and written; the two buttons and
// the canvas press's reports arm, clear and explain the source pick.
#include "app/handlers.hpp"
#include "settings/control_ranges.hpp"
#include "document/document_tab.hpp"
#include "messages/clone.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

// The member pointer names the setting to change, so one function serves the numbers and the
// switches. The value must be stored first: the calls after it take no value and work from what
// the app now holds.
template <class T>
ui::Task store(App& app, T ToolSettings::*field, T v) {
    app.settings.tool_settings.*field = v;
    app.apply_clone_settings_to_document();
    app.save_settings();
    return app.finish_update();
}

// A number, kept within its control's range.
ui::Task store_within(App& app, float ToolSettings::*field, float v) { return store(app, field, within_control(field, v)); }

// The overloads differ only in their message type, which is how the visit in handle finds them.
// Numeric settings take the store_within path.
ui::Task clone(App& app, msg::SetCloneSize& m) {
    return store_within(app, &ToolSettings::clone_size, m.value);
}
ui::Task clone(App& app, msg::SetCloneOpacity& m) {
    return store_within(app, &ToolSettings::clone_opacity, m.value);
}
ui::Task clone(App& app, msg::SetCloneHardness& m) {
    return store_within(app, &ToolSettings::clone_hardness, m.value);
}
ui::Task clone(App& app, msg::SetCloneSmooth& m) {
    return store_within(app, &ToolSettings::clone_smooth, m.value);
}
// Switches have no range to keep, so they go to store directly.
ui::Task clone(App& app, msg::SetCloneAligned& m) { return store(app, &ToolSettings::clone_aligned, m.value); }
ui::Task clone(App& app, msg::SetCloneMirrorX& m) { return store(app, &ToolSettings::clone_mirror_x, m.value); }
ui::Task clone(App& app, msg::SetCloneMirrorY& m) { return store(app, &ToolSettings::clone_mirror_y, m.value); }
ui::Task clone(App& app, msg::SetCloneColorMatch& m) { return store(app, &ToolSettings::clone_color_match, m.value); }
ui::Task clone(App& app, msg::SetCloneSnapshotOnCtrlAltOnly& m) {
    return store(app, &ToolSettings::clone_snapshot_on_ctrl_alt_only, m.value);
}
ui::Task clone(App& app, msg::SetCloneColorVariation& m) {
    return store(app, &ToolSettings::clone_color_variation, m.value);
}
ui::Task clone(App& app, msg::SetCloneColorVariationAmount& m) {
    return store_within(app, &ToolSettings::clone_color_variation_amount, m.value);
}

// Forgets the source in the active document. The flags and the message belong to the app and are
// reset even with no document open, while active_tab is used only when there is one.
ui::Task clone(App& app, msg::ClearCloneSource&) {
    if (!app.documents.empty()) {
        app.active_tab().engine.clear_clone_source();
        app.invalidate_composite();
    }
    app.tool_state.stroke_active = false;
    app.clone_message.reset();
    app.clone_pick_armed = false;
    return app.finish_update();
}

// Arms the pick; the source itself comes with a later canvas press. The old message is cleared
// because the status line shows a message ahead of the prompt to select a source.
ui::Task clone(App& app, msg::ChooseCloneSource&) {
    if (!app.documents.empty()) {
        // A running stroke is undone; the source stays until the next pick.
        app.active_tab().engine.cancel_clone_stroke();
        app.invalidate_composite();
    }
    app.tool_state.stroke_active = false;
    app.clone_pick_armed = true;
    app.clone_message.reset();
    return app.finish_update();
}

// The pick succeeded: it is disarmed, and with the message gone the status line can show the new
// source point.
ui::Task clone(App& app, msg::CloneSourceSet&) {
    app.clone_pick_armed = false;
    app.clone_message.reset();
    return app.finish_update();
}

// A failed pick is disarmed too, so another try needs the button again. The error text is moved
// out of the message, which is why the handlers take it by non-const reference.
ui::Task clone(App& app, msg::CloneSourceFailed& m) {
    app.clone_pick_armed = false;
    app.clone_message = std::move(m.error);
    return app.finish_update();
}

}  // namespace

// Overload resolution picks the handler for the message held, so a type added to group::Clone
// without a matching clone overload fails to compile.
ui::Task handle(App& app, group::Clone& m) {
    return std::visit([&](auto& message) { return clone(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
