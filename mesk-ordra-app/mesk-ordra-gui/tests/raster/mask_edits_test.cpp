// The edit commands while a layer's mask is being edited: Fill, Stroke,
// Delete, Cut, Copy, Paste, Invert and the Magic Wand work on the mask's
// greys and leave the layer's pixels as they are.
#include "edited_mask.hpp"
#include "menus/menu_action.hpp"
#include "messages/clipboard.hpp"
#include "messages/menus.hpp"

#include <functional>
#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 40, H = 30;
using K = MenuAction::Kind;

// Selects 5..14 x 5..14: half over the black square, half over white.
void select_5_to_14(App& app) {
    std::vector<std::uint8_t> selection(std::size_t(W) * H, 0);
    for (std::uint32_t y = 5; y < 15; ++y)
        for (std::uint32_t x = 5; x < 15; ++x) selection[y * W + x] = 255;
    app.active_tab().engine.set_selection_mask(std::move(selection));
}

// Each row: a command on the selected 5..14 square, and the mask it leaves
// at (12, 12) (black before, selected), at (7, 7) (white before, selected)
// and at (17, 17) (black before, not selected).
TEST(MaskEdits, EachCommandChangesTheMaskOnlyAsOneStep) {
    const struct {
        const char* name;
        std::function<void(App&)> run;
        int black_selected, white_selected;
    } rows[] = {
        {"Fill with red (its grey)",
         [](App& app) {
             app.set_primary_color(pack_rgba(255, 0, 0, 255));
             app.update(msg::MenuCommand{MenuAction(K::Fill)});
         },
         76, 76},
        {"Delete", [](App& app) { app.update(msg::ClearSelectedPixels{}); }, 255, 255},
        {"Cut", [](App& app) { app.update(msg::Cut{}); }, 255, 255},
        {"Invert", [](App& app) { app.update(msg::MenuCommand{MenuAction(K::InvertNegative)}); }, 255, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        App app = app_editing_mask(W, H);
        select_5_to_14(app);
        const Pixels pixels = layer_pixels(app);
        const auto original = mask_values(app);
        const auto entries = history_size(app);
        row.run(app);
        EXPECT_EQ(layer_pixels(app), pixels);
        EXPECT_EQ(mask_at(app, 12, 12), row.black_selected);
        EXPECT_EQ(mask_at(app, 7, 7), row.white_selected);
        EXPECT_EQ(mask_at(app, 17, 17), 0);
        EXPECT_EQ(history_size(app), entries + 1);
        EXPECT_TRUE(app.active_tab().unsaved());
        EXPECT_TRUE(app.active_tab().engine.editing_mask());
        app.update(msg::Undo{});
        EXPECT_EQ(mask_values(app), original);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// Copy and Cut take the mask's greys, which Paste puts back into the mask.
TEST(MaskEdits, CopyTakesTheGreysAndPastePutsThemIntoTheMask) {
    App app = app_editing_mask(W, H);
    select_5_to_14(app);
    const Pixels pixels = layer_pixels(app);
    app.update(msg::Copy{});
    ASSERT_TRUE(app.active_tab().copied_region);
    const TransformBox& copied = *app.active_tab().copied_region;
    ASSERT_EQ(copied.source_width, 10u);
    EXPECT_EQ(pixel(copied.pixels, 10, 7, 7), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(copied.pixels, 10, 2, 2), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));

    // The document's own copy lands 10 right of and below where it was.
    const auto entries = history_size(app);
    app.update(msg::PasteResult{std::optional<RgbaPicture>()});
    ASSERT_TRUE(app.active_tab().transform);
    app.update(msg::TransformApply{});
    EXPECT_EQ(layer_pixels(app), pixels);
    EXPECT_EQ(mask_at(app, 22, 22), 0) << "the black of (12, 12)";
    EXPECT_EQ(mask_at(app, 17, 17), 255) << "the white of (7, 7)";
    EXPECT_EQ(mask_at(app, 12, 12), 0) << "the source stays";
    EXPECT_EQ(history_size(app), entries + 1);

    // A picture from elsewhere pastes as its greys: a blue 30 x 2 strip
    // lands centred, on rows 14 and 15 from column 5.
    App other = app_editing_mask(W, H);
    const Pixels other_pixels = layer_pixels(other);
    std::vector<std::uint8_t> blue(30 * 2 * 4);
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    other.update(msg::PasteResult{std::optional(RgbaPicture{std::move(blue), 30, 2})});
    ASSERT_TRUE(other.active_tab().transform);
    other.update(msg::TransformApply{});
    EXPECT_EQ(layer_pixels(other), other_pixels);
    EXPECT_EQ(mask_at(other, 25, 14), 29) << "blue's grey over white";
    EXPECT_EQ(mask_at(other, 12, 15), 29) << "and over black";
    EXPECT_EQ(mask_at(other, 25, 16), 255);
}

TEST(MaskEdits, StrokePaintsTheMaskAlongTheSelection) {
    App app = app_editing_mask(W, H);
    select_5_to_14(app);
    const Pixels pixels = layer_pixels(app);
    app.set_primary_color(pack_rgba(0, 0, 0, 255));
    app.update(msg::MenuCommand{MenuAction(K::Stroke)});
    app.active_tab().engine.apply_all_finished_strokes();
    EXPECT_EQ(layer_pixels(app), pixels);
    EXPECT_LT(mask_at(app, 5, 7), 128) << "the outline's left edge";
    EXPECT_EQ(mask_at(app, 30, 25), 255);
    EXPECT_TRUE(app.active_tab().engine.editing_mask());
}

// The wand reads the mask's greys: a click on the black square selects the
// square, whatever colours the layer holds there.
TEST(MaskEdits, TheMagicWandReadsTheMask) {
    App app = app_editing_mask(W, H);
    app.settings.tool_settings.magic_wand_tolerance = 10;
    app.update(msg::SelectTool{Tool{ToolKind::MagicWand}});
    press(app, 12, 12);
    app.update(msg::CanvasReleased{});
    const auto& selection = app.active_tab().engine.document.selection_mask;
    ASSERT_TRUE(selection);
    for (const auto& [x, y] : {std::pair{11, 11}, {18, 18}, {12, 17}})
        EXPECT_EQ((*selection)[std::size_t(y) * W + x], 255) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{5, 5}, {22, 22}, {30, 12}})
        EXPECT_EQ((*selection)[std::size_t(y) * W + x], 0) << x << ", " << y;
}

// The retouch tools mend colours, which a mask has none of: they say so
// and change nothing.
TEST(MaskEdits, RetouchToolsAreRefusedOnTheMask) {
    for (const ToolKind kind : {ToolKind::RedEyeRemoval, ToolKind::SpotRemoval}) {
        App app = app_editing_mask(W, H);
        const Pixels pixels = layer_pixels(app);
        const auto original = mask_values(app);
        app.update(msg::SelectTool{Tool{kind}});
        press(app, 12, 12);
        drag(app, 14, 14);
        app.update(msg::CanvasReleased{});
        EXPECT_EQ(layer_pixels(app), pixels);
        EXPECT_EQ(mask_values(app), original);
        ASSERT_TRUE(app.tool_notice);
        EXPECT_NE(app.tool_notice->find("is unavailable while MASK EDITING is active"), std::string::npos);
    }
}

}  // namespace
