// The panel rows: one complete row per panel, and no two panels sharing a
// stored key, a title or a menu place, so that a forgotten or copied entry
// fails here.
#include "assets/assets.hpp"
#include "dock/panel_row.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace mesk::ordra_gui::dock {
namespace {

// The places (from 1) a position field takes over the rows: they must run
// 1, 2, ... n without a gap or a repeat.
void expect_places_run_from_one(std::uint8_t PanelRow::*field, const char* what) {
    std::vector<std::uint8_t> places;
    for (const PanelRow& row : panel_rows())
        if (row.*field != 0) places.push_back(row.*field);
    std::ranges::sort(places);
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], i + 1) << what;
}

TEST(PanelRows, EveryPanelHasOneCompleteRow) {
    ASSERT_EQ(panel_rows().size(), kPanelCount);
    std::set<std::string_view> keys, titles;
    for (std::uint8_t i = 0; i < kPanelCount; ++i) {
        const PanelRow& row = panel_rows()[i];
        const std::string name = "row " + std::to_string(i) + " " + std::string(row.title);
        EXPECT_EQ(row.id, static_cast<PanelId>(i)) << name;
        EXPECT_EQ(&panel_row(row.id), &row) << name;
        EXPECT_FALSE(row.key.empty()) << name;
        EXPECT_FALSE(row.title.empty()) << name;
        EXPECT_TRUE(keys.insert(row.key).second) << name << ": key used twice";
        EXPECT_TRUE(titles.insert(row.title).second) << name << ": title used twice";
        EXPECT_EQ(panel_keys()[i], row.key) << name;
        EXPECT_TRUE(find_embedded_file(row.icon).has_value()) << name << ": no icon " << row.icon;
        EXPECT_NE(row.content, nullptr) << name;
        for (const SizeLimits& extent : {row.limits.width, row.limits.height}) {
            EXPECT_GT(extent.min, 0.0f) << name;
            EXPECT_LE(extent.min, extent.preferred) << name;
            EXPECT_LE(extent.preferred, extent.max) << name;
            EXPECT_GT(extent.priority, 0) << name;
        }
    }
    // The Canvas is always docked: it is in no panel list and needs no document.
    EXPECT_EQ(panel_row(PanelId::Canvas).window_menu_position, 0);
    EXPECT_EQ(panel_row(PanelId::Canvas).default_visible_position, 0);
    EXPECT_FALSE(panel_row(PanelId::Canvas).needs_document);
}

TEST(PanelRows, MenuAndDefaultListPlacesRunWithoutGapsOrRepeats) {
    expect_places_run_from_one(&PanelRow::window_menu_position, "Window menu");
    expect_places_run_from_one(&PanelRow::default_visible_position, "default visible panels");
}

}  // namespace
}  // namespace mesk::ordra_gui::dock
