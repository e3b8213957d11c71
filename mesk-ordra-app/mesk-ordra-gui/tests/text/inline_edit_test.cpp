// Text layer editing support: building an edit, writing it back with a font
// fallback, keeping the pivot after a size change, blank-layer rasters and
// snapshots.
#include "test_support.hpp"

#include "text/inline_edit.hpp"

#include <mesk/document/layer_tree.hpp>
#include <mesk/support/log.hpp>
#include <mesk/text/default_font.hpp>

#include <algorithm>
#include <cmath>

using namespace mesk::ordra_gui;
using test::boot;
using mesk::protocol::TextAlignment;
using mesk::protocol::TextOrientation;

namespace {

// The returned id is 0 when no layer was created, so most callers assert on it before using it.
// The font is loaded only if this engine lacks it, which lets one test add several layers.
std::uint64_t add_text(mesk::engine_api::Engine& e, std::string text, TextAlignment a = TextAlignment::Left) {
    // EXPECT_TRUE is needed here because the ASSERT macros return without a value, which does not
    // compile in a function that returns an id.
    if (!e.has_font("default")) EXPECT_TRUE(e.load_font("default", mesk::text::default_font_bytes()));
    return e.create_text_layer(std::move(text), "default", 20.0f, 40.0f, 50.0f, 0xFF0000FFu, 0.0f, a,
                               TextOrientation::Horizontal, {});
}

}  // namespace

TEST(InlineTextEdit, BuiltFromLayerDataAndWrittenBackWithAFontFallback) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const auto id = add_text(engine, "Hi");
    ASSERT_NE(id, 0u);
    InlineTextEdit edit = inline_text_editor_content(*engine.text_layer_data(id));
    EXPECT_EQ(edit.text, "Hi");
    EXPECT_EQ(edit.content.text(), "Hi");
    EXPECT_EQ(edit.font, "default");
    EXPECT_EQ(edit.x, 40.0f);
    // Layer data carries no target into the edit, so one of the two layer ids has to be set before
    // the edit can be written back.
    EXPECT_FALSE(edit.layer());

    // Both references present: the created layer is the one written.
    const auto other = add_text(engine, "Other");
    edit.editing_layer_id = other;
    edit.new_layer_id = id;
    edit.text = "Hello";
    edit.font = "Missing Sans";
    // The capture has to exist before the call below for the fallback message to land in it.
    mesk::log::Capture logs;
    resolve_text_font(edit, engine);
    EXPECT_TRUE(logs.contains("Font 'Missing Sans' not found; falling back to 'default'"));
    EXPECT_EQ(engine.text_layer_data(id)->text, "Hello");
    // Drawn with the fallback, the text still names the font it asks for.
    EXPECT_EQ(engine.text_layer_data(id)->font, "Missing Sans");
    // A single nonzero byte is enough to show that the fallback font really produced glyphs.
    const auto drawn = engine.layer_pixels(id);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(std::ranges::any_of(*drawn, [](std::uint8_t b) { return b != 0; }));
    EXPECT_EQ(engine.text_layer_data(other)->text, "Other");
}

TEST(InlineTextEdit, ABlankLayerGetsAZeroedRasterOfItsSize) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const auto id = add_text(engine, "   ");
    ASSERT_NE(id, 0u);
    const auto index = *mesk::document::find_layer_index(engine.document.layers, id);
    // Dropping the pixels leaves a raster that no longer matches the layer's width and height, the
    // state normalizing has to repair.
    engine.document.layers[index].pixels.clear();
    mesk::log::Capture logs;
    DocumentTab::normalize_text_layer(engine, id);
    const auto info = *engine.document.layer_info(id);
    // This refers into the layer list, so it is read before the next layer is added.
    const auto& px = engine.document.layers[index].pixels;
    // Four bytes per pixel, so a 10 by 5 layer needs 200. The cast widens the product before it is
    // multiplied out.
    EXPECT_EQ(px.size(), std::size_t(info.width) * info.height * 4);
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(logs.contains("Normalizing live text layer"));

    // The same with a visible text is left alone.
    const auto a = add_text(engine, "A");
    const auto ai = *mesk::document::find_layer_index(engine.document.layers, a);
    // Eight bytes hold just two pixels; finding the same size afterwards shows that normalizing
    // did not redraw the layer.
    engine.document.layers[ai].pixels.resize(8);
    DocumentTab::normalize_text_layer(engine, a);
    EXPECT_EQ(engine.document.layers[ai].pixels.size(), 8u);
}

TEST(InlineTextEdit, RerenderKeepsThePivotAndANaNPivotChangesNothing) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const auto id = add_text(engine, "Centred", TextAlignment::Center);
    ASSERT_NE(id, 0u);
    InlineTextEdit edit = inline_text_editor_content(*engine.text_layer_data(id));
    edit.new_layer_id = id;
    // The corner is measured before the size changes, since elements 1 and 2 of the result are the
    // pivot that the rerender must restore.
    const auto before = *text_layer_box_bounds(engine, TextOrigin::BottomRight, edit);
    edit.size = 48;
    // This writes size 48 to the layer first; the rerender then puts the corner back at the old
    // pivot.
    resolve_text_font(edit, engine);
    const auto moved = App::rerender_text_layer(engine, id, TextOrigin::BottomRight, std::get<1>(before),
                                                std::get<2>(before));
    ASSERT_TRUE(moved);
    const auto after = *text_layer_box_bounds(engine, TextOrigin::BottomRight, edit);
    EXPECT_NEAR(std::get<1>(after), std::get<1>(before), 1e-3);
    EXPECT_NEAR(std::get<2>(after), std::get<2>(before), 1e-3);

    // A full copy, so the comparison after the refused call covers the whole data and not just the
    // position.
    const auto data = *engine.text_layer_data(id);
    // One NaN coordinate is enough for a refusal, even though the other one, 3, is valid.
    EXPECT_FALSE(App::rerender_text_layer(engine, id, TextOrigin::BottomRight, std::nanf(""), 3));
    EXPECT_EQ(*engine.text_layer_data(id), data);
    EXPECT_FALSE(App::rerender_text_layer(engine, 999999, TextOrigin::Center, 0, 0));
}

TEST(InlineTextEdit, SnapshotsRoundTrip) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const auto id = add_text(engine, "Before");
    auto snap = text_layer_data(engine, id);
    ASSERT_TRUE(snap);
    // Only the text is named in the update; the snapshot taken above still holds "Before", and
    // committing it brings that text back.
    engine.update_text_layer(id, {.text = std::string("After")});
    DocumentTab::commit_text_layer(*snap, engine, id);
    EXPECT_EQ(engine.text_layer_data(id)->text, "Before");
    EXPECT_FALSE(text_layer_data(engine, 999999));
}
