// The History panel's jump through App::update.
#include "dispatch_fixture.hpp"

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 64, H = 48;

// A step pressed while a lifted box floats: the box goes back to its layer
// first, as Cancel puts it, and then the document goes to that step; nothing
// is left floating over the state the history moved to.
TEST(JumpToHistory, PutsAFloatingBoxBackBeforeItMoves) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::ClearSelectedPixels{});  // step 0: the layer cleared
    ASSERT_EQ(history_size(app), 1u);
    const Pixels cleared = layer_pixels(app);
    app.active_tab().engine.set_active_layer_pixels(original);  // something to lift
    app.active_tab().render_composite_region();
    lift(app);
    drag(app, 30, 30);
    ASSERT_TRUE(app.active_tab().transform);

    app.update(msg::JumpToHistory{-1});
    DocumentTab& tab = app.active_tab();
    EXPECT_FALSE(tab.transform);
    EXPECT_FALSE(tab.layer_before_transform);
    EXPECT_EQ(tab.engine.document.history.cursor(), -1);
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(history_size(app), 1u);  // the box added no step and dropped none

    app.update(msg::JumpToHistory{0});
    EXPECT_EQ(layer_pixels(app), cleared);
    EXPECT_FALSE(app.active_tab().transform);
}

}  // namespace
