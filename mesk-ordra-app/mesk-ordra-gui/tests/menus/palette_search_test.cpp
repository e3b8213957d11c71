#include "menus/menu_model.hpp"
#include "menus/palette_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace mesk::ordra_gui::menus {
namespace {

PaletteEntry entry(std::string menu, std::string label) {
    return PaletteEntry{std::move(menu), std::move(label), "", MenuAction{MenuAction::Copy}};
}

std::vector<std::string> labels(const std::vector<PaletteEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.label);
    return out;
}

TEST(PaletteSearch, ScoresStartWordStartAndInsideAWord) {
    struct Case {
        std::string_view text, query;
        std::optional<std::uint8_t> score;
    };
    for (const Case c : {
             Case{"box blur", "blur", 1},
             Case{"gaussian blur", "blur", 1},
             Case{"box blur", "lur", 2},
             Case{"open...", ".", 1},  // the first dot follows a letter, the second a dot
             Case{"filter", "filt", 0},
             Case{"blur", "blur", 0},
             Case{"a-blur", "blur", 1},
             Case{"ablur blur", "blur", 1},  // a later occurrence starts a word
             Case{"\xC3\xA7" "blur", "blur", 2},  // after a non-ASCII letter: inside a word
             Case{"\xE2\x80\x94" "blur", "blur", 1},  // after a dash
             Case{"2blur", "blur", 2},
             Case{"box blur", "sharp", std::nullopt},
         })
        EXPECT_EQ(match_score(c.text, c.query), c.score) << c.text << " / " << c.query;
}

TEST(PaletteSearch, FiltersAndOrdersByScoreKeepingMenuOrder) {
    const std::vector<PaletteEntry> entries{entry("Filter", "Box Blur"), entry("Filter", "Sharpen"),
                                            entry("Edit", "Blurry Copy"), entry("Filter", "Motion Blur"),
                                            entry("Edit", "Unblurred")};
    EXPECT_EQ(labels(search_actions("blur", entries)),
              (std::vector<std::string>{"Blurry Copy", "Box Blur", "Motion Blur", "Unblurred"}));
    // Case and surrounding white space do not matter.
    EXPECT_EQ(search_actions("  BLUR \t", entries), search_actions("blur", entries));
    // The menu title matches too: "filt" starts "Filter", so every Filter
    // entry comes first whatever its label.
    const auto by_menu = labels(search_actions("filt", entries));
    EXPECT_EQ(by_menu, (std::vector<std::string>{"Box Blur", "Sharpen", "Motion Blur"}));
    // A blank query keeps everything in order.
    EXPECT_EQ(search_actions("   ", entries), entries);
    EXPECT_TRUE(search_actions("zzz", entries).empty());

    // An item named by its label and its menu, as "new layer" names
    // Layer › New, comes before items that only hold the words.
    const std::vector<PaletteEntry> layers{entry("Edit", "Paste as New Layer"), entry("Layer", "New")};
    EXPECT_EQ(labels(search_actions("new layer", layers)), (std::vector<std::string>{"New", "Paste as New Layer"}));
}

TEST(PaletteSearch, CacheHoldsTheEnabledLeavesOfTheModel) {
    const std::vector<RecentFileEntry> recent{{"/tmp/a.png", "a.png"}};
    for (const bool editable : {false, true}) {
        const auto model = build_menu_model(recent, true, editable, MenuLanguage::Turkish);
        const auto cache = build_menu_cache(recent, true, editable, MenuLanguage::Turkish);
        std::size_t leaves = 0;
        for (const Menu& menu : model)
            leaves += std::ranges::count_if(menu.items, [](const MenuItem& i) { return i.enabled && i.command; });
        EXPECT_EQ(cache.size(), leaves);
        // Titles follow the menu language; openers and recent files are entries.
        EXPECT_EQ(cache.front().menu, model[0].title);
        EXPECT_TRUE(std::ranges::any_of(cache, [](const PaletteEntry& e) { return e.label == "a.png"; }));
        EXPECT_TRUE(std::ranges::any_of(
            cache, [](const PaletteEntry& e) { return e.command.kind() == MenuAction::ImageSubmenu; }));
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::menus
