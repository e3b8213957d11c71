// Menu commands through App::update: the actions that hand a message on, the
// start-screen guards, the actions that change the document themselves, and
// the brush import they start.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "app/status.hpp"
#include "files/brush_import.hpp"
#include "menus/input.hpp"
#include "menus/menu_model.hpp"
#include "messages/all.hpp"
#include "rendered_now.hpp"

#include <mesk/document/layer_tree.hpp>
#include <mesk/protocol/layer_id.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/file_dialog.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
namespace fs = std::filesystem;
using K = MenuAction::Kind;

namespace {

// Wraps the action as a menu click does and hands back the resulting task without running it. A
// message that the task carries has therefore not taken effect yet: a test that wants its effect
// passes it to App::update itself.
ui::Task run(App& app, MenuAction action) { return app.update(msg::MenuCommand{std::move(action)}); }

// Selects the rectangle [x0, x1) x [y0, y1) of the active document.
void select_rect(App& app, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    auto& engine = app.active_tab().engine;
    const std::uint32_t w = engine.document.width, h = engine.document.height;
    // One byte per pixel, row by row, 0 for unselected and 255 for fully selected. The rectangle
    // is not clipped, so callers keep x1 and y1 within the document.
    std::vector<std::uint8_t> mask(std::size_t(w) * h, 0);
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) mask[std::size_t(y) * w + x] = 255;
    // The engine and the tab each hold a selection, and both must agree before a command runs. The
    // engine is served first, because the second call moves the mask away.
    engine.set_selection_mask(mask);
    app.active_tab().set_selection(std::move(mask));
}

// Adds a transparent raster layer on top and makes it active.
std::uint64_t add_transparent_layer(App& app) {
    auto& engine = app.active_tab().engine;
    const auto& doc = engine.document;
    // Zeroed bytes, four per pixel, make the layer clear in colour and in alpha, so whatever a
    // command paints on it stands out.
    const std::uint64_t id =
        engine.add_layer_with_pixels("Clear", Pixels(std::size_t(doc.width) * doc.height * 4, 0), doc.width, doc.height);
    engine.set_active_layer(id);
    return id;
}

// The check behind sends() without an argument: the type of the message is enough, whatever it
// holds.
template <class M>
bool any_payload(const M&) {
    return true;
}

// Turns a check on a message into a check on a task, so that actions sending different message
// types fit in one table. A task that holds no message of type M fails the check instead of
// stopping the test.
template <class M>
std::function<bool(const ui::Task&)> sends(std::function<bool(const M&)> check) {
    return [check](const ui::Task& task) {
        auto m = ready_message<M>(task);
        return m && check(*m);
    };
}

template <class M>
std::function<bool(const ui::Task&)> sends() {
    // The explicit std::function argument picks the overload above; a call without an argument
    // would come back to this one.
    return sends<M>(std::function<bool(const M&)>(any_payload<M>));
}

// These actions change nothing themselves. Each returns a task with the message that does the
// work, and since the test does not deliver it, the pixels and the unsaved mark must stay as they
// were.
TEST(MenuCommand, ForwardingActionsSendTheirMessageAndCloseTheMenus) {
    struct Case {
        MenuAction action;
        std::function<bool(const ui::Task&)> check;
    };
    // Where several actions share a message type, the check also looks at its payload. The zoom
    // factors are compared exactly: 0.90909094f is 1 / 1.1 to float precision, so zooming in and
    // out again cancels.
    const std::vector<Case> cases = {
        {K::New, sends<msg::OpenDialog>([](const msg::OpenDialog& m) { return m.dialog.kind == DialogKind::NewImage; })},
        {K::Open, sends<msg::ShowOpenDialog>()},
        {K::Save, sends<msg::Save>()},
        {K::SaveAs, sends<msg::SaveAs>()},
        {K::Export, sends<msg::ShowExportDialog>()},
        {K::StepBackward, sends<msg::Undo>()},
        {K::StepForward, sends<msg::Redo>()},
        {K::Copy, sends<msg::Copy>()},
        {K::Cut, sends<msg::Cut>()},
        {K::Clear, sends<msg::ClearSelectedPixels>()},
        {K::Paste, sends<msg::Paste>()},
        {K::PasteAsNewLayer, sends<msg::PasteAsNewLayer>()},
        {K::NewLayer, sends<msg::AddLayer>()},
        {K::LayerStyle, sends<msg::OpenLayerStyleDialog>()},
        {K::MergeDown, sends<msg::MergeDown>()},
        {K::FlattenImage, sends<msg::FlattenImage>()},
        {MenuAction::selection_mode(SelectionCombineMode::Subtract),
         sends<msg::SetSelectionMode>([](const msg::SetSelectionMode& m) { return m.mode == SelectionCombineMode::Subtract; })},
        {K::ConvertSelectionToLayerMask, sends<msg::SelectionToLayerMask>()},
        {K::SaveSelection, sends<msg::SaveSelection>()},
        {K::LoadSelection, sends<msg::LoadSelection>()},
        {K::ZoomIn, sends<msg::ZoomBy>([](const msg::ZoomBy& m) { return m.factor == 1.1f; })},
        {K::ZoomOut, sends<msg::ZoomBy>([](const msg::ZoomBy& m) { return m.factor == 0.90909094f; })},
        {K::PixelToPixel, sends<msg::SetZoom>([](const msg::SetZoom& m) { return m.zoom == 1.0f; })},
        {K::ViewerMode, sends<msg::OpenViewer>()},
        {MenuAction::tool(Tool::custom(3)),
         sends<msg::SelectTool>([](const msg::SelectTool& m) { return m.tool == Tool::custom(3); })},
        {K::CropImage, sends<msg::SelectTool>([](const msg::SelectTool& m) { return m.tool.kind == ToolKind::Crop; })},
        {K::MosaicPixelate8px, sends<msg::SelectFilter>([](const msg::SelectFilter& m) { return m.kind == FilterDialogKind::Mosaic; })},
        {K::UnsharpMask, sends<msg::SelectFilter>([](const msg::SelectFilter& m) { return m.kind == FilterDialogKind::UnsharpMask; })},
        {MenuAction::filter(K::Filter, "gaussian_blur"),
         sends<msg::SelectFilter>([](const msg::SelectFilter& m) { return m.kind == FilterDialogKind::GaussianBlur; })},
        {MenuAction::filter(K::PixelateFilter, "mosaic"),
         sends<msg::SelectFilter>([](const msg::SelectFilter& m) { return m.kind == FilterDialogKind::Mosaic; })},
    };
    for (const Case& c : cases) {
        // A new app for each action, with a menu, a submenu and the context menu all open, so that
        // each of the three has something to close.
        App app = app_with_canvas(8, 8);
        app.open_menu = MenuId::Edit;
        app.open_submenu = 1;
        app.canvas_context_menu = std::pair{40.0f, 30.0f};
        const Pixels before = layer_pixels(app);
        EXPECT_TRUE(c.check(run(app, c.action))) << menu_action_text(c.action);
        EXPECT_FALSE(app.open_menu) << menu_action_text(c.action);
        EXPECT_EQ(app.open_submenu, kNoSubmenu);
        // The canvas context menu runs its entries through here too.
        EXPECT_FALSE(app.canvas_context_menu) << menu_action_text(c.action);
        EXPECT_EQ(layer_pixels(app), before) << menu_action_text(c.action);
        EXPECT_FALSE(app.active_tab().unsaved()) << menu_action_text(c.action);
    }
}

// The canvas menu's "Gaussian Blur (5px)" opens the Gaussian Blur form at
// the radius its label names, applying nothing yet.
TEST(MenuCommand, TheQuickGaussianBlurOpensItsFormAtFivePixels) {
    App app = app_with_canvas(8, 8);
    app.canvas_context_menu = std::pair{40.0f, 30.0f};
    const Pixels before = layer_pixels(app);
    // The task is ignored here, since this action sets the form up within the update itself. The
    // Filter menu's entry further down differs: it returns a SelectFilter message that has to be
    // delivered.
    run(app, K::GaussianBlur5px);
    EXPECT_FALSE(app.canvas_context_menu);
    EXPECT_EQ(app.selected_filter, FilterDialogKind::GaussianBlur);
    ASSERT_TRUE(app.filter_params);
    // value() falls back to 0 when the key is missing, so a result of 5 proves that the radius was
    // set.
    EXPECT_EQ(app.filter_params->value("radius", 0.0), 5.0);
    EXPECT_EQ(layer_pixels(app), before);
    EXPECT_FALSE(app.active_tab().unsaved());
    // The Filter menu's entry starts from the form's own defaults.
    auto select = ready_message<msg::SelectFilter>(run(app, MenuAction::filter(K::Filter, "gaussian_blur")));
    ASSERT_TRUE(select);
    app.update(*select);
    ASSERT_TRUE(app.filter_params);
    // The radius of 5 from the quick entry must not leak into the form opened after it in the same
    // app.
    EXPECT_FALSE(app.filter_params->contains("radius"));
}

TEST(MenuCommand, DialogActionsOpenTheirDialog) {
    struct Case {
        MenuAction action;
        DialogKind::Kind dialog;
        std::string operation;
        float amount;
    };
    // The operation is empty and the amount unused except for SelectionModify, one dialog shared
    // by Grow, Feather and Smooth, which tells them apart by the operation name and starts with an
    // amount for each.
    for (const Case& c : {Case{K::Preferences, DialogKind::Preferences, "", 0},
                          Case{K::About, DialogKind::About, "", 0},
                          Case{K::OpenDocuments, DialogKind::OpenDocuments, "", 0},
                          Case{K::CanvasSize, DialogKind::CanvasSize, "", 0},
                          Case{K::ImageSize, DialogKind::ImageResize, "", 0},
                          Case{K::ReduceColors, DialogKind::ReduceColors, "", 0},
                          Case{K::ApplyImage, DialogKind::ApplyImage, "", 0},
                          Case{K::Curves, DialogKind::Curves, "", 0},
                          Case{K::BrightnessContrast, DialogKind::BrightnessContrast, "", 0},
                          Case{MenuAction::color_mode(2), DialogKind::IndexedColor, "", 0},
                          Case{MenuAction::color_mode(3), DialogKind::BitmapMode, "", 0},
                          Case{K::Grow, DialogKind::SelectionModify, "Grow", 5},
                          Case{K::Feather, DialogKind::SelectionModify, "Feather", 10},
                          Case{K::Smooth, DialogKind::SelectionModify, "Smooth", 5}}) {
        App app = app_with_canvas(8, 8);
        // Values unlike the defaults, so that the checks below can tell a page that was kept from
        // one that was reset, and an offset that was reset from one left alone.
        app.preferences_tab = 3;
        app.dialog_offset = {40.0f, -12.0f};
        run(app, c.action);
        EXPECT_EQ(app.open_dialog.kind, c.dialog) << menu_action_text(c.action);
        EXPECT_EQ(app.open_dialog.operation(), c.operation);
        if (c.dialog == DialogKind::SelectionModify) {
            EXPECT_EQ(app.selection_modify_amount, c.amount);
        }
        // Preferences keeps the page shown last; these dialogs open unmoved.
        if (c.dialog == DialogKind::Preferences) {
            EXPECT_EQ(app.preferences_tab, 3u);
        }
        if (c.dialog == DialogKind::Preferences || c.dialog == DialogKind::About ||
            c.dialog == DialogKind::OpenDocuments) {
            EXPECT_EQ(app.dialog_offset, (std::pair{0.0f, 0.0f})) << menu_action_text(c.action);
        }
    }
    // The resize form starts from the size of the document. Unequal sides would expose width and
    // height being swapped.
    App app = app_with_canvas(30, 20);
    run(app, K::ImageSize);
    EXPECT_EQ(app.image_size_width, 30u);
    EXPECT_EQ(app.image_size_height, 20u);
}

TEST(MenuCommand, StartScreenGuardsLeaveEverythingAlone) {
    for (const MenuAction& action : {MenuAction(K::CanvasSize), MenuAction(K::ImageSize), MenuAction(K::Crop),
                                     MenuAction::color_mode(1), MenuAction::color_mode(2)}) {
        App app = app_with_canvas(8, 8);
        // Crop needs a selection here to have something to cut: without the guard the document
        // would shrink from 8 to 3 columns. The check for SelectTool covers Crop's other path, the
        // one taken without a selection.
        select_rect(app, 1, 1, 4, 4);
        app.show_welcome = true;
        const ui::Task task = run(app, action);
        EXPECT_FALSE(ready_message<msg::SelectTool>(task)) << menu_action_text(action);
        EXPECT_FALSE(app.open_dialog.is_open()) << menu_action_text(action);
        EXPECT_EQ(app.active_tab().engine.document.width, 8u) << menu_action_text(action);
        EXPECT_EQ(app.active_tab().engine.document.history.size(), 0u) << menu_action_text(action);
        EXPECT_FALSE(app.active_tab().unsaved()) << menu_action_text(action);
    }
}

// Over the welcome placeholder the commands that act on a document are
// disabled, and reaching them anyway (the palette, a stale menu) leaves the
// blank document behind the placeholder untouched and sends nothing on.
TEST(MenuCommand, DocumentCommandsOverTheWelcomeCardAreDisabledAndDoNothing) {
    // Walking the menu model itself, instead of a list kept in the test, means that a command
    // added to the menus is checked as well. Default facts stand for a window that shows no
    // document.
    const auto model = menus::build_menu_model({}, menus::MenuFacts{}, MenuLanguage::English);
    std::size_t document_commands = 0;
    for (const Menu& menu : model)
        for (const MenuItem& item : menu.items) {
            // An item without a command has nothing to run or to guard.
            if (!item.command) continue;
            const std::string name = menu.title + " > " + item.label;
            if (!item.command->needs_document()) {
                EXPECT_TRUE(item.enabled) << name;
                continue;
            }
            ++document_commands;
            EXPECT_FALSE(item.enabled) << name;
            App app = app_with_canvas(8, 8);
            select_rect(app, 1, 1, 4, 4);
            app.show_welcome = true;
            // Runs the command although its item is disabled. The guard in the command handler is
            // a second barrier, needed because a command can arrive by ways that do not look at
            // the item's enabled state.
            const ui::Task task = run(app, *item.command);
            EXPECT_FALSE(single_message(task)) << name;
            EXPECT_FALSE(app.open_dialog.is_open()) << name;
            EXPECT_EQ(history_size(app), 0u) << name;
            EXPECT_FALSE(app.active_tab().unsaved()) << name;
            EXPECT_TRUE(app.show_welcome) << name;
        }
    // Keeps the loop from passing on nothing: if needs_document() wrongly answered false
    // throughout, no command would be run above and the other checks would still hold.
    EXPECT_GT(document_commands, 80u);
    // What needs no document stays at hand on the welcome card.
    for (const MenuAction& action : {MenuAction(K::New), MenuAction(K::Open), MenuAction(K::Preferences),
                                     MenuAction(K::About), MenuAction(K::ViewerMode)})
        EXPECT_FALSE(action.needs_document()) << menu_action_text(action);
    // Zooming, panning and the selection mode belong to the blank document.
    for (const MenuAction& action : {MenuAction(K::ZoomIn), MenuAction(K::FitTheArea), MenuAction(K::ResetPan),
                                     MenuAction::selection_mode(SelectionCombineMode{})})
        EXPECT_TRUE(action.needs_document()) << menu_action_text(action);
    // With a document shown the same commands act as before.
    App shown = app_with_canvas(8, 8);
    run(shown, MenuAction(K::InvertNegative));
    EXPECT_EQ(history_size(shown), 1u);
}

TEST(MenuCommand, FitTheAreaFitsTheCanvasInsideAMarginAndResetsThePan) {
    struct Case {
        std::uint32_t w, h;
        float view_w, view_h, zoom;
    };
    // The zoom is the smaller of the two ratios after a margin of 24 is taken off the view: (524 -
    // 24) / 1000 = 0.5 for the width against 500 / 500 = 1 for the height. The other two cases
    // reach the limits: 4976 / 1 is held to 64, and 6 / 4000 = 0.0015 is raised to 0.01.
    for (const Case& c : {Case{1000, 500, 524, 524, 0.5f}, Case{1, 1, 5000, 5000, 64.0f},
                          Case{4000, 4000, 30, 30, 0.01f}}) {
        App app = app_with_canvas(c.w, c.h);
        app.active_tab().viewport_size = {c.view_w, c.view_h};
        // An offset away from zero, so that the reset of the pan can be seen.
        app.active_tab().pan_offset = {40, -7};
        run(app, K::FitTheArea);
        EXPECT_FLOAT_EQ(app.active_tab().zoom, c.zoom) << c.w << "x" << c.h;
        EXPECT_EQ(app.active_tab().pan_offset, (std::pair{0.0f, 0.0f}));
    }
}

TEST(MenuCommand, FillPaintsTheSelectionOrTheWholeLayerAsOneEntry) {
    const PackedColor red = pack_rgba(255, 0, 0, 255);
    // Without a selection every pixel, transparent ones included.
    App app = app_with_canvas(6, 4);
    add_transparent_layer(app);
    app.set_primary_color(red);
    // Counted after the layer is added, so that the difference measured below belongs to Fill
    // alone.
    const std::size_t entries = history_size(app);
    EXPECT_TRUE(rendered_now(app, [&] { return run(app, K::Fill); }));
    const Pixels& all = layer_pixels(app, 1);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 6; ++x) EXPECT_EQ(pixel(all, 6, x, y), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Fill");
    EXPECT_TRUE(app.active_tab().unsaved());
    // The same fill again changes nothing and records nothing.
    run(app, K::Fill);
    // Still one more than at the start: a fill that leaves the pixels equal must not give the user
    // an undo step that does nothing.
    EXPECT_EQ(history_size(app), entries + 1);

    // With a selection only the selected pixels.
    App partial = app_with_canvas(6, 4);
    partial.set_primary_color(red);
    // The rectangle covers columns 2 and 3 of rows 1 and 2. The pixels checked are two opposite
    // corners inside it and the neighbours just left and right of it. The fixture paints pixel (x,
    // y) as {x, y, 100, 255}, so an untouched pixel names its own place.
    select_rect(partial, 2, 1, 4, 3);
    run(partial, K::Fill);
    const Pixels& some = layer_pixels(partial);
    EXPECT_EQ(pixel(some, 6, 2, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(some, 6, 3, 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(some, 6, 1, 1), (std::array<std::uint8_t, 4>{1, 1, 100, 255}));
    EXPECT_EQ(pixel(some, 6, 4, 2), (std::array<std::uint8_t, 4>{4, 2, 100, 255}));
    // Undo brings the layer back.
    partial.update(msg::Undo{});
    EXPECT_EQ(pixel(layer_pixels(partial), 6, 2, 1), (std::array<std::uint8_t, 4>{2, 1, 100, 255}));

    // A feathered selection fills by its strength: half over the opaque
    // fixture mixes the colours, half over a clear layer gives half alpha.
    App feathered = app_with_canvas(6, 4);
    feathered.set_primary_color(red);
    // 128 of 255 is a strength of about 0.502. Over the fixture's {0, 0, 100, 255} that gives red
    // 255 * 0.502 = 128 and blue 100 * 0.498 = 50, while alpha stays full because the pixel below
    // is opaque.
    std::vector<std::uint8_t> mask(6 * 4, 0);
    mask[0] = 128, mask[1] = 255;
    // The mask goes to the engine alone, which shows that Fill takes its strength from the
    // engine's selection and not from the tab's.
    feathered.active_tab().engine.set_selection_mask(mask);
    run(feathered, K::Fill);
    EXPECT_EQ(pixel(layer_pixels(feathered), 6, 0, 0), (std::array<std::uint8_t, 4>{128, 0, 50, 255}));
    EXPECT_EQ(pixel(layer_pixels(feathered), 6, 1, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(layer_pixels(feathered), 6, 2, 0), (std::array<std::uint8_t, 4>{2, 0, 100, 255}));
    add_transparent_layer(feathered);
    feathered.active_tab().engine.set_selection_mask(mask);
    run(feathered, K::Fill);
    // Over a clear pixel there is no colour to mix with: the red stays pure and the strength goes
    // into alpha. A red of 128 here would mean that the clear pixel's black had been mixed in.
    EXPECT_EQ(pixel(layer_pixels(feathered, 1), 6, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 128}));
}

TEST(MenuCommand, PixelCommandsRefuseALockedLayerAndSaySo) {
    // The name begins both the log line and the status text, so each command must report under its
    // own name; filters and textures use a shared one for their group.
    const struct {
        MenuAction action;
        const char* name;
    } cases[] = {{K::Fill, "Fill"},
                 {K::Stroke, "Stroke"},
                 {K::InvertNegative, "Invert"},
                 {MenuAction::filter(K::StylizeFilter, "emboss"), "Filter"},
                 {MenuAction::filter(K::TextureFilter, "texture_grass"), "Texture"}};
    for (const auto& c : cases) {
        App app = app_with_canvas(4, 4);
        app.active_tab().engine.document.layers[0].locked = true;
        const Pixels before = layer_pixels(app);
        const std::size_t entries = history_size(app);
        // The capture has to exist before the command runs, or the line it logs would be missed.
        const mesk::log::Capture capture;
        run(app, c.action);
        EXPECT_TRUE(capture.contains(std::string(c.name) + " blocked: active layer is not an editable raster layer"))
            << c.name;
        ASSERT_TRUE(app.status_message) << c.name;
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.status_message->text, std::string(c.name) + " needs an unlocked raster layer");
        // A refusal has to come before any work: no pixel altered, no history entry and no unsaved
        // mark.
        EXPECT_EQ(layer_pixels(app), before) << c.name;
        EXPECT_EQ(history_size(app), entries) << c.name;
        EXPECT_FALSE(app.active_tab().unsaved()) << c.name;
    }
}

// The Image menu's Crop and the canvas menu's Crop Image do the same.
TEST(MenuCommand, CropWithoutASelectionPicksTheCropToolAndWithOneCropsToIt) {
    for (const MenuAction& kind : {MenuAction(K::Crop), MenuAction(K::CropImage)}) {
        SCOPED_TRACE(menu_action_text(kind));
        App app = app_with_canvas(10, 8);
        // Without a selection the command sends a message that picks the tool and leaves the
        // document at its full width.
        auto tool = ready_message<msg::SelectTool>(run(app, kind));
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->tool.kind, ToolKind::Crop);
        EXPECT_EQ(app.active_tab().engine.document.width, 10u);

        // Columns 3 to 6 and rows 2 to 4 remain, a 4 x 3 document. Its first pixel is the
        // fixture's (3, 2), which proves that the cut began at the right corner and not merely
        // that the size is right.
        select_rect(app, 3, 2, 7, 5);
        app.canvas_context_menu = std::pair{40.0f, 30.0f};
        EXPECT_TRUE(rendered_now(app, [&] { return run(app, kind); }));
        EXPECT_FALSE(app.canvas_context_menu);
        const auto& doc = app.active_tab().engine.document;
        EXPECT_EQ(doc.width, 4u);
        EXPECT_EQ(doc.height, 3u);
        // Both copies of the selection must go, since a mask made for 10 x 8 pixels no longer fits
        // the 4 x 3 document.
        EXPECT_FALSE(doc.selection_mask);
        EXPECT_FALSE(app.active_tab().selection_mask);
        EXPECT_EQ(pixel(layer_pixels(app), 4, 0, 0), (std::array<std::uint8_t, 4>{3, 2, 100, 255}));
        EXPECT_TRUE(app.active_tab().unsaved());
        // Undone, it is the document as opened, unmarked.
        app.update(msg::Undo{});
        EXPECT_EQ(app.active_tab().engine.document.width, 10u);
        // The unsaved mark follows the place in the history: going back to the saved state clears
        // it, although a command has run since.
        EXPECT_FALSE(app.active_tab().unsaved());

        // A selection of the whole canvas leaves nothing to cut away: no entry,
        // and the document stays as saved.
        App whole = app_with_canvas(10, 8);
        select_rect(whole, 0, 0, 10, 8);
        EXPECT_TRUE(rendered_now(whole, [&] { return run(whole, kind); }));
        EXPECT_EQ(whole.active_tab().engine.document.width, 10u);
        EXPECT_EQ(history_size(whole), 0u);
        EXPECT_FALSE(whole.active_tab().unsaved());
    }
}

TEST(MenuCommand, AMissingRecentFileIsLoggedAndKeepsItsEntry) {
    App app = app_with_canvas(4, 4);
    // The folder is made but the file is not, so the path is well formed and leads nowhere.
    const fs::path missing = scratch_dir("menu-recent") / "gone.png";
    app.recent_files = {{missing.string(), "gone.png"}};
    app.open_menu = MenuId::File;
    const mesk::log::Capture capture;
    // The task is empty, so no load was started, and below the entry is still in the list: a file
    // may be missing just for now, as on a drive that is not connected.
    EXPECT_TRUE(run(app, MenuAction::open_recent(missing.string())).is_none());
    EXPECT_TRUE(capture.contains("Recent file no longer exists: " + missing.string()));
    EXPECT_EQ(app.recent_files.size(), 1u);
    EXPECT_EQ(app.documents.size(), 1u);
    EXPECT_FALSE(app.open_menu);

    // A file that exists opens as the active tab.
    const fs::path there = write_png(scratch_dir("menu-recent") / "there.png", 5, 3);
    EXPECT_TRUE(rendered_now(app, [&] { return test::finish_work(app, run(app, MenuAction::open_recent(there.string()))); }));
    ASSERT_EQ(app.documents.size(), 2u);
    // The new tab is appended after the first one and made active; its width of 5 is that of the
    // picture written above.
    EXPECT_EQ(app.active_document, 1u);
    EXPECT_EQ(app.active_tab().engine.document.width, 5u);

    run(app, K::ClearRecent);
    EXPECT_TRUE(app.recent_files.empty());
}

TEST(MenuCommand, ImageSubmenuHeadersToggleInsideTheImageMenu) {
    App app = app_with_canvas(4, 4);
    // A header both opens its submenu and toggles it. Header 0 opens the Image menu with it,
    // header 1 then takes over from 0, and header 1 again closes the submenu but leaves the menu
    // open.
    run(app, MenuAction::image_submenu(0));
    EXPECT_EQ(app.open_menu, MenuId::Image);
    EXPECT_EQ(app.open_submenu, 0);
    run(app, MenuAction::image_submenu(1));
    EXPECT_EQ(app.open_submenu, 1);
    run(app, MenuAction::image_submenu(1));
    EXPECT_EQ(app.open_submenu, kNoSubmenu);
    EXPECT_EQ(app.open_menu, MenuId::Image);
}

TEST(MenuCommand, DeleteGoesThroughTheLayerCommandAndMarksTheDocument) {
    App app = app_with_canvas(4, 4);
    const std::uint64_t id = add_transparent_layer(app);
    // The mask is being edited when its layer goes, so the deletion must also end mask editing;
    // otherwise the next stroke would be meant for a mask that no longer exists.
    app.active_tab().engine.add_layer_mask(id);
    app.active_tab().engine.set_editing_mask(true);
    // The rows are a cache the Layers panel draws from. It is refreshed by hand here, to start
    // from two known rows; after the command no refresh follows, so the single row proves that the
    // command updated the cache.
    app.active_tab().panel_cache_refresh();
    ASSERT_EQ(app.active_tab().layer_rows.size(), 2u);
    run(app, K::DeleteLayer);
    const auto& tab = app.active_tab();
    EXPECT_EQ(tab.engine.document.layers.size(), 1u);
    EXPECT_EQ(tab.layer_rows.size(), 1u);
    EXPECT_FALSE(tab.engine.editing_mask());
    EXPECT_TRUE(tab.unsaved());
}

TEST(MenuCommand, AlignAndStrokeMarkTheDocumentUnsavedOnlyWhenTheyChangeIt) {
    struct Case {
        const char* word;
        std::uint32_t x;  // where the block's left column lands
    };
    // The block is two columns wide in a layer of six: right puts it at 6 - 2 = 4, center at (6 -
    // 2) / 2 = 2, left at 0. A word that names no edge, such as "sideways", acts like left. The
    // row does not change in these cases.
    for (const Case& c : {Case{"right", 4}, Case{"left", 0}, Case{"sideways", 0}, Case{"center", 2}}) {
        // A 2 x 2 opaque block at (1, 3) of a 6 x 6 layer.
        App app = app_with_canvas(6, 6);
        auto& engine = app.active_tab().engine;
        // Only alpha is set, which gives black opaque pixels; the position of the block is judged
        // by alpha alone.
        Pixels block(6 * 6 * 4, 0);
        for (std::size_t y = 3; y < 5; ++y)
            for (std::size_t x = 1; x < 3; ++x) block[(y * 6 + x) * 4 + 3] = 255;
        engine.set_active_layer(engine.add_layer_with_pixels("Block", block, 6, 6));
        EXPECT_TRUE(rendered_now(app, [&] { return run(app, MenuAction::align_layer(c.word)); }));
        EXPECT_TRUE(app.active_tab().unsaved()) << c.word;
        EXPECT_EQ(pixel(layer_pixels(app, 1), 6, c.x, 3)[3], 255) << c.word;
        // The undo must succeed and give back the exact bytes, so the move is one complete history
        // entry.
        EXPECT_TRUE(engine.undo()) << c.word;
        EXPECT_EQ(layer_pixels(app, 1), block) << c.word;
    }
    // A layer already against the edge (here, one that fills the canvas)
    // does not move: no entry, and the document stays as saved.
    for (const char* word : {"left", "right", "top", "bottom", "center", "middle"}) {
        App app = app_with_canvas(6, 6);
        run(app, MenuAction::align_layer(word));
        EXPECT_EQ(history_size(app), 0u) << word;
        EXPECT_FALSE(app.active_tab().unsaved()) << word;
    }
    {
        App app = app_with_canvas(6, 6);
        app.active_tab().engine.document.layers[0].locked = true;
        run(app, MenuAction::align_layer("left"));
        ASSERT_TRUE(app.status_message);
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.status_message->text, "Align Layer failed: The layer is locked");
    }

    App app = app_with_canvas(12, 12);
    add_transparent_layer(app);
    app.set_primary_color(pack_rgba(0, 0, 255, 255));
    select_rect(app, 3, 3, 9, 9);
    EXPECT_TRUE(rendered_now(app, [&] { return run(app, K::Stroke); }));
    EXPECT_TRUE(app.active_tab().unsaved());
    // Finished strokes are put into the layer before its pixels are read, so that the check does
    // not depend on when the engine would get to them.
    app.active_tab().engine.apply_all_finished_strokes();
    const Pixels& stroked = layer_pixels(app, 1);
    // (3, 5) lies on the left edge of the selected square, away from its corners, where the line
    // must have left paint. (0, 11) is a corner of the canvas well away from the outline and must
    // stay clear.
    EXPECT_GT(pixel(stroked, 12, 3, 5)[3], 0);
    EXPECT_EQ(pixel(stroked, 12, 0, 11)[3], 0);

    // Without a selection nothing happens, and that is said.
    App none = app_with_canvas(6, 6);
    const mesk::log::Capture capture;
    run(none, K::Stroke);
    EXPECT_TRUE(capture.contains("Stroke: no active selection"));
    ASSERT_TRUE(none.status_message);
    EXPECT_TRUE(none.status_message->warning);
    EXPECT_EQ(none.status_message->text, "Stroke needs a selection to follow");
    EXPECT_FALSE(none.active_tab().unsaved());
}

TEST(MenuCommand, DuplicateLayerIsOneStepThatRedoBringsBackWhole) {
    App app = app_with_canvas(5, 4);
    auto& engine = app.active_tab().engine;
    const std::uint64_t id = engine.document.layers[0].id;
    // Each property is moved off its default, since a copy made with default values would
    // otherwise pass unnoticed. The history is counted after these calls, so that they do not
    // count as part of the duplicate.
    engine.set_layer_opacity(id, 0.5f);
    engine.set_layer_visible(id, false);
    engine.set_layer_blend_mode(id, mesk::blend::BlendMode::Multiply);
    engine.add_layer_mask(id);
    const Pixels source = layer_pixels(app);
    const auto entries = engine.document.history.size();
    EXPECT_TRUE(rendered_now(app, [&] { return run(app, K::DuplicateLayer); }));
    const auto& doc = app.active_tab().engine.document;
    // Run once after the command and again after Redo. It reads the live document through a
    // reference, so both calls see the current layers. The ASSERT leaves the lambda alone, not the
    // test, but it does keep layers[1] from being read when there is no copy.
    const auto expect_copy = [&](std::string_view when) {
        ASSERT_EQ(doc.layers.size(), 2u) << when;
        const auto& copy = doc.layers[1];
        EXPECT_EQ(copy.name, doc.layers[0].name + " copy") << when;
        EXPECT_EQ(copy.pixels, source) << when;
        EXPECT_FLOAT_EQ(copy.opacity, 0.5f) << when;
        EXPECT_FALSE(copy.visible) << when;
        EXPECT_EQ(copy.blend_mode, mesk::blend::BlendMode::Multiply) << when;
        EXPECT_EQ(copy.mask, doc.layers[0].mask) << when;
        EXPECT_TRUE(copy.mask.has_value()) << when;
        EXPECT_EQ(doc.active_layer, 1u) << when;
    };
    expect_copy("after the duplicate");
    EXPECT_EQ(doc.history.size(), entries + 1);
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 1u);
    app.update(msg::Redo{});
    expect_copy("after undo and redo");
}

// An opaque raster layer whose columns [x0, x1) hold `rgba`, the rest clear.
std::uint64_t add_band(App& app, std::string name, std::uint32_t x0, std::uint32_t x1, std::uint32_t rgba) {
    // The lowest byte of `rgba` is red and the highest is alpha, matching the order of the bytes
    // in a pixel: 0xFF0000FF is opaque red, 0xFFFF0000 opaque blue. The band is cut at the right
    // edge of the canvas, so x1 may exceed the width.
    auto& engine = app.active_tab().engine;
    const std::uint32_t w = engine.document.width, h = engine.document.height;
    Pixels px(std::size_t(w) * h * 4, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = x0; x < x1 && x < w; ++x)
            for (int c = 0; c < 4; ++c) px[(std::size_t(y) * w + x) * 4 + c] = std::uint8_t(rgba >> (8 * c));
    return engine.add_layer_with_pixels(std::move(name), std::move(px), w, h);
}

// A black text layer at (2, 2); its id, 0 when it could not be drawn.
std::uint64_t add_text(App& app, std::string text) {
    return app.active_tab().engine.create_text_layer(std::move(text), "default", 12.0f, 2.0f, 2.0f, 0xFF000000u, 0.0f,
                                                     mesk::protocol::TextAlignment::Left,
                                                     mesk::protocol::TextOrientation::Horizontal, {});
}

std::vector<std::uint64_t> layer_ids(const App& app) {
    // Bottom layer first, the order in which the document stores them, so comparing two of these
    // lists compares the stacking order as well as the set of layers.
    std::vector<std::uint64_t> ids;
    for (const auto& layer : app.active_tab().engine.document.layers) ids.push_back(layer.id);
    return ids;
}

// Everything a copy must carry over from its source but the id, name and parent.
void expect_same_contents(const mesk::protocol::Layer& copy, const mesk::protocol::Layer& source) {
    // EXPECT and not ASSERT throughout, so that a copy which lost several properties reports all
    // of them in one run.
    EXPECT_EQ(copy.layer_type, source.layer_type);
    EXPECT_EQ(copy.data, source.data);
    EXPECT_EQ(copy.pixels, source.pixels);
    EXPECT_EQ(copy.width, source.width);
    EXPECT_EQ(copy.height, source.height);
    EXPECT_EQ(copy.adjustment, source.adjustment);
    EXPECT_EQ(copy.mask, source.mask);
    EXPECT_EQ(copy.clipping_mask, source.clipping_mask);
    EXPECT_FLOAT_EQ(copy.opacity, source.opacity);
    EXPECT_EQ(copy.blend_mode, source.blend_mode);
}

// Duplicate Layer copies every kind of layer directly above its source, in
// the source's group, with a group's whole subtree; one step that undo takes
// back whole and redo brings back with the same ids.
TEST(MenuCommand, DuplicateLayerCopiesEveryKindDirectlyAboveItsSource) {
    using mesk::protocol::LayerType;
    struct Case {
        const char* what;
        // Builds the layers above the background and returns the one to copy.
        std::function<std::uint64_t(App&)> build;
        // The copy leaves the picture as it was (opaque Normal content).
        bool same_picture;
        // The source with the layers inside it.
        std::size_t layers_copied = 1;
    };
    const Case cases[] = {
        {"a raster layer in a group under another layer",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             // Red and Blue overlap in columns 10 to 19, where Blue is on top. A copy of Red put
             // at the top of the stack instead of directly above its source would turn those
             // columns red, and the comparison of pictures would catch it.
             const auto red = add_band(app, "Red", 0, 20, 0xFF0000FFu);
             EXPECT_TRUE(engine.group_layer(red, "Group"));
             add_band(app, "Blue", 10, 30, 0xFFFF0000u);
             return red;
         },
         true},
        {"a layer clipped to the one below it, under another layer",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             // The clipped layer shows just where Base is, in columns 5 to 24. A copy that lost
             // its clipping would also cover columns 0 to 4 and 25 to 39, and a copy placed too
             // high would cover Top.
             add_band(app, "Base", 5, 25, 0xFF0000FFu);
             const auto clipped = add_band(app, "Clipped", 0, 40, 0xFF00FF00u);
             auto& layers = engine.document.layers;
             layers[*mesk::document::find_layer_index(layers, clipped)].clipping_mask = true;
             add_band(app, "Top", 20, 35, 0xFFFF0000u);
             return clipped;
         },
         true},
        {"a text layer with a mask",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             const auto id = add_text(app, "Hi");
             EXPECT_NE(id, 0u);
             engine.add_layer_mask(id);
             add_band(app, "Top", 30, 35, 0xFFFF0000u);
             return id;
         },
         false},
        {"a vector layer",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             // The shape makes its own layer, whose id is read back from the active layer. That
             // has to happen before the next band is added, while the shape's layer is still known
             // to be the active one.
             engine.add_vector_shape_in_new_layer(mesk::protocol::shape::Rect{
                 .x1 = 4, .y1 = 4, .x2 = 20, .y2 = 12, .stroke = 2, .color = {0, 0, 0, 255}});
             const auto id = engine.document.active_layer_id();
             add_band(app, "Top", 30, 35, 0xFFFF0000u);
             return *id;
         },
         false},
        {"an adjustment layer",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             // The picture is not compared for this case: a second adjustment on top of the first
             // shifts the hues twice.
             const auto id =
                 engine.try_add_adjustment_layer("Hue", mesk::protocol::adjustment::HueSaturation{40, 0, 0});
             EXPECT_TRUE(id);
             add_band(app, "Top", 30, 35, 0xFFFF0000u);
             return id.value_or(0);
         },
         false},
        {"a group holding a group holding a layer",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             // Three layers are copied here: Red, Inner around it and Outer around both. Blue
             // stays outside and must end up above all the copies.
             const auto red = add_band(app, "Red", 0, 20, 0xFF0000FFu);
             const auto inner = engine.group_layer(red, "Inner");
             EXPECT_TRUE(inner);
             const auto outer = engine.group_layer(inner.value_or(0), "Outer");
             EXPECT_TRUE(outer);
             add_band(app, "Blue", 10, 30, 0xFFFF0000u);
             return outer.value_or(0);
         },
         true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App app = app_with_canvas(40, 20);
        const std::uint64_t source_id = c.build(app);
        ASSERT_NE(source_id, 0u);
        auto& tab = app.active_tab();
        auto& engine = tab.engine;
        const auto& doc = engine.document;
        engine.set_active_layer(source_id);
        // Marked as saved after the layers are built, so that the unsaved mark seen later comes
        // from the duplicate, and so that Undo has a saved state to return to.
        tab.mark_saved();
        // Drawn first: a vector layer's pixels are made by the render.
        const auto picture_before = engine.composite_full();
        // A deep copy taken before the command: the document's own list changes beneath the
        // reference, and the checks need the source layers as they were.
        const auto before = mesk::protocol::clone_layers(doc.layers);
        const auto ids_before = layer_ids(app);
        // A group is stored directly above its contents, so the source is the last of the run to
        // be copied. In the nested case Outer has index 3 and the run starts at 3 + 1 - 3 = 1,
        // with Red; the copies then take indices 4 to 6 and Blue moves up to 7.
        const std::size_t source = *mesk::document::find_layer_index(doc.layers, source_id);
        // The source and the layers inside it, bottom first.
        const std::size_t run_size = c.layers_copied, first = source + 1 - run_size;
        const auto entries = doc.history.size();

        run(app, K::DuplicateLayer);
        EXPECT_FALSE(app.status_message && app.status_message->warning);
        const auto check_copy = [&](std::string_view when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(doc.layers.size(), before.size() + run_size);
            // The layers that were there keep their order; the copies sit
            // directly above the source.
            std::vector<std::uint64_t> kept = layer_ids(app);
            // Taking out the places where the copies belong must leave the earlier list exactly. A
            // copy in the wrong place would leave one of its ids behind and fail the comparison.
            kept.erase(kept.begin() + source + 1, kept.begin() + source + 1 + run_size);
            EXPECT_EQ(kept, ids_before);
            std::map<std::uint64_t, std::uint64_t> copy_of;
            // The whole map from old ids to new ones is filled before any layer is checked,
            // because a child comes before its group in the list: Red's copy needs the id of
            // Inner's copy, which is one place further up.
            for (std::size_t k = 0; k < run_size; ++k) copy_of[before[first + k].id] = doc.layers[source + 1 + k].id;
            for (std::size_t k = 0; k < run_size; ++k) {
                const auto& original = before[first + k];
                const auto& copy = doc.layers[source + 1 + k];
                EXPECT_EQ(std::ranges::count(ids_before, copy.id), 0) << "copy " << k << " needs a fresh id";
                expect_same_contents(copy, original);
                // The last layer of the run is the source itself: its copy gets the " copy" name
                // and stays in the source's group. The layers inside keep their names and must
                // point to the copied groups, not to the original ones.
                const bool top = k + 1 == run_size;
                EXPECT_EQ(copy.name, top ? original.name + " copy" : original.name);
                EXPECT_EQ(copy.parent_id, top ? original.parent_id : std::optional(copy_of.at(*original.parent_id)));
            }
            // active_layer is an index, and the copy of the source is the topmost of the run: 3 +
            // 3 = 6 in the nested case.
            EXPECT_EQ(doc.active_layer, source + run_size);
            EXPECT_TRUE(tab.unsaved());
            if (c.same_picture) EXPECT_EQ(engine.composite_full(), picture_before);
        };
        check_copy("after the duplicate");
        EXPECT_EQ(doc.history.size(), entries + 1);
        EXPECT_EQ(doc.history.names().back(), "Duplicate Layer");
        // Kept for Redo, which has to bring back the same ids. Later history entries may refer to
        // layers by id, and fresh ids would leave them pointing at nothing.
        const auto ids_after = layer_ids(app);

        app.update(msg::Undo{});
        EXPECT_EQ(layer_ids(app), ids_before);
        // Undo also makes the source active again, so that running the command once more copies
        // the same layer.
        EXPECT_EQ(doc.active_layer_id(), source_id);
        EXPECT_FALSE(tab.unsaved());
        EXPECT_EQ(engine.composite_full(), picture_before);
        app.update(msg::Redo{});
        EXPECT_EQ(layer_ids(app), ids_after);
        check_copy("after undo and redo");
    }
}

// A text layer's copy is text of its own: editing it leaves the source alone.
TEST(MenuCommand, ATextLayersCopyIsEditedApartFromItsSource) {
    App app = app_with_canvas(60, 30);
    auto& engine = app.active_tab().engine;
    const auto source = add_text(app, "Hi");
    ASSERT_NE(source, 0u);
    engine.set_active_layer(source);
    run(app, K::DuplicateLayer);
    const auto copy = *engine.document.active_layer_id();
    ASSERT_NE(copy, source);
    // The copy must still carry text data; a copy flattened to pixels would look the same but
    // could not be edited.
    ASSERT_TRUE(engine.text_layer_data(copy));
    // The update names just the text and leaves the other properties out. If both layers shared
    // one text object, the source would read "Bye" as well.
    engine.update_text_layer(copy, {.text = "Bye"});
    EXPECT_EQ(engine.text_layer_data(copy)->text, "Bye");
    EXPECT_EQ(engine.text_layer_data(source)->text, "Hi");
}

// Pixels lifted into a transform box are put back before the copy is made,
// so that the copy holds them too.
TEST(MenuCommand, DuplicateLayerPlacesLiftedPixelsFirst) {
    App app = app_with_canvas(40, 30);
    // The pixels are taken before the lift, which moves some of them out of the layer into the
    // transform box.
    const Pixels whole = layer_pixels(app);
    lift(app);
    ASSERT_TRUE(app.active_tab().transform);
    run(app, K::DuplicateLayer);
    const auto& doc = app.active_tab().engine.document;
    EXPECT_FALSE(app.active_tab().transform);
    ASSERT_EQ(doc.layers.size(), 2u);
    // The source is whole again and the copy equals it. Copying before the pixels were put back
    // would leave a hole in the copy.
    EXPECT_EQ(doc.layers[0].pixels, whole);
    EXPECT_EQ(doc.layers[1].pixels, whole);
}

// The copies of a group and of a text layer are kept by a save and a reopen.
TEST(MenuCommand, DuplicatedLayersSurviveASaveAndAReopen) {
    App app = app_with_canvas(40, 20);
    auto& engine = app.active_tab().engine;
    const auto red = add_band(app, "Red", 0, 20, 0xFF0000FFu);
    const auto group = *engine.group_layer(red, "Group");
    engine.set_active_layer(group);
    run(app, K::DuplicateLayer);
    const auto text = add_text(app, "Hi");
    ASSERT_NE(text, 0u);
    engine.set_active_layer(text);
    run(app, K::DuplicateLayer);
    // Describes each layer by its name and the name of its parent, since ids need not be the same
    // after a file is read. The top level has an empty parent name. The two layers called Red stay
    // distinct because their groups are Group and Group copy.
    const auto expected = [](const mesk::document::Document& d) {
        std::vector<std::pair<std::string, std::string>> out;  // name, parent's name
        for (const auto& l : d.layers) {
            std::string parent;
            for (const auto& p : d.layers)
                if (l.parent_id == p.id) parent = p.name;
            out.emplace_back(l.name, parent);
        }
        return out;
    };
    const auto saved = expected(engine.document);
    // The background, Red and Group with their two copies, then the text layer and its copy: 1 + 4
    // + 2 = 7.
    ASSERT_EQ(saved.size(), 7u);
    const auto dir = scratch_dir("duplicate-layer");
    ASSERT_TRUE(engine.save_native(dir / "copies.mesk"));
    ASSERT_TRUE(engine.export_psd((dir / "copies.psd").string()));
    // A separate 1 x 1 engine reads each file, so nothing can be left over from the document that
    // wrote it.
    auto native = mesk::engine_api::Engine::create("x", 1, 1, true);
    ASSERT_TRUE(native->open_native(dir / "copies.mesk"));
    EXPECT_EQ(expected(native->document), saved);
    // For the native file the text data of the topmost layer, the copy, is compared too; for the
    // PSD the names and the nesting are.
    EXPECT_EQ(native->document.layers.back().data, engine.document.layers.back().data);
    auto psd = mesk::engine_api::Engine::create("x", 1, 1, true);
    ASSERT_TRUE(psd->import_psd((dir / "copies.psd").string()));
    EXPECT_EQ(expected(psd->document), saved);
}

// Failures the engine reports, from states that are rare in use, reach the
// status line as warnings and leave the document as it was.
TEST(MenuCommand, AFailedCommandSaysWhyInTheWindow) {
    struct Case {
        const char* what;
        std::function<void(mesk::document::Document&)> break_it;
        MenuAction action;
        std::string shown;
    };
    // Each case damages the fixture directly and pairs the damage with a command that runs into
    // it. The background is 6 x 3 pixels and needs 72 bytes, so a buffer of 4 is too short; the
    // mask's bounds span 3 * 6 = 18 pixels and it holds a single byte. The full status text is
    // compared, because the cause the engine reports must reach the user unchanged.
    const Case cases[] = {
        {"auto correction of a locked layer", [](auto& d) { d.layers[0].locked = true; }, MenuAction::auto_adjust(0),
         "Auto correction failed: The active layer is locked"},
        {"duplicating a cut-short layer", [](auto& d) { d.layers[0].pixels.resize(4); }, K::Duplicate,
         "Duplicate document failed: Layer 'Background' has an invalid pixel buffer"},
        {"turning a cut-short mask",
         [](auto& d) {
             d.layers[0].mask = mesk::PixelBytes(1, 255);
             d.layers[0].mask_bounds = mesk::protocol::MaskBounds{0, 0, 3, 6};
         },
         K::Rotate90Cw, "Image transform failed: layer mask buffer is shorter than its bounds"},
        {"duplicating a layer when no layer id is left",
         [](auto& d) { d.layers[0].id = mesk::protocol::kLayerIdExhausted - 1; }, K::DuplicateLayer,
         std::string(kNoNewLayerText)},
        {"duplicating a layer whose group is missing",
         [](auto& d) {
             d.layers[0].id = 7;
             d.layers[0].parent_id = 9;
         },
         K::DuplicateLayer, "Duplicate Layer failed: layer 7 references missing parent 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App app = app_with_canvas(6, 3);
        auto& doc = app.active_tab().engine.document;
        c.break_it(doc);
        // Compared again after the command: a turn that failed halfway could leave the sides
        // swapped, 3 x 6, which the unequal sides make visible.
        const auto size = std::pair(doc.width, doc.height);
        run(app, c.action);
        ASSERT_TRUE(app.status_message);
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.status_message->text, c.shown);
        // A failed Duplicate must not leave an empty tab behind.
        EXPECT_EQ(app.documents.size(), 1u);
        EXPECT_EQ(std::pair(doc.width, doc.height), size);
        EXPECT_EQ(history_size(app), 0u);
    }
}

TEST(MenuCommand, FreeTransformLiftsLikeTheMoveToolSoCancelAndUndoRestore) {
    App app = app_with_canvas(8, 8);
    const Pixels original = layer_pixels(app);
    // A 3 x 3 square, hence the box width of 3 and, after the cancel, nine selected pixels.
    select_rect(app, 2, 2, 5, 5);
    EXPECT_TRUE(rendered_now(app, [&] { return run(app, K::FreeTransform); }));
    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.transform);
    EXPECT_EQ(tab.transform->width, 3.0f);
    EXPECT_TRUE(tab.floating_paste);
    // The layer is kept as it was before the lift, since both Cancel and the undo entry need the
    // state without the hole. The lifted pixels float apart from it, which is why the layer reads
    // clear at (3, 3).
    EXPECT_EQ(tab.layer_before_transform, original);
    EXPECT_EQ(pixel(layer_pixels(app), 8, 3, 3), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(tab.selection_mask);  // the outline stays

    app.update(msg::TransformCancel{});
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(layer_pixels(app), original);
    // The selection survives the cancel, and the next Free Transform depends on it to lift the
    // same square again.
    EXPECT_EQ(selected_count(app), 9u);

    // Moved and applied, then undone: the layer as before the lift.
    run(app, K::FreeTransform);
    ASSERT_TRUE(app.active_tab().transform);
    // Moving the box by hand stands for a drag. The transform must differ from the lifted state,
    // or Apply would have nothing to record for Undo.
    app.active_tab().transform->x += 2;
    app.update(msg::TransformApply{});
    EXPECT_NE(layer_pixels(app), original);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), original);

    // Transform Selection without a selection, or Free Transform on a locked
    // layer, lifts nothing, and the window says why.
    App plain = app_with_canvas(8, 8);
    run(plain, MenuAction(K::TransformSelection));
    EXPECT_FALSE(plain.active_tab().transform);
    ASSERT_TRUE(plain.status_message);
    EXPECT_EQ(plain.status_message->text, "Transform Selection needs a selection");
    select_rect(plain, 2, 2, 5, 5);
    // The selection is in place by now, so the lock is the one thing left that can refuse the
    // transform, and the message has to name it.
    plain.active_tab().engine.document.layers[0].locked = true;
    run(plain, K::FreeTransform);
    EXPECT_FALSE(plain.active_tab().transform);
    EXPECT_EQ(plain.status_message->text, "Free Transform needs an unlocked raster layer");
}

TEST(MenuCommand, FreeTransformWithNothingSelectedTakesTheLayersContent) {
    // A layer holding a 4 x 3 block at (3, 2) over transparency: the box hugs
    // the block, and doubling its width from the right edge stretches it.
    App app = app_with_canvas(16, 12);
    auto& engine = app.active_tab().engine;
    Pixels block(16 * 12 * 4, 0);
    for (std::uint32_t y = 2; y < 5; ++y)
        for (std::uint32_t x = 3; x < 7; ++x) std::fill_n(&block[(y * 16 + x) * 4], 4, std::uint8_t{255});
    engine.set_active_layer(engine.add_layer_with_pixels("block", block, 16, 12));
    const std::size_t entries = history_size(app);
    run(app, K::FreeTransform);
    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.transform);
    // The box comes from the opaque pixels: columns 3 to 6 and rows 2 to 4 give x 3, y 2, width 4
    // and height 3. The size of the layer, 16 x 12, plays no part in it.
    EXPECT_EQ(std::tuple(tab.transform->x, tab.transform->y, tab.transform->width, tab.transform->height),
              std::tuple(3.0f, 2.0f, 4.0f, 3.0f));
    // The box was fitted to the content without making a selection, so no outline may appear that
    // the user did not draw.
    EXPECT_FALSE(tab.selection_mask);
    // Widening from 4 to 8 with the left edge fixed makes the block cover columns 3 to 10. Row 3
    // is therefore opaque at columns 3, 6, 9 and 10 and clear at 11.
    tab.transform->width = 8;
    app.update(msg::TransformApply{});
    // Lift, stretch and placement together make one entry, so a single Undo returns the original
    // block.
    EXPECT_EQ(history_size(app), entries + 1);
    const Pixels& moved = layer_pixels(app, 1);
    for (std::uint32_t x : {3u, 6u, 9u, 10u}) EXPECT_EQ(moved[(3 * 16 + x) * 4 + 3], 255) << x;
    EXPECT_EQ(moved[(3 * 16 + 11) * 4 + 3], 0);
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app, 1), block);

    // Cancel puts the layer back and leaves nothing selected; an empty layer
    // has nothing to transform, and the window says so.
    run(app, K::FreeTransform);
    app.update(msg::TransformCancel{});
    EXPECT_EQ(layer_pixels(app, 1), block);
    EXPECT_FALSE(app.active_tab().engine.document.selection_mask);
    engine.set_active_layer(engine.add_layer("empty"));
    run(app, K::FreeTransform);
    EXPECT_FALSE(app.active_tab().transform);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Free Transform found nothing to transform: the layer is empty");

    // A selection with nothing in it (everything selected, then inverted)
    // has nothing to lift either.
    engine.set_active_layer(engine.document.layers[1].id);
    app.update(msg::SelectAll{});
    app.update(msg::InvertSelection{});
    // The message left by the empty layer is cleared, so that the one checked below must come from
    // this attempt.
    app.status_message.reset();
    run(app, K::FreeTransform);
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(layer_pixels(app, 1), block);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Free Transform found nothing to transform: the selection is empty");
}

TEST(MenuCommand, DuplicateDocumentOpensACopyAsTheActiveTab) {
    App app = app_with_canvas(7, 3);
    app.active_tab().name = "art.png";
    run(app, K::Duplicate);
    ASSERT_EQ(app.documents.size(), 2u);
    EXPECT_EQ(app.active_document, 1u);
    EXPECT_EQ(app.active_tab().name, "art.png copy");
    // The copy has no path, so it is not tied to the file of the original.
    EXPECT_FALSE(app.active_tab().path);
    EXPECT_EQ(layer_pixels(app), app.documents[0].engine.document.layers[0].pixels);
}

TEST(MenuCommand, RotationsReselectAndInverseChangeTheDocument) {
    App app = app_with_canvas(6, 3);
    run(app, K::Rotate90Cw);
    // The sides swap: 6 x 3 becomes 3 wide. A square canvas would not show the turn.
    EXPECT_EQ(app.active_tab().engine.document.width, 3u);
    EXPECT_TRUE(app.active_tab().unsaved());

    App sel = app_with_canvas(4, 4);
    select_rect(sel, 0, 0, 2, 2);
    run(sel, K::Inverse);
    // The square holds 4 of the 16 pixels, so its inverse holds 12.
    EXPECT_EQ(selected_count(sel), 12u);
    // Reselect applies the newest entry of the selection history.
    sel.active_tab().selection_steps.record(sel.active_tab().engine.document.history,
                                            selection::KeptSelection(std::vector<std::uint8_t>(16, 255)));
    run(sel, K::Reselect);
    EXPECT_EQ(selected_count(sel), 16u);
    // Another selection step first: Reselect again right after Reselect
    // keeps the selection it gave.
    sel.update(msg::SelectAll{});
    sel.active_tab().selection_steps.record(sel.active_tab().engine.document.history, selection::KeptSelection());
    run(sel, K::Reselect);
    // An empty kept selection is a valid entry too, and applying it selects nothing.
    EXPECT_EQ(selected_count(sel), 0u);
}

// Reselect is a selection step like Deselect: Undo gives back the selection
// it replaced, each step in turn, and Redo gives them again. Reselect again
// keeps the selection it gave instead of taking back its own step.
TEST(MenuCommand, ReselectIsAStepUndoTakesBack) {
    App app = app_with_canvas(8, 8);
    app.update(msg::SelectRectStart{1, 1});
    app.update(msg::SelectRectDrag{4, 4});
    app.update(msg::SelectRectEnd{});
    // The size is taken from the app and not spelled out, because this test is about the same
    // selection coming back, not about how a drag is measured.
    const std::size_t square = selected_count(app);
    ASSERT_GT(square, 0u);
    app.update(msg::Deselect{});
    run(app, K::Reselect);
    EXPECT_EQ(selected_count(app), square);
    run(app, K::Reselect);
    EXPECT_EQ(selected_count(app), square);
    // Three steps were recorded: the square, Deselect and the first Reselect. Undoing them in turn
    // leaves 0, the square and 0. Had the second Reselect recorded a step, the first Undo would
    // still show the square.
    const std::size_t undone[] = {0, square, 0};
    for (const std::size_t expected : undone) {
        app.update(msg::Undo{});
        EXPECT_EQ(selected_count(app), expected);
    }
    for (const std::size_t expected : {square, std::size_t{0}, square}) {
        app.update(msg::Redo{});
        EXPECT_EQ(selected_count(app), expected);
    }
    // Selection steps can be undone like edits but do not change what is saved, so the document
    // stays unmarked.
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(MenuCommand, PresetAndTextureFiltersApplyAtOnce) {
    App app = app_with_canvas(8, 8);
    const std::size_t entries = history_size(app);
    EXPECT_TRUE(rendered_now(app, [&] { return run(app, MenuAction::filter(K::StylizeFilter, "emboss")); }));
    // The effect is applied within the update and is in the history when the command returns, with
    // no form in between.
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_TRUE(app.active_tab().unsaved());
    // A name without preset opens its form.
    auto form = ready_message<msg::SelectFilter>(run(app, MenuAction::filter(K::ColorFilter, "levels")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->kind, FilterDialogKind::Levels);
}

// Sky Replacement asks for the sky picture first. Cancel does nothing; a
// picture that cannot be read is said in the window and changes nothing,
// not even the unsaved mark; a picture puts the sky in place, as one entry.
TEST(MenuCommand, SkyReplacementAsksForThePictureAndSaysWhenItFails) {
    constexpr std::uint32_t N = 16;
    App app = app_with_canvas(N, N);
    Pixels scene(std::size_t{N} * N * 4);
    // The first half of the pixels, the upper eight rows, gets a sky blue and the lower half an
    // earth brown, so that the replacement has a clear sky to find and a ground to leave alone.
    for (std::size_t i = 0; i < std::size_t{N} * N; ++i) {
        const bool sky = i < std::size_t{N} * N / 2;
        const std::uint8_t c[4] = {std::uint8_t(sky ? 100 : 90), std::uint8_t(sky ? 150 : 60),
                                   std::uint8_t(sky ? 230 : 30), 255};
        std::copy(c, c + 4, scene.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    app.active_tab().engine.set_active_layer_pixels(scene);
    // Counted after the scene is in place, so that setting it up does not show as a change made by
    // the command.
    const std::size_t entries = history_size(app);
    const Pixels before = layer_pixels(app);
    const fs::path dir = scratch_dir("menu-sky");
    const fs::path picture = write_png(dir / "sky.png", 8, 8);
    // The state after an attempt that came to nothing. The pending operation must be cleared as
    // well: left in place, it would hold up the next file dialog.
    auto unchanged = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(layer_pixels(app), before);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
        EXPECT_FALSE(app.pending_file_op);
    };
    // Runs the command up to its dialog and returns the task, still unanswered. The layer must be
    // untouched at that point. It uses EXPECT because an ASSERT cannot leave a lambda that returns
    // a value; the check on `request` guards the reads instead.
    auto ask = [&] {
        ui::Task dialog = run(app, MenuAction::filter(K::TextureFilter, "sky_replacement"));
        const ui::FileDialogRequest* request = ui::file_dialog_request(dialog);
        EXPECT_TRUE(request);
        if (request) {
            EXPECT_EQ(request->kind, ui::FileDialogKind::OpenFile);
            EXPECT_EQ(request->filters.size(), 1u);
            EXPECT_TRUE(!request->filters.empty() && request->filters[0].name == "Images");
        }
        EXPECT_TRUE(app.pending_file_op && app.pending_file_op->kind == PendingFileOp::Kind::SkyPicture);
        EXPECT_EQ(layer_pixels(app), before);
        return dialog;
    };
    // Builds the message that the closed dialog would send and delivers it. An empty path stands
    // for Cancel.
    auto answer = [&](const ui::Task& dialog, std::optional<fs::path> path) {
        auto message = ui::answer_file_dialog(dialog, std::move(path));
        ASSERT_TRUE(message);
        app.update(std::move(*message));
    };

    answer(ask(), std::nullopt);
    unchanged("cancel");
    // Cancelling is the user's choice and not a failure, so no warning may appear.
    EXPECT_FALSE(app.status_message && app.status_message->warning);

    answer(ask(), dir / "missing.png");
    unchanged("missing picture");
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("Sky Replacement failed: ")) << app.status_message->text;
    EXPECT_TRUE(app.status_message->warning);

    answer(ask(), picture);
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_TRUE(app.active_tab().unsaved());
    const Pixels& after = layer_pixels(app);
    // Byte 2 is the blue of the first pixel. The scene had 230 there, so 200 shows that the sky
    // was replaced.
    EXPECT_EQ(after[2], 200);  // the picture's blue at the top left
    // The last 4 * 16 = 64 bytes are the bottom row, which lies in the ground.
    EXPECT_TRUE(std::equal(after.end() - 4 * N, after.end(), before.end() - 4 * N));  // the ground stays
}

TEST(MenuCommand, PanelsThemesAndTheViewer) {
    App app = app_with_canvas(4, 4);
    // The state is read first, so the test does not depend on whether the panel is docked by
    // default.
    const bool shown = app.dock.is_docked(PanelId::History);
    run(app, MenuAction::toggle_panel(PanelId::History));
    EXPECT_NE(app.dock.is_docked(PanelId::History), shown);
    // The saved layout follows, as when a panel is closed by its button.
    for (int round = 0; round < 2; ++round) {
        const bool now = app.dock.is_docked(PanelId::History);
        // The saved layout is turned back into a dock and compared with the live one. Two rounds
        // see both states, since the panel is toggled at the end of each.
        EXPECT_EQ(apply_saved_dock_layout(app.settings.panel_layout).is_docked(PanelId::History), now) << round;
        run(app, MenuAction::toggle_panel(PanelId::History));
    }

    run(app, MenuAction::theme(ThemePreset::ProDark));
    EXPECT_EQ(app.settings.theme_preset, ThemePreset::ProDark);

    ASSERT_FALSE(app.viewer_open);
    auto open = ready_message<msg::OpenViewer>(run(app, K::ViewerMode));
    ASSERT_TRUE(open);
    // The command just sends the message; the viewer opens once that message is delivered.
    app.update(*open);
    EXPECT_TRUE(app.viewer_open);
}

// Every change of the dock is saved as it is made, so the layout saved in the
// settings is the one on screen: Reset Layout goes back to the default one,
// and keeps it for the next start.
TEST(MenuCommand, ResetLayoutBringsBackTheDefaultDock) {
    App app = app_with_canvas(4, 4);
    const DockState fresh = DockState::default_layout();
    ASSERT_TRUE(fresh.is_docked(PanelId::Layers));
    // The layout is disturbed in several ways, because each is stored differently: panels toggled
    // in and out, a pane set floating and a pane hidden on the rail. A reset that missed one of
    // them would fail its own check below.
    run(app, MenuAction::toggle_panel(PanelId::Layers));
    run(app, MenuAction::toggle_panel(PanelId::Script));
    ASSERT_TRUE(app.dock.pane_of(PanelId::Script) && app.dock.pane_of(PanelId::Filters));
    app.update(msg::DockFloatPane{*app.dock.pane_of(PanelId::Script)});
    app.update(msg::DockAutoHidePane{*app.dock.pane_of(PanelId::Filters)});
    ASSERT_TRUE(app.dock.is_on_rail(PanelId::Filters));
    // Confirms that the dock really differs from the default now; otherwise the checks after the
    // reset would hold even if it did nothing.
    ASSERT_NE(menus::docked_panels(app.dock), menus::docked_panels(fresh));
    ASSERT_FALSE(app.dock.floating.empty());

    run(app, K::ResetLayout);
    EXPECT_EQ(menus::docked_panels(app.dock), menus::docked_panels(fresh));
    EXPECT_TRUE(app.dock.floating.empty());
    EXPECT_FALSE(app.dock.is_on_rail(PanelId::Filters));
    // Reads the saved layout as the next start would. A reset that changed the screen but not the
    // settings would bring the old dock back then.
    const DockState next_start = apply_saved_dock_layout(app.settings.panel_layout);
    EXPECT_EQ(menus::docked_panels(next_start), menus::docked_panels(fresh));
    EXPECT_TRUE(next_start.floating.empty());
}

TEST(MenuCommand, BrushImportWaitsForItsDialogAndAnswersFromAWorker) {
    App app = app_with_canvas(4, 4);
    // The command just asks for a file and notes what the answer is for. The pending operation
    // tells the app how to treat the path once the dialog closes.
    ui::Task dialog = run(app, K::ImportAbrBrushes);
    const ui::FileDialogRequest* request = ui::file_dialog_request(dialog);
    ASSERT_TRUE(request);
    ASSERT_EQ(request->filters.size(), 1u);
    EXPECT_EQ(request->filters[0].extensions, (std::vector<std::string>{"abr", "kpp"}));
    EXPECT_EQ(app.pending_file_op, (PendingFileOp{PendingFileOp::Kind::ImportBrushes}));
    // A second request while one waits is refused.
    EXPECT_TRUE(run(app, K::Import).is_none());
    // The first request keeps its place: if the second one replaced it, the path chosen for
    // brushes would be handled as an ordinary import.
    EXPECT_EQ(app.pending_file_op, (PendingFileOp{PendingFileOp::Kind::ImportBrushes}));

    const fs::path dir = scratch_dir("menu-brushes");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // import reads it.
    std::ofstream(dir / "set.abr") << "not a brush set";
    auto message = ui::answer_file_dialog(dialog, dir / "set.abr");
    ASSERT_TRUE(message);
    ui::Task work = app.update(std::move(*message));
    // The operation is cleared as soon as the answer arrives, not when the import finishes, so
    // another dialog can open in the meantime.
    EXPECT_FALSE(app.pending_file_op);
    ASSERT_EQ(work.entries().size(), 1u);
    // The reading comes back as a Work entry and is not done during the update, so a large brush
    // file does not hold up the window.
    const auto* job = std::get_if<ui::Task::Work>(&work.entries()[0].action);
    ASSERT_TRUE(job);
    // Runs the job on the test's own thread. What it returns is the message that would be
    // delivered to the app.
    const ui::Msg result = job->run();
    const auto* imported = result.as<msg::BrushImportResult>();
    ASSERT_TRUE(imported);
    ASSERT_TRUE(imported->result);
    // A file with no brushes in it is a success with an empty list for this reader, and not an
    // error.
    EXPECT_TRUE(imported->result->empty());
}

TEST(BrushImport, TheFileNameAloneChoosesTheReader) {
    const fs::path dir = scratch_dir("brush-import");
    std::ofstream(dir / "junk") << "PK not really a zip";
    struct Case {
        std::string name;
        std::string error;  // empty: success with no preset
    };
    // The same junk is read under four names. Case does not matter, so "Set.KPP" goes to the KPP
    // reader, which reports an error; the last extension decides, so "set.kpp.abr" does not; and
    // "kpp" without a dot has no extension at all. Those that go to the other reader succeed with
    // no presets.
    for (const Case& c : {Case{"Set.KPP", "No usable brush found in KPP file"}, Case{"set.kpp.abr", ""},
                          Case{"kpp", ""}, Case{"brushes.abr", ""}}) {
        auto result = files::import_brush_file(dir / "junk", c.name);
        if (c.error.empty()) {
            ASSERT_TRUE(result) << c.name;
            EXPECT_TRUE(result->empty()) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), c.error);
        }
    }
    // Unlike a file without brushes, one that cannot be read is an error, whichever extension it
    // has.
    auto missing = files::import_brush_file(dir / "missing.abr", "missing.abr");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Failed to read file: ")) << missing.error();
}

}  // namespace

// The selection turns with the picture: what the canvas outlines, and what
// Crop and the tools read, is the turned mask, and Undo gives back the old.
TEST(MenuCommand, TurnsAndFlipsTakeTheShownSelectionAlong) {
    using Bounds = std::optional<mesk::ordra_canvas_core::DirtyRect>;
    // The bounds are left, top, right and bottom, with right and bottom exclusive. The selection
    // covers columns 0 and 1 of row 0 on 8 x 4 pixels. A clockwise turn sends (x, y) to (3 - y,
    // x), which gives column 3, rows 0 and 1; a counterclockwise one sends it to (y, 7 - x), which
    // gives column 0, rows 6 and 7. The small off-centre shape gives a different result for each
    // of the five.
    const struct {
        MenuAction action;
        Bounds turned;
    } cases[] = {
        {MenuAction{K::Rotate90Cw}, Bounds{{3, 0, 4, 2}}},   {MenuAction{K::Rotate90Ccw}, Bounds{{0, 6, 1, 8}}},
        {MenuAction{K::Rotate180}, Bounds{{6, 3, 8, 4}}},    {MenuAction{K::FlipHorizontal}, Bounds{{6, 0, 8, 1}}},
        {MenuAction{K::FlipVertical}, Bounds{{0, 3, 2, 4}}},
    };
    for (const auto& c : cases) {
        App app = app_with_canvas(8, 4);
        select_rect(app, 0, 0, 2, 1);
        const Bounds before = app.active_tab().selection_bounds;
        run(app, c.action);
        const DocumentTab& tab = app.active_tab();
        EXPECT_EQ(tab.selection_bounds, c.turned) << int(c.action.kind());
        ASSERT_TRUE(tab.selection_mask && tab.engine.document.selection_mask) << int(c.action.kind());
        // The tab's mask feeds the outline and the engine's mask feeds the commands. If just one
        // of them were turned, the user would see one area and edit another.
        EXPECT_TRUE(std::ranges::equal(*tab.selection_mask, *tab.engine.document.selection_mask))
            << int(c.action.kind());
        app.update(msg::Undo{});
        EXPECT_EQ(app.active_tab().selection_bounds, before) << int(c.action.kind());
        // Redo must turn the selection again along with the picture, not just restore the pixels.
        app.update(msg::Redo{});
        EXPECT_EQ(app.active_tab().selection_bounds, c.turned) << int(c.action.kind());
    }
}
