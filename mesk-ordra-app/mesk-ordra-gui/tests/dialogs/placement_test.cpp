// Where a dialog opens in the window: over the canvas area, below the title
// bar, its menus and the toolbar. In a 1024 x 640 window the Brush Editor
// covered the title bar and Curves the toolbar. Laid out as the window shows
// them, at small and large windows and text sizes, each card stays right of
// the tool sidebar and below the toolbar with its last button in the window
// (a card taller than the canvas area may cover the status bar), and can
// still be moved and closed.
#include "laid_out_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "messages/all.hpp"

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace mesk::ordra_gui {
namespace {

// The text runs of the window's top layer (the open dialog).
std::vector<std::pair<std::string, ui::Rect>> dialog_texts(const App& app, ui::Size window) {
    static const auto renderer = ui::make_measuring_renderer();
    ui::UserInterface ui(window);
    ui.rebuild(app.view(), *renderer);
    const ui::Node& root = ui.layout();
    if (root.children.empty()) return {};
    return test::laid_out_texts(root.children.back());
}

std::optional<ui::Rect> run_of(const std::vector<std::pair<std::string, ui::Rect>>& runs, std::string_view text) {
    const auto it = std::ranges::find_if(runs, [&](const auto& run) { return run.first == text; });
    if (it == runs.end()) return std::nullopt;
    return it->second;
}

TEST(DialogPlacement, ADialogOpensInTheCanvasAreaAndCanStillBeMovedAndClosed) {
    struct Dialog {
        const char* title;
        const char* last_button;  // the button at the card's bottom
        std::function<void(App&)> open;
        ui::Msg close;
    };
    const std::vector<Dialog> dialogs = {
        {"Brush Editor", "Close", [](App& a) { a.update(msg::OpenBrushEditor{}); }, msg::CloseBrushEditor{}},
        {"Curves", "Apply", [](App& a) { a.update(msg::OpenDialog{DialogKind::Curves}); }, msg::CloseDialog{}},
        {"New Image", "Cancel", [](App& a) { a.update(msg::OpenDialog{DialogKind::NewImage}); }, msg::CloseDialog{}},
        {"Preferences", "Close", [](App& a) { a.update(msg::OpenDialog{DialogKind::Preferences}); },
         msg::CloseDialog{}},
    };
    struct Window {
        ui::Size size;
        float font;
    };
    for (const Window w : {Window{{1024, 640}, 14}, Window{{1024, 640}, 18}, Window{{1280, 800}, 14},
                           Window{{1280, 800}, 18}, Window{{1920, 1080}, 24}}) {
        App app = test::boot();
        app.settings.ui_font_size = w.font;
        app.settings.panel_font_size = w.font;
        app.update(msg::WindowResized{w.size.width, w.size.height});
        const ui::Rect area = app.dock_area();
        for (const Dialog& d : dialogs) {
            const std::string name = std::string(d.title) + " in " + std::to_string(int(w.size.width)) + "x" +
                                     std::to_string(int(w.size.height)) + ", font " + std::to_string(int(w.font));
            d.open(app);
            ASSERT_TRUE(app.open_dialog.is_open()) << name;
            auto runs = dialog_texts(app, w.size);
            const auto title = run_of(runs, d.title);
            const auto button = run_of(runs, d.last_button);
            ASSERT_TRUE(title && button) << name;
            EXPECT_GE(title->y, area.y) << name << ": the card's title at " << title->y
                                        << " lies over the title bar or the toolbar (they end at " << area.y << ")";
            EXPECT_GE(title->x, area.x) << name << ": the card lies over the tool sidebar";
            EXPECT_LE(button->bottom(), w.size.height) << name << ": " << d.last_button << " is out of the window";

            // The title bar still drags the card, towards the middle of the area.
            const float dx = title->x < area.x + area.width / 2 ? 30.0f : -30.0f;
            const ui::Point grab{title->x + 2.0f, title->y + 2.0f};
            app.update(msg::DockFloatingDragged{grab.x, grab.y});
            app.update(msg::DialogDragStart{});
            app.update(msg::DockFloatingDragged{grab.x + dx, grab.y});
            app.update(msg::DockFloatingDropped{});
            runs = dialog_texts(app, w.size);
            const auto moved = run_of(runs, d.title);
            ASSERT_TRUE(moved) << name;
            EXPECT_NEAR(moved->x, title->x + dx, 0.5f) << name;
            EXPECT_NEAR(moved->y, title->y, 0.5f) << name;

            app.update(d.close);
            EXPECT_FALSE(app.open_dialog.is_open()) << name;
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui
