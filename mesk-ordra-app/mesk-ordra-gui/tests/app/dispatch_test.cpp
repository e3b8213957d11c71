// The message table and the update frame: numbers, dispatch of every message,
// plug-in events, the shared no-op handler, and the small handler groups
// around the painting road (colours, window, pen poll, layer selection).
#include "rendered_now.hpp"
#include "sanitizer.hpp"
#include "test_support.hpp"

#include <mesk/support/log.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

using namespace mesk::ordra_gui;
using test::boot;
using test::single_message;
namespace ui = mesk::ui;
using namespace std::chrono_literals;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;

namespace {

TEST(UpdateFrame, TheNoOpMessagesLeaveTheStateAlone) {
    App app = boot();
    app.colors_dirty = false;
    const auto rows = app.active_tab().engine.document.layer_infos();
    for (ui::Msg m : {ui::Msg(msg::CanvasEventCaptured{}), ui::Msg(msg::LayerIgnored{}), ui::Msg(msg::Ignored{}),
                      ui::Msg(msg::SvgEditorDragEnd{})})
        EXPECT_TRUE(app.update(std::move(m)).is_none());
    EXPECT_EQ(app.active_tab().engine.document.layer_infos(), rows);
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(UpdateFrame, AnExpiredStatusMessageIsDropped) {
    App app = boot();
    app.status_message = StatusMessage{"Saved", std::chrono::steady_clock::now() + 1h, false};
    app.update(msg::Ignored{});
    EXPECT_TRUE(app.status_message);
    app.status_message->expiry = std::chrono::steady_clock::now() - 1ms;
    app.update(msg::Ignored{});
    EXPECT_FALSE(app.status_message);
}

// In a child process whose address space is capped: a new document of
// 30000 x 30000 pixels (3.6 GB) on top of a small one. Exits 0 when the
// small document is kept as it was and the window says why.
[[noreturn]] void new_document_past_the_memory_cap() {
    App app = boot();
    app.update(msg::NewDocument{64, 48});
    const std::size_t history = app.active_tab().engine.document.history.size();
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    app.update(msg::NewDocument{30000, 30000});
    const bool kept = app.documents.size() == 2 && app.active_tab().engine.document.width == 64 &&
                      app.active_tab().engine.document.history.size() == history;
    const bool told = app.status_message && app.status_message->warning &&
                      app.status_message->text.starts_with("Not enough memory");
    std::_Exit(kept && told ? 0 : 1);
}

// A step that needs more memory than the process may have: the program
// lives on, the step is dropped with a word in the window and the document
// is as it was.
TEST(UpdateFrame, AStepThatRunsOutOfMemoryIsDroppedAndTheProgramLivesOn) {
    if (mesk::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's own allocator ends the process at the cap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(new_document_past_the_memory_cap(), ::testing::ExitedWithCode(0), "");
}

TEST(UpdateFrame, LayerMessagesTellThePlugins) {
    App app = boot();
    const std::uint64_t id = app.active_tab().engine.document.layers.at(0).id;
    app.update(msg::SelectLayer{id});
    app.update(msg::AddLayer{});
    app.update(msg::DeleteLayer{42});
    // SelectLayer is handled as LayerTargetSelect within its own update, so
    // the plug-ins hear of it once; each handler renders its change in the
    // same update and says so.
    const std::string selected = "LayerSelected(" + std::to_string(id) + ")";
    const std::vector<std::string> expected = {selected,         "RenderRequested", "LayerAdded(0)",
                                               "RenderRequested", "LayerDeleted(42)", "RenderRequested"};
    EXPECT_EQ(app.plugins.event_logs.at("debug-signal-logger"), expected);
}

TEST(LayerSelection, SelectsByIdAndRefusesMissingLayersAndMasks) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const std::uint64_t first = engine.document.layers.at(0).id;
    const std::uint64_t second = engine.add_layer("Second");
    ASSERT_EQ(engine.document.layers.at(engine.document.active_layer).id, second);
    app.tool_notice = "old notice";

    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::SelectLayer{first}); }));
    EXPECT_EQ(engine.document.layers.at(engine.document.active_layer).id, first);
    EXPECT_FALSE(app.tool_notice);
    EXPECT_FALSE(engine.editing_mask());

    mesk::log::Capture capture;
    EXPECT_TRUE(app.update(msg::LayerTargetSelect{second, LayerEditTarget::Mask}).is_none());
    EXPECT_TRUE(capture.contains("LayerTargetSelect(" + std::to_string(second) + ", Mask): mask does not exist"));
    EXPECT_TRUE(app.update(msg::SelectLayer{999999}).is_none());
    EXPECT_TRUE(capture.contains("LayerTargetSelect(999999, Pixels): layer does not exist"));
    EXPECT_EQ(engine.document.layers.at(engine.document.active_layer).id, first);

    // A layer with a mask: the mask target edits the mask.
    for (auto& layer : engine.document.layers)
        if (layer.id == second) layer.mask = mesk::PixelBytes(layer.width * layer.height, 255);
    app.update(msg::LayerTargetSelect{second, LayerEditTarget::Mask});
    EXPECT_EQ(engine.document.layers.at(engine.document.active_layer).id, second);
    EXPECT_TRUE(engine.editing_mask());
    app.update(msg::LayerTargetSelect{second, LayerEditTarget::Pixels});
    EXPECT_FALSE(engine.editing_mask());
}

TEST(PaletteMessages, ModeHistoryPopupsAndCustomShapes) {
    App app = boot();
    app.update(msg::SetColorPaletteMode{7});
    EXPECT_EQ(app.color_palette_mode, 2u);
    app.update(msg::SetColorPaletteMode{1});
    EXPECT_EQ(app.color_palette_mode, 1u);
    app.update(msg::ToggleColorHistory{});
    EXPECT_TRUE(app.color_history_expanded);

    // The side rail's fly-out goes first, the menu with the next dismissal.
    app.dock.flyout = PanelId{3};
    app.open_menu = MenuId{1};
    app.update(msg::DismissPopups{});
    EXPECT_FALSE(app.dock.flyout);
    EXPECT_TRUE(app.open_menu);
    app.update(msg::DismissPopups{});
    EXPECT_FALSE(app.open_menu);

    app.update(msg::RefreshCustomShapes{});
    const auto& library = app.active_tab().engine.custom_shapes.shapes;
    ASSERT_FALSE(library.empty());
    ASSERT_EQ(app.custom_shape_list.size(), library.size());
    EXPECT_EQ(app.custom_shape_list[0].first, library[0].name);
    EXPECT_EQ(app.custom_shape_list[0].second, library[0].svg);
}

TEST(PaletteMessages, SwapAndResetRefreshAnOpenColourSelector) {
    App app = boot();
    // The colours saved by earlier tests of this program are loaded at start.
    app.primary_color = pack_rgba(0, 0, 0, 255);
    app.secondary_color = pack_rgba(255, 255, 255, 255);
    app.color_selector_target = {ColorPickerTarget::Foreground, 0};
    app.update(msg::SwapColors{});
    EXPECT_EQ(app.primary_color, pack_rgba(255, 255, 255, 255));
    EXPECT_EQ(app.color_selector_color, (Rgba8{255, 255, 255, 255}));
    app.color_selector_target = {ColorPickerTarget::ShapeFill, 0};
    app.update(msg::ResetColors{});
    EXPECT_EQ(app.primary_color, pack_rgba(0, 0, 0, 255));
}

TEST(WindowMessages, OperationsNeedTheWindowAndClosingAsksAboutUnsavedWork) {
    App app = boot();
    for (ui::Msg m : {ui::Msg(msg::WindowDrag{}), ui::Msg(msg::WindowMinimize{}),
                      ui::Msg(msg::WindowToggleMaximize{}), ui::Msg(msg::CloseWindow{})})
        EXPECT_TRUE(app.update(std::move(m)).is_none());

    app.update(msg::WindowOpened{3});
    ui::Task drag = app.update(msg::WindowDrag{});
    ASSERT_EQ(drag.entries().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task::Window>(drag.entries()[0].action));

    // Two documents with unsaved changes: the first becomes active and is asked about.
    app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("b", 8, 8, false), "b", std::nullopt, true));
    app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("c", 8, 8, false), "c", std::nullopt, true));
    app.active_document = 2;
    app.pending_close = 0;
    // The canvas has taken every document's pixels: the prompted one must be uploaded again.
    for (auto& tab : app.documents) tab.full_upload = tab.selection_dirty = false;
    EXPECT_TRUE(app.update(msg::CloseWindow{}).is_none());
    EXPECT_EQ(app.active_document, 1u);
    EXPECT_TRUE(app.active_tab().full_upload);
    EXPECT_TRUE(app.active_tab().selection_dirty);
    EXPECT_EQ(app.open_dialog.tag(), 4u);
    EXPECT_FALSE(app.pending_close);

    for (auto& tab : app.documents) tab.mark_saved();
    ui::Task close = app.update(msg::CloseWindow{});
    ASSERT_EQ(close.entries().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task::Window>(close.entries()[0].action));
}

TEST(WindowMessages, ACapturedImageWithoutARequestIsIgnored) {
    App app = boot();
    app.update(msg::WindowOpened{3});
    EXPECT_TRUE(app.update(msg::ScreenshotCaptured{}).is_none());
}

// A pen in the middle of an 800 x 600 image shown at zoom 1 in a 1000 x 700 canvas.
App pen_app(std::shared_ptr<PenSampleChannel>& channel) {
    App app = boot();
    channel = std::make_shared<PenSampleChannel>();
    app.pen_samples = channel;
    app.active_tab().canvas_bounds = CanvasBounds{0, 0, 1000, 700};
    return app;
}

TEST(PenPoll, SamplesBecomePressDragAndOneRelease) {
    App app = boot();
    EXPECT_TRUE(app.update(msg::TabletPoll{}).is_none());  // no channel

    std::shared_ptr<PenSampleChannel> channel;
    App pen = pen_app(channel);
    EXPECT_TRUE(pen.update(msg::TabletPoll{}).is_none());  // nothing waiting

    channel->send({PenEventKind::Position, 500, 350});
    ui::Task first = pen.update(msg::TabletPoll{});
    const auto pressed = single_message(first);
    ASSERT_TRUE(pressed);
    const auto* press = pressed->as<msg::CanvasPressed>();
    ASSERT_TRUE(press);
    EXPECT_FLOAT_EQ(press->x, 400.0f);
    EXPECT_FLOAT_EQ(press->y, 300.0f);
    EXPECT_TRUE(pen.tablet_pen_down);

    channel->send({PenEventKind::Position, 510, 350});
    ui::Task second = pen.update(msg::TabletPoll{});
    ASSERT_TRUE(single_message(second));
    EXPECT_TRUE(single_message(second)->as<msg::CanvasDragged>());

    channel->send({PenEventKind::Pressure, 0.4f, 0});
    channel->send({PenEventKind::Lift, 0, 0});
    ui::Task lift = pen.update(msg::TabletPoll{});
    ASSERT_TRUE(single_message(lift));
    EXPECT_TRUE(single_message(lift)->as<msg::CanvasReleased>());
    EXPECT_FALSE(pen.tablet_pen_down);
    channel->send({PenEventKind::Lift, 0, 0});
    EXPECT_TRUE(pen.update(msg::TabletPoll{}).is_none());  // released once
}

TEST(PenPoll, APenOutsideTheImageOrAnEmptyCanvasGivesNothing) {
    std::shared_ptr<PenSampleChannel> channel;
    App app = pen_app(channel);
    channel->send({PenEventKind::Position, 20, 20});  // left of the image
    EXPECT_TRUE(app.update(msg::TabletPoll{}).is_none());
    EXPECT_FALSE(app.tablet_pen_down);

    app.active_tab().canvas_bounds.width = 0;
    channel->send({PenEventKind::Position, 500, 350});
    EXPECT_TRUE(app.update(msg::TabletPoll{}).is_none());
    // The sample still reached the pen state.
    std::lock_guard lock(app.tablet_input->mutex);
    EXPECT_EQ(app.tablet_input->state.position, (std::pair{500.0f, 350.0f}));
}

TEST(PenEvents, PressureIsClamped) {
    App app = boot();
    app.update(msg::TabletEvent{PenEventKind::Pressure, 1.7f, 0});
    {
        std::lock_guard lock(app.tablet_input->mutex);
        EXPECT_EQ(app.tablet_input->state.pressure, 1.0f);
        EXPECT_EQ(app.tablet_input->state.pressure_state, 2);
    }
    app.update(msg::TabletEvent{PenEventKind::Pressure, -0.2f, 0});
    std::lock_guard lock(app.tablet_input->mutex);
    EXPECT_EQ(app.tablet_input->state.pressure, 0.0f);
}

}  // namespace
