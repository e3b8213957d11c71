// The AI Assistant panel with a huge conversation: one step of resizing the
// pane (the view built and laid out at a width not seen before) and one
// painted frame, for a 4 MiB reply of words, a 4 MiB reply of one line
// without a space, a 4 MiB reply still streaming in, a long conversation of
// 2000 small replies and one of 40 replies of 64 KiB; and one piece of a
// 4 MiB reply arriving while it streams. A step of the window's thread should
// stay well under 100 ms whatever the conversation holds.
#include "panels/ai_assistant/view.hpp"
#include "settings/app_settings.hpp"

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/widget.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
using mesk::assistant::AiChatState;

namespace {

const int kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0); }();

constexpr std::size_t kReplyLimit = std::size_t(4) * 1024 * 1024;

enum Conversation : std::int64_t { HugeWords, HugeOneLine, HugeStreaming, ManySmall, ManyLong };

std::string words(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + 16);
    for (int i = 0; s.size() < bytes; ++i) {
        s += "brush ";
        if (i % 17 == 16) s += "layer\n";
    }
    s.resize(bytes);
    return s;
}

AiChatState conversation(Conversation kind) {
    AiChatState chat = mesk::assistant::ai_assistant_defaults();
    chat.messages.push_back({"user", "paint a lake", false});
    switch (kind) {
        case HugeWords: chat.messages.push_back({"assistant", words(kReplyLimit), false}); break;
        case HugeOneLine: chat.messages.push_back({"assistant", std::string(kReplyLimit, 'x'), false}); break;
        case HugeStreaming:
            chat.is_streaming = true;
            chat.streaming_content = words(kReplyLimit);
            break;
        case ManySmall:
            for (int i = 0; i < 2000; ++i) {
                chat.messages.push_back({"user", "more details " + std::to_string(i), false});
                chat.messages.push_back({"assistant", std::to_string(i) + " " + words(2048), false});
            }
            break;
        case ManyLong:
            for (int i = 0; i < 40; ++i) {
                chat.messages.push_back({"user", "longer", false});
                // Each its own, as the layouts of equal texts are shared.
                chat.messages.push_back({"assistant", std::to_string(i) + " " + words(64 * 1024), false});
            }
            break;
    }
    return chat;
}

ui::Element panel(const AiChatState& chat, const ThemePalette& palette) {
    return panels::ai_assistant::view(
        {}, {chat, 1, kComfyUiDefaultUrl, ComfyUiStatus::Unknown, palette, default_ui_metrics()});
}

// One step of dragging the pane's edge: the view at a width it was never
// laid out at.
void BM_AssistantPaneResize(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const auto kind = static_cast<Conversation>(state.range(0));
    const AiChatState chat = conversation(kind);
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset::Photopea);
    auto renderer = ui::make_measuring_renderer();
    // Widths where the bubbles (at most 400 wide) are narrower than they
    // would like, so that each step lays their text out again.
    ui::UserInterface ui({250, 700});
    ui.rebuild(panel(chat, palette), *renderer);
    float width = 250;
    for (auto _ : state) {
        width += 0.5f;
        if (width > 400) width = 250.25f;
        ui.rebuild(panel(chat, palette), *renderer);
        ui.resize({width, 700}, *renderer);
    }
}
BENCHMARK(BM_AssistantPaneResize)
    ->ArgName("conversation")
    ->Arg(HugeWords)
    ->Arg(HugeOneLine)
    ->Arg(HugeStreaming)
    ->Arg(ManySmall)
    ->Arg(ManyLong)
    ->Unit(benchmark::kMillisecond);

// One piece of a 4 MiB reply arriving while it streams: the view built with
// the longer text and laid out.
void BM_AssistantStreamingPiece(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    AiChatState chat = conversation(HugeStreaming);
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset::Photopea);
    auto renderer = ui::make_measuring_renderer();
    ui::UserInterface ui({420, 700});
    ui.rebuild(panel(chat, palette), *renderer);
    for (auto _ : state) {
        chat.streaming_content += "more ";
        ui.rebuild(panel(chat, palette), *renderer);
    }
}
BENCHMARK(BM_AssistantStreamingPiece)->Unit(benchmark::kMillisecond);

// One painted frame of the pane, as when scrolling it.
void BM_AssistantPanePaint(benchmark::State& state) {  // NOLINT(readability-identifier-naming)
    const auto kind = static_cast<Conversation>(state.range(0));
    const AiChatState chat = conversation(kind);
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset::Photopea);
    auto renderer = ui::make_measuring_renderer();
    ui::UserInterface ui({420, 700});
    ui.rebuild(panel(chat, palette), *renderer);
    ui::OffscreenSurface surface({420, 700});
    for (auto _ : state) surface.draw(ui, ui::Cursor::at({200, 400}), ui::Color::Black);
}
BENCHMARK(BM_AssistantPanePaint)
    ->ArgName("conversation")
    ->Arg(HugeWords)
    ->Arg(HugeOneLine)
    ->Arg(HugeStreaming)
    ->Arg(ManySmall)
    ->Arg(ManyLong)
    ->Unit(benchmark::kMillisecond);

}  // namespace
