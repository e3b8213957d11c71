// Messages of the drawing scripts: Run Script and Clear of the Script panel
// here; the AI Script Generator's messages go to its own folder.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "document/scratch_run.hpp"
#include "messages/script_text.hpp"
#include "messages/scripts.hpp"
#include "panels/ai_script/update.hpp"
#include "panels/script/run.hpp"
#include "panels/script/view.hpp"
#include "settings/app_settings.hpp"
#include "tasks/run.hpp"

#include <mesk/script/executor.hpp>
#include <mesk/script/parser.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mesk::ordra_gui {

namespace {

// What the script painted on pixel layers is kept inside the tab's
// selection, as the same strokes and fills by hand are: each pixel goes
// from what it was before the run (clear, on a layer the run added) towards
// what the run made by the selection's weight there. Shapes, text and layer
// properties ignore the selection by hand too.
void keep_inside_selection(const DocumentTab& tab, engine_api::Engine& result) {
    const auto& doc = tab.engine.document;
    if (!doc.selection_mask) return;
    const auto& mask = *doc.selection_mask;
    for (auto& layer : result.document.layers) {
        if (!layer.data.is_raster() || layer.layer_type != protocol::LayerType::Raster ||
            layer.pixels.size() != mask.size() * 4)
            continue;
        const auto was = std::ranges::find(doc.layers, layer.id, &protocol::Layer::id);
        const std::uint8_t* before =
            was != doc.layers.end() && was->pixels.size() == layer.pixels.size() ? was->pixels.data() : nullptr;
        static constexpr std::uint8_t kClear[4] = {0, 0, 0, 0};
        bool changed = false;
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const std::uint8_t weight = mask[i];
            if (weight == 255) continue;
            const std::uint8_t* from = before ? before + i * 4 : kClear;
            std::uint8_t* to = layer.pixels.data() + i * 4;
            if (std::equal(from, from + 4, to)) continue;
            // Mixed with their alpha, so that a colour fading out over the
            // edge keeps its hue instead of darkening.
            const float t = float(weight) / 255.0f;
            const float a_from = float(from[3]) / 255.0f, a_to = float(to[3]) / 255.0f;
            const float alpha = a_from + (a_to - a_from) * t;
            for (std::size_t c = 0; c < 3; ++c) {
                const float mixed = float(from[c]) * a_from + (float(to[c]) * a_to - float(from[c]) * a_from) * t;
                to[c] = alpha > 0.0f ? std::uint8_t(std::clamp(std::lround(mixed / alpha), 0L, 255L)) : 0;
            }
            to[3] = std::uint8_t(std::clamp(std::lround(alpha * 255.0f), 0L, 255L));
            changed = true;
        }
        if (changed) layer.dirty = true;
    }
}

}  // namespace

ui::Task panels::script::start_on_active_document(App& app, std::vector<mesk::script::ScriptCommand> commands,
                                                  ScriptDone done) {
    DocumentTab& tab = app.active_tab();
    if (tasks::document_held(app, tab.serial)) {
        if (const RunningTask* task = tasks::task_of_document(app, tab.serial)) tasks::show_busy(app, *task);
        return app.finish_update();
    }
    // The script works on the layer's own pixels, not on a preview's.
    app.end_layer_preview_before_edit();
    auto copy = scratch_copy(tab);
    if (!copy) {
        done(app, std::unexpected("the script stopped: " + copy.error()));
        return app.finish_update();
    }
    app.script_running = true;
    auto work_on = std::make_shared<engine_api::Engine>(std::move(*copy));
    tasks::TaskSpec spec{TaskKind::Script, "Running the script", tab.serial, true};
    const std::uint64_t serial = tab.serial;
    mesk::script::executor::RunLimits limits;
    limits.max_time = std::chrono::seconds(app.settings.script_time_limit);
    return tasks::start(app, std::move(spec),
                        [work_on, commands = std::move(commands), limits, serial, done = std::move(done)] {
                            auto ran = mesk::script::executor::execute_script(*work_on, commands, limits);
                            return tasks::done([work_on, ran, serial, done](App& a) -> ui::Task {
                                DocumentTab* target = a.document_by_serial(serial);
                                if (!target) return a.finish_update();
                                keep_inside_selection(*target, *work_on);
                                take_scratch_result(*target, *work_on, "Run Script");
                                done(a, ran);
                                return a.finish_update();
                            });
                        });
}

namespace handlers {

namespace {

namespace parser = mesk::script::parser;

ui::Task scripts(App& app, msg::RunScript&) {
    auto commands = parser::parse_script(app.script_text);
    if (!commands) {
        // Nothing runs, not even the lines before the faulty one.
        app.script_error_line = parser::error_line_number(commands.error());
        app.script_error = std::move(commands.error());
        return app.finish_update();
    }
    app.script_error.reset();
    app.script_error_line.reset();
    return panels::script::start_on_active_document(app, std::move(*commands),
                                                    [](App& a, const std::expected<void, std::string>& ran) {
                                                        if (ran) return;
                                                        // A stop the run could place marks its line too.
                                                        a.script_error_line = parser::error_line_number(ran.error());
                                                        a.script_error = ran.error();
                                                    });
}

ui::Task scripts(App& app, msg::ClearScript&) {
    // The editor empties with the text it shows, so that Run never runs
    // something other than what the editor holds.
    app.script_editor = ui::TextEditorContent();
    app.script_text.clear();
    app.script_error.reset();
    app.script_error_line.reset();
    return app.finish_update();
}

template <class M>
ui::Task scripts(App& app, M& m) {
    return panels::ai_script::update(app, m);
}

}  // namespace

ui::Task handle(App& app, group::Scripts& m) {
    return std::visit([&](auto& message) { return scripts(app, message); }, m);
}

}  // namespace handlers
}  // namespace mesk::ordra_gui

// Messages of the Script panel's text: every edit action goes to the editor
// content, and the script that Run Script parses becomes the editor's text.
namespace mesk::ordra_gui::handlers {

namespace {

ui::Task script_text(App& app, msg::ScriptEditorAction& m) {
    app.script_editor.perform(m.action);
    // The error stays visible while the user edits.
    app.script_text = app.script_editor.text();
    return app.finish_update();
}

ui::Task script_text(App& app, msg::SetScriptText& m) {
    // Replaces what Run Script parses; the editor keeps showing its text.
    app.script_text = std::move(m.text);
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::ScriptText& m) {
    return std::visit([&](auto& message) { return script_text(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
