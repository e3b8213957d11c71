// One keystroke into a running inline text edit of a 2000-character text
// layer: the editor action, the layer's re-render and the recomposite that
// App::update runs after it.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"

#include <mesk/engine_api/engine.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

// 2000 characters in 40 lines of 49 letters and a line break.
std::string long_text() {
    std::string text;
    const std::string words = "The quick brown fox jumps over the lazy dog. MESK";
    for (int line = 0; line < 40; ++line) {
        text += words.substr(0, 49);
        text += '\n';
    }
    return text;
}

void BM_InlineTextKeystroke(benchmark::State& state) {
    // The settings the tool messages save go to a scratch folder, not the user's.
    const auto home = std::filesystem::temp_directory_path() / ("mesk-bench-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::Text}});
    app.update(msg::SetTextSize{24.0f});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 20.0f, 20.0f, 0});
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{long_text()}});
    if (!app.active_tab().text_edit || app.active_tab().text_edit->text.size() != 2000) {
        state.SkipWithError("no running edit of 2000 characters");
        return;
    }
    // Typing one letter and taking it back keeps the text at its length.
    for (auto _ : state) {
        app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{"a"}});
        app.update(msg::InlineTextEditorAction{ui::EditorAction::Backspace{}});
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2);
    state.SetLabel("items = keystrokes");
}
BENCHMARK(BM_InlineTextKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
