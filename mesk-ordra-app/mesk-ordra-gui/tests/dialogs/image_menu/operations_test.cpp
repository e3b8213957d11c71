// The Image-menu operation dialogs: the one field setter, the one Apply, and
// what their views show.
#include "../dialog_picture.hpp"
#include "fixture.hpp"

#include <mesk/support/log.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>

#include <cmath>
#include <functional>
#include <limits>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

using F = ImageDialogFieldIndex;

// A direct reference, so a write through it skips App::update and the limits the field setter
// applies. The tests use that to prepare a state; set() below takes the user's route.
ImageMenuDialogState& state(App& app) { return app.image_menu_dialogs; }

// Sends the value through App::update, as a control in a dialog does. The value's C++ type has to
// be the one the field expects, which is why the callers spell out std::uint8_t{...},
// std::uint16_t{...} or 0.5f.
void set(App& app, ImageDialogFieldIndex index, decltype(ImageDialogField::value) value) {
    app.update(msg::SetImageDialogField{ImageDialogField{index, std::move(value)}});
}

TEST(ImageMenuFields, EachFieldStoresItsValueWithinItsLimits) {
    using Get = std::function<double(const ImageMenuDialogState&)>;
    struct Case {
        ImageDialogFieldIndex index;
        decltype(ImageDialogField::value) value;
        Get get;
        // A double holds the enums, flags, integers and floats of this table alike, so one
        // comparison serves them.
        double want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Numbers past a limit move to it: 300 colours become 256, 1 becomes 2, a smoothing of 12.5
    // becomes 10. A choice that does not exist is dropped instead: filter 9 leaves the default 2,
    // and edge 4 lies past the four edges, so the flags stay set.
    const Case cases[] = {
        {F::ImageSizeResample, std::uint8_t{0}, [](auto& s) { return double(s.image_size_resample); }, 0},
        {F::ImageSizeResample, std::uint8_t{9}, [](auto& s) { return double(s.image_size_resample); }, 2},  // not a filter: kept
        {F::ReduceColorsCount, std::uint16_t{1}, [](auto& s) { return s.reduce_colors_count; }, 2},
        {F::ReduceColorsCount, std::uint16_t{300}, [](auto& s) { return s.reduce_colors_count; }, 256},
        {F::ReduceColorsPalette, std::uint8_t{2}, [](auto& s) { return double(s.reduce_colors_palette); }, 2},
        {F::ReduceColorsDither, false, [](auto& s) { return s.reduce_colors_dither; }, 0},
        {F::VectorizeTracingMode, std::uint8_t{2}, [](auto& s) { return double(s.vectorize_tracing_mode); }, 2},
        {F::VectorizeThreshold, std::uint8_t{255}, [](auto& s) { return s.vectorize_threshold; }, 255},
        {F::VectorizeSmoothing, 12.5f, [](auto& s) { return s.vectorize_smoothing; }, 10},
        {F::VectorizeSmoothing, -1.0f, [](auto& s) { return s.vectorize_smoothing; }, 0},
        {F::VectorizeSpeckleSize, std::uint32_t{65}, [](auto& s) { return s.vectorize_speckle_size; }, 64},
        {F::VectorizeSpeckleSize, std::uint32_t{64}, [](auto& s) { return s.vectorize_speckle_size; }, 64},
        {F::WaveletOperation, true, [](auto& s) { return double(s.wavelet_operation); }, 1},
        {F::WaveletScales, std::uint8_t{0}, [](auto& s) { return s.wavelet_scales; }, 1},
        {F::WaveletScales, std::uint8_t{12}, [](auto& s) { return s.wavelet_scales; }, 10},
        {F::WaveletStrength, 1.5f, [](auto& s) { return s.wavelet_strength; }, 1},
        {F::TrimBasedOn, true, [](auto& s) { return double(s.trim_based_on); }, 1},
        {F::TrimSampleCorner, std::uint8_t{1}, [](auto& s) { return double(s.trim_sample_corner); }, 1},
        {F::TrimEdge, TrimEdgeValue{2, false}, [](auto& s) { return s.trim_edges[2]; }, 0},
        {F::TrimEdge, TrimEdgeValue{4, false}, [](auto& s) { return s.trim_edges[0] && s.trim_edges[3]; }, 1},
        {F::ApplyImageSource, std::size_t{77}, [](auto& s) { return double(s.apply_image_source.value_or(0)); }, 77},
        {F::ApplyImageChannel, std::uint8_t{4}, [](auto& s) { return double(s.apply_image_channel); }, 4},
        {F::ApplyImageBlend, std::uint8_t{3}, [](auto& s) { return double(s.apply_image_blend); }, 3},
        {F::ApplyImageOpacity, -0.5f, [](auto& s) { return s.apply_image_opacity; }, 0},
        {F::ApplyImageOpacity, 7.0f, [](auto& s) { return s.apply_image_opacity; }, 1},
        {F::ApplyImageInvert, true, [](auto& s) { return s.apply_image_invert; }, 1},
        {F::BitmapThreshold, std::uint8_t{7}, [](auto& s) { return s.bitmap_threshold; }, 7},
        {F::IndexedColors, std::uint16_t{300}, [](auto& s) { return s.indexed_colors; }, 256},
        {F::IndexedColors, std::uint16_t{0}, [](auto& s) { return s.indexed_colors; }, 2},
        {F::IndexedPalette, std::uint8_t{3}, [](auto& s) { return double(s.indexed_palette); }, 3},
        {F::IndexedDither, false, [](auto& s) { return s.indexed_dither; }, 0},
        {F::VariablesDataSource, true, [](auto& s) { return double(s.variables_data_source); }, 1},
        {F::VariablesHeaderRow, false, [](auto& s) { return s.variables_header_row; }, 0},
    };
    for (const Case& c : cases) {
        // A new App for each row: a dropped value shows as the default, not as what an earlier row
        // stored.
        App app = app_with_canvas(8, 8);
        set(app, c.index, c.value);
        EXPECT_EQ(c.get(state(app)), c.want) << "field " << int(c.index);
    }
    // A NaN passes the float clamps unchanged; texts replace the old ones.
    App app = app_with_canvas(8, 8);
    set(app, F::WaveletStrength, nan);
    // Both comparisons of a clamp are false for NaN, so it comes out as it went in. Code that
    // reads the strength cannot take 0..1 for granted.
    EXPECT_TRUE(std::isnan(state(app).wavelet_strength));
    set(app, F::VariablesName, std::string("Headline"));
    set(app, F::VariablesProperty, std::string(""));
    set(app, F::VariablesDataPath, std::string("/data/rows.csv"));
    EXPECT_EQ(state(app).variables_name, "Headline");
    EXPECT_EQ(state(app).variables_property, "");
    EXPECT_EQ(state(app).variables_data_path, "/data/rows.csv");
}

TEST(ImageMenuFields, SlidersSendWholeValuesCutToTheirField) {
    App app = app_with_canvas(8, 8);
    // The kind is set directly, without an opener, so the view shows the state's own defaults and
    // nothing is reset on the way.
    app.open_dialog = DialogKind::IndexedColor;
    const ui::Element view = dialog_of(app);
    const auto sliders = ui::find_all<ui::ValueSlider>(view);
    ASSERT_EQ(sliders.size(), 1u);
    EXPECT_TRUE(sliders[0]->logarithmic());
    // The fraction is cut, not rounded: 37.9 gives 37. The 1 sent next is a whole number already,
    // and it is the field's lower limit that lifts it to 2.
    app.update(sliders[0]->message_for(37.9f));
    EXPECT_EQ(state(app).indexed_colors, 37);
    app.update(sliders[0]->message_for(1.0f));
    EXPECT_EQ(state(app).indexed_colors, 2);

    app.open_dialog = DialogKind::VectorizeBitmap;
    const ui::Element vectorize = dialog_of(app);
    const auto v = ui::find_all<ui::ValueSlider>(vectorize);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NE(v[1]->value_text().find(": 1.0 "), std::string::npos) << v[1]->value_text();
    app.update(v[2]->message_for(1000.0f));
    EXPECT_EQ(state(app).vectorize_speckle_size, 64u);
    // Converting a negative float to an unsigned integer is undefined in C++, so -3 has to be
    // brought to 0 before the value is cut to its 8-bit field.
    app.update(v[0]->message_for(-3.0f));
    EXPECT_EQ(state(app).vectorize_threshold, 0);

    app.open_dialog = DialogKind::Wavelet;
    EXPECT_NE(ui::find_all<ui::ValueSlider>(dialog_of(app)).at(1)->value_text().find(": 0.50"), std::string::npos);
}

TEST(ImageMenuApply, TrimCutsTheEmptyBorderOffTheChosenEdges) {
    // A 20 x 16 canvas, clear but for an opaque block at 5..9 x 4..11.
    const auto canvas_with_block = [] {
        App app = app_with_canvas(20, 16);
        Pixels px(20 * 16 * 4, 0);
        for (std::uint32_t y = 4; y < 12; ++y)
            for (std::uint32_t x = 5; x < 10; ++x) {
                // Each pixel of the block carries its own coordinates, so the pixel found at (0,
                // 0) after the trim tells which one moved there: (5, 4) when the top and left
                // borders are cut.
                std::uint8_t* p = &px[(std::size_t(y) * 20 + x) * 4];
                p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 7, p[3] = 255;
            }
        app.active_tab().engine.set_active_layer_pixels(std::move(px));
        // The pixels were written straight into the engine, past App::update, so the composite is
        // redrawn here to match them before the dialog opens.
        app.active_tab().render_composite_region();
        return app;
    };
    // The block is 5 wide and 8 high, which is what remains when the four edges are cut. With
    // bottom and left alone, the width is 20 - 5 = 15 and the height 12, rows 0..11; the four
    // clear rows on top stay, so the top-left pixel is clear.
    const struct {
        std::array<bool, 4> edges;  // top, bottom, left, right
        std::uint32_t w, h;
        std::array<std::uint8_t, 4> top_left;
    } cases[] = {
        {{true, true, true, true}, 5, 8, {5, 4, 7, 255}},
        {{false, true, true, false}, 15, 12, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        App app = canvas_with_block();
        dialogs::image_menu::open_trim(app);
        state(app).trim_edges = c.edges;
        const std::size_t before = history_size(app);
        press(app, "Apply");
        const auto& doc = app.active_tab().engine.document;
        EXPECT_EQ(doc.width, c.w);
        EXPECT_EQ(doc.height, c.h);
        EXPECT_EQ(pixel(layer_pixels(app), doc.width, 0, 0), c.top_left);
        EXPECT_FALSE(app.open_dialog.is_open());
        EXPECT_TRUE(app.active_tab().unsaved());
        EXPECT_EQ(history_size(app), before + 1);
        // One Undo must bring back the full width, in line with the single entry the trim
        // recorded.
        app.update(msg::Undo{});
        EXPECT_EQ(app.active_tab().engine.document.width, 20u);
    }

    // By the colour of a corner: an opaque frame of the top-left pixel's colour.
    App framed = app_with_canvas(12, 10);  // pixel (x, y) is (x, y, 100, 255)
    Pixels px = layer_pixels(framed);
    // The frame covers columns 0, 1 and 9..11 and rows 0..2, 8 and 9, leaving 7 x 5 pixels inside.
    // Three bytes of each frame pixel are zeroed and its alpha stays 255, so a trim that looks for
    // transparent pixels would cut nothing here.
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 12; ++x)
            if (x < 2 || y < 3 || x > 8 || y > 7) std::fill_n(&px[(std::size_t(y) * 12 + x) * 4], 3, std::uint8_t{0});
    framed.active_tab().engine.set_active_layer_pixels(std::move(px));
    framed.active_tab().render_composite_region();
    dialogs::image_menu::open_trim(framed);
    // The sampled corner is left at its default. The frame has one colour throughout, so the four
    // corners would give the same result.
    state(framed).trim_based_on = TrimBasis::CornerPixelColor;
    press(framed, "Apply");
    EXPECT_EQ(framed.active_tab().engine.document.width, 7u);
    EXPECT_EQ(framed.active_tab().engine.document.height, 5u);

    // Nothing to cut closes the dialog and changes nothing; nothing to keep says so.
    App full = app_with_canvas(8, 8);
    dialogs::image_menu::open_trim(full);
    press(full, "Apply");
    EXPECT_FALSE(full.open_dialog.is_open());
    EXPECT_EQ(full.active_tab().engine.document.width, 8u);
    EXPECT_FALSE(full.active_tab().unsaved());
    // A layer of clear pixels has no content to trim to. A document cannot shrink to nothing, so
    // Apply has to refuse, keep the dialog open with the reason and leave the canvas at 8 x 8.
    App clear = app_with_canvas(8, 8);
    clear.active_tab().engine.set_active_layer_pixels(Pixels(8 * 8 * 4, 0));
    clear.active_tab().render_composite_region();
    dialogs::image_menu::open_trim(clear);
    press(clear, "Apply");
    EXPECT_EQ(clear.open_dialog, DialogKind::Trim);
    EXPECT_EQ(state(clear).error, "Nothing would be left: every pixel of the picture counts as empty");
    EXPECT_EQ(clear.active_tab().engine.document.width, 8u);
}

TEST(ImageMenuApply, UnavailableOperationsWarnOnceEachAndStayOpen) {
    struct Case {
        DialogKind::Kind kind;
        const char* name;
    };
    for (const Case c : {Case{DialogKind::VectorizeBitmap, "Bitmap vectorization"},
                         Case{DialogKind::Wavelet, "Wavelet processing"},
                         Case{DialogKind::Variables, "Data-driven variables"}}) {
        App app = app_with_canvas(8, 8);
        // These openers leave the shared error alone, unlike the one for Image Size. The text set
        // here must therefore still be there after the opening, and Apply then replaces it.
        state(app).error = "kept by this opening";
        dialogs::image_menu::open_unavailable(app, c.kind);
        ASSERT_EQ(app.open_dialog, c.kind);
        EXPECT_EQ(state(app).error, "kept by this opening");
        const std::size_t before = history_size(app);
        // The capture has to exist before the first press, or that press's warning would be
        // missing from the records.
        mesk::log::Capture capture;
        press(app, "Apply");
        // press() builds the dialog again and looks the button up in it, so the second press also
        // proves that the first one left the dialog open and usable.
        press(app, "Apply");
        std::size_t warnings = 0;
        // Level and target are both checked, so a line logged by another part of the program does
        // not upset the count.
        for (const auto& r : capture.records())
            warnings += r.level == mesk::log::Level::Warn && r.target == "mesk_ordra_gui::image_operations";
        // One warning for each of the two presses: a press is neither silent after the first nor
        // logged twice.
        EXPECT_EQ(warnings, 2u) << c.name;
        // Plain words for the user: no talk of the program's insides.
        const std::string want = std::string(c.name) + " is not available in this version of MESK.";
        EXPECT_EQ(state(app).error, want);
        EXPECT_EQ(app.open_dialog, c.kind);
        // The view shows the text at the foot of its column.
        EXPECT_NE(ui::text_content(dialog_of(app)).find(want), std::string::npos) << c.name;
        EXPECT_EQ(history_size(app), before);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// An 8 x 8 document: the fixture's background below a second, many-coloured
// raster layer, which is active.
App two_layers() {
    App app = app_with_canvas(8, 8);
    auto& engine = app.active_tab().engine;
    // The buffer has 256 bytes, so i reaches 252 at most and i and 255 - i fit in a byte; i * 7
    // wraps at 256. The pixel at i = 4 is (4, 251, 28, 255), the one at i = 148 is (148, 107, 12,
    // 255). So many colours make sure that a cut to two colours changes the layer.
    Pixels top(8 * 8 * 4);
    for (std::size_t i = 0; i < top.size(); i += 4)
        top[i] = std::uint8_t(i), top[i + 1] = std::uint8_t(255 - i), top[i + 2] = std::uint8_t(i * 7), top[i + 3] = 255;
    const std::uint64_t id = engine.add_layer_with_pixels("Top", std::move(top), 8, 8);
    // The tests rely on Top, at index 1, being the active layer: it is the one that Apply Image
    // and Reduce Colors write to.
    engine.set_active_layer(id);
    return app;
}

TEST(ApplyImageDialog, ListsRasterLayersAndPreselectsTheActiveOne) {
    App app = two_layers();
    auto& engine = app.active_tab().engine;
    const std::uint64_t top = engine.document.layers.at(1).id;
    // Grouping adds an entry without pixels of its own to the document. It must not appear among
    // the sources, while the Background inside the group still has to be listed.
    ASSERT_TRUE(engine.group_layer(engine.document.layers.at(0).id, "Group"));
    // Set again after the grouping, so the expected preselection does not depend on which layer
    // the grouping leaves active.
    engine.set_active_layer(top);
    state(app).apply_image_blend = ApplyImageBlend::Screen;
    dialogs::image_menu::open_apply_image(app);
    EXPECT_EQ(state(app).apply_image_source, top);
    EXPECT_EQ(state(app).apply_image_blend, ApplyImageBlend::Screen);  // kept from the last use
    const ui::Element view = dialog_of(app);
    const auto lists = ui::find_all<ui::PickList>(view);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0]->options(), (std::vector<std::string>{"Background", "Top"}));
    // This is a position in the list of raster layers, not in the document, where the group has a
    // place too.
    EXPECT_EQ(lists[0]->selected(), 1u);
    // Choosing an entry sends its layer id.
    app.update(lists[0]->message_for(0));
    EXPECT_EQ(state(app).apply_image_source, engine.document.layers.at(0).id);
    EXPECT_EQ(ui::find_all<ui::ValueSlider>(view).at(0)->value_text(), "Opacity: 100%");
    write_dialog_picture(view, {900, 600}, "apply-image");
}

TEST(ApplyImageDialog, ApplyWithoutASourceFailsAndBlendChoicesMapToBlendModes) {
    App none = two_layers();
    dialogs::image_menu::open_apply_image(none);
    // Opening preselects the active layer, so the source can be emptied only after it.
    state(none).apply_image_source.reset();
    press(none, "Apply");
    EXPECT_EQ(none.open_dialog, DialogKind::ApplyImage);
    EXPECT_EQ(state(none).error, "Select a raster source layer");

    struct Case {
        ApplyImageBlend choice;
        std::uint8_t blend_mode;
    };
    // The numbers are the engine's own blend modes, which differ from the position of the choice
    // in the dialog. Sending the choice on unmapped would blend with another mode.
    for (const Case c : {Case{ApplyImageBlend::Multiply, 3}, Case{ApplyImageBlend::Screen, 8},
                         Case{ApplyImageBlend::Overlay, 12}}) {
        App app = two_layers();
        // A second, equal document on which the engine is called directly; its result is the
        // reference for what the dialog must produce.
        App direct = two_layers();
        auto& engine = app.active_tab().engine;
        // The Background is chosen explicitly, since the opening preselects Top, which is also the
        // layer being written to.
        const std::uint64_t source = engine.document.layers.at(0).id;
        dialogs::image_menu::open_apply_image(app);
        set(app, F::ApplyImageSource, std::size_t(source));
        set(app, F::ApplyImageBlend, std::uint8_t(c.choice));
        set(app, F::ApplyImageOpacity, 0.5f);
        press(app, "Apply");
        EXPECT_FALSE(app.open_dialog.is_open());
        EXPECT_FALSE(state(app).error);
        EXPECT_TRUE(app.active_tab().unsaved());
        EXPECT_EQ(last_entry(app), "Apply Image");
        auto& same = direct.active_tab().engine;
        // Channel 0 and no inversion are what the dialog starts with. The test does not set them
        // there, so a change of those defaults shows up here as a difference in pixels.
        ASSERT_TRUE(same.apply_image(same.document.layers.at(0).id, 0, c.blend_mode, 0.5f, false));
        EXPECT_EQ(layer_pixels(app, 1), layer_pixels(direct, 1)) << int(c.blend_mode);
        App untouched = two_layers();
        // Without this, the comparison above would also pass if both routes left the layer as it
        // was.
        EXPECT_NE(layer_pixels(app, 1), layer_pixels(untouched, 1));
    }
}

TEST(ColourModeDialogs, BitmapAndIndexedChangeEveryUnlockedLayerReduceOnlyTheActive) {
    struct Case {
        DialogKind::Kind kind;
        bool background_changes;
    };
    for (const Case c : {Case{DialogKind::BitmapMode, true}, Case{DialogKind::IndexedColor, true},
                         Case{DialogKind::ReduceColors, false}}) {
        App app = two_layers();
        auto& doc = app.active_tab().engine.document;
        // Copies, not references: the conversions write into the layers these are compared with
        // later.
        const Pixels background = layer_pixels(app, 0), top = layer_pixels(app, 1);
        // A third, locked layer is never touched.
        app.active_tab().engine.add_layer_with_pixels("Locked", background, 8, 8);
        doc.layers.at(2).locked = true;
        // Adding a layer may move the active one, and Reduce Colors refuses a locked active layer.
        // Top is therefore made active again before the dialog opens.
        app.active_tab().engine.set_active_layer(doc.layers.at(1).id);
        set(app, F::IndexedColors, std::uint16_t{2});
        set(app, F::ReduceColorsCount, std::uint16_t{2});
        set(app, F::BitmapThreshold, std::uint8_t{100});
        // Modes 3 and 2 each open a dialog and convert nothing until Apply, so the call returns
        // false here. The settings above are made before the opening, which has to keep them.
        if (c.kind == DialogKind::ReduceColors) dialogs::image_menu::open_reduce_colors(app);
        else ASSERT_FALSE(dialogs::image_menu::open_color_mode(app, c.kind == DialogKind::BitmapMode ? 3 : 2));
        ASSERT_EQ(app.open_dialog, c.kind);
        press(app, "Apply");
        EXPECT_FALSE(app.open_dialog.is_open()) << state(app).error.value_or("");
        EXPECT_NE(layer_pixels(app, 1), top) << int(c.kind);
        // The Background tells the dialogs apart: a colour mode belongs to the whole document, so
        // its pixels change, while Reduce Colors leaves them alone.
        EXPECT_EQ(layer_pixels(app, 0) != background, c.background_changes) << int(c.kind);
        // The locked layer was given the Background's pixels, so the copy taken at the start
        // serves as its reference as well.
        EXPECT_EQ(layer_pixels(app, 2), background);
        EXPECT_TRUE(app.active_tab().unsaved());
    }
}

TEST(ColourModeDialogs, ALockedLayerKeepsReduceColorsOpenWithTheText) {
    App app = two_layers();
    // Index 1 is the active layer of two_layers(). It is locked before the opening, and the dialog
    // opens all the same; the refusal comes with Apply.
    app.active_tab().engine.document.layers.at(1).locked = true;
    const Pixels before = layer_pixels(app, 1);
    dialogs::image_menu::open_reduce_colors(app);
    press(app, "Apply");
    EXPECT_EQ(app.open_dialog, DialogKind::ReduceColors);
    EXPECT_EQ(state(app).error, "The active layer is locked");
    EXPECT_NE(ui::text_content(dialog_of(app)).find("The active layer is locked"), std::string::npos);
    EXPECT_EQ(layer_pixels(app, 1), before);
    // Another dialog's opening clears the text.
    app.update(msg::CloseDialog{});
    // Mode 3 opens the Bitmap dialog. Its opener clears the shared error, so the text about the
    // locked layer does not turn up in a dialog it has nothing to do with.
    ASSERT_FALSE(dialogs::image_menu::open_color_mode(app, 3));
    EXPECT_FALSE(state(app).error);
}

TEST(ImageMenuViews, VariablesAndTrimShowTheirDefaults) {
    App app = app_with_canvas(8, 8);
    dialogs::image_menu::open_unavailable(app, DialogKind::Variables);
    const ui::Element view = dialog_of(app);
    const auto inputs = ui::find_all<ui::TextInput>(view);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0]->value(), "");
    EXPECT_EQ(inputs[1]->value(), "Visibility");
    EXPECT_EQ(inputs[2]->value(), "");
    const auto lists = ui::find_all<ui::PickList>(view);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->options().at(lists[0]->selected().value()), "CSV");
    const auto boxes = ui::find_all<ui::Checkbox>(view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->is_checked());
    app.update(inputs[0]->message_for_input("Title").value());
    EXPECT_EQ(state(app).variables_name, "Title");

    // Trim's choices survive closing and reopening.
    dialogs::image_menu::open_trim(app);
    const ui::Element trim = dialog_of(app);
    app.update(ui::find_all<ui::PickList>(trim).at(0)->message_for(1));
    // The boxes follow the order top, bottom, left, right, so the third one is Left. Toggling it
    // turns off an edge that is on by default.
    app.update(ui::find_all<ui::Checkbox>(trim).at(2)->toggle_message().value());
    app.update(msg::CloseDialog{});
    dialogs::image_menu::open_trim(app);
    // A new tree is needed: the one built before the two messages still shows the old choices.
    const ui::Element again = dialog_of(app);
    EXPECT_EQ(ui::find_all<ui::PickList>(again).at(0)->selected(), 1u);
    const auto edges = ui::find_all<ui::Checkbox>(again);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[2]->label(), "Left");
    EXPECT_FALSE(edges[2]->is_checked());
    EXPECT_TRUE(edges[3]->is_checked());
}

TEST(ImageMenuViews, PicturesOfEveryDialog) {
    App app = two_layers();
    // The loop sets open_dialog directly and no opener runs, so this text stays in the state for
    // the whole run and the dialogs are drawn with an error present.
    state(app).error = "The active layer is locked";
    const std::pair<DialogKind::Kind, const char*> kinds[] = {
        {DialogKind::Trim, "trim"},
        {DialogKind::BitmapMode, "bitmap-mode"},
        {DialogKind::IndexedColor, "indexed-color"},
        {DialogKind::ReduceColors, "reduce-colors"},
        {DialogKind::Wavelet, "wavelet"},
        {DialogKind::Variables, "variables"},
        {DialogKind::VectorizeBitmap, "vectorize-bitmap"},
    };
    for (const auto& [kind, name] : kinds) {
        app.open_dialog = kind;
        const ui::Element view = dialog_of(app);
        const auto image = write_dialog_picture(view, {900, 640}, name);
        EXPECT_GT(image.width, 0u);
    }
    // This kind carries its own numbers: the picture's width and height first, then the canvas's.
    // It is built apart from the table above, which holds plain kinds.
    app.open_dialog = DialogKind::expand_canvas({1000, 300, 800, 600});
    const ui::Element expand = dialog_of(app);
    EXPECT_NE(ui::text_content(expand).find("Pasted image (1000x300) is larger than the canvas (800x600)."),
              std::string::npos);
    write_dialog_picture(expand, {900, 640}, "expand-canvas");
}

}  // namespace

TEST(ColourModeDialogs, AConversionWithoutADialogThatFailsSaysWhyInTheStatusLine) {
    App app = two_layers();
    auto& doc = app.active_tab().engine.document;
    // With both layers locked the conversion finds nothing it may change, which is the failure
    // wanted here.
    for (auto& layer : doc.layers) layer.locked = true;
    const Pixels before = layer_pixels(app, 1);
    // Mode 1 converts at once instead of opening a dialog. There is no dialog to hold an error
    // text, so the reason has to reach the user through the status line, marked as a warning.
    EXPECT_FALSE(dialogs::image_menu::open_color_mode(app, 1));  // Grayscale
    EXPECT_FALSE(app.open_dialog.is_open());
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_NE(app.status_message->text.find("No editable raster layers to convert"), std::string::npos);
    EXPECT_EQ(layer_pixels(app, 1), before);
}
