// The canvas tools beyond the brush stroke: retouching, the Recolor session,
// the clone stamp, the brush resize, tool choice, what the tools hand to the
// engine, and how a new selection combines with the one before.
#include "rgba_pixels.hpp"
#include "test_support.hpp"

#include "app/status.hpp"
#include "files/brush_import.hpp"
#include "painting/clone_stamp_messages.hpp"
#include "painting/red_eye_tool.hpp"
#include "panels/canvas/canvas_view.hpp"
#include "panels/canvas/input.hpp"

#include <mesk/brush_engine/preset_catalogues.hpp>
#include <mesk/protocol/layer_id.hpp>

#include <cmath>
#include <functional>
#include <thread>

using namespace mesk::ordra_gui;
using namespace std::chrono_literals;
using mesk::engine_api::CloneStampError;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;

namespace {

using test::drag;
using test::press;
using test::solid;

constexpr std::uint32_t W = 64, H = 48;

App boot(std::optional<std::filesystem::path> file = std::nullopt) {
    return std::move(App::create(std::move(file), std::nullopt).first);
}

// The 64 x 48 fixture picture, its pixels replaced by one colour.
App boot_filled(std::array<std::uint8_t, 4> rgba) {
    App app = boot(test::write_png(test::scratch_dir("tools") / "picture.png", W, H));
    canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
    mesk::PixelBytes px(std::size_t(W) * H * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::copy(rgba.begin(), rgba.end(), px.begin() + std::ptrdiff_t(i));
    app.active_tab().engine.set_active_layer_pixels(std::move(px));
    app.active_tab().render_composite_region();
    return app;
}

const mesk::PixelBytes& pixels_of(App& app) { return app.active_tab().engine.document.layers[0].pixels; }
std::size_t history_size(App& app) { return app.active_tab().engine.document.history.size(); }
std::string last_entry(App& app) {
    const auto& h = app.active_tab().engine.document.history;
    return h.size() ? h.entry(h.size() - 1).name() : std::string();
}

void select(App& app, ToolKind kind) { app.update(msg::SelectTool{Tool{kind}}); }

// --- retouching ---------------------------------------------------------------

using Pixels = std::vector<std::uint8_t>;

TEST(Retouch, RedEyeTreatsOnlyClearlyRedPixels) {
    struct Case {
        std::array<std::uint8_t, 4> colour;
        bool treated;
    };
    const Case cases[] = {
        {{200, 90, 90, 255}, true},    // 200 > 1.2 x 90
        {{120, 110, 100, 255}, false}, // 120 <= 1.2 x 105
        {{40, 0, 0, 255}, false},      // red must exceed 40
        {{200, 90, 90, 0}, false},     // transparent pixels are left alone
    };
    for (const Case& c : cases) {
        Pixels p = solid(9, 9, c.colour);
        EXPECT_EQ(red_eye_tool::remove_red_eye(p, std::nullopt, 9, 9, 4, 4, 8, 1.0f, 0.2f), c.treated);
        if (!c.treated) {
            EXPECT_EQ(p, solid(9, 9, c.colour));
        }
    }
    // At the centre the weight is full: red becomes 0.9 x min(mean of green and blue, red / 2).
    Pixels p = solid(9, 9, {200, 90, 90, 255});
    red_eye_tool::remove_red_eye(p, std::nullopt, 9, 9, 4, 4, 8, 1.0f, 0.2f);
    const std::size_t centre = (4 * 9 + 4) * 4;
    EXPECT_EQ(p[centre], 81);
    EXPECT_EQ(p[centre + 1], 90);
    EXPECT_EQ(p[centre + 3], 255);
}

TEST(Retouch, SpotTakesTheRingAverageInsideTheMask) {
    // A dark spot in a light field: the spot takes the ring's colour.
    Pixels p = solid(21, 21, {200, 200, 200, 255});
    const std::size_t centre = (10 * 21 + 10) * 4;
    p[centre] = p[centre + 1] = p[centre + 2] = 0;
    EXPECT_TRUE(red_eye_tool::remove_spot(p, std::nullopt, 21, 21, 10, 10, 4, 1.0f));
    EXPECT_EQ(p[centre], 200);

    // An all-zero mask paints nothing, though the ring is still measured.
    Pixels q = solid(21, 21, {200, 200, 200, 255});
    q[centre] = 0;
    EXPECT_FALSE(red_eye_tool::remove_spot(q, std::vector<std::uint8_t>(21 * 21, 0), 21, 21, 10, 10, 4, 1.0f));
    EXPECT_EQ(q[centre], 0);

    // A ring wholly outside the picture: nothing to average.
    Pixels r = solid(4, 4, {10, 10, 10, 255});
    EXPECT_FALSE(red_eye_tool::remove_spot(r, std::nullopt, 4, 4, -100, -100, 4, 1.0f));
    // Size 1 still works on a disc of radius 1; degenerate input changes nothing.
    Pixels s = solid(5, 5, {200, 200, 200, 255});
    s[(2 * 5 + 2) * 4] = 0;
    EXPECT_TRUE(red_eye_tool::remove_spot(s, std::nullopt, 5, 5, 2, 2, 1, 1.0f));
    EXPECT_FALSE(red_eye_tool::remove_spot(s, std::nullopt, 5, 5, 2, 2, 0, 1.0f));
    EXPECT_FALSE(red_eye_tool::remove_red_eye(s, std::nullopt, 0, 5, 2, 2, 4, 1.0f, 0.5f));
}

TEST(Retouch, SpotAtTheEdgeAveragesOnlyTheRingInsideThePicture) {
    // A click on the corner (0, 0) with size 4: r = 2, outer radius 3. Of
    // the ring (4 < d^2 <= 9) only (3,0), (2,1), (1,2), (2,2) and (0,3) lie
    // inside; they hold 100, everything else 0. Full weight at the centre
    // gives their average, not a sum spread over the cells outside.
    Pixels p = solid(6, 6, {0, 0, 0, 0});
    for (auto [x, y] : {std::pair{3, 0}, {2, 1}, {1, 2}, {2, 2}, {0, 3}}) {
        const std::size_t i = (std::size_t(y) * 6 + std::size_t(x)) * 4;
        std::fill_n(p.begin() + std::ptrdiff_t(i), 4, std::uint8_t(100));
    }
    EXPECT_TRUE(red_eye_tool::remove_spot(p, std::nullopt, 6, 6, 0, 0, 4, 1.0f));
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin(), p.begin() + 4), (std::vector<std::uint8_t>{100, 100, 100, 100}));
    // Halfway out (d = 1 of r = 2) the weight is 0.5: a clear pixel takes
    // half the alpha and the whole colour, not a colour darkened towards the
    // black it hid.
    EXPECT_EQ(p[4], 100);
    EXPECT_EQ(p[7], 50);
}

TEST(Retouch, SpotBesideClearPixelsTakesTheColourOfThePaintedOnes) {
    // White paint on the right half, clear pixels hiding black on the left;
    // a dark spot on the edge takes white, as much of it as the ring holds,
    // never a grey mixed from the colour no one sees.
    Pixels p = solid(21, 21, {0, 0, 0, 0});
    for (std::size_t y = 0; y < 21; ++y)
        for (std::size_t x = 10; x < 21; ++x) std::fill_n(p.begin() + std::ptrdiff_t((y * 21 + x) * 4), 4, 255);
    const std::size_t centre = (10 * 21 + 10) * 4;
    std::fill_n(p.begin() + std::ptrdiff_t(centre), 3, 0);
    EXPECT_TRUE(red_eye_tool::remove_spot(p, std::nullopt, 21, 21, 10, 10, 8, 1.0f));
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + std::ptrdiff_t(centre), p.begin() + std::ptrdiff_t(centre) + 3),
              (std::vector<std::uint8_t>{255, 255, 255}));
    EXPECT_GT(p[centre + 3], 100);
    EXPECT_LT(p[centre + 3], 160);
    // The painted pixels inside the disc stay white.
    const std::size_t beside = (10 * 21 + 12) * 4;
    EXPECT_EQ(p[beside], 255);
}

TEST(Retouch, StrengthAboveOneOvershootsAndIsClamped) {
    // Spot: at the centre 3 x 200 - 2 x 0 = 600 is clamped to 255 (no wrap to 88).
    Pixels p = solid(21, 21, {200, 200, 200, 255});
    const std::size_t centre = (10 * 21 + 10) * 4;
    p[centre] = 0;
    EXPECT_TRUE(red_eye_tool::remove_spot(p, std::nullopt, 21, 21, 10, 10, 4, 3.0f));
    EXPECT_EQ(p[centre], 255);
    EXPECT_EQ(p[centre + 1], 200);
    // Red-eye: at the centre 0.9 x 90 x 2 - 200 = -38 is clamped to 0; green
    // and blue 90 x (1 - 2) + 90 x 2 stay 90.
    Pixels q = solid(9, 9, {200, 90, 90, 255});
    EXPECT_TRUE(red_eye_tool::remove_red_eye(q, std::nullopt, 9, 9, 4, 4, 8, 2.0f, 0.2f));
    const std::size_t middle = (4 * 9 + 4) * 4;
    EXPECT_EQ(q[middle], 0);
    EXPECT_EQ(q[middle + 1], 90);
    EXPECT_EQ(q[middle + 2], 90);
}

TEST(RetouchTools, APressAndItsDragAreOneEntryRecordedAtTheRelease) {
    App app = boot_filled({200, 90, 90, 255});
    select(app, ToolKind::RedEyeRemoval);
    EXPECT_EQ(app.tool_state.brush.size, app.settings.tool_settings.red_eye_size);
    const std::size_t entries = history_size(app);
    press(app, 10, 10);
    EXPECT_TRUE(app.tool_state.stroke_active);
    drag(app, 30, 10);
    EXPECT_LT(pixels_of(app)[(10 * W + 30) * 4], 200);
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.tool_state.stroke_active);
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Red-eye Removal");
    // Undo takes back the press and the drag together.
    app.update(msg::Undo{});
    EXPECT_EQ(pixels_of(app)[(10 * W + 10) * 4], 200);
    EXPECT_EQ(pixels_of(app)[(10 * W + 30) * 4], 200);

    // Nothing red enough: no entry, no drag.
    App grey = boot_filled({100, 100, 100, 255});
    select(grey, ToolKind::RedEyeRemoval);
    const std::size_t before = history_size(grey);
    press(grey, 10, 10);
    EXPECT_EQ(history_size(grey), before);
    EXPECT_FALSE(grey.tool_state.stroke_active);
}

// A red-eye or spot drag cut short before its release (another tool chosen,
// another document made active, Undo pressed) is still one entry: the change
// is never left on the layer unrecorded, and Undo takes it back without
// bringing back what an earlier Undo took away.
TEST(RetouchTools, ADragCutShortIsRecordedBeforeTheNextStep) {
    enum class Cut { Tool, Document, Undo };
    for (const ToolKind tool : {ToolKind::RedEyeRemoval, ToolKind::SpotRemoval})
        for (const Cut cut : {Cut::Tool, Cut::Document, Cut::Undo}) {
            SCOPED_TRACE(::testing::Message() << mesk::protocol::tool_name(Tool{tool}) << ", cut " << int(cut));
            App app = boot_filled({200, 90, 90, 255});
            app.update(msg::NewDocument{16, 16});
            app.update(msg::SwitchDocument{0});
            auto& px = app.active_tab().engine.document.layers[0].pixels;
            // White dots in the red for the spot removal to take out.
            for (const std::size_t x : {10u, 11u, 30u, 31u}) std::fill_n(px.begin() + (10 * W + x) * 4, 3, 255);
            app.active_tab().engine.set_active_layer_pixels(px);
            app.update(msg::SelectTool{Tool{ToolKind::Brush}});
            press(app, 40, 40);
            drag(app, 50, 40);
            app.update(msg::CanvasReleased{});
            while (app.active_tab().engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
            const std::size_t entries = history_size(app);
            const mesk::PixelBytes painted = pixels_of(app);
            app.active_tab().mark_saved();

            select(app, tool);
            press(app, 10, 10);
            drag(app, 30, 10);
            ASSERT_FALSE(pixels_of(app) == painted);
            switch (cut) {
                case Cut::Tool: select(app, ToolKind::Move); break;
                case Cut::Document: app.update(msg::SwitchDocument{1}); break;
                case Cut::Undo: app.update(msg::Undo{}); break;
            }
            drag(app, 35, 10);
            app.update(msg::CanvasReleased{});
            if (cut == Cut::Document) app.update(msg::SwitchDocument{0});
            if (cut == Cut::Undo) {
                // The Undo took back the retouch, and only the retouch.
                EXPECT_TRUE(pixels_of(app) == painted);
                EXPECT_EQ(history_size(app), entries + 1);
                EXPECT_FALSE(app.active_tab().unsaved());
                continue;
            }
            EXPECT_EQ(history_size(app), entries + 1);
            EXPECT_EQ(last_entry(app), tool == ToolKind::RedEyeRemoval ? "Red-eye Removal" : "Spot Removal");
            EXPECT_TRUE(app.active_tab().unsaved());
            app.update(msg::Undo{});
            EXPECT_TRUE(pixels_of(app) == painted);
        }
}

// A text layer is drawn again from its text at the next undo or redo, and a
// vector layer from its shapes: a retouch there would be lost, so the press
// says why and changes nothing.
TEST(RetouchTools, ATextOrVectorLayerRefusesTheRetouch) {
    App app = boot_filled({200, 90, 90, 255});
    app.set_primary_color(pack_rgba(220, 30, 30, 255));
    select(app, ToolKind::Text);
    press(app, 4, 4);
    app.update(msg::CanvasReleased{});
    app.update(msg::InlineTextEditorAction{mesk::ui::EditorAction::Insert{"Hi"}});
    app.update(msg::AcceptTextEdit{});
    auto& engine = app.active_tab().engine;
    const std::uint64_t text = engine.document.active_layer_id().value_or(0);
    const std::uint64_t shapes =
        engine.add_vector_layer("Shapes", mesk::PixelBytes(std::size_t(W) * H * 4, 0), W, H, {}, std::nullopt);
    engine.set_vector_shapes(shapes, {mesk::protocol::shape::Rect{.x1 = 2,
                                                                  .y1 = 2,
                                                                  .x2 = 30,
                                                                  .y2 = 20,
                                                                  .stroke = 2,
                                                                  .color = {220, 30, 30, 255},
                                                                  .fill_color = {220, 30, 30, 255},
                                                                  .fill = true}});
    const std::size_t entries = history_size(app);
    for (const auto& [id, why] : {std::pair{text, std::string("text")}, std::pair{shapes, std::string("shapes")}}) {
        engine.set_active_layer(id);
        const auto& layer = engine.document.layers[engine.document.active_layer];
        const mesk::PixelBytes before = layer.pixels;
        for (const ToolKind tool : {ToolKind::SpotRemoval, ToolKind::RedEyeRemoval}) {
            SCOPED_TRACE(mesk::protocol::tool_name(Tool{tool}) + " on " + why);
            app.status_message.reset();
            select(app, tool);
            press(app, 8, 8);
            drag(app, 14, 8);
            app.update(msg::CanvasReleased{});
            EXPECT_EQ(layer.pixels, before);
            ASSERT_TRUE(app.status_message);
            EXPECT_TRUE(app.status_message->warning);
            EXPECT_EQ(app.status_message->text,
                      "This tool cannot work on \"" + layer.name + "\": it is drawn from its " + why);
        }
    }
    EXPECT_EQ(history_size(app), entries);
}

// --- Recolor ------------------------------------------------------------------

// A red picture with the Recolor tool chosen.
App recolor_app() {
    App app = boot_filled({200, 40, 40, 255});
    select(app, ToolKind::Recolor);
    return app;
}

TEST(RecolorTool, AStrokeBecomesOneRecolorEntry) {
    App app = recolor_app();
    app.primary_color = pack_rgba(40, 40, 200, 255);
    const std::size_t entries = history_size(app);
    press(app, 20, 20);
    ASSERT_TRUE(app.recolor_session);
    EXPECT_TRUE(app.tool_state.stroke_active);
    drag(app, 30, 20);
    drag(app, 40, 20);
    app.update(msg::RenderTick{});  // shows the pending preview
    EXPECT_FALSE(app.recolor_preview_pending);
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.tool_state.stroke_active);
    EXPECT_FALSE(app.recolor_session);
    ASSERT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Recolor");
    const std::size_t i = (20 * W + 30) * 4;
    EXPECT_GT(pixels_of(app)[i + 2], pixels_of(app)[i]);  // now bluer than red
    app.update(msg::Undo{});
    EXPECT_EQ(pixels_of(app)[i], 200);
}

TEST(RecolorTool, UndoDuringAStrokeDropsTheSessionUnrecorded) {
    App app = recolor_app();
    app.primary_color = pack_rgba(40, 40, 200, 255);
    const std::size_t entries = history_size(app);
    press(app, 20, 20);
    app.update(msg::Undo{});
    EXPECT_FALSE(app.recolor_session);
    EXPECT_LE(history_size(app), entries);
    EXPECT_NE(last_entry(app), "Recolor");
}

TEST(RecolorTool, AltPicksTheSourceAndFloodModeRecoloursAtOnce) {
    App app = recolor_app();
    press(app, 5, 5, kModAlt);
    ASSERT_TRUE(app.recolor_source);
    EXPECT_EQ(app.recolor_source->rgba[0], 200);
    EXPECT_FALSE(app.tool_state.stroke_active);
    press(app, 500, 5, kModAlt);  // outside the picture: the source stays
    EXPECT_TRUE(app.recolor_source);

    app.settings.tool_settings.recolor_mode = 1;
    app.primary_color = pack_rgba(40, 200, 40, 255);
    const std::size_t entries = history_size(app);
    press(app, 30, 30);
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Flood Recolor");
    EXPECT_GT(pixels_of(app)[(30 * W + 30) * 4 + 1], pixels_of(app)[(30 * W + 30) * 4]);
}

// A press of the fill tools beside the picture has no pixel to start from:
// the Flood Fill and the Recolor tool's flood mode leave the layer and the
// history alone on every side, not fill from the nearest edge.
TEST(FillTools, APressBesideThePictureFillsNothing) {
    struct Case {
        ToolKind tool;
        std::uint32_t recolor_mode;
    };
    for (const Case c : {Case{ToolKind::FloodFill, 0}, Case{ToolKind::Recolor, 1}})
        for (const auto& [x, y] :
             {std::pair{-3.0f, 20.0f}, {20.0f, -0.5f}, {float(W) + 2.0f, 20.0f}, {20.0f, float(H)}}) {
            SCOPED_TRACE(::testing::Message() << mesk::protocol::tool_name(Tool{c.tool}) << " at " << x << ", " << y);
            App app = boot_filled({200, 40, 40, 255});
            app.settings.tool_settings.recolor_mode = c.recolor_mode;
            app.primary_color = pack_rgba(40, 200, 40, 255);
            select(app, c.tool);
            const auto before = pixels_of(app);
            const std::size_t entries = history_size(app);
            press(app, x, y);
            app.update(msg::CanvasReleased{});
            EXPECT_TRUE(pixels_of(app) == before);
            EXPECT_EQ(history_size(app), entries);
            // The same tool pressed on the picture does fill.
            press(app, 20, 20);
            app.update(msg::CanvasReleased{});
            EXPECT_FALSE(pixels_of(app) == before);
            EXPECT_EQ(history_size(app), entries + 1);
        }
}

TEST(RecolorTool, MaskEditingShowsTheNotice) {
    App app = recolor_app();
    app.active_tab().engine.set_editing_mask(true);
    press(app, 10, 10);
    EXPECT_EQ(app.tool_notice, "Recolor is unavailable while MASK EDITING is active");
    EXPECT_FALSE(app.recolor_session);
}

// --- Clone stamp --------------------------------------------------------------

TEST(CloneTool, ErrorsSourceStrokeAndThePollAfterTheRelease) {
    App app = boot(test::write_png(test::scratch_dir("clone") / "picture.png", W, H));
    canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
    select(app, ToolKind::CloneStamp);
    EXPECT_EQ(app.tool_state.brush.size, app.settings.tool_settings.clone_size);
    press(app, 30, 20);
    EXPECT_EQ(app.clone_message, "Select a source before painting");
    EXPECT_FALSE(app.tool_state.stroke_active);

    // Ctrl+Alt picks the source; the next press paints from it.
    press(app, 10, 10, kModControl | kModAlt);
    EXPECT_FALSE(app.tool_state.stroke_active);
    const auto before = pixels_of(app);
    const std::size_t entries = history_size(app);
    press(app, 40, 30);
    EXPECT_TRUE(app.tool_state.stroke_active);
    EXPECT_FALSE(app.clone_message);
    drag(app, 44, 30);
    ui::Task release = app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.tool_state.stroke_active);
    ASSERT_EQ(release.entries().size(), 1u);
    auto* poll = std::get_if<ui::Task::Delayed>(&release.entries()[0].action);
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->delay, 8ms);
    EXPECT_TRUE(test::message_of(poll->message)->as<msg::PollFinishedStrokes>());
    EXPECT_NE(pixels_of(app), before);
    EXPECT_TRUE(mesk::eventually([&] {
        app.update(msg::PollFinishedStrokes{});
        return history_size(app) != entries;
    }));
    EXPECT_EQ(history_size(app), entries + 1);

    // Leaving the tool disarms a pending source pick.
    app.clone_pick_armed = true;
    select(app, ToolKind::Brush);
    EXPECT_FALSE(app.clone_pick_armed);
}

// The status line's texts are checked with the settings section's view.
TEST(CloneTool, ErrorMessages) {
    using E = CloneStampError;
    EXPECT_EQ(clone_stamp::error_message(E::SourceOutsideCanvas), "Source point is outside the canvas");
    EXPECT_EQ(clone_stamp::error_message(E::EngineFailure, 3), "Engine library failure (code 3)");
    EXPECT_EQ(clone_stamp::error_message(E::Ok), "Select a source before painting");
}

// --- brush resize, blocked input, tool choice --------------------------------

TEST(BrushResize, ShiftDragSetsTheToolSizeAndTheReleaseKeepsIt) {
    App app = boot_filled({255, 255, 255, 255});
    select(app, ToolKind::Spray);
    app.tool_state.brush.size = 20;
    const auto before = pixels_of(app);
    press(app, 100, 10, kModShift);
    app.modifiers = kModShift;
    drag(app, 150, 10);
    EXPECT_EQ(app.tool_state.brush.size, 70.0f);
    EXPECT_EQ(app.settings.tool_settings.spray_radius, 70.0f);
    drag(app, -1000, 10);
    EXPECT_EQ(app.tool_state.brush.size, 1.0f);
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.tool_state.resizing_brush);
    EXPECT_FALSE(app.tool_state.stroke_active);
    EXPECT_EQ(app.settings.tool_settings.last_active_tool, "Spray");
    EXPECT_EQ(pixels_of(app), before);  // a resize paints nothing
}

TEST(CanvasInput, ATonePreviewDialogBlocksTheCanvas) {
    App app = boot_filled({255, 255, 255, 255});
    app.open_dialog = DialogKind::BrightnessContrast;
    press(app, 10, 10);
    drag(app, 20, 10);
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.last_pointer_pixel);
    EXPECT_FALSE(app.tool_state.stroke_active);
    // The tool stays while the dialog is open.
    select(app, ToolKind::Pen);
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Brush);
}

TEST(ToolChoice, ToolsWithTheirOwnSizeHandItToTheBrush) {
    App app = boot();
    app.tool_state.brush.size = 13;
    select(app, ToolKind::Eraser);
    EXPECT_EQ(app.tool_state.brush.size, 13.0f);
    // The Pen paints at its own size, which the size controls then show.
    app.settings.tool_settings.pen_size = 3;
    select(app, ToolKind::Pen);
    EXPECT_EQ(app.tool_state.brush.size, 3.0f);
    select(app, ToolKind::Eraser);
    EXPECT_EQ(app.tool_state.brush.size, 13.0f);
    app.settings.tool_settings.spray_radius = 33;
    select(app, ToolKind::Spray);
    EXPECT_EQ(app.tool_state.brush.size, 33.0f);
    EXPECT_EQ(app.settings.tool_settings.last_active_tool, "Spray");
    // The group click takes the group's remembered tool and its size.
    app.settings.tool_settings.spot_size = 17;
    app.group_tool_choice[19] = 1;
    app.update(msg::SelectToolGroup{Tool{ToolKind::Brush}, 19});
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::SpotRemoval);
    EXPECT_EQ(app.tool_state.brush.size, 17.0f);
}

// --- what the tools hand to the engine ----------------------------------------

TEST(BrushSync, EachToolWritesItsBrush) {
    App app = boot();
    auto& brush = app.active_tab().engine.brush;
    app.settings.tool_settings.pen_size = 0.3f;
    select(app, ToolKind::Pen);
    app.sync_brush_to_document();
    EXPECT_EQ(brush.size, 1.0f);
    EXPECT_EQ(brush.spacing, 0.05f);
    EXPECT_EQ(brush.brush_type, 0u);

    app.settings.tool_settings.spray_radius = 40;
    select(app, ToolKind::Spray);
    app.sync_brush_to_document();
    EXPECT_EQ(brush.size, 40.0f);
    EXPECT_EQ(brush.spacing, 0.5f);
    EXPECT_EQ(brush.brush_type, 7u);

    select(app, ToolKind::Brush);
    app.tool_state.brush.wetness_deposit = 0.5f;
    app.tool_state.brush_type = BrushType{12};  // Charcoal keeps no wetness
    app.sync_brush_to_document();
    EXPECT_EQ(brush.wetness_deposit, 0.0f);
    app.tool_state.brush_type = BrushType{24};  // wet paint does
    app.sync_brush_to_document();
    EXPECT_EQ(brush.wetness_deposit, 0.5f);

    app.tool_state.brush.time_enabled = false;
    app.tool_state.brush_cyclic_color = true;
    app.tool_state.brush_cyclic_speed = 9;
    app.sync_brush_to_document();
    EXPECT_TRUE(brush.time_enabled);
    EXPECT_TRUE(app.active_tab().engine.rainbow_enabled);
    EXPECT_EQ(app.active_tab().engine.rainbow_hue_step, 5.0f);
}

// With a preset chosen, the brush controls still reach the stroke: the
// preset gives its starting values, not values the controls cannot change.
TEST(BrushSync, ThePresetsValuesGiveWayToTheControls) {
    App app = boot();
    mesk::brush_engine::BrushPreset ink;
    for (const auto& preset : mesk::brush_engine::builtin_ink_presets())
        if (preset.tip.angle != 0.0f) ink = preset;
    ASSERT_NE(ink.tip.angle, 0.0f);
    app.update(msg::SelectBrushPreset{ink});
    app.sync_brush_to_document();
    auto& brush = app.active_tab().engine.brush;
    EXPECT_FLOAT_EQ(brush.angle, ink.tip.angle);
    app.update(msg::SetBrushAngle{0.25f});
    app.update(msg::SetBrushColorVariant{!ink.tip.color_variant});
    app.update(msg::SetBrushVariantAmount{0.5f});
    app.sync_brush_to_document();
    EXPECT_FLOAT_EQ(brush.angle, 0.25f);
    EXPECT_EQ(brush.color_variant, !ink.tip.color_variant);
    EXPECT_FLOAT_EQ(brush.variant_amount, 0.5f);
}

// A preset whose tip is larger than the Size control reaches (an imported
// brush set's 1024 px tip) gives the largest size the control and a restart
// keep, not a size the slider cannot show.
TEST(BrushSync, APresetsSizeIsHeldToTheSizeControl) {
    App app = boot();
    mesk::brush_engine::BrushPreset big = mesk::brush_engine::builtin_ink_presets().at(0);
    for (const float size : {1024.0f, 0.25f}) {
        big.tip.size = size;
        app.update(msg::SelectBrushPreset{big});
        EXPECT_FLOAT_EQ(app.tool_state.brush.size, std::clamp(size, 1.0f, 500.0f));
        EXPECT_FLOAT_EQ(app.settings.tool_settings.brush.size, app.tool_state.brush.size);
    }
}

// A brush set's sampled brush twice as wide as it is high, imported and
// chosen, paints a mark of that shape: a press lays one dab as wide as the
// brush and half as high, not a square.
TEST(BrushImport, AnImportedWideBrushPaintsAsWideAsItIs) {
    std::vector<std::uint8_t> data;
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(std::uint8_t(v >> shift));
    };
    for (char c : std::string_view("8BIMsamp")) data.push_back(std::uint8_t(c));
    be32(40);
    for (std::uint32_t v : {0u, 0u, 4u, 8u}) be32(v);                         // top, left, bottom, right: 8 x 4
    for (std::uint8_t b : {0x00, 0x08, 0x01, 0xE1, 0xFF}) data.push_back(b);  // depth 8, PackBits, 32 x 255
    data.resize(12 + 40, 0);
    const auto file = test::scratch_dir("abr") / "Wide Set.abr";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));

    App app = boot_filled({0, 0, 0, 0});
    app.update(msg::BrushImportResult{files::import_brush_file(file, "Wide Set.abr")});
    ASSERT_EQ(app.tool_state.custom_brushes.size(), 1u);
    app.update(msg::SelectBrushPreset{app.tool_state.custom_brushes.back()});
    app.update(msg::SetToolSize{16});
    app.update(msg::SetBrushOpacity{1.0f});
    app.primary_color = pack_rgba(0, 0, 255, 255);
    press(app, 32, 24);
    app.update(msg::CanvasReleased{});
    EXPECT_TRUE(mesk::eventually([&] {
        app.update(msg::PollFinishedStrokes{});
        return history_size(app) == 1;
    }));
    std::uint32_t x0 = W, x1 = 0, y0 = H, y1 = 0;
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x)
            if (pixels_of(app)[(y * W + x) * 4 + 3] > 0)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_LE(x0, x1);
    EXPECT_NEAR(x1 - x0 + 1, 16, 1);
    EXPECT_NEAR(y1 - y0 + 1, 8, 1);
}

TEST(BrushSync, CloneSettingsAreSanitised) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    app.settings.tool_settings.clone_size = 1000;
    app.settings.tool_settings.clone_hardness = 0.3f;
    app.apply_clone_settings_to_document();
    EXPECT_EQ(engine.clone_stamp.settings.size, 500.0f);
    EXPECT_EQ(engine.clone_stamp.settings.hardness, 1.0f);
    app.settings.tool_settings.clone_size = std::nanf("");
    app.apply_clone_settings_to_document();
    EXPECT_EQ(engine.clone_stamp.settings.size, 40.0f);
}

TEST(PenInput, VelocityPressureFollowsTheWorkedExample) {
    App app = boot();
    ToolState& ts = app.tool_state;
    app.settings.tool_settings.brush_velocity_pressure = true;
    app.settings.tool_settings.brush_velocity_amount = 1.0f;
    const auto t0 = std::chrono::steady_clock::now();
    ts.last_stroke_point = std::pair{0.0f, 0.0f};
    ts.last_input_instant = t0;
    ts.velocity_pressure = 1.0f;
    // 1000 px/s: target 1 - 850/3050 x 0.85, reached 40 % of the way.
    EXPECT_NEAR(app.stroke_pressure(t0 + 100ms, {100, 0}), 0.905f, 1e-3);
    const float settled = ts.velocity_pressure;
    EXPECT_EQ(app.stroke_pressure(t0 + 500us, {100, 0}), settled);  // too close in time
}

// --- selections ---------------------------------------------------------------

TEST(SelectionCommit, ModifiersChooseHowTheNewSelectionCombines) {
    const std::vector<std::uint8_t> old_mask = {255, 255, 0, 0}, new_mask = {0, 255, 255, 0};
    struct Case {
        std::uint32_t mods;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {0, {0, 255, 255, 0}},                          // the document's mode: replace
        {kModShift, {255, 255, 255, 0}},                // add
        {kModAlt, {255, 0, 0, 0}},                      // subtract
        {kModControl | kModShift, {0, 255, 0, 0}},      // intersect
        {kModShift | kModLogo, {0, 255, 0, 0}},         // intersect
        {kModControl | kModAlt, {255, 0, 0, 0}},        // subtract
    };
    for (const Case& c : cases) {
        App app = test::boot();
        app.documents.clear();
        app.documents.push_back(
            DocumentTab::from_document(*mesk::engine_api::Engine::create("s", 2, 2, false), "s", std::nullopt, false));
        app.active_document = 0;
        app.modifiers = c.mods;
        auto& engine = app.active_tab().engine;
        engine.set_selection_mask(new_mask);
        app.commit_selection_mask(old_mask);
        EXPECT_EQ(*engine.document.selection_mask, c.expected) << c.mods;
        // One step, which Undo takes back.
        app.update(msg::Undo{});
        EXPECT_EQ(*engine.document.selection_mask, old_mask) << c.mods;
    }
}

// A polygon closed by a click and a Smart Select click go through the same
// commit as the other selection tools: the mode combines, Undo steps back.
TEST(SelectionCommit, PolygonClicksAndSmartSelectCombineAndUndoLikeTheOtherTools) {
    const std::pair<const char*, std::function<void(App&)>> tools[] = {
        {"polygon",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::PolygonSelect}});
             for (const auto& [x, y] : {std::pair{40, 30}, {50, 30}, {50, 40}, {40, 30}}) press(app, float(x), float(y));
         }},
        {"smart select",
         [](App& app) {
             app.settings.tool_settings.magic_wand_tolerance = 255;
             app.update(msg::SelectTool{Tool{ToolKind::SmartSelect}});
             press(app, 45, 32);
         }},
    };
    for (const auto& [name, select] : tools) {
        SCOPED_TRACE(name);
        App app = boot_filled({10, 20, 30, 255});
        DocumentTab& tab = app.active_tab();
        app.update(msg::SelectRectStart{0, 0});
        app.update(msg::SelectRectDrag{3, 3});
        app.update(msg::SelectRectEnd{});
        const std::vector<std::uint8_t> square = *tab.engine.document.selection_mask;
        tab.selection_mode = SelectionCombineMode::Add;
        select(app);
        const auto& mask = tab.engine.document.selection_mask;
        ASSERT_TRUE(mask);
        EXPECT_EQ((*mask)[1 * W + 1], 255);    // the square stays
        EXPECT_EQ((*mask)[32 * W + 45], 255);  // the new area is added
        app.update(msg::Undo{});
        ASSERT_TRUE(mask);
        EXPECT_EQ(*mask, square);
    }
}

// The Contiguous switch of the Magic Wand and Flood Fill: off, the press
// reaches the same colour beyond a stripe that parts the picture.
TEST(SelectionCommit, ContiguousOffReachesTheSameColourEverywhere) {
    for (const bool contiguous : {true, false}) {
        SCOPED_TRACE(contiguous);
        App app = boot_filled({10, 20, 30, 255});
        auto& engine = app.active_tab().engine;
        auto px = engine.active_layer_pixels().value();
        for (std::uint32_t y = 0; y < H; ++y) px[(y * W + 32) * 4] = 200;  // a red-ish stripe at x = 32
        engine.set_active_layer_pixels(px);
        app.settings.tool_settings.selection_contiguous = contiguous;
        app.settings.tool_settings.selection_anti_alias = false;
        app.settings.tool_settings.magic_wand_tolerance = 0;
        app.settings.tool_settings.flood_fill_tolerance = 0;

        app.update(msg::SelectTool{Tool{ToolKind::MagicWand}});
        press(app, 5, 5);
        const auto& mask = engine.document.selection_mask;
        ASSERT_TRUE(mask);
        EXPECT_EQ((*mask)[5 * W + 5], 255);
        EXPECT_EQ((*mask)[5 * W + 32], 0);
        EXPECT_EQ((*mask)[5 * W + 50], contiguous ? 0 : 255);

        app.update(msg::Deselect{});
        app.primary_color = pack_rgba(0, 255, 0, 255);
        app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
        press(app, 5, 5);
        const auto& filled = engine.document.layers[0].pixels;
        EXPECT_EQ(filled[(5 * W + 5) * 4 + 1], 255);
        EXPECT_EQ(filled[(5 * W + 32) * 4 + 1], 20);
        EXPECT_EQ(filled[(5 * W + 50) * 4 + 1], contiguous ? 20 : 255);
    }
}

// The tool's Anti-alias and Feather settings shape the selection it makes:
// anti-aliasing softens a traced or wand edge by one pixel (a rectangle stays
// hard), the feather fades the outline tools' edge over its radius, and
// neither touches the selection the new one is added to.
TEST(SelectionCommit, AntiAliasAndFeatherShapeTheNewSelectionOnly) {
    const auto partly_selected = [](const std::vector<std::uint8_t>& mask) {
        return std::ranges::count_if(mask, [](std::uint8_t v) { return v != 0 && v != 255; });
    };
    const auto polygon = [](App& app) {
        select(app, ToolKind::PolygonSelect);
        for (const auto& [x, y] : {std::pair{10, 10}, {50, 10}, {50, 40}, {10, 10}}) press(app, float(x), float(y));
    };
    const auto wand = [](App& app) {
        // The wand takes the left part, which a stripe at x = 32 bounds.
        auto& engine = app.active_tab().engine;
        auto px = engine.active_layer_pixels().value();
        for (std::uint32_t y = 0; y < H; ++y) px[(y * W + 32) * 4] = 200;
        engine.set_active_layer_pixels(px);
        app.settings.tool_settings.magic_wand_tolerance = 0;
        select(app, ToolKind::MagicWand);
        press(app, 5, 5);
    };
    const auto rectangle = [](App& app) {
        select(app, ToolKind::Select);
        app.update(msg::SelectRectStart{20, 20});
        app.update(msg::SelectRectDrag{40, 30});
        app.update(msg::SelectRectEnd{});
    };
    struct Case {
        const char* what;
        std::function<void(App&)> make;
        bool anti_alias;
        float feather;
        bool soft;
    };
    const Case cases[] = {
        {"polygon, anti-aliased", polygon, true, 0.0f, true},
        {"polygon, hard", polygon, false, 0.0f, false},
        {"wand, anti-aliased", wand, true, 0.0f, true},
        {"wand, hard", wand, false, 0.0f, false},
        {"rectangle, anti-aliased", rectangle, true, 0.0f, false},
        {"rectangle, feathered", rectangle, false, 4.0f, true},
        {"wand, feather not its setting", wand, false, 4.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App app = boot_filled({10, 20, 30, 255});
        app.settings.tool_settings.selection_anti_alias = c.anti_alias;
        app.settings.tool_settings.select_feather = c.feather;
        c.make(app);
        const auto& mask = app.active_tab().engine.document.selection_mask;
        ASSERT_TRUE(mask);
        EXPECT_EQ(partly_selected(*mask) > 0, c.soft);
    }

    // A feather of 4 reaches two pixels past the rectangle, not six, and the
    // hard selection the feathered one is added to keeps its hard edge.
    App app = boot_filled({10, 20, 30, 255});
    app.update(msg::SelectRectStart{0, 0});
    app.update(msg::SelectRectDrag{8, 8});
    app.update(msg::SelectRectEnd{});
    app.active_tab().selection_mode = SelectionCombineMode::Add;
    app.settings.tool_settings.select_feather = 4.0f;
    rectangle(app);
    const auto& mask = *app.active_tab().engine.document.selection_mask;
    EXPECT_EQ(mask[4 * W + 4], 255);
    EXPECT_EQ(mask[4 * W + 10], 0);
    EXPECT_EQ(mask[25 * W + 30], 255);
    EXPECT_GT(mask[25 * W + 42], 0);
    EXPECT_LT(mask[25 * W + 42], 255);
    EXPECT_EQ(mask[25 * W + 46], 0);
}

// A press that cannot change the layer says why. A hidden layer refuses
// too: the user would see nothing happen while it changed. A layer inside a
// locked or hidden group takes the group's state.
TEST(CanvasInput, APressThatCannotChangeTheLayerSaysWhy) {
    struct Case {
        bool locked, hidden, in_group;
        std::string why;
        std::vector<ToolKind> tools;
    };
    const std::vector<ToolKind> all = {ToolKind::Brush,        ToolKind::Eraser, ToolKind::FloodFill,
                                       ToolKind::Gradient,     ToolKind::Move,   ToolKind::SpotRemoval,
                                       ToolKind::RedEyeRemoval};
    for (const Case& c :
         {Case{true,
               false,
               false,
               "the layer is locked",
               {ToolKind::Brush, ToolKind::FloodFill, ToolKind::Move, ToolKind::SpotRemoval, ToolKind::RedEyeRemoval}},
          Case{false, true, false, "the layer is hidden", all}, Case{true, false, true, "is locked", all},
          Case{false, true, true, "is hidden", all}}) {
        App app = boot_filled({10, 20, 30, 255});
        auto& engine = app.active_tab().engine;
        auto& doc = engine.document;
        const std::uint64_t id = doc.layers[0].id;
        const auto layer = [&]() -> mesk::protocol::Layer& {
            return *std::ranges::find(doc.layers, id, &mesk::protocol::Layer::id);
        };
        std::string why = c.why;
        // The flags go on the layer itself, or on a group made around it.
        const auto flagged = [&]() -> mesk::protocol::Layer& {
            if (!c.in_group) return layer();
            return *std::ranges::find(doc.layers, mesk::protocol::LayerType::Group, &mesk::protocol::Layer::layer_type);
        };
        if (c.in_group) {
            app.update(msg::GroupLayer{id});
            why = "its group \"" + flagged().name + "\" " + c.why;
            engine.set_active_layer(id);
        }
        flagged().locked = c.locked;
        flagged().visible = !c.hidden;
        const mesk::PixelBytes before = layer().pixels;
        const std::size_t entries = history_size(app);
        for (const ToolKind tool : c.tools) {
            SCOPED_TRACE(mesk::protocol::tool_name(Tool{tool}) + ": " + why);
            app.status_message.reset();
            app.update(msg::SelectTool{Tool{tool}});
            press(app, 5, 5);
            drag(app, 20, 5);
            app.update(msg::CanvasReleased{});
            ASSERT_TRUE(app.status_message);
            EXPECT_TRUE(app.status_message->warning);
            EXPECT_EQ(app.status_message->text, "This tool cannot work on \"" + layer().name + "\": " + why);
            EXPECT_EQ(layer().pixels, before);
            EXPECT_FALSE(app.active_tab().transform);
        }
        EXPECT_EQ(history_size(app), entries);
        // Unlocked and shown, it takes paint.
        flagged().locked = false;
        flagged().visible = true;
        app.update(msg::SelectTool{Tool{ToolKind::Brush}});
        press(app, 5, 5);
        drag(app, 20, 5);
        app.update(msg::CanvasReleased{});
        EXPECT_NE(layer().pixels, before);
    }
}

// A layer's mask takes no paint where the layer would not (locked, hidden,
// or in a locked or hidden group): every tool that paints the mask refuses
// alike and says why, and the mask stays as it was.
TEST(CanvasInput, AMaskOfALockedOrHiddenLayerRefusesThePaintingToolsAndSaysWhy) {
    struct Case {
        bool locked, hidden, in_group;
        std::string why;
    };
    for (const Case& c :
         {Case{true, false, false, "the layer is locked"}, Case{false, true, false, "the layer is hidden"},
          Case{true, false, true, "is locked"}, Case{false, true, true, "is hidden"}}) {
        App app = boot_filled({10, 20, 30, 255});
        auto& doc = app.active_tab().engine.document;
        const std::uint64_t id = doc.layers[0].id;
        const auto layer = [&]() -> mesk::protocol::Layer& {
            return *std::ranges::find(doc.layers, id, &mesk::protocol::Layer::id);
        };
        std::string why = c.why;
        if (c.in_group) {
            app.update(msg::GroupLayer{id});
            app.active_tab().engine.set_active_layer(id);
        }
        app.update(msg::AddLayerMask{id});
        ASSERT_TRUE(app.active_tab().engine.editing_mask());
        mesk::protocol::Layer& flagged = c.in_group ? *std::ranges::find(doc.layers, mesk::protocol::LayerType::Group,
                                                                         &mesk::protocol::Layer::layer_type)
                                                    : layer();
        if (c.in_group) why = "its group \"" + flagged.name + "\" " + c.why;
        flagged.locked = c.locked;
        flagged.visible = !c.hidden;
        app.primary_color = pack_rgba(0, 0, 0, 255);
        const auto mask = layer().mask;
        const std::size_t entries = history_size(app);
        for (const ToolKind tool : {ToolKind::Brush, ToolKind::Eraser, ToolKind::FloodFill, ToolKind::Gradient}) {
            SCOPED_TRACE(mesk::protocol::tool_name(Tool{tool}) + ": " + why);
            app.status_message.reset();
            app.update(msg::SelectTool{Tool{tool}});
            press(app, 5, 5);
            drag(app, 30, 5);
            app.update(msg::CanvasReleased{});
            app.update(msg::PollFinishedStrokes{});
            ASSERT_TRUE(app.status_message);
            EXPECT_TRUE(app.status_message->warning);
            EXPECT_EQ(app.status_message->text, "This tool cannot work on \"" + layer().name + "\": " + why);
            EXPECT_EQ(layer().mask, mask);
        }
        EXPECT_EQ(history_size(app), entries);
    }
}

TEST(CanvasInput, TheMoveToolOnAVectorLayerSaysWhatMovesItsShapes) {
    App app = boot_filled({10, 20, 30, 255});
    auto& engine = app.active_tab().engine;
    const std::uint64_t vec =
        engine.add_vector_layer("Shapes", mesk::PixelBytes(std::size_t(W) * H * 4, 0), W, H, {}, std::nullopt);
    engine.set_active_layer(vec);
    const std::size_t entries = engine.document.history.size();
    select(app, ToolKind::Move);
    press(app, 5, 5);
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(engine.document.history.size(), entries);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "This tool cannot work on \"Shapes\": Vector Select moves its shapes");
}

TEST(CanvasInput, PaintOnAVectorLayerWithNoIdLeftForItsNewLayerSaysWhy) {
    App app = boot_filled({10, 20, 30, 255});
    auto& engine = app.active_tab().engine;
    const std::uint64_t vec = engine.add_vector_layer("Shapes", mesk::PixelBytes(std::size_t(W) * H * 4, 0), W, H, {}, std::nullopt);
    engine.set_active_layer(vec);
    engine.document.layers.back().id = mesk::protocol::kLayerIdExhausted - 1;
    const auto layers = engine.document.layers.size();
    const auto before = engine.document.layers.back().pixels;
    select(app, ToolKind::Brush);
    press(app, 5, 5);
    app.update(msg::CanvasReleased{});
    EXPECT_EQ(engine.document.layers.size(), layers);
    EXPECT_EQ(engine.document.layers.back().pixels, before);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, kNoNewLayerText);
}

}  // namespace
