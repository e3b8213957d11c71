// The layer-style messages driven through App::update.
#include "dispatch_fixture.hpp"

#include "panels/layer_styles/effect_kinds.hpp"
#include "rendered_now.hpp"

#include <mesk/ui/subscription.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
namespace st = mesk::protocol::style;
namespace ui = mesk::ui;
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
