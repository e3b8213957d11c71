// The viewer screen. Everything shown comes from the state: the decoded
// preview and thumbnails are handed on under the handles the state keeps;
// only the folder tree reads the file system (folder_pane.cpp).
#include "viewer/view.hpp"
#include "theme/theme_palette.hpp"
#include "viewer/browser_pane.hpp"
#include "viewer/folder_pane.hpp"
#include "viewer/styles.hpp"

#include "messages/preferences.hpp"
#include "messages/viewer.hpp"

#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <fmt/format.h>

#include <optional>

namespace mesk::ordra_gui::viewer {

namespace fs = std::filesystem;

namespace {

// Shared by label_button and the button of the empty Viewer layout, so both kinds keep the same
// size around their text.
constexpr ui::Padding kButtonPadding{5, 10};

ui::Element rule() { return ui::Rule::horizontal(1); }

ui::Element gap() { return ui::text("  "); }

// An empty `message` leaves the button without a press action while it is still drawn, so the row
// around it does not shift. Only the Parent button can pass an empty one; the others hand over a
// message at all times.
ui::Element label_button(std::string label, ui::Button::StyleFn style, std::optional<ui::Msg> message) {
    ui::Button b = ui::button(ui::text(std::move(label))).padding(kButtonPadding).style(std::move(style));
    if (message) b.on_press_maybe(std::move(message));
    return b;
}

// A container styled as one of the screen's boxes.
ui::Container box(ui::Element content, const ThemePalette& palette) {
    return ui::container(std::move(content)).style(panel_style(palette.panel_bg, palette.divider));
}

// The folder above `folder`; none for a root. A trailing separator or "."
// names the same folder, so it is passed over first: the parent of
// "/photos/trip/" is "/photos", not "/photos/trip".
std::optional<fs::path> parent_folder(fs::path folder) {
    // "/photos/trip/" has an empty file name, so one step gives "/photos/trip" and the loop ends.
    // "/photos/." steps to "/photos" in the same way. The has_relative_path test is what ends the
    // loop at "/": its file name is empty too and its parent is itself, so without the test the
    // loop would never finish.
    while (folder.has_relative_path() && (!folder.has_filename() || folder.filename() == "."))
        folder = folder.parent_path();
    // "/" has no relative part and a bare "photos" has no parent part, so both give none. The
    // start folder "." is stepped to an empty path above and gives none as well.
    if (!folder.has_relative_path() || !folder.has_parent_path()) return std::nullopt;
    return folder.parent_path();
}

// Gives an empty string when nothing is selected, so callers can put the result on screen without
// a test of their own.
std::string selected_name(const ViewerState& state) {
    const fs::path* selected = state.selected_path();
    return selected ? file_name_text(*selected) : std::string();
}

ui::Element top_bar(const ViewerState& state, const ThemePalette& palette, bool is_light) {
    auto outlined = [&] { return outlined_button_style(palette.panel_bg, palette.divider, palette.text); };
    // The button whose mode equals the state's is drawn as active. A press on it still sends its
    // message, and the handler then asks for the preview again.
    auto mode_button = [&](std::string label, ViewerMode mode) {
        return label_button(std::move(label),
                            mode_button_style(palette.panel_bg, palette.accent, palette.divider, palette.text,
                                              state.mode == mode),
                            ui::Msg(msg::ViewerSetSingleView{mode}));
    };
    // Exit Viewer sends OpenViewer because that message toggles: with the viewer open it closes it
    // and releases the pictures. The fullscreen button likewise carries the opposite of the
    // present state. The horizontal space takes up the spare width and so pushes the theme button
    // to the right edge.
    return ui::row(label_button("  Exit Viewer  ", accent_button_style(palette.accent), ui::Msg(msg::OpenViewer{})),
                   gap(),
                   label_button(state.fullscreen ? "  Windowed  " : "  Fullscreen  ", outlined(),
                                ui::Msg(msg::ViewerSetFullscreen{!state.fullscreen})),
                   gap(), mode_button("  Browse  ", ViewerMode::Browse), mode_button("  Viewer  ", ViewerMode::Viewer),
                   mode_button("  Navigate  ", ViewerMode::Navigate), gap(),
                   label_button("  Refresh  ", outlined(), ui::Msg(msg::ViewerRefresh{})), ui::horizontal_space(),
                   label_button(is_light ? "  Light  " : "  Dark  ", outlined(), ui::Msg(msg::ToggleTheme{})))
        .width(ui::Length::fill())
        .align_y(ui::Alignment::Center);
}

// The width comes from the layout, 280 in Browse and 300 in Navigate. The height fills what is
// left, so in Browse the tree gives way to the preview box of fixed height below it.
ui::Element folder_box(const ViewerState& state, const ThemePalette& palette, float width) {
    return box(ui::column(ui::text("Folders").color(palette.text), rule(), folder_tree_roots(state, palette))
                   .spacing(4.0f),
               palette)
        .width(ui::Length::fixed(width))
        .height(ui::Length::fill());
}

ui::Element preview_box(const ViewerState& state, const ThemePalette& palette) {
    // The image in `shown` points into `state`, so it may be used only while this view is being
    // built from that state.
    const ViewerState::ShownPicture shown = state.shown_picture();
    ui::Element content = [&]() -> ui::Element {
        if (shown.image)
            // The room the name and size leave, never larger than the
            // picture itself; a stand-in fills it until the picture is in.
            return ui::column(
                       ui::image(*shown.image)
                           .width(ui::Length::fill())
                           .height(ui::Length::fill())
                           .content_fit(ui::ContentFit::ScaleDown),
                       ui::text(selected_name(state)).size(11.0f).color(palette.text),
                       ui::text(shown.stand_in ? std::string("Loading...")
                                               : fmt::format("{}x{}", shown.image->width(), shown.image->height()))
                           .size(10.0f)
                           .color(palette.text_secondary))
                .spacing(4.0f)
                .height(ui::Length::fill())
                .align_x(ui::Alignment::Center);
        // Reached only with no picture to show, which is the case after a failed decode because
        // store_preview then lets the old preview go.
        if (state.preview_error)
            return ui::container(ui::text("Error: " + *state.preview_error).color(palette.error))
                .width(ui::Length::fill())
                .align_x(ui::Alignment::Center);
        // A path in preview_wanted means that a decode is still due or running; without one there
        // is nothing to wait for.
        return ui::container(
                   ui::text(state.preview_wanted ? "Loading..." : "No image selected").color(palette.text_secondary))
            .width(ui::Length::fill())
            .align_x(ui::Alignment::Center);
    }();
    // The size is fixed so that the box does not grow or shrink as pictures of other shapes are
    // selected. The 280 matches the folder box above it.
    return box(ui::column(ui::text("Preview").color(palette.text), rule(), std::move(content))
                   .spacing(4.0f)
                   .height(ui::Length::fill()),
               palette)
        .width(ui::Length::fixed(280))
        .height(ui::Length::fixed(220));
}

ui::Element browse_body(const ViewerState& state, const ThemePalette& palette) {
    const ui::Element left =
        ui::column(folder_box(state, palette, 280), preview_box(state, palette)).spacing(4.0f);
    // Stays empty when the folder has none above it, which leaves the Parent button on show but
    // without a press action.
    std::optional<ui::Msg> parent;
    if (auto above = parent_folder(state.current_dir)) parent = ui::Msg(msg::ViewerSetDirectory{std::move(*above)});
    const ui::Element navigation =
        ui::row(label_button("  Parent  ", outlined_button_style(palette.panel_bg, palette.divider, palette.text),
                             std::move(parent)),
                ui::text("  ").size(8.0f), ui::text(display_path(state.current_dir)).size(12.0f).color(palette.text))
            .align_y(ui::Alignment::Center);
    const std::size_t count = state.images.size();
    // The index counts from 0 and the text from 1: with 12 pictures and index 4 it reads "12 Files
    // | Selected: 5 / 12". An empty folder is a case of its own, since index 0 would otherwise be
    // told as "1 / 0".
    const std::string status =
        fmt::format("{} Files | Selected: {} / {}", count, count == 0 ? 0 : state.current_index + 1, count);
    // A folder that could not be opened has an empty picture list, so the reason takes the grid's
    // place. Both branches are made a ui::Element because the conditional needs one common type.
    ui::Element browser = state.list_error ? ui::Element(ui::container(ui::text(*state.list_error).color(palette.error))
                                                             .width(ui::Length::fill())
                                                             .height(ui::Length::fill())
                                                             .center())
                                           : browser_pane(state, palette);
    const ui::Element right =
        box(ui::column(navigation, rule(), ui::text(status).size(11.0f).color(palette.text_secondary), rule(),
                       std::move(browser))
                .spacing(4.0f)
                .width(ui::Length::fill())
                .height(ui::Length::fill()),
            palette)
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    return ui::row(left, right).spacing(4.0f).width(ui::Length::fill()).height(ui::Length::fill());
}

// The selected picture's name, counter and Edit, then the picture between
// the previous and next buttons.
ui::Element picture_column(const ViewerState& state, const ThemePalette& palette) {
    // Needs a list that is not empty and an index inside it. viewer_body and navigate_body test
    // for the empty list before they call this; refreshing and stepping through the pictures keep
    // the index in range.
    const fs::path& selected = state.images[state.current_index];
    // Edit carries the path of the picture in this header, so the message says which file to open
    // without a second look at the selection.
    const ui::Element header =
        ui::row(ui::text(selected_name(state)).color(palette.text), ui::horizontal_space(),
                ui::text(fmt::format("{} / {}", state.current_index + 1, state.images.size()))
                    .color(palette.text_secondary),
                gap(), label_button("Edit", accent_button_style(palette.accent), ui::Msg(msg::ViewerOpenInEditor{selected})))
            .width(ui::Length::fill())
            .align_y(ui::Alignment::Center);
    // The picture, or why it is not there: the previous and next buttons stay
    // either way, so a damaged file never stops the walk through the folder.
    ui::Element centre = [&]() -> ui::Element {
        // Until the selected picture is in, its thumbnail or the earlier
        // picture stands in, scaled to the same room.
        if (const ui::ImageHandle* shown = state.shown_picture().image)
            return ui::image(*shown)
                .width(ui::Length::fill())
                .height(ui::Length::fill())
                .content_fit(ui::ContentFit::Contain);
        // With no picture and no error the decode has not answered yet, so the text says that it
        // is loading.
        ui::Element message = state.preview_error
                                  ? ui::Element(ui::text("Failed to load: " + *state.preview_error).color(palette.error))
                                  : ui::Element(ui::text("Loading...").color(palette.text_secondary));
        return ui::column(std::move(message))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_x(ui::Alignment::Center);
    }();
    // Neither button is switched off at the ends of the list, because next_image and
    // previous_image wrap around. The centre fills the width between them, which holds them at the
    // two edges, and the row aligns its items to the top.
    ui::Element area =
        ui::row(label_button("  <  ", overlay_button_style(), ui::Msg(msg::ViewerPreviousImage{})), std::move(centre),
                label_button("  >  ", overlay_button_style(), ui::Msg(msg::ViewerNextImage{})))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_y(ui::Alignment::Start);
    return ui::column(header, rule(), std::move(area)).width(ui::Length::fill()).height(ui::Length::fill());
}

// Shared by the Viewer and Navigate layouts, so an empty folder is told in the same words in both.
ui::Element no_images(const ThemePalette& palette) {
    return ui::text("No images found in this folder.").color(palette.text_secondary);
}

ui::Element viewer_body(const ViewerState& state, const ThemePalette& palette) {
    if (state.images.empty())
        return ui::column(no_images(palette),
                          ui::button(ui::text("Browse Mode"))
                              .padding(kButtonPadding)
                              .on_press(msg::ViewerSetDirectory{state.current_dir}))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .align_x(ui::Alignment::Center);
    // The list has at least one picture here, as picture_column requires.
    return picture_column(state, palette);
}

ui::Element navigate_body(const ViewerState& state, const ThemePalette& palette) {
    // The test for an empty list guards the call of picture_column, which reads the selected entry
    // without checking.
    ui::Element right = state.images.empty()
                            ? ui::Element(ui::container(no_images(palette))
                                              .width(ui::Length::fill())
                                              .height(ui::Length::fill())
                                              .center())
                            : ui::Element(box(picture_column(state, palette), palette)
                                              .width(ui::Length::fill())
                                              .height(ui::Length::fill()));
    // The folder box stays beside an empty folder's message too, so another folder can be chosen
    // without leaving this layout.
    return ui::row(folder_box(state, palette, 300), std::move(right))
        .spacing(4.0f)
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

}  // namespace

ui::Element view(const ViewerState& state, const ThemePalette& palette, bool is_light) {
    // Browse leaves the switch and is built by the return after it. That return also serves a mode
    // value outside the three names, so the lambda gives a body on every path.
    ui::Element body = [&] {
        switch (state.mode) {
            case ViewerMode::Viewer: return viewer_body(state, palette);
            case ViewerMode::Navigate: return navigate_body(state, palette);
            case ViewerMode::Browse: break;
        }
        return browse_body(state, palette);
    }();
    // Kept as a column rather than returned at once, because an error line may have to go between
    // the top bar and the body.
    ui::Column screen = ui::column(top_bar(state, palette, is_light), rule());
    // The picture areas tell a failure only where no picture is on show; a
    // failure beside a shown picture (the editor refusing it) is told here,
    // or it would not be seen at all.
    if (state.preview_error && state.shown_picture().image)
        screen.push(ui::text(*state.preview_error).color(palette.error));
    // Pushed after the error line, since the order of the pushes is the order on screen.
    screen.push(std::move(body));
    return std::move(screen).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::viewer
