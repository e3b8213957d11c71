/*
 * Settles from estimated widths alone which menu titles stay on the bar and whether the search box
 * and document title have room. Both extras are decided first, against the full set of titles, and
 * a loop then removes titles, so the extras give way before the titles do. Nothing is kept between
 * calls.
 */
#include "title_bar/fit.hpp"

#include <algorithm>
#include <numeric>

namespace mesk::ordra_gui::title_bar {

namespace {

constexpr float kLeastTitleWidth = 46.0f;
constexpr float kTitleGap = 3.0f;
constexpr float kFixedPart = 130.0f;  // the mark (28) and three window buttons (34 each)
constexpr float kSearchWidth = 130.0f;
constexpr float kDocumentTitleReserve = 190.0f;
constexpr std::size_t kLeastVisible = 5;

}  // namespace

float menu_title_width(std::string_view title, float font_size, float padding) {
    const auto chars = std::count_if(title.begin(), title.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é" with its two
        // bytes counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return std::max(static_cast<float>(chars) * 0.72f * font_size + 2.5f * padding, kLeastTitleWidth);
}

MenuTitleFit fit_menu_titles(std::span<const std::string_view> titles, float window_width, float font_size,
                             float padding) {
    const std::size_t n = titles.size();
    std::vector<float> widths(n);
    for (std::size_t i = 0; i < n; ++i) widths[i] = menu_title_width(titles[i], font_size, padding);

    MenuTitleFit fit;
    fit.visible.resize(n);
    std::iota(fit.visible.begin(), fit.visible.end(), std::uint8_t{0});

    const float all = std::accumulate(widths.begin(), widths.end(), 0.0f);
    const float gaps = n == 0 ? 0.0f : kTitleGap * static_cast<float>(n - 1);
    const float full = all + gaps + kFixedPart + kSearchWidth + kDocumentTitleReserve;
    const float title_reserve = window_width >= full ? kDocumentTitleReserve : 0.0f;
    // When the document title fits, this equals full; otherwise the limit is 190 px lower, which
    // leaves a range of widths with the search box but no document title.
    const float with_search = gaps + all + kFixedPart + kSearchWidth + title_reserve;
    const float search_reserve = window_width >= with_search ? kSearchWidth : 0.0f;

    for (;;) {
        const std::size_t v = fit.visible.size();
        float need = (v == 0 ? 0.0f : kTitleGap * static_cast<float>(v - 1)) + kFixedPart + search_reserve + title_reserve;
        for (auto i : fit.visible) need += widths[i];
        if (need <= window_width || v <= kLeastVisible) break;
        // At least six titles are left here, so v - 2 is in range and the last entry is never
        // taken. Of eight titles, 6, 5 and 4 go in turn, leaving 0 to 3 and 7.
        const std::uint8_t removed = fit.visible[v - 2];
        fit.visible.erase(fit.visible.begin() + static_cast<std::ptrdiff_t>(v - 2));
        if (removed != n - 1) fit.hidden.push_back(removed);
    }
    std::sort(fit.hidden.begin(), fit.hidden.end());
    fit.show_search = window_width >= with_search;
    fit.show_document_title = window_width >= full;
    return fit;
}

}  // namespace mesk::ordra_gui::title_bar
