// The live filters and dialog opening through App::update, the preview stash
// under them, an edit of the previewed layer, and the Recolor preview that
// must land only in its own layer.
#include "dispatch_fixture.hpp"
#include "filter_param.hpp"
#include "menus/menu_action.hpp"
#include "messages/colours.hpp"
#include "messages/menus.hpp"
#include "panels/filters/input.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <utility>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 32, H = 24;

// What a preview of the current parameters shows, done by hand.
void preview_now(App& app) {
    app.revert_layer_preview();
    app.active_tab().engine.apply_filter_without_history(filter_id(app.selected_filter), *app.filter_params);
}

std::vector<std::string> entries(App& app) {
    std::vector<std::string> names;
    const auto& h = app.active_tab().engine.document.history;
    for (std::size_t i = 0; i < h.size(); ++i) names.push_back(h.entry(i).name());
    return names;
}

TEST(SelectFilter, LevelsOpensItsDialogWithTheThreeKeys) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectFilter{FilterDialogKind::Levels});
    EXPECT_EQ(app.open_dialog.kind, DialogKind::LiveFilter);
    EXPECT_TRUE(app.filter_preview_on);
    ASSERT_TRUE(app.layer_preview_stash);
    EXPECT_EQ(*app.filter_params, (nlohmann::json{{"shadows_adjust", 0.0}, {"midtones_adjust", 0.0},
                                                   {"highlights_adjust", 0.0}}));
    app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
    EXPECT_EQ(*app.filter_params, nlohmann::json::object());
}

TEST(SelectFilter, ALockedLayerLeavesThePreviewOff) {
    App app = app_with_canvas(W, H);
    app.active_tab().engine.document.layers[0].locked = true;
    app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
    EXPECT_FALSE(app.filter_preview_on);
    EXPECT_FALSE(app.layer_preview_stash);
    const Pixels before = layer_pixels(app);
    EXPECT_TRUE(app.update(msg::SetFilterPreview{true}).is_none());
    // The preview stays off: a slider's release there filters nothing.
    EXPECT_FALSE(app.filter_preview_on);
    app.update(param("gaussian_blur", {{"radius", 3.0}}));
    app.update(msg::DockFloatingDropped{});
    EXPECT_EQ(layer_pixels(app), before);
    EXPECT_FALSE(app.active_tab().unsaved());
    // Apply changes nothing and says why in the window.
    app.update(msg::ApplyFilter{});
    EXPECT_EQ(layer_pixels(app), before);
    EXPECT_FALSE(app.active_tab().unsaved());
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Filter needs an unlocked raster layer");
    EXPECT_TRUE(app.status_message->warning);
}

// The panel names what keeps the active layer from taking a filter.
TEST(FiltersPanelInput, SaysWhyTheActiveLayerCannotTakeAFilter) {
    App app = app_with_canvas(W, H);
    auto reason = [&] { return panels::filters::input(app).why_not; };
    EXPECT_TRUE(panels::filters::input(app).can_apply);
    EXPECT_EQ(reason(), "");
    auto& layer = app.active_tab().engine.document.layers[0];
    layer.locked = true;
    EXPECT_FALSE(panels::filters::input(app).can_apply);
    EXPECT_EQ(reason(), "The layer is locked: unlock it to apply a filter.");
    layer.locked = false;
    layer.layer_type = mesk::protocol::LayerType::Group;
    EXPECT_EQ(reason(), "A group has no pixels of its own: choose a layer inside it.");
    layer.layer_type = mesk::protocol::LayerType::Mask;
    EXPECT_EQ(reason(), "Filters work on pixel layers only.");
    // Text and shapes are drawn again from what they hold, which would drop a filter.
    layer.layer_type = mesk::protocol::LayerType::Text;
    EXPECT_FALSE(panels::filters::input(app).can_apply);
    EXPECT_EQ(reason(), "A text layer is drawn from its text: filters work on pixel layers.");
    layer.layer_type = mesk::protocol::LayerType::Vector;
    EXPECT_EQ(reason(), "A vector layer is drawn from its shapes: filters work on pixel layers.");
    layer.layer_type = mesk::protocol::LayerType::Raster;
    layer.adjustment = mesk::protocol::Adjustment{mesk::protocol::adjustment::HueSaturation{}};
    EXPECT_EQ(reason(), "An adjustment layer has no pixels to filter.");
}

// While the layer's mask is being edited, or pixels lifted by the Move tool
// float in a box, filters and tone changes would land on pixels the user is
// not working on (the box's own were left out, the rest of the layer
// changed): each road leaves pixels, mask and history as they were and says
// why in the window.
TEST(FiltersWait, EveryRoadRefusesWhileTheMaskIsEditedOrABoxFloatsAndSaysWhy) {
    using Road = std::function<void(App&)>;
    const std::pair<const char*, Road> roads[] = {
        {"Filter",
         [](App& app) {
             app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
             app.update(param("box_blur", {{"radius", 3}}));
             app.update(msg::SetFilterPreview{true});
             app.update(msg::ApplyFilter{});
         }},
        {"Filter",
         [](App& app) { app.update(msg::MenuCommand{MenuAction::filter(MenuAction::Kind::StylizeFilter, "emboss")}); }},
        {"Texture",
         [](App& app) {
             app.update(msg::MenuCommand{MenuAction::filter(MenuAction::Kind::TextureFilter, "texture_grass")});
         }},
        {"Invert", [](App& app) { app.update(msg::MenuCommand{MenuAction{MenuAction::Kind::InvertNegative}}); }},
        {"Auto Tone", [](App& app) { app.update(msg::MenuCommand{MenuAction::auto_adjust(0)}); }},
        {"Brightness / Contrast",
         [](App& app) {
             app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
             app.update(msg::SetToneBrightness{60});
             app.update(msg::ApplyToneDialog{});
         }},
        {"Curves",
         [](App& app) {
             app.update(msg::OpenDialog{DialogKind::Curves});
             app.update(msg::CurvesDialogMovePoint{2, 220});
             app.update(msg::CurvesDialogApply{});
         }},
    };
    const struct {
        const char* state;
        std::function<void(App&)> enter;
        const char* why;
    } states[] = {
        {"mask edited", [](App& app) { app.update(msg::AddLayerMask{app.active_tab().engine.document.layers[0].id}); },
         " is unavailable while MASK EDITING is active"},
        {"box floating", [](App& app) { lift(app); },
         " is unavailable while pixels float in a transform box: apply or cancel it first"},
    };
    for (const auto& state : states)
        for (const auto& [name, road] : roads) {
            // Invert turns the mask's greys instead (raster/mask_edits_test).
            if (std::string(name) == "Invert" && std::string(state.state) == "mask edited") continue;
            SCOPED_TRACE(std::string(state.state) + ", " + name);
            App app = app_with_canvas(W, H);
            state.enter(app);
            ASSERT_TRUE(app.active_tab().engine.editing_mask() || app.active_tab().transform);
            const auto& layer = app.active_tab().engine.document.layers[0];
            const Pixels pixels = layer.pixels;
            const auto mask = layer.mask;
            const std::vector<std::string> before = entries(app);
            road(app);
            EXPECT_EQ(layer_pixels(app), pixels);
            EXPECT_EQ(app.active_tab().engine.document.layers[0].mask, mask);
            EXPECT_EQ(entries(app), before);
            EXPECT_FALSE(app.layer_preview_stash);
            EXPECT_EQ(app.status_message ? app.status_message->text : "", std::string(name) + state.why);
            EXPECT_TRUE(app.status_message && app.status_message->warning);
        }
    // The panel says so too.
    App app = app_with_canvas(W, H);
    app.update(msg::AddLayerMask{app.active_tab().engine.document.layers[0].id});
    EXPECT_FALSE(panels::filters::input(app).can_apply);
    EXPECT_EQ(panels::filters::input(app).why_not,
              "The layer's mask is being edited: choose the layer's pixels in the Layers panel to filter them.");
    App lifted = app_with_canvas(W, H);
    lift(lifted);
    EXPECT_FALSE(panels::filters::input(lifted).can_apply);
    EXPECT_EQ(panels::filters::input(lifted).why_not,
              "Pixels float in a transform box: apply or cancel it to filter the layer.");
    // Once the box is down, the filter takes the layer with the moved pixels.
    lifted.update(msg::TransformApply{});
    lifted.update(msg::MenuCommand{MenuAction{MenuAction::Kind::InvertNegative}});
    EXPECT_EQ(pixel(layer_pixels(lifted), W, 15, 15), (std::array<std::uint8_t, 4>{240, 240, 155, 255}));
}

TEST(SetFilterParam, StoresValuesAndMergesObjects) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
    app.update(msg::SetFilterPreview{false});
    app.update(param("radius", 3));
    EXPECT_EQ((*app.filter_params)["radius"], 3);
    EXPECT_FALSE(app.filter_preview_pending);
    app.update(param("ignored", nlohmann::json{{"radius", 2}}));
    EXPECT_EQ((*app.filter_params)["radius"], 2);
    EXPECT_FALSE(app.filter_params->contains("ignored"));
}

TEST(ApplyFilter, RecordsOneEntryFromTheUnfilteredPixels) {
    {
        App app = app_with_canvas(W, H);
        app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
        app.update(param("radius", 3));
        app.update(msg::ApplyFilter{});
        EXPECT_EQ(entries(app), (std::vector<std::string>{"Filter: box_blur"}));
        EXPECT_FALSE(app.layer_preview_stash);
        EXPECT_EQ(app.selected_filter, FilterDialogKind::None);
        EXPECT_TRUE(app.active_tab().unsaved());
    }
    {
        App app = app_with_canvas(W, H);
        app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
        app.update(param("radius", 3));
        preview_now(app);
        const Pixels shown = layer_pixels(app);
        app.update(msg::ApplyFilter{});
        EXPECT_EQ(entries(app), (std::vector<std::string>{"Filter: box_blur"}));
        EXPECT_EQ(layer_pixels(app), shown);
        app.update(msg::Undo{});
        EXPECT_EQ(pixel(layer_pixels(app), W, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 100, 255}));
    }
}

// Apply gives what the preview showed, also for a filter that places its
// cells at random, with and without a selection; Undo gives back the layer.
TEST(ApplyFilter, KeepsWhatThePreviewShows) {
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "inside a selection" : "whole layer");
        App app = app_with_canvas(W, H);
        const Pixels original = layer_pixels(app);
        if (selected) select_square(app);
        app.update(msg::SelectFilter{FilterDialogKind::Crystallize});
        app.update(param("crystallize", nlohmann::json{{"size", 5}}));
        app.update(msg::SetFilterPreview{true});
        const Pixels shown = layer_pixels(app);
        ASSERT_NE(shown, original);
        app.update(msg::ApplyFilter{});
        EXPECT_EQ(layer_pixels(app), shown);
        EXPECT_EQ(entries(app), (std::vector<std::string>{"Filter: crystallize"}));
        EXPECT_TRUE(app.active_tab().unsaved());
        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), original);
        app.update(msg::Redo{});
        EXPECT_EQ(layer_pixels(app), shown);
    }
}

// The Gradient Map's form sets no stops: its note sends the user to the
// colour picker, and the map runs from the primary to the secondary colour
// (it stayed black to white whatever the colours were). A swap shows at once
// in the preview, and Apply keeps the colours of then.
TEST(ApplyFilter, TheGradientMapRunsFromThePrimaryToTheSecondaryColour) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    const auto mapped = [&](nlohmann::json from, nlohmann::json to) {
        App other = app_with_canvas(W, H);
        other.active_tab().engine.apply_filter_without_history("gradient_map",
                                                               {{"stops", {std::move(from), std::move(to)}}});
        return layer_pixels(other);
    };
    const nlohmann::json red{{"pos", 0.0}, {"r", 1.0}, {"g", 0.0}, {"b", 0.0}};
    const nlohmann::json blue{{"pos", 1.0}, {"r", 0.0}, {"g", 0.0}, {"b", 1.0}};
    const nlohmann::json blue_first{{"pos", 0.0}, {"r", 0.0}, {"g", 0.0}, {"b", 1.0}};
    const nlohmann::json red_last{{"pos", 1.0}, {"r", 1.0}, {"g", 0.0}, {"b", 0.0}};
    app.update(msg::SetPrimaryColor{pack_rgba(255, 0, 0, 255)});
    app.update(msg::SetSecondaryColor{pack_rgba(0, 0, 255, 255)});
    app.update(msg::SelectFilter{FilterDialogKind::GradientMap});
    app.update(msg::SetFilterPreview{true});
    EXPECT_EQ(layer_pixels(app), mapped(red, blue));

    app.update(msg::SwapColors{});
    const Pixels swapped = mapped(blue_first, red_last);
    ASSERT_NE(swapped, mapped(red, blue));
    EXPECT_EQ(layer_pixels(app), swapped);
    app.update(msg::ApplyFilter{});
    EXPECT_EQ(layer_pixels(app), swapped);
    EXPECT_EQ(entries(app), (std::vector<std::string>{"Filter: gradient_map"}));
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);
}

// The colours the user picked are the map's ends as they show on screen:
// black becomes the primary colour and white the secondary one, to the byte,
// for colours between full and none too (read as linear light they came out
// lighter: a red of 220, 30, 30 gave 239, 96, 96).
TEST(ApplyFilter, TheGradientMapsEndsAreThePickedColoursThemselves) {
    App app = app_with_canvas(W, H);
    Pixels halves(std::size_t(W) * H * 4, 255);
    for (std::size_t i = 0; i < std::size_t(W) * H; ++i)
        if (i % W < W / 2) halves[i * 4] = halves[i * 4 + 1] = halves[i * 4 + 2] = 0;
    app.active_tab().engine.set_active_layer_pixels(halves);
    app.update(msg::SetPrimaryColor{pack_rgba(220, 30, 30, 255)});
    app.update(msg::SetSecondaryColor{pack_rgba(30, 60, 220, 255)});
    app.update(msg::SelectFilter{FilterDialogKind::GradientMap});
    app.update(msg::ApplyFilter{});
    const Pixels& px = layer_pixels(app);
    const auto colour = [&](std::size_t x) { return std::vector<int>(px.begin() + x * 4, px.begin() + x * 4 + 4); };
    EXPECT_EQ(colour(0), (std::vector<int>{220, 30, 30, 255}));
    EXPECT_EQ(colour(W - 1), (std::vector<int>{30, 60, 220, 255}));
}

TEST(FilterPreview, OffRestoresTheLayerAndCancelForgetsTheFilter) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
    app.update(param("radius", 4));
    app.update(msg::SetFilterPreview{true});
    EXPECT_NE(layer_pixels(app), original);
    app.update(msg::SetFilterPreview{false});
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_TRUE(app.update(msg::CancelFilterPreview{}).is_none());  // preview off: nothing

    app.update(msg::SetFilterPreview{true});
    app.update(msg::CancelFilterPreview{});
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(app.selected_filter, FilterDialogKind::None);
    EXPECT_EQ(entries(app).size(), 0u);
}

// The panel's form drives the preview with no dialog open: a slider's
// release shows the filter with the new value, from the unfiltered pixels.
TEST(FilterPreview, APanelSliderReleaseFiltersTheLayer) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
    ASSERT_EQ(app.open_dialog.kind, DialogKind::None);
    std::vector<Pixels> shown;
    for (int radius : {4, 1}) {
        app.update(param("box_blur", nlohmann::json{{"radius", radius}}));
        app.update(msg::DockFloatingDropped{});
        EXPECT_FALSE(app.filter_preview_pending);
        shown.push_back(layer_pixels(app));
        preview_now(app);  // the filter from the unfiltered pixels: nothing compounds
        EXPECT_EQ(layer_pixels(app), shown.back()) << radius;
    }
    EXPECT_NE(shown[0], original);
    EXPECT_NE(shown[1], shown[0]);
}

TEST(FilterPreview, AnEditOfThePreviewedLayerEndsThePreviewFirst) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
    app.update(param("radius", 4));
    app.update(msg::SetFilterPreview{true});
    app.primary_color = pack_rgba(255, 0, 0, 255);
    app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 1, 1, 0});
    EXPECT_FALSE(app.filter_preview_on);
    EXPECT_FALSE(app.layer_preview_stash);
    const Pixels filled = layer_pixels(app);
    // Nothing writes the stash back over the fill later.
    app.update(msg::SetFilterPreview{false});
    app.update(msg::CancelFilterPreview{});
    EXPECT_EQ(layer_pixels(app), filled);
    EXPECT_EQ(entries(app).back(), "Flood Fill");
}

// Any step that changes the document while a preview shows works on the
// layers' own pixels: Cancel afterwards writes nothing over it, and no layer
// (a copy, one brought back by Undo) keeps the previewed pixels.
TEST(FilterPreview, AStepTakenUnderThePreviewKeepsTheLayersOwnPixels) {
    using Steps = std::function<void(App&, std::uint64_t)>;
    const std::pair<const char*, Steps> cases[] = {
        {"Layers panel Delete, then Undo",
         [](App& app, std::uint64_t id) {
             app.update(msg::AddLayer{});
             app.update(msg::DeleteLayer{id});
             app.update(msg::Undo{});
         }},
        {"Duplicate Layer",
         [](App& app, std::uint64_t) { app.update(msg::MenuCommand{MenuAction::Kind::DuplicateLayer}); }},
        {"a mask added", [](App& app, std::uint64_t id) { app.update(msg::AddLayerMask{id}); }},
    };
    for (const auto& [name, step] : cases) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        const Pixels original = layer_pixels(app);
        const std::uint64_t id = app.active_tab().engine.document.layers[0].id;
        app.update(msg::SelectFilter{FilterDialogKind::BoxBlur});
        app.update(param("radius", 4));
        app.update(msg::SetFilterPreview{true});
        const Pixels shown = layer_pixels(app);
        ASSERT_NE(shown, original) << "the preview shows";
        step(app, id);
        app.update(msg::CancelFilterPreview{});
        EXPECT_FALSE(app.layer_preview_stash);
        for (const auto& layer : app.active_tab().engine.document.layers) {
            EXPECT_NE(layer.pixels, shown) << layer.name;
            if (layer.id == id) EXPECT_EQ(layer.pixels, original);
        }
        // Undoing the step gives the document as it was before the preview.
        while (app.active_tab().engine.document.history.can_undo()) app.update(msg::Undo{});
        ASSERT_EQ(app.active_tab().engine.document.layers.size(), 1u);
        EXPECT_EQ(layer_pixels(app), original);
    }
}

TEST(PreviewStash, RevertKeepsItRestoreDropsItAndAGoneLayerIsSkipped) {
    App app = app_with_canvas(W, H);
    auto& engine = app.active_tab().engine;
    const Pixels original = layer_pixels(app);
    ASSERT_TRUE(app.stash_layer_preview());
    engine.set_active_layer_pixels(Pixels(original.size(), 9));
    app.revert_layer_preview();
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_TRUE(app.layer_preview_stash);
    engine.set_active_layer_pixels(Pixels(original.size(), 9));
    EXPECT_TRUE(app.restore_layer_preview());
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_FALSE(app.restore_layer_preview());

    // A second stash puts the first layer back before it takes the other one.
    const std::uint64_t first = engine.document.layers[0].id;
    ASSERT_TRUE(app.stash_layer_preview());
    engine.set_active_layer_pixels(Pixels(original.size(), 9));
    engine.set_active_layer(engine.add_layer("Second"));
    ASSERT_TRUE(app.stash_layer_preview());
    EXPECT_EQ(engine.layer_pixels(first).value(), original);
    EXPECT_EQ(app.layer_preview_stash->layer_id, engine.document.layers[1].id);
    engine.delete_layer(app.layer_preview_stash->layer_id);
    EXPECT_TRUE(app.restore_layer_preview());
}

// The Curves dialog shows the tones of the layer it will change, taken
// before any preview touches it.
TEST(OpenDialog, CurvesTakesTheActiveLayersHistogram) {
    App app = app_with_canvas(W, H);
    Pixels white(std::size_t(W) * H * 4, 255);
    for (std::size_t i = 0; i < 40; ++i) white[i] = i % 4 == 3 ? 255 : 0;  // ten opaque black pixels among 758 white
    app.active_tab().engine.set_active_layer_pixels(white);
    app.update(msg::OpenDialog{DialogKind::Curves});
    ASSERT_TRUE(app.curves_histogram);
    const auto& h = *app.curves_histogram;
    EXPECT_EQ(h[255], 1.0f);
    EXPECT_NEAR(h[0], 10.0f / (W * H - 10), 1e-6f);
    EXPECT_EQ(h[70], 0.0f);
}

TEST(OpenDialog, ToneDialogsLendTheEyedropperAndStash) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectTool{Tool{ToolKind::Lasso}});
    app.dialog_offset = {30.0f, 40.0f};
    app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
    EXPECT_EQ(app.open_dialog.kind, DialogKind::BrightnessContrast);
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Eyedropper);
    ASSERT_TRUE(app.tool_before_dialog);
    EXPECT_EQ(app.tool_before_dialog->kind, ToolKind::Lasso);
    EXPECT_TRUE(app.tone_preview_on);
    EXPECT_TRUE(app.layer_preview_stash);
    EXPECT_EQ(app.dialog_offset, (std::pair{0.0f, 0.0f}));

    // Curves lends no tool. (A new App starts with the tool remembered in the
    // settings, so compare with the tool it had before.)
    App curves = app_with_canvas(W, H);
    const ToolKind before = curves.tool_state.tool.kind;
    curves.update(msg::OpenDialog{DialogKind::Curves});
    EXPECT_EQ(curves.curves_dialog_points.size(), 5u);
    EXPECT_TRUE(curves.curves_preview_on);
    EXPECT_EQ(curves.tool_state.tool.kind, before);
    EXPECT_FALSE(curves.tool_before_dialog);
}

// --- the Recolor preview belongs to its own layer -------------------------------------

TEST(RecolorPreview, IsDroppedWhenAnotherLayerIsActive) {
    App app = app_with_canvas(W, H);
    app.primary_color = pack_rgba(0, 255, 0, 255);
    app.update(msg::SelectTool{Tool{ToolKind::Recolor}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 5, 5, 0});
    ASSERT_TRUE(app.recolor_session);
    app.update(msg::CanvasDragged{std::chrono::steady_clock::now(), 9, 5});
    auto& engine = app.active_tab().engine;
    const std::uint64_t other = engine.add_layer("Other");
    engine.set_active_layer(other);
    const Pixels other_before = engine.layer_pixels(other).value();
    const std::size_t entries_before = history_size(app);
    app.recolor_preview_pending = true;
    app.apply_recolor_preview();
    app.finish_recolor_session();
    EXPECT_EQ(engine.layer_pixels(other).value(), other_before);
    EXPECT_EQ(history_size(app), entries_before);
    EXPECT_FALSE(app.recolor_preview_pending);
}

}  // namespace
