/*
 * Exercises how a layer's editable styles and its list of effects stay consistent while the engine
 * edits them. The tests build a small document, change styles through the engine, then look at
 * both lists, the history and the composited pixels. Setting or removing a style drops imported
 * effects of that kind, and an enabled style with no real effect beside it leaves a disabled drop
 * shadow in the effects as a marker. The setters record no history, so a caller copies both lists,
 * edits, and records the difference once. Later tests carry styles through restoring, saving and
 * loading, and moved shapes.
 */
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/native/records_json.hpp"
#include "mesk/protocol/contour_curve.hpp"
#include "mesk/support/json.hpp"

namespace mesk::engine_api {
namespace {

namespace pr = protocol;
using testing::make_engine;

// At angle 90 and distance 2 the shadow falls two rows straight down, which the pixel checks below
// count on. Full opacity and pure blue let them compare exact bytes.
pr::style::DropShadow shadow_style(bool enabled) {
    pr::style::DropShadow s;
    s.enabled = enabled;
    s.opacity = 1.0f;
    s.angle = 90.0f;
    s.distance = 2.0f;
    s.color = {0, 0, 255, 255};
    s.blend_mode = "Normal";
    return s;
}

pr::style::ColorOverlay overlay_style() {
    pr::style::ColorOverlay s;
    s.enabled = true;
    s.opacity = 1.0f;
    s.color = {255, 0, 0, 255};
    s.blend_mode = "Normal";
    return s;
}

// Both the engine's own test and the disabled flag must hold. For another kind of effect get_if
// gives null, and the check on d stops before it is dereferenced.
bool is_placeholder(const pr::LayerEffect& e) {
    const auto* d = std::get_if<pr::effect::DropShadow>(&e);
    return is_style_placeholder(e) && d && !d->enabled;
}

// The reference points into the document's layer list, so tests call this again after undo or redo
// instead of trusting an older reference. at() throws when there is no layer.
pr::Layer& only_layer(Engine& e) { return e.document.layers.at(0); }

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::protocol {
// Styles print as their native record, so a difference reads as text.
void PrintTo(const LayerStyle& s, std::ostream* os) {
    json::Writer w;
    native::write_layer_style_json(w, s);
    *os << w.take();
}
}  // namespace mesk::protocol

namespace mesk::engine_api {
namespace {

TEST(LayerStyles, ImportedEffectsListAsStylesUntilAStyleOfTheirKindIsSet) {
    Engine e = make_engine();
    pr::Layer& l = only_layer(e);
    // Two shadows that differ in spread, 12 and 40, show which one the listing picks when a kind
    // occurs twice.
    pr::effect::DropShadow imported;
    imported.enabled = true;
    imported.blend_mode = "multiply";
    imported.spread = 12.0f;
    imported.noise = 3.0f;
    pr::effect::DropShadow second = imported;
    second.spread = 40.0f;
    pr::effect::BevelEmboss bevel;
    bevel.contour = pr::ContourCurve{{{0, 0}, {0.5f, 0.6f}, {1, 0}}};
    bevel.technique = pr::BevelTechnique::ChiselSoft;
    l.effects = {imported, second, bevel};

    auto listed = e.layer_styles(l.id);
    ASSERT_EQ(listed.size(), 2u);  // the first effect of a kind wins
    const auto& ds = std::get<pr::style::DropShadow>(listed[0]);
    EXPECT_EQ(ds.spread, 12.0f);
    EXPECT_EQ(ds.blend_mode, "Multiply");  // the label the style editor lists
    const auto& bv = std::get<pr::style::BevelEmboss>(listed[1]);
    EXPECT_EQ(bv.contour, "Cone");
    EXPECT_EQ(bv.technique, "ChiselSoft");
    EXPECT_EQ(bv.style, "InnerBevel");
    // Lowering the middle point's height from 0.6 to 0.5 directly in the effect changes the listed
    // name from "Cone" to "Linear". The name is thus worked out from the points at each listing
    // and not kept from the first one.
    std::get<pr::effect::BevelEmboss>(l.effects[2]).contour->points[1][1] = 0.5f;
    EXPECT_EQ(std::get<pr::style::BevelEmboss>(e.layer_styles(l.id)[1]).contour, "Linear");
    EXPECT_TRUE(e.layer_styles(9999).empty());

    e.set_layer_style(l.id, shadow_style(true));
    ASSERT_EQ(l.styles.size(), 1u);
    ASSERT_EQ(l.effects.size(), 1u);  // both imported shadows went; the bevel keeps the list non-empty
    EXPECT_EQ(l.effects[0].kind(), pr::EffectKind::BevelEmboss);
    // Besides the two lists, an edit has to register the layer in the effect source map, raise the
    // engine's flag for present effects and mark the layer's effects dirty.
    EXPECT_TRUE(EngineInternals::effect_source_map(e).contains(l.id));
    EXPECT_TRUE(EngineInternals::layer_effects_present(e));
    EXPECT_TRUE(l.effects_dirty);
}

TEST(LayerStyles, PlaceholderFollowsTheEnabledStyles) {
    Engine e = make_engine();
    pr::Layer& l = only_layer(e);
    // A disabled style is stored but needs no marker, so the effect list stays empty.
    e.set_layer_style(l.id, shadow_style(false));
    EXPECT_TRUE(l.effects.empty());
    e.set_layer_style(l.id, shadow_style(true));
    ASSERT_EQ(l.effects.size(), 1u);
    EXPECT_TRUE(is_placeholder(l.effects[0]));
    // The second shadow replaced the first, since a layer edited this way keeps one style per
    // kind. Three calls therefore leave two styles: the shadow and the overlay.
    e.set_layer_style(l.id, overlay_style());
    EXPECT_EQ(l.effects.size(), 1u);  // still one placeholder
    EXPECT_EQ(l.styles.size(), 2u);

    // With a real effect entry the placeholder goes.
    pr::effect::Stroke stroke;
    // Pushed past the engine, so the marker and the stroke sit side by side until a later engine
    // call puts the list in order.
    l.effects.push_back(stroke);
    e.remove_layer_style(l.id, 42);  // out of range
    EXPECT_EQ(l.styles.size(), 2u);
    // The number is a style kind, not a position in the layer's list: 0 is the drop shadow, 6 the
    // colour overlay and 9 the stroke. Two styles are held here, yet 6 finds the overlay.
    e.remove_layer_style(l.id, 6);
    ASSERT_EQ(l.effects.size(), 1u);
    EXPECT_EQ(l.effects[0].kind(), pr::EffectKind::Stroke);
    // A kind held only by an imported effect is listed, so it can be removed.
    ASSERT_EQ(e.layer_styles(l.id).size(), 2u);
    // No stroke style exists, only the stroke effect. Removing it would empty the effect list
    // while the shadow is enabled, so the marker has to come back.
    e.remove_layer_style(l.id, 9);
    ASSERT_EQ(l.effects.size(), 1u);
    EXPECT_TRUE(is_placeholder(l.effects[0]));  // the shadow style is still enabled
    ASSERT_EQ(e.layer_styles(l.id).size(), 1u);
    // The placeholder alone is no drop shadow to remove: the shadow style is.
    e.remove_layer_style(l.id, 0);
    EXPECT_TRUE(l.styles.empty());
    EXPECT_TRUE(l.effects.empty());
    // With the last style gone the layer's entry in the source map must go too, the reverse of
    // what setting a style does.
    EXPECT_FALSE(EngineInternals::effect_source_map(e).contains(l.id));
}

TEST(LayerStyles, BatchEditIsOneUndoableEntryAndRendersAfterSync) {
    Engine e = make_engine(8, 8, true);
    pr::Layer& l0 = only_layer(e);
    Bytes px(8 * 8 * 4, 0);
    // A white block fills columns and rows 1 to 3. Its shadow covers rows 3 to 5, so column 2 of
    // row 5 shows shadow alone, while column 2 of row 2 lies inside the block and shows the
    // overlay.
    for (std::uint32_t y = 1; y < 4; ++y)
        for (std::uint32_t x = 1; x < 4; ++x) testing::put_pixel(px, 8, x, y, 0xFFFFFFFFu);
    l0.pixels = px;
    // The id is kept because undo and redo may put other layer contents in place. Later checks
    // look the layer up again instead of using l0.
    const std::uint64_t id = l0.id;
    const auto cursor = e.document.history.cursor();

    // Both lists are copied before the first edit. References would follow the edits and leave
    // nothing to compare when the batch is recorded.
    const auto styles_before = l0.styles;
    const auto effects_before = l0.effects;
    e.set_layer_style(id, shadow_style(true));
    e.set_layer_style(id, overlay_style());
    // The two setters added no entry of their own. This one call compares the copies with the
    // layer's present lists, so the cursor moves by exactly one for two edits.
    e.record_layer_style_edit(id, styles_before, effects_before, "Update layer style");
    EXPECT_EQ(e.document.history.cursor(), cursor + 1);

    // The marker the edit left in `effects` never draws; the real shadow does.
    const auto styled = e.composite_full();
    EXPECT_EQ(styled[(5 * 8 + 2) * 4 + 2], 255);  // blue shadow two rows down
    EXPECT_EQ(styled[(2 * 8 + 2) * 4 + 0], 255);  // red overlay on the layer

    ASSERT_TRUE(e.undo());
    EXPECT_TRUE(only_layer(e).styles.empty());
    EXPECT_TRUE(only_layer(e).effects.empty());
    const auto plain = e.composite_full();
    // Byte 3 of a pixel is its alpha: (5 * 8 + 2) * 4 + 3 = 171. Zero there means the shadow is
    // gone and not merely recoloured.
    EXPECT_EQ(plain[(5 * 8 + 2) * 4 + 3], 0);
    EXPECT_EQ(plain[(2 * 8 + 2) * 4 + 2], 255);  // white again

    ASSERT_TRUE(e.redo());
    EXPECT_EQ(only_layer(e).styles.size(), 2u);
    EXPECT_EQ(e.composite_full(), styled);

    // A batch that changed nothing records nothing.
    const auto c = e.document.history.cursor();
    // The present lists are passed as the earlier state, so there is no difference to store.
    e.record_layer_style_edit(id, only_layer(e).styles, only_layer(e).effects, "Update layer style");
    EXPECT_EQ(e.document.history.cursor(), c);
}

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::engine_api {
namespace {

TEST(LayerStyles, RestoredListsComeBackExactlyWithDuplicatesAndImportedEffects) {
    Engine e = testing::make_engine();
    protocol::Layer& l = e.document.layers.at(0);
    protocol::effect::DropShadow first;
    first.enabled = false;
    first.blend_mode = "multiply";
    protocol::effect::DropShadow second = first;
    second.enabled = true;
    second.spread = 40.0f;
    protocol::style::ColorOverlay overlay;
    overlay.enabled = true;
    overlay.color = {1, 2, 3, 255};
    // The lists are assigned directly because the setter keeps one style per kind and could not
    // produce two equal overlays. Restoring must not tidy such duplicates away.
    l.styles = {overlay, overlay};
    l.effects = {first, second};
    const auto saved = e.layer_style_lists(l.id);
    ASSERT_TRUE(saved);
    const std::size_t history = e.document.history.size();

    protocol::style::DropShadow edited;
    edited.enabled = true;
    e.set_layer_style(l.id, edited);
    e.remove_layer_style(l.id, 6);
    // Guards the test itself: without a real change in between, the comparison after the restore
    // would prove nothing.
    ASSERT_NE(e.layer_style_lists(l.id), saved);

    // Restoring puts back both lists with their order and duplicates. It adds no history entry but
    // does mark the effects dirty, so they are worked out again.
    e.restore_layer_style_lists(l.id, *saved);
    EXPECT_EQ(e.layer_style_lists(l.id), saved);
    EXPECT_EQ(e.document.history.size(), history);
    EXPECT_TRUE(l.effects_dirty);
    // An unknown id gives an empty optional, which differs from a known layer whose lists are
    // empty.
    EXPECT_FALSE(e.layer_style_lists(l.id + 999));
    e.restore_layer_style_lists(l.id + 999, {});  // an unknown layer is left alone
    EXPECT_EQ(e.layer_style_lists(l.id), saved);
}

// The marker is itself a drop shadow effect, so a listing that went by kind alone would return two
// entries here instead of the overlay only.
TEST(LayerStyles, TheHiddenPlaceholderIsNotListedAsADropShadow) {
    Engine e = testing::make_engine();
    protocol::Layer& l = e.document.layers.at(0);
    protocol::style::ColorOverlay overlay;
    overlay.enabled = true;
    e.set_layer_style(l.id, overlay);
    ASSERT_FALSE(l.effects.empty());  // the engine keeps its placeholder effect
    const auto listed = e.layer_styles(l.id);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], protocol::LayerStyle(overlay));
}

// Styles saved as PSD or KRA come back as the same editable styles: every
// setting as set, blend modes named as the editor lists them (they came back
// as the files' "multiply" and "linear light", which the editor's mode list
// did not show as chosen), and the same picture.
TEST(LayerStyles, StylesComeBackEditableFromPsdAndKra) {
    Engine src = make_engine(48, 48, true);
    pr::Layer& l = only_layer(src);
    l.pixels.assign(48 * 48 * 4, 0);
    // The block covers 12 to 35 on both axes of a 48 by 48 image, which leaves 12 clear pixels on
    // each side for the styles that draw outside it.
    for (std::size_t y = 12; y < 36; ++y)
        for (std::size_t x = 12; x < 36; ++x) {
            std::uint8_t* p = &l.pixels[(y * 48 + x) * 4];
            p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
        }
    // The pixels were written straight into the buffer, so the layer is marked dirty by hand.
    l.dirty = true;
    // The pattern overlay below refers to this pattern by "dots", so the document must hold it
    // before anything is drawn.
    src.document.patterns = {{"dots", "Dots", 1, 1, {10, 200, 30, 255}}};
    pr::style::BevelEmboss bevel{true,   150.0f, 6.0f,         60.0f,     40.0f,      0.8f,           0.6f,
                                 "Down", "Emboss", "ChiselHard", 2.0f,    "Screen",   {255, 255, 200, 255},
                                 "Linear Burn", {20, 0, 40, 255}, "Linear"};
    // One style of each kind, in the order of the kind numbers. The loaded list is compared
    // position by position, so this order matters. The inner glow is disabled to show that a
    // switched-off style survives saving with its settings.
    const std::vector<pr::LayerStyle> set = {
        pr::style::DropShadow{true, 0.7f, 30.0f, 6.0f, 10.0f, 4.0f, {10, 20, 200, 255}, "Multiply"},
        pr::style::InnerShadow{true, 0.6f, 45.0f, 3.0f, 20.0f, 5.0f, {200, 20, 10, 255}, "Linear Light"},
        pr::style::OuterGlow{true, 0.5f, 15.0f, 7.0f, {250, 250, 0, 255}, "Screen"},
        pr::style::InnerGlow{false, 0.55f, 12.0f, 6.0f, {0, 250, 250, 255}, "Overlay"},
        bevel,
        pr::style::Satin{true, 0.4f, 25.0f, 9.0f, 8.0f, {90, 0, 90, 255}, true},
        pr::style::ColorOverlay{true, 0.3f, {0, 128, 0, 255}, "Darken"},
        pr::style::GradientOverlay{true, 0.45f, "Soft Light", 33.0f, 80.0f, 0},
        pr::style::PatternOverlay{true, 0.5f, "Normal", 100.0f, "dots"},
        pr::style::Stroke{true, 3.0f, "Outside", 0.9f, {255, 0, 255, 255}, "Difference"},
    };
    for (const auto& s : set) src.set_layer_style(l.id, s);
    const auto drawn = src.composite_full();
    const auto dir = testing::scratch_home();
    ASSERT_TRUE(src.export_psd((dir / "styled.psd").string()));
    ASSERT_TRUE(src.export_kra(dir / "styled.kra"));

    for (const char* name : {"styled.psd", "styled.kra"}) {
        SCOPED_TRACE(name);
        Engine e = make_engine();
        const auto path = dir / name;
        // The two importers take different argument types, a string and a path, so each branch
        // reduces its result to a bool.
        ASSERT_TRUE(path.extension() == ".psd" ? e.import_psd(path.string()).has_value()
                                               : e.import_kra(path).has_value());
        ASSERT_EQ(e.document.layers.size(), 1u);
        const auto listed = e.layer_styles(e.document.layers[0].id);
        ASSERT_EQ(listed.size(), set.size());
        for (std::size_t i = 0; i < set.size(); ++i) EXPECT_EQ(listed[i], set[i]) << "kind " << i;
        // Compares every byte of the picture, so a setting that reads back equal but draws
        // differently still fails.
        EXPECT_EQ(e.composite_full(), drawn);
    }
}

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::engine_api {
namespace {

// A styled shape layer whose square is moved down: its shadow moves with it
// and none stays where the square was, through undo and redo too.
TEST(LayerStyles, AShapeLayersStylesFollowItsShapes) {
    // With the hooks installed, syncing the tiles draws vector layers from their shapes. The layer
    // below starts with blank pixels and depends on that.
    install_vector_text_hooks();
    Engine e = make_engine(16, 16, true);
    pr::shape::Rect square;
    square.x1 = 1, square.y1 = 1, square.x2 = 5, square.y2 = 5;
    square.fill = true, square.fill_color = {255, 255, 255, 255};
    const auto id = e.add_vector_layer("shapes", Bytes(16 * 16 * 4, 0), 16, 16, {}, std::nullopt);
    e.set_vector_shapes(id, {square});
    e.set_layer_style(id, shadow_style(true));
    // Syncs before compositing, since an edit to the shapes reaches the pixels only then. The
    // channels are widened to int so that a failed comparison prints numbers instead of
    // characters.
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        e.sync_dirty_tiles();
        const auto c = e.composite_full();
        const std::size_t i = (std::size_t{y} * 16 + x) * 4;
        return std::array<int, 4>{c[i], c[i + 1], c[i + 2], c[i + 3]};
    };
    using Px = std::array<int, 4>;
    const Px white{255, 255, 255, 255}, shadow{0, 0, 255, 255}, none{0, 0, 0, 0};
    // For top 1 the square fills rows 1 to 4 and its shadow rows 3 to 6, so row 3 is white and row
    // 6 is blue. The other place, from row 8, is then probed at rows 10 and 13 and must be empty.
    // For top 8 the roles swap.
    const auto shows_square_at = [&](std::uint32_t top) {
        EXPECT_EQ(at(3, top + 2), white) << "the square from row " << top;
        EXPECT_EQ(at(3, top + 5), shadow) << "its shadow two rows lower";
        const std::uint32_t other = top == 1 ? 8 : 1;
        EXPECT_EQ(at(3, other + 2), none) << "where the square is not";
        EXPECT_EQ(at(3, other + 5), none) << "nor its shadow";
    };
    shows_square_at(1);
    // A copy of the shapes before the move. The setter replaces the list, and the history entry
    // recorded after it needs the earlier one.
    const auto before = *e.active_layer_vector_shapes();
    square.y1 = 8, square.y2 = 12;
    e.set_vector_shapes(id, {square});
    e.document.record_shape_edit(e.document.active_layer, before, "Move Shape");
    shows_square_at(8);
    ASSERT_TRUE(e.undo());
    shows_square_at(1);
    ASSERT_TRUE(e.redo());
    shows_square_at(8);
}

}  // namespace
}  // namespace mesk::engine_api
