// The keyboard over the image viewer, pressed through the listeners the
// application installs: the viewer's own keys work, and none of the editor's
// shortcuts reaches the document hidden behind it.
#include "dispatch_fixture.hpp"
#include "document_state.hpp"
#include "finish_work.hpp"
#include "pressed_key.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t S = ui::Modifiers::Shift, C = ui::Modifiers::Control, A = ui::Modifiers::Alt;

ui::Key ch(const char* c) { return ui::Key::from_character(c); }
ui::Key named(ui::NamedKey k) { return ui::Key::from_named(k); }

// Everything of the editor a shortcut could change behind the viewer.
struct Behind {
    test::DocumentState document;
    std::optional<DirtyRect> selection;
    bool crop_shown;
    float zoom;
    std::pair<float, float> pan;
    std::size_t documents;
    DialogKind::Kind dialog;
    bool dock_profiles_open;
    bool sidebar_expanded;
    test::Tool tool;
    float brush_size;
    PackedColor primary, secondary;
    bool operator==(const Behind&) const = default;
};

Behind behind(App& app) {
    const DocumentTab& tab = app.active_tab();
    return {test::state_of(tab),
            tab.selection_bounds,
            tab.crop.visible,
            tab.zoom,
            tab.pan_offset,
            app.documents.size(),
            app.open_dialog.kind,
            app.dock_profiles_open,
            app.settings.panel_layout.sidebar_expanded,
            app.tool_state.tool,
            app.tool_state.brush.size,
            app.primary_color,
            app.secondary_color};
}

class ViewerKeys : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::scratch_dir("viewer-keys");
        for (const char* name : {"a.png", "b.png", "c.png"}) test::write_png(dir / name, 6, 4);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The viewer opened over a document with work for every shortcut: an
    // opaque layer over the background to merge, clear or cut, a selection,
    // a step undone to redo, a crop rectangle waiting for Enter, and a zoom
    // other than actual size.
    App viewer_over_a_document() const {
        App app = test::app_with_canvas(40, 30);
        app.settings.viewer_last_dir = dir.string();
        app.update(msg::AddLayer{});
        app.active_tab().engine.set_active_layer_pixels(test::Pixels(40 * 30 * 4, 200));
        test::select_square(app);
        app.update(msg::AddLayer{});
        app.update(msg::Undo{});
        test::show_crop(app);
        app.update(msg::SetZoom{2.0f});
        test::finish_work(app, app.update(msg::OpenViewer{}));
        return app;
    }

    fs::path dir;
};

TEST_F(ViewerKeys, TheEditorsShortcutsLeaveTheHiddenDocumentAndTheDockAlone) {
    struct Case {
        const char* what;
        ui::Key key;
        std::uint32_t mods;
    };
    const Case cases[] = {
        {"Delete", named(ui::NamedKey::Delete), 0},
        {"undo", ch("z"), C},
        {"redo", ch("y"), C},
        {"redo with Shift", ch("z"), C | S},
        {"save", ch("s"), C},
        {"save as", ch("s"), C | S},
        {"merge down", ch("e"), C},
        {"group", ch("g"), C},
        {"cut", ch("x"), C},
        {"copy", ch("c"), C},
        {"paste", ch("v"), C},
        {"paste as a layer", ch("v"), C | S},
        {"select all", ch("a"), C},
        {"deselect", ch("d"), C},
        {"invert the selection", ch("i"), C | S},
        {"zoom in", ch("="), C},
        {"zoom to fit", ch("0"), C},
        {"actual size", ch("1"), C},
        {"fill", named(ui::NamedKey::F5), S},
        {"free transform", ch("t"), C | A},
        {"image size", ch("i"), C | A},
        {"new image", ch("n"), C},
        {"preferences", ch("k"), C},
        {"dock profiles", named(ui::NamedKey::Tab), 0},
        {"sidebar", named(ui::NamedKey::Tab), S},
        {"eraser", ch("e"), 0},
        {"move tool", ch("v"), 0},
        {"larger brush", ch("]"), 0},
        {"smaller brush", ch("["), 0},
        {"swap colours", ch("x"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App app = viewer_over_a_document();
        ASSERT_TRUE(app.viewer_open);
        ASSERT_TRUE(app.active_tab().selection_bounds);
        ASSERT_TRUE(app.active_tab().crop.visible);
        const Behind before = behind(app);
        const std::size_t picture = app.viewer.current_index;
        // Nothing waits to reach the document later either: no clipboard
        // read, no file written.
        for (const ui::Task& task : test::press_key(app, c.key, c.mods)) EXPECT_TRUE(task.is_none());
        EXPECT_TRUE(behind(app) == before);
        EXPECT_TRUE(app.viewer_open);
        EXPECT_EQ(app.viewer.current_index, picture);
    }
}

TEST_F(ViewerKeys, ArrowsEnterAndEscapeDriveTheViewer) {
    App app = viewer_over_a_document();
    const Behind before = behind(app);
    ASSERT_EQ(app.viewer.current_index, 0u);
    test::press_key(app, named(ui::NamedKey::ArrowRight));
    EXPECT_EQ(app.viewer.current_index, 1u);
    test::press_key(app, named(ui::NamedKey::ArrowLeft));
    test::press_key(app, named(ui::NamedKey::ArrowLeft));
    EXPECT_EQ(app.viewer.current_index, 2u);

    // Enter opens the picture on show, not the crop waiting in the document.
    const auto tasks = test::press_key(app, named(ui::NamedKey::Enter));
    ASSERT_EQ(tasks.size(), 1u);
    const auto sent = test::single_message(tasks[0]);
    ASSERT_TRUE(sent && sent->as<msg::ViewerOpenInEditor>());
    EXPECT_EQ(sent->as<msg::ViewerOpenInEditor>()->file, dir / "c.png");
    EXPECT_TRUE(behind(app) == before);

    // Escape leaves the viewer; the editor's keys work again.
    test::press_key(app, named(ui::NamedKey::Escape));
    EXPECT_FALSE(app.viewer_open);
    EXPECT_TRUE(behind(app) == before);
    test::press_key(app, ch("d"), C);
    EXPECT_FALSE(app.active_tab().selection_bounds);
}

}  // namespace
