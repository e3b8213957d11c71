// The Text tool's settings (font, size, angle, anchor, new-layer choice) and
// the style of the running edit (colour, alignment, orientation). Settings
// are saved; every change reaches the running edit at once, and size and
// angle changes keep the box's anchor point where it was.
#include "app/app.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/text_settings.hpp"
#include "messages/ticks.hpp"
#include "settings/control_ranges.hpp"
#include "text/edit_notes.hpp"
#include "text/inline_edit.hpp"
#include "text/system_font.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>
#include <mesk/text/font_catalogue.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace mesk::ordra_gui::handlers {

namespace {


InlineTextEdit* running_edit(App& app) {
    if (app.documents.empty()) return nullptr;
    auto& edit = app.active_tab().text_edit;
    return edit ? &*edit : nullptr;
}

// A decimal number filling the whole text; none otherwise.
std::optional<float> parse_number(std::string_view text) {
    // A leading plus sign is accepted as in "+12".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    float value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Stores a size or angle in the running edit, re-renders it, and moves the
// layer so that the anchor chosen by `text_origin` stays in place. A value
// the text cannot be drawn with is taken back and shown: false then.
template <class Store>
bool anchored_update(App& app, Store store) {
    DocumentTab& tab = app.active_tab();
    InlineTextEdit& edit = *tab.text_edit;
    const TextOrigin origin = app.settings.tool_settings.text_origin;
    const auto anchor = text_layer_box_bounds(tab.engine, origin, edit);
    store(edit);
    if (auto drawn = resolve_text_font(edit, tab.engine); !drawn) {
        take_back_text_edit(edit, tab.engine);
        show_text_refused(app, drawn.error());
        return false;
    }
    if (anchor) {
        const auto [layer, ax, ay] = *anchor;
        if (const auto moved = App::rerender_text_layer(tab.engine, layer, origin, ax, ay)) {
            edit.x = moved->first;
            edit.y = moved->second;
        }
    }
    note_text_edit_change(tab);
    return true;
}

// The closing step of a settings change: a running edit is shown again.
ui::Task settings_tail(App& app, bool edited) {
    app.save_settings();
    if (!edited) return app.finish_update();
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task text_settings(App& app, msg::SetTextSize& m) {
    if (!std::isfinite(m.value)) return ui::Task::none();
    const float size = controls::kTextSize.clamp(m.value);
    app.settings.tool_settings.text_size = size;
    app.text_size_input = format_trimmed_number(size);
    const bool edited = running_edit(app) != nullptr;
    if (edited && !anchored_update(app, [size](InlineTextEdit& e) { e.size = size; })) {
        // The setting shows the size the text kept.
        app.settings.tool_settings.text_size = app.active_tab().text_edit->size;
        app.text_size_input = format_trimmed_number(app.settings.tool_settings.text_size);
    }
    return settings_tail(app, edited);
}

ui::Task text_settings(App& app, msg::SetTextAngle& m) {
    if (!std::isfinite(m.value)) return ui::Task::none();
    const float angle = controls::kAngleDegrees.clamp(m.value);
    app.settings.tool_settings.text_angle = angle;
    app.text_angle_input = format_trimmed_number(angle);
    const bool edited = running_edit(app) != nullptr;
    if (edited && !anchored_update(app, [angle](InlineTextEdit& e) { e.angle = angle; })) {
        app.settings.tool_settings.text_angle = app.active_tab().text_edit->angle;
        app.text_angle_input = format_trimmed_number(app.settings.tool_settings.text_angle);
    }
    return settings_tail(app, edited);
}

// The inputs keep what was typed; an accepted value is applied as the slider would.
ui::Task text_settings(App& app, msg::TextSizeInput& m) {
    app.text_size_input = m.text;
    const auto value = parse_number(m.text);
    if (!value || !std::isfinite(*value) || *value < 4.0f || *value > 200.0f) return app.finish_update();
    msg::SetTextSize set{*value};
    ui::Task task = text_settings(app, set);
    app.text_size_input = std::move(m.text);
    return task;
}

ui::Task text_settings(App& app, msg::TextAngleInput& m) {
    app.text_angle_input = m.text;
    const auto value = parse_number(m.text);
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 180.0f) return app.finish_update();
    msg::SetTextAngle set{*value};
    ui::Task task = text_settings(app, set);
    app.text_angle_input = std::move(m.text);
    return task;
}

ui::Task text_settings(App& app, msg::SetTextFont& m) {
    // A system family the document has not used yet is loaded into it.
    load_system_font(app, m.name);
    app.settings.tool_settings.text_font = m.name;
    InlineTextEdit* edit = running_edit(app);
    if (edit) {
        edit->font = std::move(m.name);
        apply_running_text_edit(app);
    }
    return settings_tail(app, edit != nullptr);
}

// Style of the running edit: nothing is stored without one.
template <class Store>
ui::Task style(App& app, Store store) {
    InlineTextEdit* edit = running_edit(app);
    if (!edit) return app.finish_update();
    store(*edit);
    apply_running_text_edit(app);
    return handlers::render_now(app);
}

ui::Task text_settings(App& app, msg::SetTextColor& m) {
    return style(app, [&](InlineTextEdit& e) { e.color = m.rgba; });
}

ui::Task text_settings(App& app, msg::SetTextAlignment& m) {
    using protocol::TextAlignment;
    const TextAlignment a = m.name == "Center"    ? TextAlignment::Center
                            : m.name == "Right"   ? TextAlignment::Right
                            : m.name == "Justify" ? TextAlignment::Justify
                                                  : TextAlignment::Left;
    return style(app, [a](InlineTextEdit& e) { e.alignment = a; });
}

ui::Task text_settings(App& app, msg::SetTextOrientation& m) {
    using protocol::TextOrientation;
    const TextOrientation o = m.name == "Vertical" ? TextOrientation::Vertical : TextOrientation::Horizontal;
    return style(app, [o](InlineTextEdit& e) { e.orientation = o; });
}

// A new anchor applies to the next box; a running edit stays where it is.
ui::Task text_settings(App& app, msg::SetTextOrigin& m) {
    app.settings.tool_settings.text_origin = m.origin;
    app.save_settings();
    return app.finish_update();
}

ui::Task text_settings(App& app, msg::SetToolApplyToNewLayer& m) {
    app.settings.tool_settings.tool_apply_to_new_layer = m.value;
    app.save_settings();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::TextSettings& m) {
    return std::visit([&](auto& message) { return text_settings(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
