// The AI Script Generator's messages through App::update: provider
// defaults, the one generation at a time, its result, and what the panel
// does with the script.
#include "headless_window.hpp"
#include "finish_work.hpp"
#include "test_support.hpp"

#include "../../../mesk-assistant/tests/fake_server.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/runtime.hpp>

#include <chrono>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;
using namespace std::chrono_literals;

namespace {

// Reads the active tab's engine document and not the panel state, so it shows what a script really
// changed. The layer list must not be empty, because back() needs an element.
std::string last_layer_name(const App& app) { return app.active_tab().engine.document.layers.back().name; }

}  // namespace

TEST(ScriptGenerator, ProviderButtonsReplaceAddressAndModel) {
    App app = boot();
    EXPECT_EQ(app.ai_script_provider, "ollama");
    EXPECT_EQ(app.ai_script_base_url, "http://127.0.0.1:11434");
    EXPECT_EQ(app.ai_script_model, "qwen2.5:7b");

    // Typed values go in first, so the first row below shows that a provider button overwrites the
    // user's own address and model, not just the startup defaults.
    app.update(msg::ScriptGenUrlChanged{"http://mine:1"});
    app.update(msg::ScriptGenModelChanged{"mine"});
    struct Case {
        const char* id;
        const char* base;
        const char* model;
    };
    // The rows run in order on one app and each builds on the state the row before left. "Ollama"
    // therefore expects the address and model set by "openai", and the last row shows that the
    // exact id brings the local defaults back.
    const Case cases[] = {
        {"claude", "https://api.anthropic.com", "claude-sonnet-4-20250514"},
        {"openai", "https://api.openai.com/v1", "gpt-4o"},
        {"Ollama", "https://api.openai.com/v1", "gpt-4o"},  // not an exact id: only the provider text changes
        {"ollama", "http://127.0.0.1:11434", "qwen2.5:7b"},
    };
    for (const auto& c : cases) {
        app.update(msg::ScriptGenProviderSelected{c.id});
        EXPECT_EQ(app.ai_script_provider, c.id);
        EXPECT_EQ(app.ai_script_base_url, c.base) << c.id;
        EXPECT_EQ(app.ai_script_model, c.model) << c.id;
    }
}

TEST(ScriptGenerator, GenerateStartsOneRequestForAMeaningfulDescription) {
    App app = boot();
    // Blanks and tabs count as no description: update hands back no task and the flag stays down.
    app.update(msg::ScriptGenPromptChanged{"   \t "});
    EXPECT_TRUE(app.update(msg::GenerateScript{}).is_none());
    EXPECT_FALSE(app.ai_script_generating);

    // Leftovers of an earlier generation are planted here, so that the checks below see a new
    // start clear both the output and the error.
    app.ai_script_output = "old";
    app.ai_script_error = "old error";
    app.update(msg::ScriptGenPromptChanged{" a lake "});
    // The returned task is just tested for being there. No ScriptGenerated message reaches the app
    // afterwards, so the generating flag stays up for the second press.
    EXPECT_FALSE(app.update(msg::GenerateScript{}).is_none());
    EXPECT_TRUE(app.ai_script_generating);
    EXPECT_EQ(app.ai_script_output, "");
    EXPECT_FALSE(app.ai_script_error);
    // A second press while it runs starts nothing.
    EXPECT_TRUE(app.update(msg::GenerateScript{}).is_none());
}

TEST(ScriptGenerator, ResultsAndWhatTheScriptIsUsedFor) {
    App app = boot();
    // The flag is set by hand, without a GenerateScript. The result below names no request number,
    // and an app that has started no generation still takes it.
    app.ai_script_generating = true;
    app.update(msg::ScriptGenerated{std::unexpected(std::string("Provider returned an empty script"))});
    EXPECT_FALSE(app.ai_script_generating);
    EXPECT_EQ(app.ai_script_error, "Provider returned an empty script");
    EXPECT_EQ(app.ai_script_output, "");
    // With an empty output both Run and To Editor must be without effect: the Script panel keeps
    // its default text and the tab does not become unsaved.
    test::finish_work(app, app.update(msg::RunGeneratedScript{}));  // nothing to run
    app.update(msg::SendGeneratedScriptToPanel{});
    EXPECT_EQ(app.script_text, mesk::script::kDefaultScript);
    EXPECT_FALSE(app.active_tab().unsaved());

    app.update(msg::ScriptGenerated{std::string("layer Sky")});
    EXPECT_EQ(app.ai_script_output, "layer Sky");
    EXPECT_EQ(app.ai_script_status, "Generated script validated and is ready to run.");

    test::finish_work(app, app.update(msg::RunGeneratedScript{}));
    EXPECT_EQ(app.ai_script_status, "Executed 2 validated script actions.");  // the closing message counts
    EXPECT_EQ(last_layer_name(app), "Sky");
    EXPECT_TRUE(app.active_tab().unsaved());
    // The layer rows are a separate list beside the document's layers, so a run that adds a layer
    // has to bring them up to date too.
    EXPECT_EQ(app.active_tab().layer_rows.size(), app.active_tab().engine.document.layers.size());
    EXPECT_EQ(app.script_text, mesk::script::kDefaultScript);  // the Script panel is not touched

    app.update(msg::SendGeneratedScriptToPanel{});
    EXPECT_EQ(app.ai_script_status, "Copied generated script to the Script panel.");
    EXPECT_EQ(app.script_text, "layer Sky");
    EXPECT_EQ(app.script_editor.text(), "layer Sky");
    // The first line is valid and the second is not. The last layer is still Sky afterwards, so a
    // script with a bad line leaves nothing behind, not even the layer from its good line.
    app.update(msg::ScriptGenerated{std::string("layer Tree\nrect 0,0 bad")});  // parses badly when run
    test::finish_work(app, app.update(msg::RunGeneratedScript{}));
    ASSERT_TRUE(app.ai_script_error);
    EXPECT_TRUE(app.ai_script_error->starts_with("Line 2")) << *app.ai_script_error;
    EXPECT_EQ(last_layer_name(app), "Sky");
    // The Script panel still holds "layer Sky" from the earlier hand-over, since a newly generated
    // script does not reach it by itself. Sky was already the last layer, so the name alone can't
    // show that this run added one; the layer count does.
    test::finish_work(app, app.update(msg::RunScript{}));  // the Script panel runs what it was handed
    EXPECT_EQ(last_layer_name(app), "Sky");
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 3u);
}

TEST(ScriptGenerator, ClearDuringAGenerationDropsItsLateResult) {
    // The body has the shape of an Ollama chat reply, with the script under message.content, which
    // fits the provider the app starts with.
    mesk::assistant::testing::ScriptedReply reply{200, "OK", {"{\"message\":{\"content\":\"layer Late\"}}"}};
    reply.hold_status = true;  // the reply comes after the Clear
    mesk::assistant::testing::FakeServer server(reply);
    App app = test::boot();
    // The adapter works on app itself, so the test can read the fields directly after each
    // process(). app is declared first and so outlives both the adapter and the runtime.
    ui::ProgramAdapter<App> program(app);
    ui::Runtime runtime(program, test::headless_window({200, 200}));
    // The capture has to exist before the late result arrives, because the log line is what the
    // wait below looks for.
    mesk::log::Capture capture;

    // The address must be changed before GenerateScript is handled, or the request would go to the
    // default address and not to the fake server.
    runtime.push_message(ui::Msg(msg::ScriptGenUrlChanged{server.base_url()}));
    runtime.push_message(ui::Msg(msg::ScriptGenPromptChanged{"a late layer"}));
    runtime.push_message(ui::Msg(msg::GenerateScript{}));
    runtime.process();
    ASSERT_TRUE(app.ai_script_generating);
    runtime.push_message(ui::Msg(msg::ClearScriptGenerator{}));
    runtime.process();
    EXPECT_FALSE(app.ai_script_generating);
    EXPECT_EQ(app.ai_script_prompt, "");
    EXPECT_EQ(app.ai_script_base_url, server.base_url());  // provider, address and model stay

    // The reply is let go after the Clear has been handled, which fixes the order of the two. The
    // state checks follow the log line, so they run once the result has come in and been dropped.
    server.release();
    ASSERT_TRUE(runtime.wait_until(
        [&] { return capture.contains("Dropped the result of a cleared script generation"); }, 30000ms));
    EXPECT_EQ(app.ai_script_output, "");
    EXPECT_FALSE(app.ai_script_status);
    EXPECT_FALSE(app.ai_script_generating);
    // The server did receive the prompt, so the Clear dropped the result of a real request and did
    // not merely stop one from being sent.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].body.find("a late layer"), std::string::npos);
}

TEST(ScriptGenerator, OnlyTheResultOfTheRunningGenerationShows) {
    App app = boot();
    app.update(msg::ScriptGenPromptChanged{"a lake"});
    app.update(msg::GenerateScript{});
    // The number is copied before the Clear and the next GenerateScript, because ai_script_request
    // then has to name the newer generation.
    const std::uint64_t cleared = app.ai_script_request;
    app.update(msg::ClearScriptGenerator{});
    app.update(msg::ScriptGenPromptChanged{"a tree"});
    app.update(msg::GenerateScript{});
    // The first generation's result arrives while the second runs. Its number no longer matches,
    // so it must neither show its script nor lower the flag, which would allow another press
    // during the running request.
    app.update(msg::ScriptGenerated{std::string("layer Lake"), cleared});
    EXPECT_TRUE(app.ai_script_generating);
    EXPECT_EQ(app.ai_script_output, "");
    app.update(msg::ScriptGenerated{std::string("layer Tree"), app.ai_script_request});
    EXPECT_FALSE(app.ai_script_generating);
    EXPECT_EQ(app.ai_script_output, "layer Tree");
}

TEST(ScriptGenerator, CopyOutputPutsTheScriptOnTheClipboard) {
    App app = test::boot();
    ui::ProgramAdapter<App> program(app);
    ui::Runtime runtime(program, test::headless_window({200, 200}));
    // A known text on the clipboard makes a write visible: as long as "before" is read back,
    // nothing has been copied.
    runtime.clipboard().write("before");
    runtime.push_message(ui::Msg(msg::CopyGeneratedScript{}));  // nothing to copy yet
    runtime.process();
    EXPECT_EQ(runtime.clipboard().read(), "before");
    EXPECT_FALSE(app.ai_script_status);

    // Both messages are handled in one process(), in the order pushed, so the copy already finds
    // the script that the first one stored.
    runtime.push_message(ui::Msg(msg::ScriptGenerated{std::string("layer Sky\nrect 0,0 10,10")}));
    runtime.push_message(ui::Msg(msg::CopyGeneratedScript{}));
    runtime.process();
    // The write need not be done when process() returns, so the test waits for the clipboard to
    // change before comparing the text.
    ASSERT_TRUE(runtime.wait_until([&] { return runtime.clipboard().read() != "before"; }, 30000ms));
    EXPECT_EQ(runtime.clipboard().read(), "layer Sky\nrect 0,0 10,10");
    EXPECT_EQ(app.ai_script_status, "Copied generated script to the system clipboard.");
}
