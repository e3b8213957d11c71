// The Move tool and Free Transform on a selection while a layer's mask is
// being edited: the mask's selected greys are lifted, moved and put down,
// the layer's pixels stay as they are, and the step is one history entry.
// (Without a selection the layer moves with its mask, as it always does.)
#include "dispatch_fixture.hpp"
#include "edited_mask.hpp"
#include "menus/menu_action.hpp"
#include "messages/menus.hpp"

#include <functional>
#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 64, H = 48;

App editing_mask() {
    App app = app_editing_mask(W, H);
    EXPECT_TRUE(app.active_tab().engine.editing_mask());
    return app;
}

// Each road moves the selected 10..19 square 10 right and 5 down and puts
// it down.
struct Road {
    std::string name;
    std::function<void(App&)> move;
};

const Road kRoads[] = {
    {"Move tool",
     [](App& app) {
         app.update(msg::SelectTool{Tool{ToolKind::Move}});
         press(app, 12, 12);
         drag(app, 22, 17);
         app.update(msg::CanvasReleased{});
     }},
    {"Free Transform",
     [](App& app) {
         app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)});
         // Zoomed in, the press inside the small box grabs no handle.
         app.active_tab().zoom = 4.0f;
         press(app, 14, 14);
         drag(app, 24, 19);
         app.update(msg::CanvasReleased{});
     }},
};

TEST(MaskTransform, MovesTheMaskAndLeavesTheLayersPixels) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        App app = editing_mask();
        select_square(app);
        const Pixels pixels = layer_pixels(app);
        const auto original = mask_values(app);
        const auto entries = history_size(app);
        road.move(app);
        ASSERT_TRUE(app.active_tab().transform);
        EXPECT_EQ(layer_pixels(app), pixels) << "while the box floats";
        app.update(msg::TransformApply{});
        ASSERT_FALSE(app.active_tab().transform);

        EXPECT_EQ(layer_pixels(app), pixels);
        EXPECT_EQ(mask_at(app, 12, 12), 255) << "the square left its place";
        EXPECT_EQ(mask_at(app, 22, 17), 0) << "and landed 10 right, 5 down";
        EXPECT_EQ(mask_at(app, 29, 24), 0);
        EXPECT_EQ(mask_at(app, 30, 25), 255);
        EXPECT_EQ(mask_at(app, 5, 5), 255);
        EXPECT_EQ(history_size(app), entries + 1);
        EXPECT_TRUE(app.active_tab().unsaved());
        EXPECT_TRUE(app.active_tab().engine.editing_mask());
        // The canvas shows the layer through the moved mask.
        EXPECT_EQ(pixel(app.active_tab().composite(), W, 12, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
        EXPECT_EQ(pixel(app.active_tab().composite(), W, 22, 17)[3], 0);

        const auto moved = mask_values(app);
        app.update(msg::Undo{});
        EXPECT_EQ(mask_values(app), original);
        EXPECT_EQ(layer_pixels(app), pixels);
        EXPECT_FALSE(app.active_tab().unsaved());
        app.update(msg::Redo{});
        EXPECT_EQ(mask_values(app), moved);
        EXPECT_EQ(layer_pixels(app), pixels);
    }
}

// A group's mask and the mask of a text or vector layer move the same way;
// no layer's pixels change.
TEST(MaskTransform, MovesTheMaskOfAGroupATextOrAVectorLayer) {
    const std::pair<const char*, std::function<void(App&)>> kinds[] = {
        {"group", [](App& app) { app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::GroupLayers)}); }},
        {"text layer", [](App& app) { type_text_layer(app, 30, 30); }},
        {"vector layer", [](App& app) { drag_vector_rect(app, 25, 25, 45, 40); }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        make(app);
        auto& engine = app.active_tab().engine;
        const auto& doc = engine.document;
        const std::uint64_t id = *doc.active_layer_id();
        app.update(msg::AddLayerMask{id});
        Pixels square(std::size_t(W) * H, 255);
        for (std::uint32_t y = 10; y < 20; ++y)
            for (std::uint32_t x = 10; x < 20; ++x) square[y * W + x] = 0;
        engine.set_layer_mask(id, std::move(square),
                              mesk::protocol::MaskBounds{0, 0, std::int32_t(H), std::int32_t(W)});
        app.update(msg::LayerTargetSelect{id, LayerEditTarget::Mask});
        ASSERT_TRUE(engine.editing_mask());
        std::vector<Pixels> pixels;
        for (const auto& l : doc.layers) pixels.push_back(l.pixels);
        const auto entries = history_size(app);

        select_square(app);
        app.update(msg::SelectTool{Tool{ToolKind::Move}});
        press(app, 12, 12);
        drag(app, 22, 17);
        app.update(msg::CanvasReleased{});
        app.update(msg::TransformApply{});
        const auto& layer = doc.layers.at(doc.active_layer);
        ASSERT_EQ(layer.id, id);
        EXPECT_EQ(mask_at(layer, 12, 12), 255);
        EXPECT_EQ(mask_at(layer, 22, 17), 0);
        EXPECT_EQ(history_size(app), entries + 1);
        for (std::size_t i = 0; i < doc.layers.size(); ++i) EXPECT_EQ(doc.layers[i].pixels, pixels[i]) << i;
        app.update(msg::Undo{});
        EXPECT_EQ(mask_at(doc.layers.at(doc.active_layer), 12, 12), 0);
    }
}

// Cancel gives the mask back as it was, with no entry and no mark; a box
// put down where it was lifted records nothing.
TEST(MaskTransform, CancelAndAnUnmovedBoxLeaveNoStep) {
    const std::pair<const char*, std::function<void(App&)>> ends[] = {
        {"Cancel after a drag",
         [](App& app) {
             drag(app, 30, 30);
             // The canvas shows the square where the box floats now.
             EXPECT_EQ(mask_at(app, 12, 12), 255);
             EXPECT_EQ(mask_at(app, 30, 30), 0);
             app.update(msg::CanvasReleased{});
             app.update(msg::TransformCancel{});
         }},
        {"Apply where it was",
         [](App& app) {
             app.update(msg::CanvasReleased{});
             app.update(msg::TransformApply{});
         }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        App app = editing_mask();
        select_square(app);
        const Pixels pixels = layer_pixels(app);
        const auto original = mask_values(app);
        const auto entries = history_size(app);
        app.update(msg::SelectTool{Tool{ToolKind::Move}});
        press(app, 12, 12);
        ASSERT_TRUE(app.active_tab().transform);
        EXPECT_EQ(layer_pixels(app), pixels) << "while the box floats";
        end(app);
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_EQ(mask_values(app), original);
        EXPECT_EQ(layer_pixels(app), pixels);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

}  // namespace

// Delete while the mask's box floats takes the box away: the greys it
// lifted stay out of the mask, the rest of the mask stays, as one step
// Undo takes back.
TEST(MaskTransform, DeleteWhileTheBoxFloatsTakesTheLiftedGreysAway) {
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        App app = editing_mask();
        select_square(app);
        const Pixels pixels = layer_pixels(app);
        const auto original = mask_values(app);
        const auto entries = history_size(app);
        road.move(app);
        app.update(msg::ClearSelectedPixels{});
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_EQ(layer_pixels(app), pixels);
        EXPECT_EQ(mask_at(app, 12, 12), 255);
        EXPECT_EQ(mask_at(app, 25, 20), 255) << "the box is not put down";
        EXPECT_EQ(mask_at(app, 5, 5), 255);
        EXPECT_EQ(history_size(app), entries + 1);
        EXPECT_TRUE(app.active_tab().unsaved());
        app.update(msg::Undo{});
        EXPECT_EQ(mask_values(app), original);
    }
}
