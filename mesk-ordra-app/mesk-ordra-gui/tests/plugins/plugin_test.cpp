/*
 * Messages given to App::update become plug-in events, and the tests read the resulting texts from
 * two separate logs. The registry keeps one log for each plug-in name in event_logs, holding the
 * newest 50 texts, while the built-in logger keeps its own 200 entries, beginning with one from
 * its loading. Some tests bypass update and call on_event or dispatch directly, to see the
 * responses or to reach an exact count.
 */
#include "test_support.hpp"

#include "plugins/built_in/debug_logger.hpp"

using namespace mesk::ordra_gui;
using test::boot;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;

namespace {

// Relies on the built-in logger being the first plug-in registered. If it is not, at() or the
// reference cast throws and the test fails. The reference is valid only while the app holds that
// plug-in.
DebugLoggerPlugin& debug_plugin(App& app) { return dynamic_cast<DebugLoggerPlugin&>(*app.plugins.plugins.at(0)); }

// Counts the events it sees and answers each with one response.
struct Echo final : Plugin {
    // The same name as the built-in logger, so both plug-ins share one entry in event_logs.
    std::string_view name() const override { return "debug-signal-logger"; }
    std::string_view version() const override { return "0"; }
    void on_load() override {}
    std::vector<PluginResponse> on_event(const PluginEvent&, const ToolState&) override { return {PluginResponse{}}; }
    std::vector<PluginResponse> poll() override { return {}; }
};

TEST(Plugins, EventTextsNameTheKindAndItsPayload) {
    EXPECT_EQ(debug_fmt_plugin_event(plugin_event::Undo{}), "Undo");
    EXPECT_EQ(debug_fmt_plugin_event(plugin_event::LayerDeleted{7}), "LayerDeleted(7)");
    EXPECT_EQ(debug_fmt_plugin_event(plugin_event::ToolChanged{Tool::custom(3)}), "ToolChanged(CustomShape(3))");
    EXPECT_EQ(debug_fmt_plugin_event(plugin_event::ToolChanged{Tool{ToolKind::Eraser}}), "ToolChanged(Eraser)");
    // A text payload is put in quotes, with its own backslashes and quotes escaped.
    EXPECT_EQ(debug_fmt_plugin_event(plugin_event::FileOpened{"C:\\a \"b\".png"}),
              R"(FileOpened("C:\\a \"b\".png"))");
}

TEST(Plugins, TheBuiltInLoggerSeesTheEventsOfTheUpdates) {
    App app = boot();
    DebugLoggerPlugin& logger = debug_plugin(app);
    // Booting has already run on_load, which writes to the plug-in's own log and not to the
    // registry's.
    ASSERT_EQ(logger.log.size(), 1u);
    EXPECT_EQ(logger.log[0].text, "Plugin initialized");
    EXPECT_GT(logger.log[0].timestamp_ms, static_cast<unsigned __int128>(1600000000000ull));

    const auto t0 = std::chrono::steady_clock::now();
    app.update(msg::SelectTool{Tool{ToolKind::Pen}});
    app.update(msg::CanvasPressed{t0, 5, 5, 0});
    app.update(msg::CanvasDragged{t0, 9, 5});  // drags and ticks give no event
    app.update(msg::RenderTick{});
    app.update(msg::CanvasReleased{});
    app.update(msg::Undo{});  // with nothing to undo, still told
    app.update(msg::Redo{});
    app.update(msg::RequestRender{});
    const std::vector<std::string> expected = {"ToolChanged(Pen)", "DrawingStarted", "DrawingFinished",
                                               "Undo",             "Redo",           "RenderRequested"};
    EXPECT_EQ(app.plugins.event_logs.at("debug-signal-logger"), expected);
    ASSERT_EQ(logger.log.size(), 7u);
    // Shifted by one because entry 0 is the start entry: 1 + 6 events = 7.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(logger.log[i + 1].text, expected[i]);
}

TEST(Plugins, LogsAreBounded) {
    App app = boot();
    for (int i = 0; i < 250; ++i) app.update(msg::RequestRender{});
    app.update(msg::Undo{});
    const auto& registry_log = app.plugins.event_logs.at("debug-signal-logger");
    // Of the 251 events the newest 50 remain, so the final Undo is at the back.
    ASSERT_EQ(registry_log.size(), 50u);
    EXPECT_EQ(registry_log.back(), "Undo");
    // The plug-in keeps 200, dropping its start entry after the 200th event.
    const DebugLoggerPlugin& logger = debug_plugin(app);
    // One start entry and 251 events make 252, of which the oldest 52 are gone.
    ASSERT_EQ(logger.log.size(), 200u);
    EXPECT_EQ(logger.log.front().text, "RenderRequested");

    DebugLoggerPlugin fresh;
    fresh.on_load();
    // The start entry and 199 events fill the log to exactly 200, so nothing has been dropped yet.
    for (int i = 0; i < 199; ++i) EXPECT_TRUE(fresh.on_event(plugin_event::Redo{}, app.tool_state).empty());
    EXPECT_EQ(fresh.log.size(), 200u);
    EXPECT_EQ(fresh.log.front().text, "Plugin initialized");
    EXPECT_TRUE(fresh.poll().empty());
}

TEST(Plugins, ASecondPluginUnderTheSameNameRestartsItsLog) {
    App app = boot();
    app.update(msg::Undo{});
    // Registering empties the log under that name, losing the Undo, but the first plug-in stays
    // registered and goes on receiving events.
    app.plugins.register_plugin(std::make_unique<Echo>());
    EXPECT_TRUE(app.plugins.event_logs.at("debug-signal-logger").empty());
    auto responses = app.plugins.dispatch(plugin_event::Redo{}, app.tool_state);
    // The single response is Echo's, as the built-in logger answers Redo with none.
    EXPECT_EQ(responses.size(), 1u);
    // One event appears twice because it is logged once for each of the two plug-ins under the
    // shared name.
    EXPECT_EQ(app.plugins.event_logs.at("debug-signal-logger"), (std::vector<std::string>{"Redo", "Redo"}));
}

}  // namespace
