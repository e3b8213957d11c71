// The custom-brush, brush-editor and brush-import messages through App::update.
#include "test_support.hpp"

#include "dialogs/brush_editor/view.hpp"
#include "settings/custom_brushes.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/inspect.hpp>

#include <filesystem>

namespace mesk::ordra_gui {
namespace {

using test::boot;
using brush_engine::BrushPreset;
using brush_engine::BrushStyle;

// The caller picks the id, which lets a test create clashes on purpose. The category is fixed to
// the one that the context menu test expects to read back.
BrushPreset imported(std::string id, std::string name) {
    brush_engine::BrushTip tip;
    tip.style = BrushStyle::Bitmap;
    return BrushPreset::make(std::move(id), std::move(name), "Imported (ABR)", tip);
}

// Some time passes between the update and this call, so slightly less than the full span is left.
// Rounding turns 4.99 seconds into 5, where a plain duration_cast would cut it to 4. A status
// message must be set, as it is read without a check.
std::chrono::seconds status_lasts(const App& app) {
    return std::chrono::round<std::chrono::seconds>(app.status_message->expiry - std::chrono::steady_clock::now());
}

// custom_brushes.json cannot be replaced while a folder stands in its place.
struct BlockedCustomBrushes {
    // The inner folder keeps the outer one from being empty, so a plain remove or a rename over it
    // fails too. No regular file may stand at the path beforehand, or create_directories throws.
    BlockedCustomBrushes() { std::filesystem::create_directories(custom_brushes_path() / "blocked"); }
    // Runs at the end of the scope, also when an ASSERT leaves the test early, so the folder does
    // not stay behind for later tests.
    ~BlockedCustomBrushes() { std::filesystem::remove_all(custom_brushes_path()); }
};

TEST(BrushImport, AppendsSwitchesToImportedAndPersists) {
    App app = boot();
    app.tool_state.custom_brushes = {imported("abr_0", "Mine")};
    // Two kinds of clash are set up: A has the id of the preset already in the list, and C has the
    // id of B from the same import. A becomes abr_0_2, B keeps abr_1 and C becomes abr_1_2, so ids
    // must be compared with those added moments before as well.
    app.update(msg::BrushImportResult{std::vector<BrushPreset>{imported("abr_0", "A"), imported("abr_1", "B"),
                                                               imported("abr_1", "C")}});
    const auto& list = app.tool_state.custom_brushes;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "Mine");
    EXPECT_EQ(list[3].name, "C");
    // Every preset keeps an id of its own.
    EXPECT_EQ(list[1].id, "abr_0_2");
    EXPECT_EQ(list[2].id, "abr_1");
    EXPECT_EQ(list[3].id, "abr_1_2");
    EXPECT_EQ(app.brush_category, 6);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Imported 3 brush presets");
    EXPECT_FALSE(app.status_message->warning);
    EXPECT_EQ(status_lasts(app), std::chrono::seconds(5));
    // "Mine" was only placed in memory, so a count of 4 on disk shows that the whole list is
    // written, not just the three new presets.
    EXPECT_EQ(load_custom_brushes().size(), 4u);
}

TEST(BrushImport, EmptyAndFailedImportsWarn) {
    App app = boot();
    // An empty list is a successful result, not an error, yet it must warn and leave the category
    // where it was.
    app.update(msg::BrushImportResult{std::vector<BrushPreset>{}});
    EXPECT_EQ(app.status_message->text, "No brushes found in the selected file");
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.brush_category, 0);

    app.update(msg::BrushImportResult{std::unexpected(std::string("not an ABR file"))});
    EXPECT_EQ(app.status_message->text, "Import failed: not an ABR file");
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(status_lasts(app), std::chrono::seconds(6));
    EXPECT_TRUE(app.tool_state.custom_brushes.empty());
}

TEST(BrushImport, FailedWriteKeepsTheImportAndSaysSo) {
    App app = boot();
    // Placed after boot, so the folder is in the way of the write but not of the start.
    const BlockedCustomBrushes blocked;
    app.update(msg::BrushImportResult{std::vector<BrushPreset>{imported("x", "X")}});
    EXPECT_EQ(app.tool_state.custom_brushes.size(), 1u);
    EXPECT_EQ(app.brush_category, 6);
    ASSERT_TRUE(app.status_message);
    // With position 0, rfind can match only at the start, so a result of 0 means the text begins
    // with this prefix. The reason that follows is left unchecked.
    EXPECT_EQ(app.status_message->text.rfind("Imported 1 brushes, but persistence failed: ", 0), 0u);
    EXPECT_EQ(status_lasts(app), std::chrono::seconds(8));
}

TEST(CustomBrushMessages, SaveKeepsTheTunedBrush) {
    App app = boot();
    ToolState& t = app.tool_state;
    t.brush_type = static_cast<BrushType>(brush_engine::brush_type_for_style(BrushStyle::Charcoal));
    t.brush.size = 37;
    t.brush.opacity = 0.6f;
    t.brush.hardness = 0.3f;
    t.brush.spacing = 0.12f;
    t.brush.flow = 0.7f;
    t.brush.jitter_amount = 0.2f;
    t.brush.scatter_amount = 0.4f;
    t.brush.angle = 0.5f;
    t.brush.roundness = 0.45f;
    t.brush.variant_amount = 0.3f;
    t.brush.density = 2.0f;
    t.brush.rotation_random = 0.8f;
    t.brush.color_variant = true;
    t.brush.drawing_angle = true;
    // The same name is saved twice in a row: names may repeat, so both saves must add a preset and
    // only the ids tell them apart.
    app.update(msg::SaveCustomBrush{"Custom 12"});
    app.update(msg::SaveCustomBrush{"Custom 12"});

    ASSERT_EQ(t.custom_brushes.size(), 2u);
    const BrushPreset& p = t.custom_brushes[0];
    EXPECT_EQ(p.name, "Custom 12");
    EXPECT_EQ(p.category, "Custom");
    EXPECT_EQ(p.id.rfind("custom_", 0), 0u);
    EXPECT_NE(t.custom_brushes[1].id, p.id) << "two saves in one millisecond";
    EXPECT_EQ(p.style, BrushStyle::Charcoal);
    EXPECT_EQ(p.tip.style, BrushStyle::Charcoal);
    EXPECT_FLOAT_EQ(p.tip.size, 37);
    EXPECT_FLOAT_EQ(p.tip.opacity, 0.6f);
    EXPECT_FLOAT_EQ(p.tip.hardness, 0.3f);
    EXPECT_FLOAT_EQ(p.tip.spacing, 0.12f);
    EXPECT_FLOAT_EQ(p.tip.flow, 0.7f);
    EXPECT_FLOAT_EQ(p.tip.jitter_amount, 0.2f);
    EXPECT_FLOAT_EQ(p.tip.scatter_amount, 0.4f);
    EXPECT_FLOAT_EQ(p.tip.angle, 0.5f);
    EXPECT_FLOAT_EQ(p.tip.roundness, 0.45f);
    EXPECT_FLOAT_EQ(p.tip.variant_amount, 0.3f);
    EXPECT_FLOAT_EQ(p.tip.density, 2.0f);
    EXPECT_FLOAT_EQ(p.tip.rotation_random, 0.8f);
    EXPECT_TRUE(p.tip.color_variant);
    EXPECT_TRUE(p.tip.drawing_angle);
    // The jitter amount is stored twice, in the tip and in this field of the preset itself.
    EXPECT_FLOAT_EQ(p.jitter_position, 0.2f);
    EXPECT_EQ(load_custom_brushes().size(), 2u);

    // Deleting one removes that one only.
    app.tool_state.selected_preset = t.custom_brushes[1];
    // Copied, because the preset that owns this id is removed by the delete below.
    const std::string second = t.custom_brushes[1].id;
    // Both the selection and the open menu now point at the preset about to go. Deleting it must
    // clear both, or they would refer to a brush that is no longer in the list.
    app.brush_context_menu = BrushContextMenu{second, "Custom", 5, 5};
    app.update(msg::DeleteCustomBrush{second});
    ASSERT_EQ(t.custom_brushes.size(), 1u);
    EXPECT_EQ(t.custom_brushes[0].id, p.id);
    EXPECT_FALSE(t.selected_preset);
    EXPECT_FALSE(app.brush_context_menu);
    EXPECT_EQ(load_custom_brushes().size(), 1u);
}

// A brush saved from a tuned wet brush comes back after a restart with its
// paint: chosen again, it mixes and lays paint as it did when it was saved.
TEST(CustomBrushMessages, ASavedWetBrushComesBackWithItsPaintAfterARestart) {
    // Boot reads this file, so presets left by an earlier test would upset the count of 1 after
    // the restart.
    std::filesystem::remove(custom_brushes_path());
    brush_engine::BrushParams saved;
    {
        // The first app lives only in this block. Once it is gone, the second can learn of the
        // brush from the file alone.
        App app = boot();
        app.update(msg::SelectBrushStyle{
            static_cast<BrushType>(brush_engine::brush_type_for_style(BrushStyle::WetPaint))});
        app.update(msg::SetBrushPigmentMix{0.35f});
        app.update(msg::SetBrushWetnessDeposit{0.55f});
        app.update(msg::SetBrushPaintThickness{0.4f});
        app.update(msg::SetBrushImpastoDepth{0.25f});
        app.tool_state.brush.spray_density = 42;
        // Taken after the last change, so the copy holds the tuned values together with those the
        // test never set itself.
        saved = app.tool_state.brush;
        app.update(msg::SaveCustomBrush{"Wet 1"});
    }
    App app = boot();  // the next start reads the file
    ASSERT_EQ(app.tool_state.custom_brushes.size(), 1u);
    app.update(msg::SelectBrushPreset{app.tool_state.custom_brushes[0]});
    const auto& live = app.tool_state.brush;
    EXPECT_EQ(app.tool_state.brush_type,
              static_cast<BrushType>(brush_engine::brush_type_for_style(BrushStyle::WetPaint)));
    EXPECT_FLOAT_EQ(live.pigment_mix, 0.35f);
    EXPECT_FLOAT_EQ(live.wetness_deposit, 0.55f);
    EXPECT_FLOAT_EQ(live.paint_thickness, 0.4f);
    EXPECT_FLOAT_EQ(live.impasto_depth, 0.25f);
    // The test sets none of these fields itself, so they are compared with the copy taken before
    // saving instead of with fixed numbers. The spray density is checked apart, because a pointer
    // to a float member cannot name an integer field.
    for (float brush_engine::BrushParams::*value :
         {&brush_engine::BrushParams::pickup_rate, &brush_engine::BrushParams::streak_preservation,
          &brush_engine::BrushParams::smudge_rate, &brush_engine::BrushParams::color_rate,
          &brush_engine::BrushParams::drying_half_life_secs, &brush_engine::BrushParams::size,
          &brush_engine::BrushParams::opacity})
        EXPECT_FLOAT_EQ(live.*value, saved.*value);
    EXPECT_EQ(live.spray_density, 42u);
    // Cleans up so that a later boot does not load the wet brush.
    std::filesystem::remove(custom_brushes_path());
}

TEST(CustomBrushMessages, FailedWriteKeepsTheList) {
    App app = boot();
    const BlockedCustomBrushes blocked;
    app.update(msg::OpenBrushEditor{});
    app.update(msg::SaveCustomBrush{"Kept"});
    ASSERT_EQ(app.tool_state.custom_brushes.size(), 1u);
    EXPECT_EQ(app.tool_state.custom_brushes[0].name, "Kept");
    EXPECT_EQ(app.open_dialog.kind, DialogKind::BrushEditor);
    // The window says the brush will not outlive this session.
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_TRUE(app.status_message->text.starts_with("Brush saved for this session only: ")) << app.status_message->text;
    // Cleared so that the next message can only come from the delete and not be the one left by
    // the save.
    app.status_message.reset();
    app.update(msg::DeleteCustomBrush{app.tool_state.custom_brushes[0].id});
    EXPECT_TRUE(app.tool_state.custom_brushes.empty());
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("Brush removed for this session only: "))
        << app.status_message->text;
}

TEST(CustomBrushMessages, ContextMenuAndEditorPages) {
    App app = boot();
    app.update(msg::OpenBrushContextMenu{imported("p", "P"), 140.0f, 260.0f});
    ASSERT_TRUE(app.brush_context_menu);
    EXPECT_EQ(app.brush_context_menu->preset_id, "p");
    EXPECT_EQ(app.brush_context_menu->category, "Imported (ABR)");
    EXPECT_FLOAT_EQ(app.brush_context_menu->x, 140.0f);
    // Opening the menu without a preset replaces the earlier menu, so the id "p" must not linger
    // in it.
    app.update(msg::OpenBrushContextMenu{std::nullopt, 3.0f, 4.0f});
    EXPECT_FALSE(app.brush_context_menu->preset_id);
    // "Edit Brush..." opens the editor and closes the menu.
    app.update(msg::OpenBrushEditor{});
    EXPECT_EQ(app.open_dialog.kind, DialogKind::BrushEditor);
    EXPECT_FALSE(app.brush_context_menu);

    app.update(msg::SelectBrushEditorTab{2});
    app.update(msg::CloseBrushEditor{});
    EXPECT_FALSE(app.open_dialog.is_open());
    app.update(msg::OpenBrushEditor{});
    // The page chosen before closing is kept: page 2 is still current after the editor is opened
    // again.
    EXPECT_EQ(app.brush_editor_tab, 2u);

    // A rotation random of 1.5 is stored as 1 and read back as 1.00.
    app.update(msg::SetBrushRotationRandom{1.5f});
    const ui::Element tab = brush_editor::tip_tab(app.tool_state, ThemePalette::for_preset(std::uint8_t{0}));
    const auto children = tab.as<ui::Column>()->child_elements();
    // The row is found by its place among the tab's children, so adding or moving a row above it
    // means changing this index.
    EXPECT_EQ(ui::text_content(children[7]).rfind("Rotation Random 1.00", 0), 0u) << ui::text_content(children[7]);
}

// A right press on a preset makes it the live brush, so the menu's "Edit
// Brush..." edits that preset and "Save as Custom" saves it; a right press
// on a tip tile leaves the live brush as it is.
TEST(CustomBrushMessages, TheContextMenuActsOnThePresetPressed) {
    App app = boot();
    // Starts on the eraser so that the switch to the brush tool can be seen.
    app.tool_state.tool = protocol::Tool{protocol::ToolKind::Eraser};
    BrushPreset chalk = imported("chalk", "Chalk");
    chalk.tip.size = 77.0f;
    chalk.tip.opacity = 0.4f;
    app.update(msg::OpenBrushContextMenu{chalk, 10.0f, 20.0f});
    ASSERT_TRUE(app.brush_context_menu);
    EXPECT_EQ(app.tool_state.tool.kind, protocol::ToolKind::Brush);
    ASSERT_TRUE(app.tool_state.selected_preset);
    EXPECT_EQ(app.tool_state.selected_preset->id, "chalk");
    EXPECT_EQ(app.tool_state.brush.size, 77.0f);

    // Saving takes the live brush, so 77 and 0.4 can reach the new preset only if the right press
    // loaded them first.
    app.update(msg::SaveCustomBrush{"Chalk copy"});
    ASSERT_EQ(app.tool_state.custom_brushes.size(), 1u);
    EXPECT_EQ(app.tool_state.custom_brushes[0].tip.size, 77.0f);
    EXPECT_EQ(app.tool_state.custom_brushes[0].tip.opacity, 0.4f);

    // Moved away from the preset's 77, so that loading the preset again would show: the size must
    // still be 12 after a press without a preset.
    app.tool_state.brush.size = 12.0f;
    app.update(msg::OpenBrushContextMenu{std::nullopt, 3.0f, 4.0f});
    EXPECT_EQ(app.tool_state.brush.size, 12.0f);
    ASSERT_TRUE(app.tool_state.selected_preset);
    EXPECT_EQ(app.tool_state.selected_preset->id, "chalk");
}

}  // namespace
}  // namespace mesk::ordra_gui
