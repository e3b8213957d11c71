/*
 * Calls history::view with a fixed list of steps, a cursor and a palette, then searches the
 * returned element tree for texts, boxes and press areas instead of running the application. The
 * cursor alone decides how a row looks, while the message a row sends comes from its step. One
 * test also draws the panel to a picture and samples a pixel, and the last one checks the text
 * size on its own.
 */
#include "messages/history.hpp"
#include "panels/history/view.hpp"
#include "panels/panel_picture.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/mouse_area.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels;
namespace ui = mesk::ui;

namespace {

// The number is both the printed prefix and the cursor a press sends. Two steps share a label, so
// only the number tells them apart.
const std::vector<std::pair<std::size_t, std::string>> kSteps = {
    {0, "Add Layer: Layer 2"}, {1, "Brush Stroke"}, {2, "Brush Stroke"}};

std::vector<const ui::Text*> step_texts(const ui::Element& view) { return ui::find_all<ui::Text>(view); }

TEST(HistoryView, HighlightsTheCurrentStepAndDimsTheRedoableOnes) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset::Photopea);
    struct Case {
        std::int32_t cursor;
        std::vector<std::optional<ui::Color>> colors;
    };
    // An empty colour means that the row sets none of its own, as for steps before the cursor.
    // Cursor -1 stands before step 0, so all three rows are muted.
    const Case cases[] = {
        {2, {std::nullopt, std::nullopt, p.accent}},
        {0, {p.accent, p.text_muted, p.text_muted}},
        {-1, {p.text_muted, p.text_muted, p.text_muted}},
    };
    for (const auto& c : cases) {
        const auto view = history::view({}, {kSteps, c.cursor, p, 14, {}});
        const auto texts = step_texts(view);
        // Stops the test on a wrong count, because the indexing below would run past the end.
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[2]->content(), "2: Brush Stroke");
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(texts[i]->text_color(), c.colors[i]) << c.cursor << " row " << i;
        // The current step's box: control background, accent border.
        for (auto* box : ui::find_all<ui::Container>(view))
            if (ui::text_content(box->content()) == "2: Brush Stroke")
                EXPECT_EQ(box->current_style().border.color == p.accent, c.cursor == 2);
    }
}

TEST(HistoryView, PressingAStepJumpsToIt) {
    const auto view = history::view({}, {kSteps, 0, {}, 14, {}});
    std::vector<std::int32_t> targets;
    for (auto* area : ui::find_all<ui::MouseArea>(view)) targets.push_back(area->press_message()->as<msg::JumpToHistory>()->cursor);
    EXPECT_EQ(targets, (std::vector<std::int32_t>{0, 1, 2}));
    // With no steps the view holds no text at all, not even a placeholder.
    EXPECT_TRUE(step_texts(history::view({}, {{}, -1, {}, 14, {}})).empty());
}

TEST(HistoryView, Picture) {
    const ThemePalette p = ThemePalette::for_preset(ThemePreset::Photopea);
    const auto image = test::write_panel_picture(history::view({}, {kSteps, 1, p, 14, {}}), {260, 160}, "history-panel");
    // Between the rows, the raised surface of an applied step; the panel frame at the bottom.
    EXPECT_EQ(image.at(130, 150)[0], std::uint8_t(std::lround(p.panel_bg.r * 255)));
}

TEST(HistoryView, TextSizeFollowsTheSetting) {
    // Sizes below 14 are raised to it, so 12 gives 14 while 18 passes through. NaN and infinity
    // also end at 14.
    EXPECT_EQ(history::text_size_for(12), 14);
    EXPECT_EQ(history::text_size_for(18), 18);
    EXPECT_EQ(history::text_size_for(NAN), 14);
    EXPECT_EQ(history::text_size_for(INFINITY), 14);
}

}  // namespace
