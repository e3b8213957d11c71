// Text tool settings and the style of a running edit: the sliders and typed
// inputs, the anchor kept on size and angle changes, the style names and a
// system font loaded on demand.
#include "dispatch_fixture.hpp"

#include "settings/app_settings.hpp"
#include "text/inline_edit.hpp"

#include <mesk/support/log.hpp>
#include <mesk/text/default_font.hpp>
#include <mesk/text/font_catalogue.hpp>

#include <chrono>
#include <cmath>
#include <fstream>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;

namespace {

// An app editing a new text "Anchor" at (60, 50).
App editing() {
    // The canvas has to exist before the tool is chosen and pressed on it. The press at (60, 50)
    // starts the edit, and the insert then goes into that edit.
    App app = app_with_canvas(300, 200);
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 60.0f, 50.0f, 0});
    app.update(msg::InlineTextEditorAction{ui::EditorAction::Insert{"Anchor"}});
    return app;
}

// Needs a running edit that already has its layer, as editing() leaves it. Neither dereference is
// checked here, so calling this on an app without an edit is undefined.
std::uint64_t layer_of(App& app) { return *app.active_tab().text_edit->layer(); }

}  // namespace

// The slider message and the typed message follow different rules. The slider clamps its value and
// rewrites the text field with the result, while the typed message leaves the field exactly as
// typed and changes the size only when the text is accepted.
TEST(TextSettings, SliderValuesAreClampedAndTypedTextsKept) {
    App app = app_with_canvas(64, 64);
    // 250 is above the upper end of 200, so the setting, the field and the saved settings read
    // back below all have to show 200.
    app.update(msg::SetTextSize{250.0f});
    EXPECT_EQ(app.settings.tool_settings.text_size, 200.0f);
    EXPECT_EQ(app.text_size_input, "200");
    EXPECT_EQ(AppSettings::load().tool_settings.text_size, 200.0f);

    // Typed values: accepted ones apply and stay as typed, others only stay in the field.
    struct Case {
        const char* typed;
        float size_after;
    };
    // The rows share one app and build on each other, so size_after for a refused text is the size
    // the last accepted row left. "abc", "3.9" and "12.5px" all keep the 12.5 set before them,
    // then "4" is taken and "nan" keeps 4. Reordering the rows changes the expected sizes.
    for (const Case& c : {Case{"250", 200.0f}, Case{"12.5", 12.5f}, Case{"abc", 12.5f}, Case{"3.9", 12.5f},
                          Case{"12.5px", 12.5f}, Case{"4", 4.0f}, Case{"nan", 4.0f}}) {
        app.update(msg::TextSizeInput{c.typed});
        EXPECT_EQ(app.text_size_input, c.typed);
        EXPECT_EQ(app.settings.tool_settings.text_size, c.size_after) << c.typed;
    }
    // A clamp built on comparisons would let NaN through, since every ordered comparison with it
    // is false. The slider message has to leave the 4 from the table above in place.
    const float nan = std::nanf("");
    app.update(msg::SetTextSize{nan});
    EXPECT_EQ(app.settings.tool_settings.text_size, 4.0f);
}

// Typed angles outside the half turn are refused and not clamped: 180.5 stays in the field while
// the setting keeps -180. The slider message does clamp, so 400 becomes 180 and the field is
// rewritten to match.
TEST(TextSettings, TheAngleInputAcceptsTheHalfTurnAndNoMore) {
    App app = app_with_canvas(64, 64);
    app.update(msg::TextAngleInput{"-180"});
    EXPECT_EQ(app.settings.tool_settings.text_angle, -180.0f);
    EXPECT_EQ(app.text_angle_input, "-180");
    app.update(msg::TextAngleInput{"180.5"});
    EXPECT_EQ(app.settings.tool_settings.text_angle, -180.0f);
    EXPECT_EQ(app.text_angle_input, "180.5");
    app.update(msg::SetTextAngle{400.0f});
    EXPECT_EQ(app.settings.tool_settings.text_angle, 180.0f);
    EXPECT_EQ(app.text_angle_input, "180");
}

// The anchor is the point of the text's box that the chosen origin names. It is measured before
// the changes, and again after the size change and after the angle change.
TEST(TextSettings, SizeAndAngleChangesKeepTheAnchorInPlace) {
    // The centre and two opposite corners are tried because growing or turning the box moves each
    // of them differently when the layer position is not corrected.
    for (const TextOrigin origin : {TextOrigin::Center, TextOrigin::TopLeft, TextOrigin::BottomRight}) {
        App app = editing();
        // The origin is set before the first measurement, so x0 and y0 already belong to it.
        app.update(msg::SetTextOrigin{origin});
        DocumentTab& tab = app.active_tab();
        // The result is dereferenced unchecked, which relies on editing() having made a text layer
        // to measure.
        const auto [id, x0, y0] = *text_layer_box_bounds(tab.engine, origin, *tab.text_edit);
        app.update(msg::SetTextSize{80.0f});
        const auto data = *tab.engine.text_layer_data(id);
        EXPECT_EQ(data.size, 80.0f);
        const auto [id1, x1, y1] = *text_layer_box_bounds(tab.engine, origin, *tab.text_edit);
        EXPECT_NEAR(x1, x0, 0.01f) << int(origin);
        EXPECT_NEAR(y1, y0, 0.01f) << int(origin);
        // The edit follows the layer's new position.
        EXPECT_EQ(tab.text_edit->x, data.x);
        EXPECT_EQ(tab.text_edit->y, data.y);

        // The angle is changed on top of the new size and still compared with the first x0 and y0,
        // so drift from the two steps cannot add up unseen.
        app.update(msg::SetTextAngle{30.0f});
        EXPECT_EQ(tab.engine.text_layer_data(id)->angle, 30.0f);
        const auto [id2, x2, y2] = *text_layer_box_bounds(tab.engine, origin, *tab.text_edit);
        EXPECT_NEAR(x2, x0, 0.01f) << int(origin);
        EXPECT_NEAR(y2, y0, 0.01f) << int(origin);
    }
}

// Style names are matched with their exact case, and a name that does not match selects the
// default instead of keeping the previous value.
TEST(TextSettings, StyleNamesAndStyleWithoutAnEdit) {
    App app = editing();
    const auto id = layer_of(app);
    auto& engine = app.active_tab().engine;
    using mesk::protocol::TextAlignment;
    using mesk::protocol::TextOrientation;
    // The order of the rows matters. "center" follows "Center" and the empty name follows
    // "Justify", so getting Left in those rows shows that the alignment was really reset and not
    // left over from the row before.
    for (const auto& [name, expected] : {std::pair{"Center", TextAlignment::Center}, {"center", TextAlignment::Left},
                                         {"Right", TextAlignment::Right}, {"Justify", TextAlignment::Justify},
                                         {"", TextAlignment::Left}}) {
        app.update(msg::SetTextAlignment{name});
        EXPECT_EQ(engine.text_layer_data(id)->alignment, expected) << name;
    }
    app.update(msg::SetTextOrientation{"Vertical"});
    EXPECT_EQ(engine.text_layer_data(id)->orientation, TextOrientation::Vertical);
    // The layer is Vertical at this point, so the lower-case name has to bring it back to
    // Horizontal.
    app.update(msg::SetTextOrientation{"vertical"});
    EXPECT_EQ(engine.text_layer_data(id)->orientation, TextOrientation::Horizontal);
    app.update(msg::SetTextColor{pack_rgba(1, 2, 3, 255)});
    EXPECT_EQ(mesk::protocol::pack_color(engine.text_layer_data(id)->color), pack_rgba(1, 2, 3, 255));

    // Without an edit nothing is stored anywhere.
    App idle = app_with_canvas(64, 64);
    // This is a copy, not a reference, so it still holds the old values when it is compared after
    // the three messages.
    const ToolSettings before = idle.settings.tool_settings;
    idle.update(msg::SetTextColor{pack_rgba(9, 9, 9, 255)});
    idle.update(msg::SetTextAlignment{"Right"});
    idle.update(msg::SetTextOrientation{"Vertical"});
    EXPECT_EQ(idle.settings.tool_settings, before);
    EXPECT_FALSE(idle.active_tab().text_edit);
}

TEST(TextSettings, AFontTheDocumentLacksIsLoadedFromTheSystemAndUsed) {
    // A system font database holding one family backed by a font file.
    const auto dir = scratch_dir("text-font");
    const auto path = dir / "extra.ttf";
    const auto bytes = mesk::text::default_font_bytes();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the app tries to load it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    App app = editing();
    // The catalogue lists the copied default font under the family "Extra Sans", and that is the
    // name the engine must know it by afterwards.
    app.font_database = std::make_shared<const mesk::text::FontCatalogue>(mesk::text::FontCatalogue::from_faces(
        {mesk::text::FontFace{path.string(), 0, {"Extra Sans"}, true}}));
    auto& engine = app.active_tab().engine;
    // Without this check a font that was already present would make the later has_font pass
    // without any loading.
    ASSERT_FALSE(engine.has_font("Extra Sans"));

    // The capture starts before the first font change and covers both. The check that nothing fell
    // back therefore has to come before "Nowhere Sans" is chosen.
    mesk::log::Capture logs;
    app.update(msg::SetTextFont{"Extra Sans"});
    EXPECT_TRUE(engine.has_font("Extra Sans"));
    EXPECT_EQ(app.settings.tool_settings.text_font, "Extra Sans");
    EXPECT_EQ(engine.text_layer_data(layer_of(app))->font, "Extra Sans");
    EXPECT_FALSE(logs.contains("falling back"));

    // A family found nowhere is still stored; the layer falls back, with a warning.
    app.update(msg::SetTextFont{"Nowhere Sans"});
    EXPECT_EQ(app.settings.tool_settings.text_font, "Nowhere Sans");
    EXPECT_EQ(app.active_tab().text_edit->font, "Nowhere Sans");
    EXPECT_TRUE(logs.contains("Font 'Nowhere Sans' not found; falling back to"));
}

// A family the system lists whose file is no font, or cannot be read: the
// window says so, since the text is then drawn with another font.
TEST(TextSettings, AListedFontThatCannotBeLoadedIsSaidSo) {
    // Two ways of failing are set up: broken.ttf exists but holds plain text, and missing.ttf is
    // listed without ever being written.
    const auto dir = scratch_dir("text-font-broken");
    const auto broken = dir / "broken.ttf";
    std::ofstream(broken, std::ios::binary) << "not a font file";
    App app = editing();
    app.font_database = std::make_shared<const mesk::text::FontCatalogue>(mesk::text::FontCatalogue::from_faces(
        {mesk::text::FontFace{broken.string(), 0, {"Broken Sans"}, true},
         mesk::text::FontFace{(dir / "missing.ttf").string(), 0, {"Gone Sans"}, true}}));
    struct Case {
        const char* family;
        const char* said;
    };
    // The first prefix stops at the opening bracket, which leaves the reason for the unreadable
    // font open. The second spells its reason out in full.
    for (const Case c : {Case{"Broken Sans", "Font Broken Sans could not be loaded ("},
                         Case{"Gone Sans", "Font Gone Sans could not be loaded (its file cannot be read)"}}) {
        SCOPED_TRACE(c.family);
        // Cleared for each row, so that the message checked below comes from this row's font.
        app.status_message.reset();
        app.update(msg::SetTextFont{c.family});
        EXPECT_FALSE(app.active_tab().engine.has_font(c.family));
        ASSERT_TRUE(app.status_message);
        EXPECT_TRUE(app.status_message->text.starts_with(c.said)) << app.status_message->text;
        EXPECT_TRUE(app.status_message->text.ends_with("; the text is drawn with another font"));
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.active_tab().text_edit->font, c.family);  // the choice is kept
    }
    // A family that loads says nothing.
    app.status_message.reset();
    app.update(msg::SetTextFont{"default"});
    EXPECT_FALSE(app.status_message);
}

// Changing the origin leaves the text where it is; it only decides which point later size and
// angle changes hold still.
TEST(TextSettings, OriginAndNewLayerChoiceAreSavedWithoutMovingTheEdit) {
    App app = editing();
    const float x = app.active_tab().text_edit->x;
    app.update(msg::SetTextOrigin{TextOrigin::BottomRight});
    app.update(msg::SetToolApplyToNewLayer{false});
    EXPECT_EQ(app.active_tab().text_edit->x, x);
    // Read back through load(), so the checks cover what was saved and not only what the app holds
    // in memory.
    const AppSettings saved = AppSettings::load();
    EXPECT_EQ(saved.tool_settings.text_origin, TextOrigin::BottomRight);
    EXPECT_FALSE(saved.tool_settings.tool_apply_to_new_layer);
}
