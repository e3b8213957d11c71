#include "messages/menus.hpp"
#include "messages/window.hpp"
#include "title_bar/view.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::title_bar {
namespace {

Input input(float width, bool palette_open = false) {
    Input in;
    in.document_name = "Untitled";
    in.palette = ThemePalette::for_preset(ThemePreset{0});
    in.version = "3.0.0-alpha.1+build.32690";
    in.metrics = default_ui_metrics();
    in.window_width = width;
    in.palette_open = palette_open;
    return in;
}

std::vector<std::string> button_texts(const ui::Element& e) {
    std::vector<std::string> out;
    for (auto* b : ui::find_all<ui::Button>(e)) {
        if (b->message() && b->message()->as<msg::ToggleMenu>()) out.push_back(ui::text_content(b->child_elements()[0]));
    }
    return out;
}

TEST(TitleBarView, TitlesSearchAndDocumentTitleFollowTheWidth) {
    struct Case {
        float width;
        std::size_t titles;
        bool search, title;
    };
    for (const Case c : {Case{1280, 10, true, true}, Case{1100, 10, true, false}, Case{900, 10, false, false},
                         Case{700, 7, false, false}, Case{400, 5, false, false}}) {
        ui::Element bar = view(input(c.width));
        EXPECT_EQ(button_texts(bar).size(), c.titles) << c.width;
        EXPECT_EQ(ui::find_all<ui::TextInput>(bar).size(), c.search ? 1u : 0u) << c.width;
        EXPECT_EQ(ui::text_content(bar).find("MESK v3.0.0-alpha.1+build.32690 \u2014 Untitled") != std::string::npos,
                  c.title)
            << c.width;
    }
    auto titles = button_texts(view(input(1280)));
    EXPECT_EQ(titles.front(), "File");
    EXPECT_EQ(titles.back(), "More");
    // The unsaved mark.
    Input dirty = input(1280);
    dirty.document_unsaved = true;
    EXPECT_NE(ui::text_content(view(dirty)).find("Untitled *"), std::string::npos);
}

TEST(TitleBarView, ThreeSearchVariants) {
    // Open with room: the editable field with its id and submit message.
    ui::Element open_bar = view(input(1280, true));
    auto open = ui::find_all<ui::TextInput>(open_bar);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->widget_id(), std::optional<ui::WidgetId>(ui::WidgetId("title-search")));
    ASSERT_NE(open[0]->submit_message(), nullptr);
    EXPECT_NE(open[0]->submit_message()->as<msg::PaletteActivate>(), nullptr);
    // Closed: the field under a click target that opens the search.
    ui::Element closed = view(input(1280, false));
    auto stacks = ui::find_all<ui::Stack>(closed);
    ASSERT_EQ(stacks.size(), 1u);
    auto areas = ui::find_all<ui::MouseArea>(ui::Element(*stacks[0]));
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_NE(areas[0]->press_message(), nullptr);
    EXPECT_NE(areas[0]->press_message()->as<msg::OpenPalette>(), nullptr);
    // Open but no room: nothing at all.
    EXPECT_TRUE(ui::find_all<ui::TextInput>(view(input(900, true))).empty());
}

// Pointer presses on the bar as laid out: titles, window buttons and the drag
// region, which is as high as the bar even where no document title shows.
TEST(TitleBarView, PressesSendTheirMessages) {
    for (float width : {1280.0f, 800.0f}) {
        test::UiDriver d({width, 30}, view(input(width)));
        const float y_top = 2, y_bottom = 28;
        auto ms = d.click(28 + 10, 15);  // the first title, right of the mark
        ASSERT_NE(test::UiDriver::first<msg::ToggleMenu>(ms), nullptr) << width;
        EXPECT_EQ(test::UiDriver::first<msg::ToggleMenu>(ms)->menu, MenuId{0});
        EXPECT_NE(test::UiDriver::first<msg::CloseWindow>(d.click(width - 5, 15)), nullptr) << width;
        EXPECT_NE(test::UiDriver::first<msg::WindowToggleMaximize>(d.click(width - 34 - 17, 15)), nullptr);
        EXPECT_NE(test::UiDriver::first<msg::WindowMinimize>(d.click(width - 68 - 17, 15)), nullptr);
        // Left of the window buttons lies the drag region, top to bottom.
        for (float y : {y_top, 15.0f, y_bottom})
            EXPECT_NE(test::UiDriver::first<msg::WindowDrag>(d.click(width - 110, y)), nullptr) << width << " " << y;
    }
    // The open title is the one drawn open; another title is still a toggle.
    Input in = input(1280);
    in.open_menu = MenuId{2};
    test::UiDriver d({1280, 30}, view(in));
    auto ms = d.click(28 + 60 + 3 + 60 + 3 + 10, 15);
    ASSERT_NE(test::UiDriver::first<msg::ToggleMenu>(ms), nullptr);
    EXPECT_EQ(test::UiDriver::first<msg::ToggleMenu>(ms)->menu, MenuId{2});
}

TEST(TitleBarView, Pictures) {
    for (auto [preset, theme] : {std::pair{0, "dark"}, std::pair{5, "light"}}) {
        for (float width : {1280.0f, 1000.0f, 600.0f}) {
            Input in = input(width);
            in.palette = ThemePalette::for_preset(ThemePreset{static_cast<std::uint8_t>(preset)});
            in.open_menu = MenuId{1};
            ui::UserInterface ui({width, 30});
            auto renderer = ui::make_measuring_renderer();
            ui.rebuild(view(in), *renderer);
            auto image = test::draw_view(ui, ui::Cursor::at({width - 5, 15}), in.palette.window_bg);
            test::write_rgba_png(image, "title_bar_" + std::string(theme) + "_" + std::to_string(int(width)));
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::title_bar
