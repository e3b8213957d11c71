#pragma once
// A running App on one blank document of a chosen size, for tests that drive
// the tool and command messages through App::update.

#include "rgba_pixels.hpp"
#include "test_support.hpp"

#include <mesk/ui/clipboard.hpp>

#include <array>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {

// The tool names every driven test selects tools by.
using protocol::Tool;
using protocol::ToolKind;

using Pixels = PixelBytes;

// An App whose only document is a w x h canvas with one opaque layer whose
// pixel (x, y) is (x, y, 100, 255).
inline App app_with_canvas(std::uint32_t w, std::uint32_t h) {
    App app = boot();
    app.documents.clear();
    app.documents.push_back(
        DocumentTab::from_document(*engine_api::Engine::create("t", w, h, false), "t", std::nullopt, false));
    app.active_document = 0;
    Pixels px(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = 100;
            p[3] = 255;
        }
    auto& engine = app.active_tab().engine;
    engine.set_active_layer_pixels(std::move(px));
    app.active_tab().render_composite_region();
    return app;
}

// Gestures that leave the active document with pending input: the square
// 10..19 x 10..19 selected; that square lifted by the Move tool into a
// floating box; a crop rectangle from (4, 4) to (36, 28) waiting for Apply.
inline void select_square(App& app) {
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
}
inline void lift(App& app) {
    select_square(app);
    app.update(msg::SelectTool{protocol::Tool{protocol::ToolKind::Move}});
    press(app, 12, 12);
    app.update(msg::CanvasReleased{});
}
inline void show_crop(App& app) {
    app.update(msg::CropDragStart{4, 4});
    app.update(msg::CropDrag{36, 28});
    app.update(msg::CropDragEnd{});
}

// Layers made as the user makes them, each then the active layer: "Hi"
// typed with the Text tool at (x, y); a rectangle dragged with its vector
// tool from (x0, y0) to (x1, y1).
inline void type_text_layer(App& app, float x, float y) {
    app.update(msg::SelectTool{protocol::Tool{protocol::ToolKind::Text}});
    press(app, x, y);
    app.update(msg::CanvasReleased{});
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{"Hi"}});
    app.update(msg::AcceptTextEdit{});
}
inline void drag_vector_rect(App& app, float x0, float y0, float x1, float y1) {
    app.update(msg::SelectTool{protocol::Tool{protocol::ToolKind::VectorRect}});
    app.update(msg::ShapeDragStart{x0, y0});
    app.update(msg::ShapeDragUpdate{x1, y1});
    app.update(msg::ShapeDragEnd{});
}

inline std::size_t history_size(App& app) { return app.active_tab().engine.document.history.size(); }
inline std::string last_entry(App& app) {
    const auto& h = app.active_tab().engine.document.history;
    return h.size() ? h.entry(h.size() - 1).name() : std::string();
}
inline const Pixels& layer_pixels(App& app, std::size_t i = 0) {
    return app.active_tab().engine.document.layers.at(i).pixels;
}
// The number of selected bytes of the engine's mask (0 without one).
inline std::size_t selected_count(App& app) {
    const auto& mask = app.active_tab().engine.document.selection_mask;
    if (!mask) return 0;
    std::size_t n = 0;
    for (auto v : *mask) n += v != 0;
    return n;
}
// The one message a ready task yields.
template <class M>
std::optional<M> ready_message(const ui::Task& task) {
    if (task.entries().size() != 1) return std::nullopt;
    const auto* ready = std::get_if<ui::Task::Ready>(&task.entries().front().action);
    if (!ready) return std::nullopt;
    if (const M* m = ready->message.template as<M>()) return *m;
    return std::nullopt;
}

}  // namespace mesk::ordra_gui::test

namespace mesk::ordra_gui::test {

// Runs a task's clipboard step against `clipboard` and gives the task it
// hands on (none when the task has no clipboard step).
inline ui::Task run_clipboard_step(const ui::Task& task, ui::Clipboard& clipboard) {
    for (const auto& entry : task.entries())
        if (const auto* access = std::get_if<ui::Task::ClipboardAccess>(&entry.action)) return access->run(clipboard);
    return ui::Task::none();
}

}  // namespace mesk::ordra_gui::test
