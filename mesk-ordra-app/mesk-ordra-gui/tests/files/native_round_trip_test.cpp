// A document built as a user builds it (painted layers, properties, a mask,
// a style, text, a vector line, an adjustment layer, a group), saved in the
// native format and opened again through File › Open: every layer comes back
// with every property and pixel, and the picture it makes is the same.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include <mesk/protocol/layer_style.hpp>
#include <mesk/ui/file_dialog.hpp>

#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace fs = std::filesystem;

namespace {

// Every coordinate used in build lies on this canvas, x 0 to 39 and y 0 to 29, so a smaller size
// means moving the strokes too.
constexpr std::uint32_t W = 40, H = 30;

// What one layer stores; the caches and dirty flags are the engine's own.
struct LayerState {
    std::uint64_t id;
    std::string name;
    mesk::protocol::LayerType type;
    mesk::protocol::LayerData data;
    Pixels pixels;
    std::uint32_t width, height;
    bool visible, locked, clipping_mask;
    float opacity, fill_opacity;
    mesk::blend::BlendMode blend_mode;
    std::optional<std::uint64_t> parent_id;
    std::vector<mesk::protocol::LayerStyle> styles;
    std::vector<mesk::protocol::LayerEffect> effects;
    std::optional<mesk::protocol::Adjustment> adjustment;
    std::optional<Pixels> mask;
    std::optional<mesk::protocol::MaskBounds> mask_bounds;
    // Compares member by member and exactly: an opacity of 0.6f has to come back as the same
    // float, and one differing pixel byte makes two layers unequal.
    bool operator==(const LayerState&) const = default;
};

// Copies the active tab's layers in document order, so two results can be compared index by index.
std::vector<LayerState> layers_of(App& app) {
    auto& engine = app.active_tab().engine;
    // Runs before the copy because the loop reads the pixels straight from the layers.
    engine.sync_dirty_tiles();
    std::vector<LayerState> out;
    // The braces fill LayerState by position. Neighbours of one type, such as width and height or
    // the three bools, would swap without a compile error, so keep this order equal to the
    // struct's.
    for (const auto& l : engine.document.layers)
        out.push_back({l.id, l.name, l.layer_type, l.data, l.pixels, l.width, l.height, l.visible, l.locked,
                       l.clipping_mask, l.opacity, l.fill_opacity, l.blend_mode, l.parent_id, l.styles, l.effects,
                       l.adjustment, l.mask, l.mask_bounds});
    return out;
}

// Gives 0 when no layer is active.
std::uint64_t active_id(App& app) { return app.active_tab().engine.document.active_layer_id().value_or(0); }

// Paints through the pointer messages: press at the start, drag to the midpoint, drag to the end.
// From (3, 3) to (30, 20) the midpoint is (16.5, 11.5).
void stroke(App& app, float x0, float y0, float x1, float y1) {
    app.update(msg::SelectTool{Tool{ToolKind::Brush}});
    press(app, x0, y0);
    drag(app, (x0 + x1) / 2, (y0 + y1) / 2);
    drag(app, x1, y1);
    // After the release, polls until no finished stroke is waiting, so the next message does not
    // overtake the paint.
    app.update(msg::CanvasReleased{});
    while (app.active_tab().engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
}

// The document of the test, built through the messages the window sends.
void build(App& app) {
    app.set_primary_color(pack_rgba(200, 40, 60, 255));
    stroke(app, 3, 3, 30, 20);

    app.update(msg::AddLayer{});
    // Kept because each layer added later becomes the active one, while ink is still addressed by
    // id down to the grouping.
    const std::uint64_t ink = active_id(app);
    app.set_primary_color(pack_rgba(20, 90, 220, 255));
    stroke(app, 5, 25, 35, 5);
    app.update(msg::SetLayerOpacity{ink, 0.6f});
    app.update(msg::SetLayerBlendMode{ink, mesk::blend::BlendMode::Multiply});
    app.update(msg::LayerRenameStart{ink});
    app.update(msg::LayerRenameInput{"Ink"});
    app.update(msg::LayerRenameConfirm{});
    app.update(msg::AddLayerMask{ink});
    // Sends the next stroke to the mask instead of the pixels; the target is set back right after
    // it.
    app.update(msg::LayerTargetSelect{ink, LayerEditTarget::Mask});
    app.set_primary_color(pack_rgba(0, 0, 0, 255));
    stroke(app, 0, 15, 39, 15);
    app.update(msg::LayerTargetSelect{ink, LayerEditTarget::Pixels});
    app.update(msg::ToggleLayerStyle{0});

    app.update(msg::AddLayer{});
    const std::uint64_t hidden = active_id(app);
    app.set_primary_color(pack_rgba(250, 250, 0, 255));
    stroke(app, 10, 10, 20, 12);
    // Hidden and locked only after painting, so the stroke meets an ordinary layer.
    app.update(msg::ToggleLayerVisibility{hidden});
    app.update(msg::ToggleLayerLock{hidden});

    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    press(app, 6, 8);
    app.update(msg::CanvasReleased{});
    app.update(msg::InlineTextEditorAction{mesk::ui::EditorAction::Insert{"Hi"}});
    app.update(msg::AcceptTextEdit{});

    app.update(msg::SelectTool{Tool{ToolKind::VectorLine}});
    app.update(msg::ShapeDragStart{4, 4});
    app.update(msg::ShapeDragUpdate{30, 26});
    app.update(msg::ShapeDragEnd{});

    app.update(msg::OpenAdjustmentPicker{active_id(app)});
    app.update(msg::AddAdjustmentLayer{0});
    app.update(msg::SetAdjustmentHue{40});
    app.update(msg::SetAdjustmentSaturation{-30});
    app.update(msg::ApplyAdjustmentEdit{});

    // Groups ink by id, though another layer is active by now.
    app.update(msg::GroupLayer{ink});
}

}  // namespace

TEST(NativeRoundTrip, EveryLayerPropertyAndPixelComesBack) {
    const fs::path path = scratch_dir("native-round-trip") / "poster.mesk";
    App app = app_with_canvas(W, H);
    build(app);
    ASSERT_FALSE(app.status_message && app.status_message->warning) << app.status_message->text;
    // Set directly, so Save has a file to write to without a dialog.
    app.active_tab().path = path;
    finish_work(app, app.update(msg::Save{}));
    ASSERT_FALSE(app.active_tab().unsaved());
    const std::vector<LayerState> saved = layers_of(app);
    // Seven are the canvas's own layer, ink, the hidden one, the text, the line, the adjustment
    // and the group.
    ASSERT_GE(saved.size(), 7u);
    const auto active = active_id(app);
    const Pixels picture = app.active_tab().engine.composite_full();

    // A second App shares no document with the first, so what it shows came from the file.
    App reopened = boot();
    const mesk::ui::Task dialog = reopened.update(msg::ShowOpenDialog{});
    auto answer = mesk::ui::answer_file_dialog(dialog, path);
    ASSERT_TRUE(answer);
    finish_work(reopened, reopened.update(std::move(*answer)));
    // Stops here if another tab is active, since the checks below would then read the wrong
    // document.
    ASSERT_EQ(reopened.active_tab().path, path);
    EXPECT_FALSE(reopened.active_tab().unsaved());
    const std::vector<LayerState> loaded = layers_of(reopened);
    // Must hold before the loop, which indexes both lists by saved's size.
    ASSERT_EQ(loaded.size(), saved.size());
    // Tests a plain bool, so a failure prints the layer's index and name and not its pixels.
    for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(loaded[i] == saved[i]) << "layer " << i << " " << saved[i].name;
    EXPECT_EQ(active_id(reopened), active);
    EXPECT_TRUE(reopened.active_tab().engine.composite_full() == picture);
}
