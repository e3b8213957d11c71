#pragma once
// Which menu titles fit the window width. The title bar, the More menu and
// the dropdown placement all call this with the same inputs, so they agree.
// Widths are estimated from character counts, never measured: the view runs
// after every message.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::title_bar {

struct MenuTitleFit {
    std::vector<std::uint8_t> visible;  // display order; More is always last
    std::vector<std::uint8_t> hidden;   // ascending
    bool show_search = false;
    bool show_document_title = false;
};

// The estimated width of one title button: max(chars x 0.72 x font_size +
// 2.5 x padding, 46), counting characters, not bytes.
float menu_title_width(std::string_view title, float font_size, float padding);

// Drops the document title first, then the search box, then titles from the
// second-to-last backwards until the rest fits; at least five titles stay.
MenuTitleFit fit_menu_titles(std::span<const std::string_view> titles, float window_width, float font_size,
                             float padding);

}  // namespace mesk::ordra_gui::title_bar
