// The AI Assistant panel in the window, against a scripted language-model
// server on the loopback interface: the reply streams in while the window
// answers, its drawing script runs as work that Cancel stops with the
// picture as it was, and paints as one step that undo takes back.
#include "roads.hpp"

#include "../../../../mesk-assistant/tests/fake_server.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace mesk::end_to_end {
namespace {

using assistant::testing::FakeServer;
using assistant::testing::ScriptedReply;

// With fresh settings the panel opens docked under the Layers panel;
// maximised it fills the dock area, with these controls.
constexpr Point kMaximise{1228, 563};
constexpr Point kRestore{1228, 72};
constexpr Point kUrlField{390, 167};
constexpr Point kQuestionField{540, 748};
constexpr Point kSend{1040, 748};
// The tool bar's Undo.
constexpr Point kUndo{104, 43};
// The user's bubble and the assistant's in the conversation.
constexpr Rgb kUserBubble{41, 84, 148};
constexpr Rgb kReplyBubble{46, 56, 71};
constexpr Box kConversation{80, 230, 1195, 500};
constexpr Rgb kWhite{255, 255, 255};

std::size_t painted(const Picture& p) {
    return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kBlue, 6); });
}

std::size_t shown(const Picture& p, Rgb colour) {
    return p.count(kConversation, [&](Rgb c) { return near(c, colour, 3); });
}

std::string ollama_line(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "{\"message\":{\"content\":\"" + escaped + "\"}}\n";
}

// A reply that paints the picture blue: its first piece goes at once, the
// rest when the test lets it.
ScriptedReply blue_sky() {
    ScriptedReply reply{
        200,
        "OK",
        {ollama_line("Here is a blue sky. "), ollama_line("```dsl\nlayer Sky\ncolor #1E3CDC\nrect 0,0 800,600\n```")}};
    reply.free_pieces = 1;
    return reply;
}

// Opens the panel, maximised, and points it at `server`.
void open_panel(Mesk& mesk, const FakeServer& server) {
    const Picture before = mesk.capture();
    run_command(mesk, "AI Assistant");
    const Box right_column{1040, 480, 240, 280};
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, right_column); }, "the AI panel");
    mesk.click(kMaximise);
    mesk.wait_picture(
        [](const Picture& p) { return p.count(layout::kCanvasArea, [](Rgb c) { return c == kWhite; }) < 100; },
        "the panel over the dock");
    mesk.click(kUrlField);
    mesk.key("a", kControl);
    mesk.type(server.base_url());
}

// Asks the question in the maximised panel.
void ask(Mesk& mesk) {
    mesk.click(kQuestionField);
    mesk.type("paint a sky");
    // Send takes a question once the window has the text: until then it is
    // off, in the dark of a disabled button.
    mesk.wait_picture([](const Picture& p) { return !near(p.at(kSend.x - 14, kSend.y - 7), Rgb{28, 28, 28}, 3); },
                      "Send ready");
    mesk.click(kSend);
    mesk.wait_picture([](const Picture& p) { return shown(p, kUserBubble) > 500; }, "the question in the chat");
}

// The reply streams in while the window answers; its script then runs as
// work with its progress in the status bar (held there by the program's test
// hook while the file MESK_TASK_HOLD names exists), and its Cancel leaves the
// picture as it was. Asked again, the script paints, and undo takes the
// whole of it back.
TEST(EndToEndAssistant, AReplysScriptRunsAsWorkThatCancelLeavesAndUndoTakesBack) {
    Display display;
    Mesk::Options options = picture_run(kWhite, 400, 300);
    options.environment.push_back("MESK_TASK_HOLD=hold");
    options.log = "mesk_ordra_gui::app=info";
    Mesk mesk(display, test_name(), options);
    find_picture(mesk, kWhite);
    std::ofstream(mesk.home() / "hold") << "hold";
    FakeServer server(blue_sky(), 2, std::chrono::seconds(240));
    open_panel(mesk, server);
    ask(mesk);
    mesk.wait_picture([](const Picture& p) { return shown(p, kReplyBubble) > 500; }, "the reply so far");
    search_answers(mesk);
    server.release();
    mesk.wait_picture(progress_shown, "the script's progress in the status bar");
    search_answers(mesk);
    cancel_by_progress_button(mesk);
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
    std::filesystem::remove(mesk.home() / "hold");
    mesk.click(kRestore);
    const Box picture = find_picture(mesk, kWhite);
    EXPECT_GE(picture.width, 398);
    EXPECT_EQ(painted(mesk.capture()), 0u);

    mesk.click(kMaximise);
    ask(mesk);
    server.release();
    mesk.click(kRestore);
    mesk.wait_picture([](const Picture& p) { return painted(p) > 380 * 280; }, "the script's sky");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[1].body.find("paint a sky"), std::string::npos);
    mesk.click(kUndo);
    mesk.wait_picture([](const Picture& p) { return painted(p) == 0; }, "the picture as it was");
}

}  // namespace
}  // namespace mesk::end_to_end
