/*
 * Checks how wide each menu title is reckoned to be and what gives way as the title bar narrows.
 * Widths come from character counts, and the fitting compares their sum with the window width: the
 * document title goes first, then the search field, then menu titles from the end of the row,
 * while More stays.
 */
#include "menus/menu_titles.hpp"
#include "title_bar/fit.hpp"

#include <gtest/gtest.h>

namespace mesk::ordra_gui::title_bar {
namespace {

using Ids = std::vector<std::uint8_t>;

TEST(MenuTitleFit, WidthsCountCharacters) {
    EXPECT_FLOAT_EQ(menu_title_width("File", 14, 8), 60.32f);
    EXPECT_FLOAT_EQ(menu_title_width("Image", 14, 8), 70.40f);
    EXPECT_FLOAT_EQ(menu_title_width("Window", 14, 8), 80.48f);
    // "Düzen" is five characters although six bytes; "Daha Fazla" ten with its space.
    EXPECT_FLOAT_EQ(menu_title_width("D\u00fczen", 14, 8), 5 * 0.72f * 14 + 20);
    EXPECT_FLOAT_EQ(menu_title_width("Daha Fazla", 14, 8), 10 * 0.72f * 14 + 20);
    // One character would come to 10.08 + 20 = 30.08, so 46 is the least width a title gets.
    EXPECT_FLOAT_EQ(menu_title_width("M", 14, 8), 46);
    // Ten titles with 49 characters in all: 49 * 10.08 + 10 * 20 = 693.92.
    float sum = 0;
    for (auto t : menu_titles(MenuLanguage::English)) sum += menu_title_width(t, 14, 8);
    EXPECT_NEAR(sum, 693.92f, 1e-3f);
}

TEST(MenuTitleFit, ThresholdsOfTheEnglishTitles) {
    struct Case {
        float width;
        bool search, title;
        Ids hidden;
    };
    // The document title costs 190 (1170.92 - 980.92) and the search field 130 (980.92 - 850.92).
    // Below 850.92 titles leave from index 8 downwards, and 0 to 3 stay even at width 0.
    const Case cases[] = {
        {1400, true, true, {}},
        {1170.92f, true, true, {}},  // exactly the threshold fits
        {1170.9f, true, false, {}},
        {980.92f, true, false, {}},
        {980.9f, false, false, {}},
        {850.92f, false, false, {}},
        {850, false, false, {8}},
        {700, false, false, {6, 7, 8}},
        {600, false, false, {5, 6, 7, 8}},
        {400, false, false, {4, 5, 6, 7, 8}},
        {0, false, false, {4, 5, 6, 7, 8}},
    };
    const auto& titles = menu_titles(MenuLanguage::English);
    for (const auto& c : cases) {
        auto fit = fit_menu_titles(titles, c.width, 14, 8);
        EXPECT_EQ(fit.show_search, c.search) << c.width;
        EXPECT_EQ(fit.show_document_title, c.title) << c.width;
        EXPECT_EQ(fit.hidden, c.hidden) << c.width;
        // The visible titles are the others in order, More last.
        Ids expected;
        // Stops before 9, the index of More, which is appended separately.
        for (std::uint8_t i = 0; i < 9; ++i)
            if (std::find(c.hidden.begin(), c.hidden.end(), i) == c.hidden.end()) expected.push_back(i);
        expected.push_back(9);
        EXPECT_EQ(fit.visible, expected) << c.width;
    }
}

TEST(MenuTitleFit, TurkishTitlesAreWiderAndMoreNeverHides) {
    const auto& titles = menu_titles(MenuLanguage::Turkish);
    auto fit = fit_menu_titles(titles, 300, 14, 8);
    EXPECT_EQ(fit.visible, (Ids{0, 1, 2, 3, 9}));
    EXPECT_EQ(fit.hidden, (Ids{4, 5, 6, 7, 8}));
    // The Turkish bar needs more room than the English one at the same width.
    auto en = fit_menu_titles(menu_titles(MenuLanguage::English), 1170.92f, 14, 8);
    auto tr = fit_menu_titles(titles, 1170.92f, 14, 8);
    EXPECT_TRUE(en.show_document_title);
    EXPECT_FALSE(tr.show_document_title);
}

}  // namespace
}  // namespace mesk::ordra_gui::title_bar
