// A fill on a large layer runs off the window's thread: the document takes no
// edits meanwhile, and the fill lands as one step with the pixels the fill
// gives at once, in the document it was started for.
#include "dispatch_fixture.hpp"
#include "document_state.hpp"
#include "finish_work.hpp"

#include "tasks/filter.hpp"
#include "tasks/run.hpp"

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;

namespace {

constexpr std::uint32_t kSide = 1024;  // kSide² pixels: filled as a task
static_assert(std::uint64_t{kSide} * kSide >= tasks::kFilterTaskPixels);

// A large canvas of two flat halves, the fill tool chosen.
App halves() {
    App app = app_with_canvas(kSide, kSide);
    auto& layer = app.active_tab().engine.document.layers.at(0);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            std::uint8_t* p = &layer.pixels[(std::size_t{y} * kSide + x) * 4];
            p[0] = x < kSide / 2 ? 10 : 200, p[1] = 20, p[2] = 30, p[3] = 255;
        }
    app.active_tab().engine.pre_tile_all_layers();
    app.settings.tool_settings.flood_fill_tolerance = 0;
    app.settings.tool_settings.selection_contiguous = true;
    app.primary_color = 0xFF00FF00u;
    app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
    return app;
}

ui::Task press_fill(App& app, float x, float y) {
    return app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), x, y, 0});
}

}  // namespace

TEST(FillTask, ALargeFillRunsAsATaskAndLandsAsOneStep) {
    App at_once = halves();
    at_once.active_tab().engine.flood_fill(5, 5, 0xFF00FF00u, 0, true);
    const auto& expected = at_once.active_tab().engine.document.layers.at(0).pixels;

    App app = halves();
    app.active_tab().mark_saved();
    const DocumentState before = state_of(app.active_tab());
    ui::Task fill = press_fill(app, 5, 5);
    ASSERT_TRUE(holds_work(fill));
    EXPECT_TRUE(tasks::active_document_held(app));
    app.update(msg::CanvasReleased{});
    app.update(msg::AddLayer{});
    EXPECT_EQ(state_of(app.active_tab()), before);

    // Other documents open meanwhile, so the held one moves in the tab list.
    for (int i = 0; i < 8; ++i) app.update(msg::NewDocument{16, 16});
    app.update(msg::SwitchDocument{0});
    finish_work(app, std::move(fill));
    const auto& doc = app.active_tab().engine.document;
    EXPECT_FALSE(tasks::active_document_held(app));
    EXPECT_EQ(doc.layers.at(0).pixels, expected);
    EXPECT_EQ(doc.history.size(), before.history.size() + 1);
    EXPECT_EQ(doc.history.names().back(), "Flood Fill");
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(state_of(app.active_tab()).pixels, before.pixels);
}

TEST(FillTask, AFillThatChangesNothingRecordsNothing) {
    App app = halves();
    app.primary_color = 0xFF1E140Au;  // the left half's own colour
    app.active_tab().mark_saved();
    const DocumentState before = state_of(app.active_tab());
    finish_work(app, press_fill(app, 5, 5));
    EXPECT_EQ(state_of(app.active_tab()), before);
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_FALSE(tasks::active_document_held(app));
}
