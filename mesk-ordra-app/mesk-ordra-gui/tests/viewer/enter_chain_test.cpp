// Enter finishes the active document's pending input before it reaches the
// image viewer: the crop rectangle first, then a transform being placed, a
// text edit and a vector-shape edit.
#include "dispatch_fixture.hpp"

#include "messages/text_edit.hpp"
#include "messages/viewer.hpp"
#include "rendered_now.hpp"

#include <filesystem>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t W = 64, H = 48;

// With the viewer open each pending input is finished in turn; only then
// does Enter hand the viewer's picture to the editor.
TEST(EnterChain, FinishesTheCropThenTheTransformThenAsksTheViewer) {
    const auto dir = scratch_dir("enter-chain");
    write_png(dir / "a.png", 6, 4);
    auto opened = [&] {
        App app = app_with_canvas(W, H);
        app.settings.viewer_last_dir = dir.string();
        app.update(msg::OpenViewer{});
        return app;
    };
    {  // The crop rectangle on show is applied.
        App app = opened();
        show_crop(app);
        ASSERT_TRUE(app.active_tab().crop.visible);
        EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::EnterPressed{}); }));
        EXPECT_EQ(app.active_tab().engine.document.width, 32u);
        EXPECT_EQ(app.active_tab().engine.document.height, 24u);
        EXPECT_FALSE(app.active_tab().crop.visible);
        EXPECT_TRUE(app.viewer_open);
    }
    {  // The floating box is put down where it was dragged.
        App app = opened();
        lift(app);
        ASSERT_TRUE(app.active_tab().transform);
        EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::EnterPressed{}); }));
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_TRUE(app.viewer_open);
    }
    {  // A running text edit is committed as a text layer.
        App app = opened();
        app.update(msg::TextContentInput{"Hi"});
        ASSERT_TRUE(app.active_tab().text_edit);
        const std::size_t layers = app.active_tab().layer_rows.size();
        app.update(msg::EnterPressed{});
        EXPECT_FALSE(app.active_tab().text_edit);
        EXPECT_EQ(app.active_tab().layer_rows.size(), layers);
        EXPECT_TRUE(app.viewer_open);
    }
    {  // A selected vector shape is applied.
        App app = opened();
        app.active_tab().selected_shape = 0;
        app.update(msg::EnterPressed{});
        EXPECT_FALSE(app.active_tab().selected_shape);
        EXPECT_TRUE(app.viewer_open);
    }
    {  // Nothing pending: the viewer's picture goes to the editor.
        App app = opened();
        const auto sent = ready_message<msg::ViewerOpenInEditor>(app.update(msg::EnterPressed{}));
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->file, dir / "a.png");
        EXPECT_EQ(app.active_tab().engine.document.width, W);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
