#include "menus/palette_search.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>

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
        const auto model = build_menu_model(recent, test::facts(true, editable), MenuLanguage::Turkish);
        const auto cache = build_menu_cache(recent, test::facts(true, editable), MenuLanguage::Turkish);
        const auto enabled_leaves = [](const std::vector<MenuItem>& items) {
            return std::ranges::count_if(items, [](const MenuItem& i) { return i.enabled && i.command; });
        };
        std::size_t leaves = 0;
        for (const Menu& menu : model) leaves += enabled_leaves(menu.items);
        // The Image submenus' leaves are enabled with an editable layer only.
        const std::size_t submenu_leaves = enabled_leaves(build_image_submenu(kModeSubmenu, editable)) +
                                           enabled_leaves(build_image_submenu(kAdjustmentsSubmenu, editable));
        EXPECT_EQ(submenu_leaves > 0, editable);
        EXPECT_EQ(cache.size(), leaves + submenu_leaves);
        // Titles follow the menu language; openers and recent files are entries.
        EXPECT_EQ(cache.front().menu, model[0].title);
        EXPECT_TRUE(std::ranges::any_of(cache, [](const PaletteEntry& e) { return e.label == "a.png"; }));
        EXPECT_TRUE(std::ranges::any_of(
            cache, [](const PaletteEntry& e) { return e.command.kind() == MenuAction::ImageSubmenu; }));
    }
}

// Each enabled command of the menus, the Image submenus' too, is found by
// its own label and by each word of it; Undo and Redo find the history
// steps, whose labels say "Step Backward" and "Step Forward".
TEST(PaletteSearch, EveryMenuCommandIsFoundByItsLabelAndByEachWordOfIt) {
    const std::vector<RecentFileEntry> recent{{"/tmp/holiday photo.png", "holiday photo.png"}};
    const auto cache = build_menu_cache(recent, test::all_facts(true, true), MenuLanguage::English);
    const auto found = [&](std::string_view query, const PaletteEntry& e) {
        return std::ranges::count(search_actions(query, cache), e) == 1;
    };
    std::vector<std::string> seen;
    for (const Menu& menu : build_menu_model(recent, test::all_facts(true, true), MenuLanguage::English)) {
        std::vector<MenuItem> items = menu.items;
        for (const std::uint8_t sub : {kModeSubmenu, kAdjustmentsSubmenu})
            if (menu.title == "Image") std::ranges::copy(build_image_submenu(sub, true), std::back_inserter(items));
        for (const MenuItem& item : items) {
            if (!item.enabled || !item.command) continue;
            const auto it = std::ranges::find_if(
                cache, [&](const PaletteEntry& e) { return e.label == item.label && e.command == *item.command; });
            ASSERT_NE(it, cache.end()) << menu.title << " > " << item.label;
            seen.push_back(item.label);
            EXPECT_TRUE(found(item.label, *it)) << item.label;
            for (std::size_t at = 0; at < item.label.size();) {
                const std::size_t end = std::min(item.label.find(' ', at), item.label.size());
                const std::string word = item.label.substr(at, end - at);
                if (std::ranges::any_of(word, [](unsigned char c) { return std::isalnum(c); })) {
                    EXPECT_TRUE(found(word, *it)) << item.label << " by \"" << word << '"';
                }
                at = end + 1;
            }
        }
    }
    for (const char* label : {"Hue / Saturation", "Curves...", "Grayscale", "holiday photo.png", "Step Backward"})
        EXPECT_NE(std::ranges::find(seen, label), seen.end()) << label;

    struct Case {
        std::string_view query, first;
    };
    for (const Case c :
         {Case{"Undo", "Step Backward"}, Case{"redo", "Step Forward"}, Case{"hue", "Hue / Saturation"}}) {
        const auto matches = search_actions(c.query, cache);
        ASSERT_FALSE(matches.empty()) << c.query;
        EXPECT_EQ(matches.front().label, c.first) << c.query;
    }
}

// A command is found by the words of its name in any order and whatever
// stands between them; each word must start a word of the command's texts,
// and such a match comes after every match of the whole query.
TEST(PaletteSearch, FindsACommandByItsWordsInAnyOrder) {
    const auto cache = build_menu_cache({}, test::all_facts(true, true), MenuLanguage::English);
    struct Case {
        std::string_view query, first;
    };
    for (const Case c : {
             Case{"hue saturation", "Hue / Saturation"},
             Case{"saturation, hue", "Hue / Saturation"},
             Case{"brightness contrast", "Brightness / Contrast"},
             Case{"blur gaussian", "Gaussian Blur"},
             Case{"gauss/blur", "Gaussian Blur"},
             Case{"layer duplicate", "Duplicate Layer"},
             Case{"selection save", "Save Selection"},
             Case{"  Color AUTO ", "Auto Color"},
         }) {
        const auto matches = search_actions(c.query, cache);
        ASSERT_FALSE(matches.empty()) << c.query;
        EXPECT_EQ(matches.front().label, c.first) << c.query;
    }
    // A word inside another word, or one that no text holds, finds nothing.
    for (const std::string_view query : {"lur gaussian", "hue blur", "saturation zzz"})
        EXPECT_TRUE(search_actions(query, cache).empty()) << query;

    // Whole-query matches keep their places ahead of word matches.
    const std::vector<PaletteEntry> entries{entry("Filter", "Blur Box"), entry("Filter", "Box Blur")};
    EXPECT_EQ(labels(search_actions("box blur", entries)), (std::vector<std::string>{"Box Blur", "Blur Box"}));
}

}  // namespace
}  // namespace mesk::ordra_gui::menus
