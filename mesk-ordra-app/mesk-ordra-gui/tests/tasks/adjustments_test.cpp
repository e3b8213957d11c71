// Curves, Reduce Colors, Apply Image, a colour-mode conversion and Sky
// Replacement on a large layer run off the window's thread: the document
// takes no edits meanwhile, Cancel (Escape) leaves it exactly as it was, and
// the end gives the pixels the engine gives at once, as one undo entry.
#include "dispatch_fixture.hpp"
#include "document_state.hpp"
#include "finish_work.hpp"
#include "test_support.hpp"

#include "dialogs/filter_presets.hpp"
#include "dialogs/image_menu/update.hpp"
#include "image_operations/image_operations.hpp"
#include "menus/command_rows.hpp"
#include "tasks/filter.hpp"
#include "tasks/run.hpp"

#include <nlohmann/json.hpp>

#include <functional>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSide = 1024;  // kSide² pixels: worked on as a task
// 1024 × 1024 is 1,048,576 pixels. Should the threshold rise above that, the build stops here
// instead of the holds_work checks failing at run time.
static_assert(std::uint64_t{kSide} * kSide >= tasks::kFilterTaskPixels);

// A sky over the ground, each with a little texture, so that every one of
// the operations changes it.
App scene() {
    App app = app_with_canvas(kSide, kSide);
    mesk::PixelBytes px(std::size_t{kSide} * kSide * 4);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            // Four bytes a pixel, row after row: x = 3, y = 2 starts at (2 × 1024 + 3) × 4 = 8204.
            std::uint8_t* p = &px[(std::size_t{y} * kSide + x) * 4];
            const bool sky = y < kSide / 2;
            // Red takes 4 values across the sky and green 8 down the ground, so the picture has 12
            // colours. That is more than the 4 and the 8 the colour-reducing cases ask for, so
            // both have to merge some.
            p[0] = std::uint8_t(sky ? 100 + x % 4 : 90);
            p[1] = std::uint8_t(sky ? 150 : 60 + y % 8);
            p[2] = std::uint8_t(sky ? 230 : 30);
            p[3] = 255;
        }
    app.active_tab().engine.set_active_layer_pixels(std::move(px));
    // Comes after the pixels are set, so that an unsaved mark seen later is the work of the case
    // under test.
    app.active_tab().mark_saved();
    return app;
}

using Engine = mesk::engine_api::Engine;
using F = ImageDialogFieldIndex;

// Goes through update as a change in the dialog would. The callers spell out the exact type, such
// as std::uint16_t{4}, to match the field's own value type.
void set_field(App& app, F index, decltype(ImageDialogField::value) value) {
    app.update(msg::SetImageDialogField{ImageDialogField{index, std::move(value)}});
}

// One operation told twice: start drives it through the window's messages and returns the task,
// at_once calls the engine directly. Both must use the same settings, or the pixel comparison
// fails for a reason that has nothing to do with tasks.
struct Case {
    const char* name;
    std::function<ui::Task(App&)> start;
    std::function<void(Engine&)> at_once;
    // The name expected for the newest history entry.
    const char* entry;
};

// The lambdas hold their own copies of the path, so the list does not depend on how long the
// argument lives.
std::vector<Case> cases(const fs::path& sky_picture) {
    return {
        {"curves",
         [](App& app) {
             app.update(msg::OpenDialog{DialogKind::Curves});
             // Points count from 0, so 2 is the middle one of the five listed in at_once: input
             // 128 goes to 250 and the others stay on the diagonal.
             app.update(msg::CurvesDialogMovePoint{2, 250.0f});
             return app.update(msg::CurvesDialogApply{});
         },
         [](Engine& engine) {
             std::vector<std::pair<float, float>> points{
                 {0.0f, 0.0f}, {64.0f, 64.0f}, {128.0f, 250.0f}, {192.0f, 192.0f}, {255.0f, 255.0f}};
             ASSERT_TRUE(engine.try_apply_filter_to_active_layer("curves", image_operations::curves_params(points)));
         },
         "Filter: curves"},
        {"reduce colors",
         [](App& app) {
             dialogs::image_menu::open_reduce_colors(app);
             set_field(app, F::ReduceColorsCount, std::uint16_t{4});
             // Set outright, so that the case does not hang on what the dialog opens with; the
             // engine call below has the same 4 and false.
             set_field(app, F::ReduceColorsDither, false);
             return app.update(msg::ApplyImageDialog{});
         },
         [](Engine& engine) {
             ASSERT_TRUE(engine.try_apply_filter_to_active_layer(
                 "reduce_colors", image_operations::reduce_colors_params({4, 0, false})));
         },
         "Filter: reduce_colors"},
        {"apply image",
         [](App& app) {
             dialogs::image_menu::open_apply_image(app);  // the active layer onto itself
             set_field(app, F::ApplyImageBlend, std::uint8_t{1});  // Multiply
             set_field(app, F::ApplyImageOpacity, 0.5f);
             return app.update(msg::ApplyImageDialog{});
         },
         [](Engine& engine) {
             // active_layer is an index into layers, while apply_image takes the source layer's
             // id.
             const std::uint64_t id = engine.document.layers.at(engine.document.active_layer).id;
             ASSERT_TRUE(engine.apply_image(id, 0, image_operations::apply_image_blend_mode(1), 0.5f, false));
         },
         "Apply Image"},
        {"grayscale", [](App& app) { return app.update(msg::MenuCommand{MenuAction::color_mode(1)}); },
         [](Engine& engine) { ASSERT_TRUE(engine.convert_color_mode(mesk::document::ColorMode::Grayscale, {})); },
         "Convert to Grayscale"},
        {"indexed",
         [](App& app) {
             // Unlike the Grayscale command, this one leads to a dialog, so the task to return
             // comes from ApplyImageDialog.
             app.update(msg::MenuCommand{MenuAction::color_mode(2)});
             set_field(app, F::IndexedColors, std::uint16_t{8});
             set_field(app, F::IndexedDither, false);
             return app.update(msg::ApplyImageDialog{});
         },
         [](Engine& engine) {
             ASSERT_TRUE(engine.convert_color_mode(mesk::document::ColorMode::Indexed, {"adaptive", 8, false, 0}));
         },
         "Convert to Indexed"},
        {"sky replacement", [sky_picture](App& app) { return menus::replace_sky(app, sky_picture); },
         [sky_picture](Engine& engine) {
             // The preset's settings with the picture's path added; the pixels match as long as
             // replace_sky works from equal ones.
             nlohmann::json params = texture_preset_params("sky_replacement");
             params["sky_path"] = sky_picture.native();
             // With value_or(false), an error and a plain false both fail the check.
             ASSERT_TRUE(engine.try_apply_filter_to_active_layer("sky_replacement", params).value_or(false));
         },
         "Filter: sky_replacement"},
    };
}

}  // namespace

// Follows each case from start to undo: held while the task is pending, then compared with a
// second App that took the engine's direct route from the same scene.
TEST(AdjustmentTasks, ALargeLayerIsWorkedOnAsATaskWithTheResultOfOneStep) {
    const fs::path dir = scratch_dir("adjustment-tasks");
    const fs::path sky = write_png(dir / "sky.png", 16, 16);
    for (const Case& c : cases(sky)) {
        SCOPED_TRACE(c.name);
        App app = scene();
        const DocumentState before = state_of(app.active_tab());
        ui::Task work = c.start(app);
        // Stops here if the change was made at once, as the checks on a held document would then
        // mean nothing.
        ASSERT_TRUE(holds_work(work));
        EXPECT_TRUE(tasks::active_document_held(app));
        EXPECT_FALSE(app.open_dialog.is_open());  // Escape reaches the task
        EXPECT_EQ(state_of(app.active_tab()), before);
        // An ordinary edit tried while the document is held: the state must not move.
        app.update(msg::AddLayer{});
        EXPECT_EQ(state_of(app.active_tab()), before);

        finish_work(app, std::move(work));
        EXPECT_FALSE(tasks::active_document_held(app));
        App reference = scene();
        c.at_once(reference.active_tab().engine);
        const auto& doc = app.active_tab().engine.document;
        // Guards the next check: had neither route changed the layer, the two would still be
        // equal.
        EXPECT_NE(doc.layers.at(doc.active_layer).pixels, before.pixels.at(doc.active_layer));
        EXPECT_EQ(doc.layers.at(doc.active_layer).pixels, layer_pixels(reference, doc.active_layer));
        EXPECT_EQ(doc.history.size(), before.history.size() + 1);
        EXPECT_EQ(doc.history.names().back(), c.entry);
        EXPECT_TRUE(app.active_tab().unsaved());
        app.update(msg::Undo{});
        // Compares the pixels alone, because the undone step stays in the history for Redo and the
        // whole state would differ.
        EXPECT_EQ(state_of(app.active_tab()).pixels, before.pixels);
    }
}

TEST(AdjustmentTasks, EscapeLeavesTheDocumentAndItsUnsavedMarkAsTheyWere) {
    const fs::path dir = scratch_dir("adjustment-cancel");
    const fs::path sky = write_png(dir / "sky.png", 16, 16);
    for (const Case& c : cases(sky)) {
        SCOPED_TRACE(c.name);
        App app = scene();
        const DocumentState before = state_of(app.active_tab());
        ui::Task work = c.start(app);
        ASSERT_TRUE(holds_work(work));
        // Sent after the task is made and before finish_work takes it, so the cancel is already in
        // place when the work is finished.
        app.update(msg::EscapePressed{});
        finish_work(app, std::move(work));
        EXPECT_EQ(state_of(app.active_tab()), before);
        EXPECT_FALSE(tasks::active_document_held(app));
    }
}

TEST(AdjustmentTasks, AFailureOfTheWorkIsSaidInTheWindow) {
    App app = scene();
    const DocumentState before = state_of(app.active_tab());
    // There is no picture at this path, so the work has to fail. The document must stay as it was,
    // and the message is checked by its opening words, since the reason follows them.
    finish_work(app, menus::replace_sky(app, "/nonexistent/sky.png"));
    EXPECT_EQ(state_of(app.active_tab()), before);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("Sky Replacement failed: ")) << app.status_message->text;
}
