// A filter on a large layer runs off the window's thread: the document takes
// no edits meanwhile, Cancel leaves it exactly as it was, and the result is
// the one the filter gives at once on the window's thread, as one step.
#include "dispatch_fixture.hpp"
#include "document_state.hpp"
#include "finish_work.hpp"

#include "tasks/filter.hpp"
#include "tasks/run.hpp"

#include <nlohmann/json.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t kSide = 1024;  // kSide² pixels: filtered as a task
static_assert(std::uint64_t{kSide} * kSide >= tasks::kFilterTaskPixels);

// A large canvas with its left half selected.
App selected_canvas() {
    App app = app_with_canvas(kSide, kSide);
    std::vector<std::uint8_t> mask(std::size_t{kSide} * kSide, 0);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide / 2; ++x) mask[std::size_t{y} * kSide + x] = 255;
    app.active_tab().engine.document.selection_mask = mask;
    return app;
}

// The pixels the filter gives at once, on the window's thread, in the form
// that records even an unchanged layer or in the checked one.
mesk::PixelBytes filtered_at_once(const char* id, bool checked) {
    App app = selected_canvas();
    auto& engine = app.active_tab().engine;
    if (checked) EXPECT_TRUE(engine.try_apply_filter_to_active_layer(id, nlohmann::json::object()).value());
    else engine.apply_filter_to_active_layer(id, nlohmann::json::object());
    return engine.document.layers.at(engine.document.active_layer).pixels;
}

}  // namespace

TEST(FilterTask, ALargeLayerIsFilteredAsATaskWithTheSameResultAsOneStep) {
    struct Case {
        MenuAction command;
        const char* id;
        bool checked;
    };
    for (const Case& c : {Case{MenuAction{MenuAction::InvertNegative}, "invert", false},
                          Case{MenuAction::auto_adjust(2), "auto_color", true}}) {
        SCOPED_TRACE(c.id);
        App app = selected_canvas();
        app.active_tab().mark_saved();
        const DocumentState before = state_of(app.active_tab());
        ui::Task filter = app.update(msg::MenuCommand{c.command});
        ASSERT_TRUE(holds_work(filter));
        EXPECT_TRUE(tasks::active_document_held(app));
        EXPECT_EQ(state_of(app.active_tab()), before);
        app.update(msg::AddLayer{});
        EXPECT_EQ(state_of(app.active_tab()), before);

        // Other documents open meanwhile, so the held one moves in the tab
        // list: the work still reads its layer.
        for (int i = 0; i < 8; ++i) app.update(msg::NewDocument{16, 16});
        app.update(msg::SwitchDocument{0});
        finish_work(app, std::move(filter));
        const auto& doc = app.active_tab().engine.document;
        EXPECT_EQ(doc.layers.at(doc.active_layer).pixels, filtered_at_once(c.id, c.checked));
        EXPECT_EQ(doc.history.names().back(), fmt::format("Filter: {}", c.id));
        EXPECT_EQ(doc.history.size(), before.history.size() + 1);
        EXPECT_TRUE(app.active_tab().unsaved());
        app.update(msg::Undo{});
        EXPECT_EQ(state_of(app.active_tab()).pixels, before.pixels);
    }
}

TEST(FilterTask, ACheckedFilterOnALockedLayerIsRefusedWithItsReason) {
    App app = selected_canvas();
    auto& doc = app.active_tab().engine.document;
    doc.layers.at(doc.active_layer).locked = true;
    const DocumentState before = state_of(app.active_tab());
    finish_work(app, app.update(msg::MenuCommand{MenuAction::auto_adjust(1)}));
    EXPECT_EQ(state_of(app.active_tab()), before);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Auto correction failed: The active layer is locked");
}

TEST(FilterTask, CancelLeavesTheLayerAndTheUnsavedMarkAsTheyWere) {
    App app = selected_canvas();
    app.active_tab().mark_saved();
    const DocumentState before = state_of(app.active_tab());
    ui::Task filter = app.update(msg::MenuCommand{MenuAction{MenuAction::InvertNegative}});
    app.update(msg::EscapePressed{});
    finish_work(app, std::move(filter));
    EXPECT_EQ(state_of(app.active_tab()), before);
    EXPECT_FALSE(tasks::active_document_held(app));
}

TEST(FilterTask, ASmallLayerIsFilteredAtOnce) {
    App app = app_with_canvas(64, 48);
    ui::Task filter = app.update(msg::MenuCommand{MenuAction{MenuAction::InvertNegative}});
    EXPECT_FALSE(holds_work(filter));
    EXPECT_EQ(app.active_tab().engine.document.history.names().back(), "Filter: invert");
    EXPECT_TRUE(app.running_tasks.empty());
}
