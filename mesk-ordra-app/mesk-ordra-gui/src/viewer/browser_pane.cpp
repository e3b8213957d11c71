// The viewer's thumbnail grid. Every cell of the folder is built on each
// frame; a thumbnail is handed to its image widget under the handle the
// state keeps, so it is uploaded once, not per frame.
#include "viewer/browser_pane.hpp"
#include "theme/theme_palette.hpp"

#include "messages/viewer.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::viewer {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCellsPerRow = 4;
constexpr float kGap = 8;
constexpr float kCellWidth = 130;
constexpr std::size_t kCaptionLimit = 15;
constexpr std::size_t kCaptionKept = 12;

// Builds the button for one picture; `index` must be below images.size(). The index is also what
// marks the cell as selected, while the message carries the path.
ui::Element cell(const ViewerState& state, const ThemePalette& palette, std::size_t index) {
    const fs::path& path = state.images[index];
    // A finished thumbnail wins, then a recorded failure; a path in neither set is still waiting.
    // Both lookups go by the path as it stands in `images`, so thumbnails have to be stored under
    // that same path.
    ui::Element picture = [&]() -> ui::Element {
        if (auto it = state.thumbnails.find(path); it != state.thumbnails.end())
            return ui::image(it->second)
                .width(ui::Length::fixed(110))
                .height(ui::Length::fixed(100))
                .content_fit(ui::ContentFit::Contain);
        if (state.failed_thumbnails.contains(path)) return ui::text("Error").size(10.0f);
        return ui::text("...").size(10.0f);
    }();
    ui::Element content = ui::column(ui::Space::with_height(ui::Length::fixed(4)), std::move(picture),
                                     ui::Space::with_height(ui::Length::fixed(6)),
                                     ui::text(thumbnail_caption(file_name_text(path))).size(10.0f).color(palette.text))
                              .width(ui::Length::fixed(kCellWidth))
                              .spacing(2.0f)
                              .align_x(ui::Alignment::Center);
    return ui::button(std::move(content))
        .width(ui::Length::fixed(kCellWidth))
        .padding(ui::Padding(5, 10))
        .style(thumbnail_cell_style(palette, index == state.current_index))
        .on_press(msg::ViewerSelectFile{path});
}

}  // namespace

// Counts characters rather than bytes, so a cut never splits a multi-byte one. "holiday_001.jpg"
// has 15 and stays whole; "holiday_0001.jpg" has 16 and becomes "holiday_0001...", again 15 long.
std::string thumbnail_caption(std::string_view name) {
    // Byte offsets where characters start; continuation bytes are 10xxxxxx.
    std::size_t count = 0;
    std::size_t cut = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        // Twelve characters have been counted before this one, so `i` is the byte where the
        // thirteenth starts and the kept part ends.
        if (count == kCaptionKept) cut = i;
        ++count;
    }
    // Names of 13 to 15 characters have set `cut` as well, but return here unshortened.
    if (count <= kCaptionLimit) return std::string(name);
    std::string caption(name.substr(0, cut));
    caption += "...";
    return caption;
}

ui::Button::StyleFn thumbnail_cell_style(const ThemePalette& palette, bool selected) {
    const ui::Color border = selected ? palette.accent : palette.divider;
    const float border_width = selected ? 2.0f : 1.0f;
    // Scales the accent's own alpha instead of replacing it: an opaque accent gives 0.12, a half
    // transparent one 0.06.
    const ui::Color idle = selected ? palette.accent.with_alpha(palette.accent.a * 0.12f) : palette.window_bg;
    // Capturing by value copies the whole palette, though it came in as a reference, so the
    // closure does not depend on the caller's palette staying alive.
    return [=](ui::ButtonStatus status) {
        ui::ButtonStyle style;
        style.text_color = palette.text;
        switch (status) {
            case ui::ButtonStatus::Active: style.background = idle; break;
            case ui::ButtonStatus::Hovered: style.background = palette.hover_bg; break;
            case ui::ButtonStatus::Pressed: style.background = palette.pressed_bg; break;
            case ui::ButtonStatus::Disabled:
                style.background = palette.window_bg;
                style.text_color = palette.text_muted;
                break;
        }
        // Set after the switch for whatever status, so a selected cell keeps its accent border
        // while hovering or pressing replaces its tinted background.
        style.border = ui::Border{border, border_width, ui::Radius(6)};
        return style;
    };
}

ui::Element browser_pane(const ViewerState& state, const ThemePalette& palette) {
    // Without pictures there is no grid to scroll, just a centred notice.
    if (state.images.empty())
        return ui::container(ui::text("No images found in this folder.").color(palette.text_secondary))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .center();
    ui::Column rows = ui::Column().spacing(kGap).padding(ui::Padding(kGap)).width(ui::Length::fill());
    // Steps by whole rows, and `end` stops the last one short: ten pictures give rows starting at
    // 0, 4 and 8, the last with two cells.
    for (std::size_t first = 0; first < state.images.size(); first += kCellsPerRow) {
        ui::Row row = ui::Row().spacing(kGap).align_y(ui::Alignment::Start);
        const std::size_t end = std::min(first + kCellsPerRow, state.images.size());
        for (std::size_t i = first; i < end; ++i) row.push(cell(state, palette, i));
        rows.push(std::move(row));
    }
    return ui::scrollable(std::move(rows)).width(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::viewer
