// The preview dialogs through App::update: Levels, Curves, Brightness /
// Contrast and Hue / Saturation / Lightness compute their preview only when
// the left button is released (or a graph gesture ends), Cancel gives back
// the opening pixels, Apply records one entry; Select > Modify applies its
// operation to the selection.
#include "dialogs/hosting.hpp"
#include "dialogs/selection_modify/update.hpp"
#include "app/listeners.hpp"
#include "dispatch_fixture.hpp"
#include "filter_params/form.hpp"
#include "ui_driver.hpp"
#include "filter_param.hpp"
#include "finish_work.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/value_slider.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t W = 32, H = 24;

// The left button's release anywhere in the window.
void release(App& app) { app.update(msg::DockFloatingDropped{}); }

// The pixels a filter gives when run on `pixels` in a fresh document.
Pixels filtered(const Pixels& pixels, std::string_view id, const nlohmann::json& params) {
    App other = app_with_canvas(W, H);
    auto& engine = other.active_tab().engine;
    engine.set_active_layer_pixels(pixels);
    engine.apply_filter_without_history(id, params);
    return layer_pixels(other);
}

std::string shown_text(const App& app) {
    const auto layer = dialogs::dialog_layer(app);
    return layer ? mesk::ui::text_content(*layer) : std::string();
}

// Curves open with a curve whose preview shows on the layer.
void preview_curves(App& app) {
    app.update(msg::OpenDialog{DialogKind::Curves});
    app.update(msg::CurvesDialogMovePoint{2, 250.0f});
    app.update(msg::CurvesDialogRefresh{});
}

TEST(ToneDialogs, PreviewWaitsForTheReleaseAndCancelGivesBackPixelsAndTool) {
    for (const auto kind : {DialogKind::BrightnessContrast, DialogKind::HueSaturation}) {
        SCOPED_TRACE(static_cast<int>(kind));
        App app = app_with_canvas(W, H);
        app.update(msg::SelectTool{Tool{ToolKind::Lasso}});
        const Pixels original = layer_pixels(app);
        app.update(msg::OpenDialog{kind});
        EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Eyedropper);
        EXPECT_EQ(layer_pixels(app), original);  // opening runs nothing

        if (kind == DialogKind::BrightnessContrast) app.update(msg::SetToneBrightness{60.0f});
        else app.update(msg::SetToneHue{90.0f});
        EXPECT_EQ(layer_pixels(app), original);  // nothing until the release
        release(app);
        const auto run = dialogs::tone_filter(app);
        ASSERT_TRUE(run);
        const Pixels preview = filtered(original, run->first, run->second);
        EXPECT_NE(preview, original);
        EXPECT_EQ(layer_pixels(app), preview);

        // A second change previews from the unfiltered pixels, not on top.
        if (kind == DialogKind::BrightnessContrast) app.update(msg::SetToneContrast{20.0f});
        else app.update(msg::SetToneLightness{10.0f});
        release(app);
        EXPECT_EQ(layer_pixels(app), filtered(original, run->first, dialogs::tone_filter(app)->second));

        app.update(msg::SetTonePreview{false});
        EXPECT_EQ(layer_pixels(app), original);
        app.update(msg::SetTonePreview{true});
        EXPECT_NE(layer_pixels(app), original);

        app.update(msg::CloseDialog{});
        EXPECT_EQ(layer_pixels(app), original);
        EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Lasso);
        EXPECT_FALSE(app.layer_preview_stash);
        EXPECT_EQ(history_size(app), 0u);
    }
}

TEST(ToneDialogs, ApplyRecordsOneEntryAlsoWithThePreviewOff) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
    app.update(msg::SetToneBrightness{40.0f});
    release(app);
    app.update(msg::SetTonePreview{false});
    app.update(msg::ApplyToneDialog{});
    EXPECT_EQ(layer_pixels(app), filtered(original, "brightness_contrast", {{"brightness", 40.0}, {"contrast", 0.0}}));
    EXPECT_EQ(history_size(app), 1u);
    EXPECT_EQ(last_entry(app), "Filter: brightness_contrast");
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.layer_preview_stash);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);
}

// A text layer is drawn again from its text at every undo or redo, and a
// vector layer from its shapes at their next edit: a tone or a filter on
// either would be lost with no word, so both refuse it and say why, as they
// refuse a locked layer. The refused layer keeps its pixels and the document
// its history and mark.
TEST(ToneDialogs, ALayerThatWouldNotKeepTheToneOrFilterRefusesIt) {
    const struct {
        const char* what;
        std::function<void(App&)> make;
    } layers[] = {
        {"text", [](App& app) { type_text_layer(app, 4, 4); }},
        {"vector", [](App& app) { drag_vector_rect(app, 3, 3, 20, 16); }},
        {"locked", [](App& app) { app.active_tab().engine.document.layers[0].locked = true; }},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.what);
        App app = app_with_canvas(W, H);
        app.set_primary_color(pack_rgba(200, 40, 40, 255));
        layer.make(app);
        app.update(msg::SelectTool{Tool{ToolKind::Lasso}});
        app.active_tab().mark_saved();
        const auto& doc = app.active_tab().engine.document;
        const std::size_t index = doc.active_layer;
        const Pixels before = doc.layers[index].pixels;
        const std::size_t entries = history_size(app);
        const auto unchanged = [&] {
            EXPECT_EQ(doc.layers[index].pixels, before);
            EXPECT_EQ(history_size(app), entries);
            EXPECT_FALSE(app.active_tab().unsaved());
        };
        const auto said = [&](const std::string& text) {
            ASSERT_TRUE(app.status_message);
            EXPECT_TRUE(app.status_message->warning);
            EXPECT_EQ(app.status_message->text, text);
            app.status_message.reset();
        };

        for (const auto kind : {DialogKind::BrightnessContrast, DialogKind::HueSaturation}) {
            if (kind == DialogKind::BrightnessContrast)
                app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::BrightnessContrast)});
            else app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::HueSaturation)});
            EXPECT_FALSE(app.open_dialog.is_open());
            EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Lasso);
            said(std::string(kind == DialogKind::BrightnessContrast ? "Brightness / Contrast" : "Hue / Saturation") +
                 " needs an unlocked raster layer");
            unchanged();
        }

        app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
        app.update(msg::SetFilterPreview{true});
        EXPECT_FALSE(app.filter_preview_on);
        app.update(param("gaussian_blur", {{"radius", 3.0}}));
        app.update(msg::ApplyFilter{});
        said("Filter needs an unlocked raster layer");
        unchanged();
    }

    // Opened over a pixel layer, then applied once a text layer is chosen:
    // the pixel layer gets its own pixels back and the text layer is left.
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    layers[0].make(app);
    const std::uint64_t text = app.active_tab().engine.document.layers[1].id;
    const std::size_t entries = history_size(app);
    const Pixels text_pixels = app.active_tab().engine.document.layers[1].pixels;
    app.active_tab().engine.set_active_layer(app.active_tab().engine.document.layers[0].id);
    app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
    app.update(msg::SetToneBrightness{60.0f});
    release(app);
    EXPECT_NE(layer_pixels(app), original);
    app.active_tab().engine.set_active_layer(text);
    app.update(msg::ApplyToneDialog{});
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(app.active_tab().engine.document.layers[1].pixels, text_pixels);
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.layer_preview_stash);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Brightness / Contrast needs an unlocked raster layer");
}

TEST(ToneDialogs, SaturationReachesTheFilterAsAFactor) {
    App app = app_with_canvas(W, H);
    app.update(msg::OpenDialog{DialogKind::HueSaturation});
    for (const auto& [value, factor] : {std::pair{-100.0f, 0.0}, std::pair{0.0f, 1.0}, std::pair{100.0f, 2.0}}) {
        app.update(msg::SetToneSaturation{value});
        EXPECT_EQ(dialogs::tone_filter(app)->second["saturation"], factor);
    }
    app.update(msg::SetToneHue{std::numeric_limits<float>::infinity()});
    EXPECT_TRUE(dialogs::tone_filter(app)->second["hue"].is_null());
}

// The HSL lightness of a pixel, 0..1.
float lightness_of(const Pixels& px, std::size_t i) {
    const auto [lo, hi] = std::minmax({px[i * 4], px[i * 4 + 1], px[i * 4 + 2]});
    return (static_cast<float>(lo) + static_cast<float>(hi)) / 510.0f;
}

// The Lightness slider fades every pixel by its percentage of the way to
// white (above 0) or black (below), in the preview and after Apply, as the
// Hue/Saturation adjustment layer does: +1 barely changes a gradient, +-20
// takes every pixel a fifth of the way, and only +-100 turn the layer white
// or black.
TEST(ToneDialogs, LightnessMovesLightnessByItsPercentage) {
    for (const float value : {1.0f, 20.0f, -20.0f, 100.0f, -100.0f}) {
        SCOPED_TRACE(value);
        App app = app_with_canvas(W, H);
        const Pixels original = layer_pixels(app);
        app.update(msg::OpenDialog{DialogKind::HueSaturation});
        app.update(msg::SetToneLightness{value});
        release(app);
        const Pixels preview = layer_pixels(app);
        app.update(msg::ApplyToneDialog{});
        EXPECT_EQ(layer_pixels(app), preview);
        const Pixels& after = layer_pixels(app);
        for (std::size_t i = 0; i < std::size_t{W} * H; ++i) {
            const float l = lightness_of(original, i);
            const float want = value >= 0.0f ? l + (1.0f - l) * value / 100.0f : l * (1.0f + value / 100.0f);
            ASSERT_NEAR(lightness_of(after, i), want, 1.5f / 255.0f) << "pixel " << i;
            EXPECT_EQ(after[i * 4 + 3], 255);
        }
    }
}

// Types `text` and Enter into a copy of the slider labelled `label` under
// the pointer, handing the app what the window would: the widget's messages,
// then the window-wide listener's.
void type_into_slider(App& app, const ui::Element& view, std::string_view label, std::string_view text) {
    const ui::ValueSlider* found = nullptr;
    for (const auto* s : ui::find_all<ui::ValueSlider>(view))
        if (s->label() == label) found = s;
    ASSERT_TRUE(found) << label;
    UiDriver driver({300, 25}, ui::Element(ui::ValueSlider(*found)));
    auto send = [&](const ui::Event& e) {
        const ui::Status status = driver.send(e);
        if (auto m = global_event_message(e, status)) driver.messages.push_back(std::move(*m));
        for (const ui::Msg& m : std::exchange(driver.messages, {})) app.update(m);
    };
    send(ui::mouse::CursorMoved{{100, 12}});
    for (char c : text) {
        const std::string key(1, c);
        send(ui::keyboard::KeyPressed{ui::Key::from_character(key), {}, key, false});
    }
    send(ui::keyboard::KeyPressed{ui::Key::from_named(ui::NamedKey::Enter), {}, "", false});
}

// A typed value is finished by Enter; no button release follows it.
TEST(PreviewSliders, ATypedValueShowsInThePreviewAtOnce) {
    const ThemePalette palette = ThemePalette::for_preset(std::uint8_t{0});
    {
        App app = app_with_canvas(W, H);
        const Pixels original = layer_pixels(app);
        app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
        type_into_slider(app, *dialogs::dialog_layer(app), "Brightness", "60");
        EXPECT_EQ(app.tone_dialog_values.brightness, 60.0f);
        EXPECT_EQ(layer_pixels(app), filtered(original, "brightness_contrast", {{"brightness", 60.0}, {"contrast", 0.0}}));
    }
    {
        App app = app_with_canvas(W, H);
        const Pixels original = layer_pixels(app);
        app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
        type_into_slider(app, filter_params::form(app.selected_filter, *app.filter_params, palette), "Radius", "3");
        const Pixels expected = filtered(original, "gaussian_blur", {{"radius", 3.0}});
        ASSERT_NE(expected, original);
        EXPECT_EQ(layer_pixels(app), expected);
    }
}

TEST(LevelsDialog, PreviewOnReleaseResetCancelAndOneEntryOnApply) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::SelectFilter{FilterDialogKind::Levels});
    ASSERT_EQ(app.open_dialog.kind, DialogKind::LiveFilter);
    app.update(param("levels", {{"shadows_adjust", 40.0}}));
    EXPECT_EQ(layer_pixels(app), original);
    release(app);
    const Pixels preview = filtered(original, "levels", *app.filter_params);
    EXPECT_NE(preview, original);
    EXPECT_EQ(layer_pixels(app), preview);

    // Reset: the three keys again, previewed at once from the unfiltered pixels.
    app.update(param("levels", {{"output_max", 200.0}}));
    app.update(msg::ResetFilterParams{});
    EXPECT_FALSE(app.filter_params->contains("output_max"));
    EXPECT_EQ(layer_pixels(app), filtered(original, "levels", *app.filter_params));

    app.update(msg::CloseDialog{});
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(app.selected_filter, FilterDialogKind::None);

    app.update(msg::SelectFilter{FilterDialogKind::Levels});
    app.update(param("levels", {{"shadows_adjust", 30.0}}));
    release(app);
    const Pixels shown = layer_pixels(app);
    ASSERT_NE(shown, original);
    app.update(msg::ApplyFilter{});
    EXPECT_EQ(layer_pixels(app), shown);
    EXPECT_EQ(history_size(app), 1u);
    EXPECT_FALSE(app.open_dialog.is_open());
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);
}

TEST(CurvesDialog, PointsPreviewAtTheEndOfAGestureAndApplyRecordsOneEntry) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::OpenDialog{DialogKind::Curves});
    app.update(msg::CurvesDialogAddPoint{100.0f, 30.0f});
    ASSERT_EQ(app.curves_dialog_points.size(), 6u);
    EXPECT_EQ(app.curves_dialog_points[2], (std::pair{100.0f, 30.0f}));  // sorted in by x
    app.update(msg::CurvesDialogMovePoint{3, 300.0f});  // stored clamped
    app.update(msg::CurvesDialogMovePoint{99, 10.0f});  // no such point
    EXPECT_EQ(app.curves_dialog_points[3], (std::pair{128.0f, 255.0f}));
    EXPECT_EQ(layer_pixels(app), original);  // nothing until the gesture ends
    app.update(msg::CurvesDialogRefresh{});
    const Pixels preview = layer_pixels(app);
    EXPECT_NE(preview, original);

    app.update(msg::CurvesDialogPreview{false});
    EXPECT_EQ(layer_pixels(app), original);
    app.update(msg::CurvesDialogPreview{true});
    EXPECT_EQ(layer_pixels(app), preview);

    app.update(msg::CurvesDialogApply{});
    EXPECT_EQ(layer_pixels(app), preview);
    EXPECT_EQ(history_size(app), 1u);
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.layer_preview_stash);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);

    // Cancel after previews gives the opening pixels back.
    app.update(msg::OpenDialog{DialogKind::Curves});
    app.update(msg::CurvesDialogMovePoint{2, 250.0f});
    app.update(msg::CurvesDialogRefresh{});
    app.update(msg::CloseDialog{});
    EXPECT_EQ(layer_pixels(app), original);
}

// The dialog previews on the picture, so it opens beside it: at the right
// edge of the window while the picture is centred in the canvas, at the left
// edge when the picture is panned to the right, and centred when the window
// has no room beside the card. A drag of the last one is not kept.
// The canvas cropped while Curves is open: Cancel keeps the crop, and never
// writes back the copy the dialog kept of the larger layer.
TEST(CurvesDialog, CancelAfterACropKeepsTheCroppedLayer) {
    App app = app_with_canvas(W, H);
    app.update(msg::OpenDialog{DialogKind::Curves});
    std::vector<std::uint8_t> mask(std::size_t(W) * H, 0);
    for (std::uint32_t y = 2; y < 10; ++y)
        for (std::uint32_t x = 3; x < 15; ++x) mask[std::size_t(y) * W + x] = 255;
    app.active_tab().engine.set_selection_mask(mask);
    app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::Crop)});
    const auto& layer = app.active_tab().engine.document.layers[0];
    ASSERT_EQ(layer.width, 12u);
    const Pixels cropped = layer_pixels(app);
    app.update(msg::CloseDialog{});
    EXPECT_EQ(layer.width, 12u);
    EXPECT_EQ(layer_pixels(app), cropped);
}

// An edit made while a preview dialog shows its preview on the layer: the
// edit lands on the layer's own pixels, the preview goes off and the dialog
// stays; Cancel then keeps the edit, and Undo gives back the layer as it was
// before the edit, never the preview's look.
TEST(PreviewDialogs, AnEditUnderAPreviewWorksOnTheLayersOwnPixelsAndCancelKeepsIt) {
    using Road = std::function<void(App&)>;
    const std::pair<const char*, Road> previews[] = {
        {"Curves", preview_curves},
        {"Levels",
         [](App& app) {
             app.update(msg::SelectFilter{FilterDialogKind::Levels});
             app.update(param("levels", {{"shadows_adjust", 60.0}}));
             release(app);
         }},
        {"Brightness / Contrast",
         [](App& app) {
             app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
             app.update(msg::SetToneBrightness{60.0f});
             release(app);
         }},
    };
    const std::pair<const char*, Road> edits[] = {
        {"crop to the selection",
         [](App& app) {
             std::vector<std::uint8_t> mask(std::size_t(W) * H, 0);
             for (std::uint32_t y = 2; y < 10; ++y)
                 for (std::uint32_t x = 3; x < 15; ++x) mask[std::size_t(y) * W + x] = 255;
             app.active_tab().engine.set_selection_mask(mask);
             app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::Crop)});
         }},
        {"script",
         [](App& app) {
             app.set_primary_color(pack_rgba(250, 10, 10, 255));
             app.update(msg::SetScriptText{"rect 100,100 400,300\n"});
             finish_work(app, app.update(msg::RunScript{}));
         }},
    };
    for (const auto& [preview_name, preview] : previews)
        for (const auto& [edit_name, edit] : edits) {
            SCOPED_TRACE(std::string(preview_name) + ", " + edit_name);
            App reference = app_with_canvas(W, H);
            edit(reference);
            ASSERT_EQ(history_size(reference), 1u);

            App app = app_with_canvas(W, H);
            const Pixels original = layer_pixels(app);
            preview(app);
            ASSERT_TRUE(layer_pixels(app) != original) << "no preview shows";
            edit(app);
            EXPECT_TRUE(layer_pixels(app) == layer_pixels(reference)) << "the edit worked on the preview's pixels";
            app.update(msg::CloseDialog{});
            EXPECT_FALSE(app.open_dialog.is_open());
            EXPECT_TRUE(layer_pixels(app) == layer_pixels(reference)) << "Cancel lost the edit";
            EXPECT_EQ(history_size(app), 1u);
            app.update(msg::Undo{});
            EXPECT_TRUE(layer_pixels(app) == original) << "Undo gave back other pixels than the layer's own";
        }
}

TEST(CurvesDialog, OpensBesideThePicture) {
    App app = app_with_canvas(W, H);
    // Against an edge of the canvas area, where dialogs open.
    const float side = (dialogs::dialog_room(app).width - 520.0f) / 2.0f - 8.0f;
    app.update(msg::OpenDialog{DialogKind::Curves});
    EXPECT_EQ(app.dialog_offset, (std::pair{side, 0.0f}));
    app.dialog_offset = {-30.0f, 40.0f};
    app.update(msg::CloseDialog{});

    app.active_tab().pan_offset = {300.0f, 0.0f};
    app.update(msg::OpenDialog{DialogKind::Curves});
    EXPECT_EQ(app.dialog_offset, (std::pair{-side, 0.0f}));
    app.update(msg::CloseDialog{});

    app.settings.window.width = 530.0f;
    app.update(msg::OpenDialog{DialogKind::Curves});
    EXPECT_EQ(app.dialog_offset, (std::pair{0.0f, 0.0f}));
}

TEST(CurvesDialog, ALockedLayerOffersNoApply) {
    for (const auto kind : {DialogKind::Curves, DialogKind::LiveFilter}) {
        App app = app_with_canvas(W, H);
        app.active_tab().engine.document.layers[0].locked = true;
        if (kind == DialogKind::Curves) app.update(msg::OpenDialog{kind});
        else app.update(msg::SelectFilter{FilterDialogKind::Levels});
        ASSERT_EQ(app.open_dialog.kind, kind);
        const auto layer = dialogs::dialog_layer(app);
        ASSERT_TRUE(layer);
        EXPECT_NE(shown_text(app).find("Apply (layer locked)"), std::string::npos);
        EXPECT_FALSE(mesk::ui::find_button(*layer, "Apply"));
        EXPECT_TRUE(mesk::ui::find_button(*layer, "Cancel"));
        if (kind == DialogKind::Curves) {
            app.update(msg::CurvesDialogApply{});
            EXPECT_EQ(app.open_dialog.kind, DialogKind::Curves);  // stays open, nothing done
            EXPECT_EQ(history_size(app), 0u);
        }
    }
}

TEST(CurvesDialog, AFailedApplyPutsTheUnfilteredPixelsBackAndKeepsNoStash) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    preview_curves(app);
    ASSERT_NE(layer_pixels(app), original);
    // A text layer passes the paintable test, but the curves filter refuses it.
    app.active_tab().engine.document.layers[0].layer_type = mesk::protocol::LayerType::Text;
    app.update(msg::CurvesDialogApply{});
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_FALSE(app.layer_preview_stash);
    EXPECT_FALSE(app.curves_preview_on);
    EXPECT_EQ(app.open_dialog.kind, DialogKind::Curves);
    EXPECT_FALSE(app.curves_error.empty());
    EXPECT_NE(shown_text(app).find(app.curves_error), std::string::npos);
    // A later edit is not overwritten by stale pixels when the dialog closes.
    Pixels edited = original;
    edited[0] = 7;
    app.active_tab().engine.set_active_layer_pixels(edited);
    app.update(msg::CurvesDialogPreview{false});
    app.update(msg::CloseDialog{});
    EXPECT_EQ(layer_pixels(app), edited);
}

TEST(FiltersPanel, StrokesBetweenChoosingAndApplyStay) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
    ASSERT_TRUE(app.layer_preview_stash);
    app.update(param("gaussian_blur", {{"radius", 3.0}}));
    app.primary_color = pack_rgba(255, 0, 0, 255);
    app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
    app.settings.tool_settings.flood_fill_tolerance = 0;  // the fill covers one pixel of the gradient
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 1, 1, 0});
    const Pixels painted = layer_pixels(app);
    ASSERT_EQ(pixel(painted, W, 1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // The filter is still chosen and applies to the painted layer.
    EXPECT_EQ(app.selected_filter, FilterDialogKind::GaussianBlur);
    app.update(msg::ApplyFilter{});
    const Pixels result = filtered(painted, "gaussian_blur", {{"radius", 3.0}});
    ASSERT_NE(result, painted);
    EXPECT_EQ(layer_pixels(app), result);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), painted);
}

TEST(FiltersPanel, OneUndoAfterApplyGivesBackTheOriginalEvenAfterAStalePreview) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::SelectFilter{FilterDialogKind::GaussianBlur});
    app.update(msg::SetFilterPreview{false});
    app.update(msg::SetFilterPreview{true});  // previews radius 2
    ASSERT_NE(layer_pixels(app), original);
    app.update(param("gaussian_blur", {{"radius", 6.0}}));  // the panel does not re-run it
    release(app);
    app.update(msg::ApplyFilter{});
    EXPECT_EQ(layer_pixels(app), filtered(original, "gaussian_blur", {{"radius", 6.0}}));
    EXPECT_EQ(history_size(app), 1u);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);
}

TEST(FiltersPanel, TheFirstToggleOfAGroupCollapsesIt) {
    App app = app_with_canvas(W, H);
    app.update(msg::ToggleFilterGroup{"Blur"});
    EXPECT_EQ(app.filter_groups_expanded.at("Blur"), false);
    app.update(msg::ToggleFilterGroup{"Blur"});
    EXPECT_EQ(app.filter_groups_expanded.at("Blur"), true);
}

// The selection mask after modifying a 12 x 10 rectangle with `operation`.
std::vector<std::uint8_t> modified(std::string operation, float amount) {
    App app = app_with_canvas(W, H);
    app.active_tab().engine.select_rect(8, 6, 20, 16);
    app.update(msg::OpenDialog{DialogKind::selection_modify(operation)});
    app.update(msg::SetSelectionModifyAmount{amount});
    app.update(msg::ApplySelectionModify{});
    EXPECT_FALSE(app.open_dialog.is_open());
    return app.active_tab().engine.document.selection_mask.value_or(std::vector<std::uint8_t>{});
}

TEST(SelectionModify, OpensWithItsValueAndAppliesWholePixels) {
    for (const auto& [op, value] :
         {std::pair{"Grow", 5.0f}, std::pair{"Feather", 10.0f}, std::pair{"Fade", 8.0f}, std::pair{"Erode", 5.0f}}) {
        App app = app_with_canvas(W, H);
        app.update(msg::OpenDialog{DialogKind::selection_modify(op)});
        EXPECT_EQ(app.selection_modify_amount, value) << op;
    }
    EXPECT_EQ(modified("Fade", 8.5f), modified("Feather", 8.0f));
    EXPECT_NE(modified("Fade", 8.5f), modified("Feather", 9.0f));
    EXPECT_EQ(modified("Erode", 3.0f), modified("Shrink", 3.0f));
    EXPECT_NE(modified("Grow", 2.0f), modified("Shrink", 2.0f));
    // A name outside the table changes nothing.
    App app = app_with_canvas(W, H);
    app.active_tab().engine.select_rect(8, 6, 20, 16);
    const auto before = app.active_tab().engine.document.selection_mask;
    app.update(msg::OpenDialog{DialogKind::selection_modify("Twist")});
    app.update(msg::ApplySelectionModify{});
    EXPECT_EQ(app.active_tab().engine.document.selection_mask, before);

    using dialogs::selection_modify::whole_pixels;
    EXPECT_EQ(whole_pixels(2.7f), 2u);
    EXPECT_EQ(whole_pixels(-4.0f), 0u);
    EXPECT_EQ(whole_pixels(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(whole_pixels(1e12f), 4294967295u);
}

}  // namespace
