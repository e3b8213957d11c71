// The context menus of the canvas, a layer row and a brush preset are laid
// out in the window as the menu bar's menus are: their labels in the user's
// interface text size, each whole on one line. They were drawn at a fixed
// 12 to 14 px whatever the font setting.
#include "laid_out_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "messages/all.hpp"

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {
namespace {

TEST(ContextMenus, TheirLabelsFollowTheInterfaceTextSizeAndStayWhole) {
    struct Case {
        const char* menu;
        std::function<void(App&)> open;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {"canvas", [](App& app) { app.canvas_context_menu = std::pair{400.0f, 200.0f}; },
         {"Copy", "Paste as New Layer", "Mosaic / Pixelate (8px)"}},
        {"layer",
         [](App& app) {
             app.layer_context_menu = LayerContextMenu{app.active_tab().layer_rows.front().id, 900.0f, 200.0f};
         },
         {"Hide Layer", "Add Adjustment Layer", "Delete Layer"}},
        {"brush",
         [](App& app) { app.brush_context_menu = BrushContextMenu{"p1", "Custom", 300.0f, 200.0f}; },
         {"Edit Brush...", "Save as Custom", "Delete"}},
    };
    const ui::Size window{1280, 800};
    const auto renderer = ui::make_measuring_renderer();
    for (const float font : {14.0f, 18.0f}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.menu) + " menu, font " + std::to_string(int(font));
            App app = test::boot();
            app.settings.ui_font_size = font;
            app.update(msg::WindowResized{window.width, window.height});
            c.open(app);
            ui::UserInterface ui(window);
            ui.rebuild(app.view(), *renderer);
            const auto runs = test::laid_out_texts(ui.layout());
            for (const std::string& label : c.labels) {
                const auto run = std::ranges::find_if(runs, [&](const auto& r) { return r.first == label; });
                ASSERT_NE(run, runs.end()) << name << ": " << label;
                const ui::Rect& ink = run->second;
                // The glyphs from the ascenders to the descenders span most
                // of the size, on one line.
                EXPECT_GT(ink.height, 0.75f * font) << name << ": " << label << " is smaller than the font";
                EXPECT_LT(ink.height, 1.4f * font) << name << ": " << label << " takes more than one line";
                EXPECT_GE(ink.x, 0.0f) << name;
                EXPECT_LE(ink.right(), window.width) << name;
            }
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui
