// The layer-style messages driven through App::update.
#include "dispatch_fixture.hpp"

#include "panels/layer_styles/effect_kinds.hpp"
#include "rendered_now.hpp"

#include <mesk/ui/subscription.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
namespace st = mesk::protocol::style;
namespace ef = mesk::protocol::effect;
namespace pr = mesk::protocol;
namespace ui = mesk::ui;
using mesk::protocol::LayerEffect;
using mesk::protocol::LayerStyle;

namespace {

std::uint64_t active_id(App& app) { return *app.active_tab().engine.document.active_layer_id(); }
std::vector<LayerStyle> styles(App& app) { return app.active_tab().engine.layer_styles(active_id(app)); }
mesk::engine_api::LayerStyleLists lists(App& app) {
    return *app.active_tab().engine.layer_style_lists(active_id(app));
}

// Presses Ctrl and a key as the window does: through the key listeners the
// application has installed, with what they give handed to App::update.
void press_command_key(App& app, const char* key) {
    const auto event = ui::Event(ui::keyboard::Event(
        ui::keyboard::KeyPressed{ui::Key::from_character(key), ui::Modifiers{ui::Modifiers::Control}, ""}));
    const ui::Subscription sub = app.subscription();
    for (const auto& recipe : sub.recipes())
        if (const auto* listener = std::get_if<ui::Subscription::Listener>(&recipe.kind))
            if (auto message = listener->on_event(event, ui::Status::Ignored)) app.update(std::move(*message));
}

}  // namespace

TEST(LayerStyleMessages, SwitchingOnEachKindCreatesItsDefaultsAndSwitchingAgainDisables) {
    for (std::uint32_t kind = 0; kind < 10; ++kind) {
        App app = test::app_with_canvas(8, 8);
        EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::ToggleLayerStyle{kind}); }));
        const auto list = styles(app);
        ASSERT_EQ(list.size(), 1u) << kind;
        EXPECT_EQ(list[0], layer_styles::default_entry(kind)) << kind;
        EXPECT_TRUE(app.active_tab().unsaved()) << "panel edits mark the document";
        app.update(msg::ToggleLayerStyle{kind});
        ASSERT_EQ(styles(app).size(), 1u);
        EXPECT_FALSE(styles(app)[0].enabled());
    }
    App app = test::app_with_canvas(8, 8);
    app.update(msg::ToggleLayerStyle{6});
    EXPECT_EQ(std::get<st::ColorOverlay>(styles(app)[0]), (st::ColorOverlay{true, 1.0f, {255, 0, 0, 255}, "Normal"}));
    app.update(msg::ToggleLayerStyle{10});  // no such kind
    EXPECT_EQ(styles(app).size(), 1u);
}

TEST(LayerStyleMessages, EditsChangeTheFirstEntryOfTheirKindOnly) {
    App app = test::app_with_canvas(8, 8);
    auto& layer = app.active_tab().engine.document.layers.at(0);
    st::DropShadow first = std::get<st::DropShadow>(layer_styles::default_entry(0));
    first.enabled = false;
    st::DropShadow second = first;
    second.enabled = true;
    second.distance = 40.0f;
    layer.styles = {first, second};

    app.update(msg::SetLayerStyleNumber{"distance", 0, 9.0f});
    app.update(msg::ToggleLayerStyle{0});
    const auto list = styles(app);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::get<st::DropShadow>(list[0]).distance, 9.0f);
    EXPECT_TRUE(list[0].enabled());
    EXPECT_EQ(list[1], LayerStyle(second));

    // Satin has no blend mode; a kind without an entry is not created by an edit.
    app.update(msg::ToggleLayerStyle{5});
    const auto before = styles(app);
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::SetLayerStyleBlendMode{"Screen", 5}); }));
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::SetLayerStyleNumber{"size", 7, 3.0f}); }));
    EXPECT_EQ(styles(app), before);
}

TEST(LayerStyleMessages, BevelMessagesAndTheColourPickersHsl) {
    App app = test::app_with_canvas(8, 8);
    app.update(msg::ToggleLayerStyle{4});
    app.update(msg::SetLayerStyleNumber{"opacity", 4, 0.5f});
    app.update(msg::SetBevelShadowOpacity{4, 0.25f});
    app.update(msg::SetBevelShadowBlendMode{"Darken", 4});
    app.update(msg::SetBevelText{"technique", "ChiselSoft", 4});
    app.update(msg::SetLayerStyleColor{4, {0, 255, 0, 255}});
    app.style_color_for_shadow = true;
    app.update(msg::SetLayerStyleColor{4, {0, 0, 255, 255}});
    app.update(msg::SetBevelShadowColor{4, {255, 0, 0, 255}});
    const auto b = std::get<st::BevelEmboss>(styles(app)[0]);
    EXPECT_EQ(b.highlight_opacity, 0.5f);
    EXPECT_EQ(b.shadow_opacity, 0.25f);
    EXPECT_EQ(b.shadow_blend_mode, "Darken");
    EXPECT_EQ(b.technique, "ChiselSoft");
    EXPECT_EQ(b.highlight_color, (mesk::protocol::Color{0, 255, 0, 255}));
    EXPECT_EQ(b.shadow_color, (mesk::protocol::Color{255, 0, 0, 255}));
    EXPECT_EQ(app.style_color_hsl, (std::array<float, 3>{0.0f, 1.0f, 0.5f}));
}

TEST(LayerStyleMessages, OkWithoutEditsAndCancelWithoutEditsLeaveTheDocumentAlone) {
    App app = test::app_with_canvas(8, 8);
    app.update(msg::SelectLayerStyleKind{4});
    app.update(msg::OpenLayerStyleDialog{});
    EXPECT_EQ(app.open_dialog, DialogKind::LayerStyle);
    app.update(msg::CancelLayerStyleDialog{});
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_EQ(app.open_dialog, DialogKind::None);

    app.update(msg::OpenLayerStyleDialog{});
    EXPECT_EQ(app.selected_style_kind, 4u);  // reopens on the kind chosen last
    EXPECT_TRUE(test::rendered_now(app, [&] { return app.update(msg::ApplyLayerStyleDialog{}); }));
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_EQ(test::history_size(app), 0u);
    EXPECT_FALSE(app.layer_style_snapshot);
}

// A stroke, then shadow, stroke and overlay in the dialog, OK: one entry, so
// Undo takes the styles away and keeps the stroke, and Redo gives them back.
// From the panel, each switch is an entry of its own.
TEST(LayerStyleMessages, TheDialogsOkAndEachPanelEditAreOneHistoryEntry) {
    App app = test::app_with_canvas(8, 8);
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::FloodFill}});
    test::press(app, 2, 2);
    app.update(msg::CanvasReleased{});
    ASSERT_EQ(test::history_size(app), 1u);
    const auto painted = test::layer_pixels(app);
    app.active_tab().mark_saved();

    app.update(msg::OpenLayerStyleDialog{});
    for (std::uint32_t kind : {0u, 9u, 7u}) app.update(msg::ToggleLayerStyle{kind});
    EXPECT_TRUE(app.active_tab().unsaved()) << "the preview differs from the file";
    EXPECT_EQ(test::history_size(app), 1u);
    app.update(msg::ApplyLayerStyleDialog{});
    ASSERT_EQ(test::history_size(app), 2u);
    EXPECT_EQ(test::last_entry(app), "Layer Style");
    const auto applied = lists(app);
    EXPECT_EQ(applied.styles.size(), 3u);

    app.update(msg::Undo{});
    EXPECT_TRUE(lists(app).styles.empty());
    EXPECT_EQ(test::layer_pixels(app), painted);
    EXPECT_FALSE(app.active_tab().unsaved());
    app.update(msg::Redo{});
    EXPECT_EQ(lists(app), applied);

    app.update(msg::ToggleLayerStyle{6});
    app.update(msg::SetLayerStyleNumber{"opacity", 6, 0.5f});
    EXPECT_EQ(test::history_size(app), 4u);
    app.update(msg::Undo{});
    app.update(msg::Undo{});
    EXPECT_EQ(lists(app), applied);
}

TEST(LayerStyleMessages, CancelGivesBackExactlyTheOpeningListsAndTheFlag) {
    App app = test::app_with_canvas(8, 8);
    auto& layer = app.active_tab().engine.document.layers.at(0);
    st::DropShadow a = std::get<st::DropShadow>(layer_styles::default_entry(0));
    st::DropShadow b = a;
    b.distance = 30.0f;
    layer.styles = {a, b, layer_styles::default_entry(6)};
    const auto opening = lists(app);

    app.update(msg::OpenLayerStyleDialog{});
    app.update(msg::SetLayerStyleNumber{"distance", 0, 1.0f});
    app.update(msg::ToggleLayerStyle{9});
    app.update(msg::ToggleLayerStyle{9});
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::CancelLayerStyleDialog{});
    EXPECT_EQ(lists(app), opening);  // both DropShadow entries, in order
    EXPECT_FALSE(app.active_tab().unsaved());
}

// The dialog's changes are not in the history until OK: Ctrl+Z pressed while
// it is open took back the entry below them, and Cancel then put that
// entry's styles back over its undo (the document marked changed, with no
// step left to take it back), or OK recorded the undone styles as its own
// starting point, so undoing every step no longer led back to the start.
TEST(LayerStyleMessages, UndoKeysWhileTheDialogIsOpenLeaveTheHistoryWhole) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        App app = test::app_with_canvas(8, 8);
        app.update(msg::ToggleLayerStyle{0});  // a drop shadow from the panel: one entry
        ASSERT_EQ(test::history_size(app), 1u);
        app.active_tab().mark_saved();
        const auto saved = lists(app);

        app.update(msg::OpenLayerStyleDialog{});
        app.update(msg::ToggleLayerStyle{9});
        const auto edited = lists(app);
        press_command_key(app, "z");
        press_command_key(app, "y");
        press_command_key(app, "z");
        if (ok) {
            app.update(msg::ApplyLayerStyleDialog{});
            EXPECT_EQ(lists(app), edited);
            EXPECT_TRUE(app.active_tab().unsaved());
            app.update(msg::Undo{});
        } else {
            app.update(msg::CancelLayerStyleDialog{});
        }
        EXPECT_EQ(lists(app), saved);
        EXPECT_FALSE(app.active_tab().unsaved());
        app.update(msg::Undo{});
        EXPECT_TRUE(lists(app).styles.empty()) << "every step undone gives the start";
        EXPECT_TRUE(app.active_tab().unsaved());
    }
}

namespace {

// One effect of each kind as a file gives them, each holding values the Layer
// Style dialog does not show: gradient stops and options, contours, noise,
// the inner glow's source, the pattern's name and phase, the stroke's fill.
std::vector<LayerEffect> stored_effects() {
    const pr::ContourCurve curve{{{0.0f, 0.0f}, {0.3f, 0.8f}, {1.0f, 1.0f}}};
    pr::GradientDef gradient;
    gradient.color_stops = {{0, {255, 0, 0, 255}}, {1500, {0, 255, 0, 255}}, {4096, {0, 0, 255, 255}}};
    gradient.transparency_stops = {{0, 255}, {4096, 128}};
    gradient.midpoint = 50.0f;
    gradient.angle = 90.0f;
    gradient.scale = 100.0f;
    gradient.gradient_type = 1;
    ef::BevelEmboss bevel;
    bevel.enabled = true;
    bevel.style = pr::BevelStyle::OuterBevel;
    bevel.technique = pr::BevelTechnique::ChiselHard;
    bevel.depth = 250.0f;
    bevel.direction = pr::BevelDirection::Down;
    bevel.size = 6.0f;
    bevel.soften = 2.0f;
    bevel.angle = 45.0f;
    bevel.altitude = 40.0f;
    bevel.highlight_blend = "screen";
    bevel.highlight_color = {255, 255, 255, 255};
    bevel.highlight_opacity = 0.6f;
    bevel.shadow_blend = "multiply";
    bevel.shadow_color = {0, 0, 0, 255};
    bevel.shadow_opacity = 0.4f;
    bevel.contour = curve;
    return {
        ef::DropShadow{true, "multiply", {10, 20, 30, 255}, 0.75f, 120.0f, 5.0f, 10.0f, 8.0f, 12.0f, curve},
        ef::InnerShadow{true, "multiply", {10, 20, 30, 255}, 0.75f, 120.0f, 5.0f, 20.0f, 8.0f, 7.0f, curve},
        ef::OuterGlow{true, "screen", {255, 255, 190, 255}, 0.75f, 10.0f, 8.0f, 25.0f, curve},
        ef::InnerGlow{true, "screen", {255, 255, 190, 255}, 0.75f, 10.0f, 8.0f, 25.0f, curve, 1},
        bevel,
        ef::Satin{true, "screen", {40, 0, 80, 255}, 0.5f, 19.0f, 11.0f, 14.0f, true, curve},
        ef::ColorOverlay{true, "normal", {0, 128, 0, 255}, 0.9f},
        ef::GradientOverlay{true, "linear light", 1.0f, 90.0f, 100.0f, gradient, true, false},
        ef::PatternOverlay{true, "normal", 1.0f, 100.0f, "pattern-7", "Bubbles", 3.0f, 4.0f},
        ef::Stroke{
            true, pr::StrokePosition::Center, pr::StrokeFillType::Gradient, "normal", 1.0f, 3.0f, {255, 0, 0, 255}},
    };
}

}  // namespace

// An effect read from a file is listed and edited as a style, which has no
// place for many of its values. An edit used to replace the effect with a
// style built from the list, so a gradient overlay lost its colours (drawn
// black to white from then on and saved so), a contour became linear, and
// so on. Now the effect keeps its record and takes only the edited value.
TEST(LayerStyleMessages, AnEditOfAStoredEffectChangesOnlyTheEditedValue) {
    struct Case {
        std::string name;
        ui::Msg message;
        std::size_t kind;
        std::function<void(LayerEffect&)> expect;
    };
    const auto opacity = [](float v) {
        return [v](LayerEffect& e) {
            std::visit(
                [v](auto& x) {
                    if constexpr (requires { x.opacity; }) x.opacity = v;
                },
                static_cast<LayerEffect::variant&>(e));
        };
    };
    std::vector<Case> cases = {
        {"gradient angle", msg::SetLayerStyleNumber{"angle", 7, 30.0f}, 7,
         [](LayerEffect& e) { std::get<ef::GradientOverlay>(e).angle = 30.0f; }},
        {"gradient scale", msg::SetLayerStyleNumber{"scale", 7, 80.0f}, 7,
         [](LayerEffect& e) { std::get<ef::GradientOverlay>(e).scale = 80.0f; }},
        {"gradient blend", msg::SetLayerStyleBlendMode{"Screen", 7}, 7,
         [](LayerEffect& e) { std::get<ef::GradientOverlay>(e).blend_mode = "screen"; }},
        {"inner shadow choke", msg::SetLayerStyleNumber{"spread", 1, 40.0f}, 1,
         [](LayerEffect& e) { std::get<ef::InnerShadow>(e).choke = 40.0f; }},
        {"inner glow colour", msg::SetLayerStyleColor{3, {1, 2, 3, 255}}, 3,
         [](LayerEffect& e) { std::get<ef::InnerGlow>(e).color = {1, 2, 3, 255}; }},
        {"bevel opacity", msg::SetLayerStyleNumber{"opacity", 4, 0.5f}, 4,
         [](LayerEffect& e) {
             auto& b = std::get<ef::BevelEmboss>(e);
             b.highlight_opacity = b.shadow_opacity = 0.5f;
         }},
        {"bevel technique", msg::SetBevelText{"technique", "ChiselSoft", 4}, 4,
         [](LayerEffect& e) { std::get<ef::BevelEmboss>(e).technique = pr::BevelTechnique::ChiselSoft; }},
        {"bevel contour", msg::SetBevelText{"contour", "Half Round", 4}, 4,
         [](LayerEffect& e) { std::get<ef::BevelEmboss>(e).contour = pr::contour_from_name("Half Round"); }},
        {"bevel shadow mode", msg::SetBevelShadowBlendMode{"Linear Light", 4}, 4,
         [](LayerEffect& e) { std::get<ef::BevelEmboss>(e).shadow_blend = "linear light"; }},
        {"satin size", msg::SetLayerStyleNumber{"size", 5, 20.0f}, 5,
         [](LayerEffect& e) { std::get<ef::Satin>(e).size = 20.0f; }},
        {"pattern scale", msg::SetLayerStyleNumber{"scale", 8, 50.0f}, 8,
         [](LayerEffect& e) { std::get<ef::PatternOverlay>(e).scale = 50.0f; }},
        {"stroke size", msg::SetLayerStyleNumber{"size", 9, 7.0f}, 9,
         [](LayerEffect& e) { std::get<ef::Stroke>(e).size = 7.0f; }},
    };
    for (std::size_t kind = 0; kind < 10; ++kind) {
        cases.push_back({"switch " + std::to_string(kind), msg::ToggleLayerStyle{static_cast<std::uint32_t>(kind)},
                         kind, [](LayerEffect& e) {
                             std::visit([](auto& x) { x.enabled = false; }, static_cast<LayerEffect::variant&>(e));
                         }});
        if (kind != 4)
            cases.push_back({"opacity " + std::to_string(kind), msg::SetLayerStyleNumber{"opacity", kind, 0.25f}, kind,
                             opacity(0.25f)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = test::app_with_canvas(8, 8);
        app.active_tab().engine.document.layers.at(0).effects = stored_effects();
        const auto opening = lists(app);
        auto expected = stored_effects();
        c.expect(expected[c.kind]);

        app.update(ui::Msg(c.message));
        EXPECT_TRUE(lists(app).effects == expected);
        EXPECT_TRUE(lists(app).styles.empty()) << "the effect is not replaced by a style";
        ASSERT_EQ(test::history_size(app), 1u);
        app.update(msg::Undo{});
        EXPECT_TRUE(lists(app) == opening);
    }
}

// The road of a user: a file whose layer has a gradient overlay of its own
// colours, opened, its overlay changed in the Layer Style dialog, OK, saved
// in the same form and opened again: the colours are still there, with the
// new opacity and angle, and Undo gives back the overlay as opened.
TEST(LayerStyleMessages, AnOverlaysGradientFromAFileOutlivesAnEditAndTheNextSave) {
    namespace fs = std::filesystem;
    using Engine = mesk::engine_api::Engine;
    struct Form {
        std::string file;
        std::function<std::expected<void, std::string>(Engine&, const fs::path&)> save;
    };
    const Form forms[] = {
        {"art.psd", [](Engine& e, const fs::path& p) { return e.export_psd(p.string()); }},
        {"art.kra", [](Engine& e, const fs::path& p) { return e.export_kra(p); }},
        {"art.mesk", [](Engine& e, const fs::path& p) { return e.save_native(p); }},
    };
    const auto dir = test::scratch_dir("gradient-overlay-edit");
    const auto overlay_of = [](const Engine& engine) -> std::optional<ef::GradientOverlay> {
        for (const auto& l : engine.document.layers)
            for (const auto& e : l.effects)
                if (const auto* g = std::get_if<ef::GradientOverlay>(&e)) return *g;
        return std::nullopt;
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.file);
        const fs::path source = dir / ("source-" + form.file), edited = dir / ("edited-" + form.file);
        {
            auto engine = Engine::create("art", 16, 16, true);
            const auto id = engine->add_layer_with_pixels("Top", mesk::PixelBytes(16 * 16 * 4, 255), 16, 16);
            for (auto& l : engine->document.layers)
                if (l.id == id) l.effects = {stored_effects()[7]};
            ASSERT_TRUE(form.save(*engine, source));
        }
        App app = test::app_with_canvas(8, 8);
        auto& engine = app.active_tab().engine;
        ASSERT_TRUE(engine.open_file(source));
        const auto opened = overlay_of(engine);
        ASSERT_TRUE(opened);
        ASSERT_EQ(opened->gradient.color_stops.size(), 3u);
        for (const auto& l : engine.document.layers)
            if (!l.effects.empty()) engine.set_active_layer(l.id);
        app.active_tab().mark_saved();
        const auto opening = lists(app);
        const std::size_t steps = test::history_size(app);

        app.update(msg::OpenLayerStyleDialog{});
        app.update(msg::SelectLayerStyleKind{7});
        app.update(msg::SetLayerStyleNumber{"opacity", 7, 0.5f});
        app.update(msg::SetLayerStyleNumber{"angle", 7, 30.0f});
        app.update(msg::ApplyLayerStyleDialog{});
        EXPECT_EQ(test::history_size(app), steps + 1);
        auto expected = *opened;
        expected.opacity = 0.5f;
        expected.angle = 30.0f;
        EXPECT_TRUE(overlay_of(engine) == expected);

        ASSERT_TRUE(form.save(engine, edited));
        auto reopened = Engine::create("x", 1, 1, true);
        ASSERT_TRUE(reopened->open_file(edited));
        const auto read_back = overlay_of(*reopened);
        ASSERT_TRUE(read_back);
        EXPECT_EQ(read_back->gradient.color_stops, opened->gradient.color_stops);
        EXPECT_EQ(read_back->gradient.gradient_type, opened->gradient.gradient_type);
        EXPECT_EQ(read_back->reverse, opened->reverse);
        EXPECT_EQ(read_back->align, opened->align);
        EXPECT_FLOAT_EQ(read_back->opacity, 0.5f);
        EXPECT_FLOAT_EQ(read_back->angle, 30.0f);

        app.update(msg::Undo{});
        EXPECT_TRUE(lists(app) == opening);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

TEST(LayerStyleMessages, CancelRestoresEffectsReadFromAFile) {
    App app = test::app_with_canvas(8, 8);
    const auto path = (std::filesystem::path(MESK_TEST_DATA_DIR) / "../../../../mesk-psd/tests/data/ag_effects.psd")
                          .lexically_normal();
    const auto imported = app.active_tab().engine.import_psd(path.string());
    ASSERT_TRUE(imported) << path << ": " << imported.error();
    // The first layer that carries effects becomes active.
    auto& engine = app.active_tab().engine;
    std::optional<std::uint64_t> with_effects;
    for (const auto& l : engine.document.layers)
        if (!l.effects.empty()) with_effects = l.id;
    ASSERT_TRUE(with_effects);
    engine.set_active_layer(*with_effects);
    app.active_tab().mark_saved();
    const auto opening = lists(app);
    ASSERT_FALSE(opening.effects.empty());

    app.update(msg::OpenLayerStyleDialog{});
    for (std::uint32_t kind = 0; kind < 10; ++kind) app.update(msg::ToggleLayerStyle{kind});
    app.update(msg::SetLayerStyleNumber{"opacity", 0, 0.1f});
    ASSERT_NE(lists(app), opening);
    app.update(msg::CloseDialog{});  // Escape cancels too
    EXPECT_EQ(lists(app), opening);
    EXPECT_TRUE(lists(app).styles.empty() == opening.styles.empty());
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(LayerStyleMessages, CancelAfterItsDocumentClosedWritesNothing) {
    App app = test::app_with_canvas(8, 8);
    app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("b", 8, 8, false), "b",
                                                       std::nullopt, false));
    app.update(msg::OpenLayerStyleDialog{});  // on document 0
    app.update(msg::ToggleLayerStyle{0});
    app.documents.erase(app.documents.begin());
    app.active_document = 0;
    app.update(msg::ToggleLayerStyle{6});
    const auto now = lists(app);
    app.update(msg::CancelLayerStyleDialog{});
    EXPECT_EQ(lists(app), now);
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_EQ(app.open_dialog, DialogKind::None);
}

// A group and an adjustment layer draw no styles: adding or editing one from
// the panel or opening the Layer Style dialog on them is refused with the
// reason in the status bar, and nothing is recorded. (The styles were taken
// and never drawn.)
TEST(LayerStyleMessages, AGroupOrAnAdjustmentLayerRefusesStylesAndSaysWhy) {
    struct Case {
        std::string name;
        std::function<void(App&)> make;
        std::string said;
    };
    const Case cases[] = {
        {"group", [](App& app) { app.update(msg::GroupLayer{active_id(app)}); },
         "A group does not draw layer styles: add them to the layers inside it"},
        {"adjustment layer",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             const auto id =
                 engine.try_add_adjustment_layer("Hue", mesk::protocol::adjustment::HueSaturation{10, 0, 0});
             ASSERT_TRUE(id);
             engine.set_active_layer(*id);
         },
         "An adjustment layer does not draw layer styles: add them to a pixel, text or shape layer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = test::app_with_canvas(8, 8);
        c.make(app);
        const std::size_t steps = test::history_size(app);
        const std::vector<std::function<void()>> tries = {
            [&] { app.update(msg::ToggleLayerStyle{0}); },
            [&] { app.update(msg::SetLayerStyleNumber{"distance", 0, 9.0f}); },
            [&] { app.update(msg::OpenLayerStyleDialog{}); },
        };
        for (const auto& attempt : tries) {
            app.status_message.reset();
            attempt();
            EXPECT_TRUE(styles(app).empty());
            EXPECT_FALSE(app.open_dialog.is_open());
            EXPECT_FALSE(app.layer_style_snapshot);
            ASSERT_TRUE(app.status_message);
            EXPECT_EQ(app.status_message->text, c.said);
            EXPECT_TRUE(app.status_message->warning);
        }
        EXPECT_EQ(test::history_size(app), steps);
    }
}

// A text layer's pixels are held in a box the size of its text. Its outside
// stroke, switched on from the panel, rings the letters whole on the canvas
// instead of stopping at that box, and keeps doing so after the text moves.
TEST(LayerStyleMessages, AStyledTextsStrokeIsNotCutAtItsBox) {
    App app = test::app_with_canvas(200, 120);
    auto& engine = app.active_tab().engine;
    const auto id =
        engine.create_text_layer("Box", "default", 30.0f, 40.0f, 40.0f, 0xFF000000u, 0.0f,
                                 mesk::protocol::TextAlignment::Left, mesk::protocol::TextOrientation::Horizontal, {});
    app.update(msg::SelectLayer{id});
    app.update(msg::ToggleLayerStyle{9});
    app.update(msg::SetLayerStyleNumber{"size", 9, 8.0f});
    const auto red_beyond_the_box = [&] {
        app.active_tab().render_composite_region();
        const auto shown = app.active_tab().composite();
        const auto& layer = engine.document.layers[engine.document.active_layer];
        const auto* text = layer.data.text();
        const auto x0 = static_cast<std::int64_t>(text->offset_x), y0 = static_cast<std::int64_t>(text->offset_y);
        const std::int64_t x1 = x0 + layer.width, y1 = y0 + layer.height;
        // Stroke pixels found left, right, above and below the box.
        std::array<bool, 4> sides{};
        for (std::int64_t y = 0; y < 120; ++y)
            for (std::int64_t x = 0; x < 200; ++x) {
                const auto* p = &shown[static_cast<std::size_t>(y * 200 + x) * 4];
                if (p[0] != 255 || p[1] != 0 || p[2] != 0) continue;
                sides[0] = sides[0] || x < x0;
                sides[1] = sides[1] || x >= x1;
                sides[2] = sides[2] || y < y0;
                sides[3] = sides[3] || y >= y1;
            }
        return sides;
    };
    EXPECT_EQ(red_beyond_the_box(), (std::array<bool, 4>{true, true, true, true}));
    app.update(msg::SelectTool{mesk::protocol::Tool{mesk::protocol::ToolKind::Move}});
    test::press(app, 10.0f, 10.0f);
    test::drag(app, 40.0f, 30.0f);
    app.update(msg::CanvasReleased{});
    ASSERT_EQ(engine.text_layer_data(id)->x, 70.0f);
    EXPECT_EQ(red_beyond_the_box(), (std::array<bool, 4>{true, true, true, true}));
    // What the window shows is what a fresh composite of the document gives.
    const auto shown = app.active_tab().composite();
    engine.invalidate_effect_caches();
    EXPECT_TRUE(engine.composite_full() == shown);
}
