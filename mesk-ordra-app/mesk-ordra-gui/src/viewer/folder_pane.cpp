// The viewer's folder tree. It lists the folders it shows on every build
// (one listing per node, nothing decoded), so a folder made or removed
// outside shows on the next frame.
#include "viewer/folder_pane.hpp"
#include "theme/readable_on.hpp"
#include "theme/theme_palette.hpp"

#include "messages/viewer.hpp"

#include <mesk/support/text.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <system_error>

namespace mesk::ordra_gui::viewer {

namespace fs = std::filesystem;

namespace {

struct Root {
    KnownFolder folder;
    std::string_view icon;
    std::string_view name;
};

// The order here is the order of the roots in the pane; a folder that does not resolve is left out
// there.
constexpr Root kRoots[] = {
    {KnownFolder::Profile, "~", "Home"},         {KnownFolder::Desktop, "D", "Desktop"},
    {KnownFolder::Documents, "Docs", "Documents"}, {KnownFolder::Downloads, "DL", "Downloads"},
    {KnownFolder::Pictures, "Pic", "Pictures"},  {KnownFolder::Videos, "Vid", "Videos"},
};

constexpr float kIndentPerLevel = 16;
constexpr float kToggleWidth = 20;
// How much of the accent marks the current folder's row.
constexpr float kCurrentTint = 0.15f;

// Ignores the status, so rows and toggles look the same idle, hovered or pressed.
ui::Button::StyleFn fixed(ui::ButtonStyle style) {
    return [style](ui::ButtonStatus) { return style; };
}

}  // namespace

// `label` has to read on the tinted background. folder_tree_rows works it out with the same
// kCurrentTint, so the text and the tint change together.
ui::Button::StyleFn folder_button_style(ui::Color accent, ui::Color label, bool current) {
    const ui::Color background = current ? accent.with_alpha(accent.a * kCurrentTint) : ui::Color::Transparent;
    return fixed({background, label, ui::Border{ui::Color::Transparent, 0, ui::Radius(0)}, {}});
}

ui::Button::StyleFn folder_toggle_style(ui::Color color) {
    return fixed({ui::Color::Transparent, color, ui::Border{ui::Color::Transparent, 0, ui::Radius(0)}, {}});
}

// Reports failures through error codes, not exceptions, since it runs while the view is being
// built and an unreadable folder must not stop that.
std::vector<fs::path> folder_children(const fs::path& folder) {
    std::vector<fs::path> children;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return children;
    // When a step fails the walk ends, and the sub-folders found so far are still returned.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code query;
        // A separate error code: an entry that cannot be queried, such as a dangling link, is
        // passed over without ending the walk.
        if (it->is_directory(query)) children.push_back(it->path());
    }
    // Byte order of the names: upper case before lower case.
    std::sort(children.begin(), children.end());
    return children;
}

// Calls itself for each child while the folder is expanded. A link back to a parent folder cannot
// recurse without end, because every level is a longer path that has to be in expanded_folders
// itself.
ui::Element folder_tree_rows(const fs::path& folder, std::string_view name, std::string_view icon,
                             const ViewerState& state, const ThemePalette& palette, std::size_t depth) {
    const bool current = same_path(folder, state.current_dir);
    const bool expanded = state.expanded_folders.contains(folder);
    // Listed even when the folder is collapsed, because whether there are children decides between
    // a toggle and a blank.
    const std::vector<fs::path> children = folder_children(folder);
    // The current folder's name in the accent, made to read on its row's tint.
    const ui::Color label =
        current ? readable_on(palette.accent, tinted(palette.panel_bg, palette.accent, kCurrentTint)) : palette.text;

    std::string caption;
    caption.reserve(icon.size() + 1 + name.size());
    caption.append(icon).append(" ").append(name);
    ui::Element name_button = ui::button(ui::text(std::move(caption)).size(12.0f).color(label))
                                  .width(ui::Length::fill())
                                  .style(folder_button_style(palette.accent, label, current))
                                  .on_press(msg::ViewerSetDirectory{folder});
    // A folder without children gets a blank as wide as the toggle, so names at the same depth
    // line up.
    ui::Element toggle =
        children.empty()
            ? ui::Element(ui::Space::with_width(ui::Length::fixed(kToggleWidth)))
            : ui::Element(ui::button(ui::text(expanded ? "\u25BC" : "\u25B6").size(10.0f).color(palette.text_secondary))
                              .width(ui::Length::fixed(kToggleWidth))
                              .padding(ui::Padding(4, 0))
                              .style(folder_toggle_style(palette.text_secondary))
                              .on_press(msg::ViewerToggleFolder{folder}));
    ui::Element row = ui::row(std::move(toggle), std::move(name_button)).align_y(ui::Alignment::Center);

    ui::Element content = std::move(row);
    // A leaf stays a bare row; a folder with children becomes a column with the row on top and,
    // when expanded, the nested nodes beneath.
    if (!children.empty()) {
        ui::Column node = ui::column(std::move(content)).spacing(1.0f);
        if (expanded) {
            ui::Column sub = ui::Column().spacing(1.0f);
            for (const fs::path& child : children) {
                // The name is kept: filename() is a temporary the row reads from.
                const std::string native = child.filename().native();
                // Names go to the text widgets as UTF-8, but a file name may hold any bytes; a
                // folder whose name is not valid UTF-8 gets no row.
                if (!text::is_valid_utf8(native)) continue;
                sub.push(folder_tree_rows(child, native, ">", state, palette, depth + 1));
            }
            node.push(std::move(sub));
        }
        content = std::move(node);
    }
    return ui::container(std::move(content)).padding(ui::Padding(0, 0, 0, float(depth) * kIndentPerLevel));
}

// Each root starts at depth 0 and is built independently, so a folder reachable from two roots,
// such as Desktop through Home, can show twice and is expanded in both places if the paths are
// equal.
ui::Element folder_tree_roots(const ViewerState& state, const ThemePalette& palette) {
    ui::Column roots = ui::Column().spacing(2.0f);
    for (const Root& root : kRoots)
        if (auto path = resolve_known_folder(root.folder))
            roots.push(folder_tree_rows(*path, root.name, root.icon, state, palette, 0));
    // "/" is a root whenever it can be queried.
    std::error_code ec;
    // The error code overload keeps a failing query from throwing; the root is then simply left
    // out.
    const fs::file_status root_status = fs::status(fs::path("/"), ec);
    if (!ec && fs::status_known(root_status)) roots.push(folder_tree_rows(fs::path("/"), "Root (/)", "/", state, palette, 0));
    return ui::scrollable(std::move(roots));
}

}  // namespace mesk::ordra_gui::viewer
