/*
 * Builds placeholder elements from a palette and a few sizes, keeping no state between calls. The
 * two bars share one strip style and hold an empty text, so only their background and border show.
 * The dialog and the free box share the title text and the raised panel style; the dialog gets its
 * title by looking up its kind in a fixed table.
 */
#include "view_root/interim_views.hpp"

#include "dialogs/modal_click_blocker.hpp"
#include "messages/dialogs.hpp"
#include "view_root/styles.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>

#include <array>
#include <string>

namespace mesk::ordra_gui::view_root {

namespace {

constexpr ui::Length kFill = ui::Length::fill();

ui::BoxStyle strip_style(const ThemePalette& palette) {
    return bordered_box(palette.panel_bg, palette.divider);
}

ui::Element title_text(const ThemePalette& palette, std::string_view title) {
    return ui::text(std::string(title)).size(13.0f).color(palette.text);
}

}  // namespace

ui::Element interim_bar(const ThemePalette& palette, float height) {
    return ui::container(ui::text("")).width(kFill).height(ui::Length::fixed(height)).style(strip_style(palette));
}

ui::Element interim_side_bar(const ThemePalette& palette, float width) {
    return ui::container(ui::text("")).width(ui::Length::fixed(width)).height(kFill).style(strip_style(palette));
}

std::string_view dialog_title(DialogKind::Kind kind) {
    // The position in the table is the numeric value of the kind, so the order here must follow
    // the enum: value 5 gives "Modify Selection". A kind inserted in the enum needs its title at
    // the same place, or the later titles shift.
    static constexpr std::array<std::string_view, 27> kTitles{
        "",           "New Image",       "Brightness / Contrast", "Hue / Saturation", "Unsaved Changes",
        "Modify Selection", "Layer Style", "Image Size",         "Canvas Size",      "Filter",
        "Curves",     "Adjustment Layer", "Reduce Colors",       "Vectorize Bitmap", "Wavelet",
        "Trim",       "Apply Image",     "Variables",            "About",            "Bitmap",
        "Indexed Color", "Save Error",   "Expand Canvas",        "SVG Editor",       "Brush Editor",
        "Preferences", "Open Documents"};
    const auto index = static_cast<std::size_t>(kind);
    // A value past the table gives an empty title instead of reading out of bounds; 27 is the
    // first such value.
    return index < kTitles.size() ? kTitles[index] : std::string_view{};
}

ui::Element interim_dialog(const ThemePalette& palette, DialogKind::Kind kind) {
    ui::Element content = ui::column(title_text(palette, dialog_title(kind)),
                                     compact_text_button(palette, "Close", msg::CloseDialog{}))
                              .spacing(12.0f);
    ui::Element box = ui::container(std::move(content))
                          .width(ui::Length::fixed(280.0f))
                          .padding(16.0f)
                          .style(raised_panel_style(palette.panel_bg, palette.border));
    // The outer container fills the stack, which gives the fixed-width box an area to be centred
    // in.
    return ui::stack(modal_click_blocker(), ui::container(std::move(box)).width(kFill).height(kFill).center())
        .width(kFill)
        .height(kFill);
}

ui::Element interim_box(const ThemePalette& palette, std::string_view title, float x, float y, float width,
                        float height) {
    ui::Container box = ui::container(title_text(palette, title))
                            .padding(8.0f)
                            .style(raised_panel_style(palette.panel_bg, palette.border));
    // A size of zero or less sets no fixed length on that side.
    if (width > 0) box.width(ui::Length::fixed(width));
    if (height > 0) box.height(ui::Length::fixed(height));
    // The position is made from padding in a filling container: y goes in as the first value and x
    // as the last, so x = 40, y = 30 gives Padding(30, 0, 0, 40).
    return ui::container(std::move(box)).width(kFill).height(kFill).padding(ui::Padding(y, 0.0f, 0.0f, x));
}

}  // namespace mesk::ordra_gui::view_root
