// The Text tool's canvas press: edit the top-most text layer under the
// pointer, grab a handle of the running edit's box, or start a new text at
// the press point.
#include "painting/press.hpp"
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/text_box.hpp"
#include "messages/text_edit.hpp"
#include "painting/inline_text_editor.hpp"
#include "text/edit_notes.hpp"
#include "text/inline_edit.hpp"
#include "text/system_font.hpp"
#include "text/text_box.hpp"

#include <mesk/engine_api/engine.hpp>

#include <ranges>

namespace mesk::ordra_gui::handlers {

namespace {

ui::Task press_new_text(App& app, float x, float y) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    // The first layer from the top whose text box the press lands on is edited.
    const auto infos = engine.document.layer_infos();
    const TextOrigin origin = app.settings.tool_settings.text_origin;
    for (const auto& info : std::views::reverse(infos)) {
        if (info.layer_type != protocol::LayerType::Text) continue;
        auto data = engine.text_layer_data(info.id);
        if (!data) continue;
        const TextBox box = canvas::text_box_bounds(info.id, std::move(*data), origin);
        if (box.hit_test(x, y, tab.zoom) != BoxHandle::None) {
            group::TextEdit edit = msg::EditTextLayer{info.id};
            return handle(app, edit);
        }
    }

    ToolSettings& settings = app.settings.tool_settings;
    load_system_font(app, settings.text_font);
    std::string font = new_text_font(engine, settings.text_font);
    const float size = new_text_size(settings.text_size);
    settings.text_angle = 0.0f;
    app.text_angle_input = format_trimmed_number(0.0f);
    app.save_settings();
    const auto active_before = engine.document.active_layer_id();
    const std::uint64_t id = engine.create_text_layer({}, font, size, x, y, app.primary_color, 0.0f,
                                                      protocol::TextAlignment::Left,
                                                      protocol::TextOrientation::Horizontal, {});
    if (id == 0) return app.finish_update();
    DocumentTab::normalize_text_layer(engine, id);
    InlineTextEdit edit;
    edit.new_layer_id = id;
    edit.active_before = active_before;
    edit.font = std::move(font);
    edit.color = app.primary_color;
    edit.size = size;
    edit.x = x;
    edit.y = y;
    edit.angle = 0.0f;
    engine.set_active_layer(id);
    tab.text_edit = std::move(edit);
    note_text_edit_change(tab);
    app.invalidate_composite();
    app.invalidate_panels();
    return inline_text_editor_focus_task();
}

}  // namespace

ui::Task press_text(App& app, const msg::CanvasPressed& m) {
    DocumentTab& tab = app.active_tab();
    if (!tab.text_edit) return press_new_text(app, m.x, m.y);
    const auto layer = tab.text_edit->layer();
    if (!layer) return app.finish_update();
    auto data = tab.engine.text_layer_data(*layer);
    if (!data) return app.finish_update();
    const TextBox box = canvas::text_box_bounds(*layer, std::move(*data), app.settings.tool_settings.text_origin);
    const BoxHandle hit = box.hit_test(m.x, m.y, tab.zoom);
    if (hit != BoxHandle::None) {
        group::TextBox press = msg::TextBoxHandlePressed{m.x, m.y, to_transform_handle(hit)};
        return handle(app, press);
    }
    // A press beside the box ends the edit and keeps the text, as Enter does;
    // the next press starts a new text.
    return ui::Task::done(msg::CommitInlineText{});
}

}  // namespace mesk::ordra_gui::handlers
