// The viewer screen as data: the top bar, the three layouts with their texts
// per state, the thumbnail grid and the folder tree; and pictures of it.
#include "viewer/view.hpp"
#include "decode_now.hpp"
#include "test_support.hpp"
#include "theme/readable_on.hpp"
#include "theme/theme_palette.hpp"
#include "ui_driver.hpp"
#include "viewer/browser_pane.hpp"
#include "viewer/folder_pane.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/offscreen.hpp>

#include <cstdlib>
#include <fstream>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;
namespace fs = std::filesystem;
using viewer::ViewerMode;
using viewer::ViewerState;

namespace {

// The view tests share this one palette, so the colours they expect are read from its fields and
// not written out as numbers.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// Makes an in-memory picture with four bytes a pixel, all of them 200. The width is widened to
// size_t before multiplying so the byte count is not computed in 32 bits; 64 by 48 gives 12288
// bytes. The result is dereferenced unchecked, so the sizes passed in must be ones from_rgba
// accepts.
ui::ImageHandle picture(std::uint32_t w, std::uint32_t h) {
    return *ui::ImageHandle::from_rgba(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 200));
}

// A state filled in by hand. The view tests only turn it into elements, so the paths need not
// exist on disk, and there is no preview, thumbnail or error until a test sets one.
ViewerState three_pictures() {
    ViewerState state;
    state.current_dir = "/photos";
    state.images = {"/photos/a.png", "/photos/b.png", "/photos/c.png"};
    return state;
}

// Matches the whole content of a text, not a part of it: "b.png" is not found inside
// "/photos/b.png". A test that needs a partial match walks the texts itself.
bool has_text(const ui::Element& root, std::string_view text) {
    for (const ui::Text* t : ui::find_all<ui::Text>(root))
        if (t->content() == text) return true;
    return false;
}

// Null when the button is missing, when it has no message, or when its message is of another type,
// so one EXPECT_TRUE covers all three. The pointer leads into the message held by the button in
// the tree: keep the root in a named variable for as long as the result is used.
template <class M>
const M* message_of(const ui::Element& root, std::string_view label) {
    const ui::Button* b = ui::find_button(root, label);
    if (b == nullptr || b->message() == nullptr) return nullptr;
    return b->message()->as<M>();
}

TEST(ViewerScreen, TopBarButtonsAndTheirMessages) {
    ViewerState state = three_pictures();
    const ui::Element dark = viewer::view(state, kPalette, false);
    EXPECT_TRUE(message_of<msg::OpenViewer>(dark, "  Exit Viewer  "));
    ASSERT_TRUE(message_of<msg::ViewerSetFullscreen>(dark, "  Fullscreen  "));
    // The message carries the state to go to, not the present one: true while windowed, and false
    // further down once fullscreen is set and the label reads Windowed.
    EXPECT_TRUE(message_of<msg::ViewerSetFullscreen>(dark, "  Fullscreen  ")->value);
    EXPECT_TRUE(message_of<msg::ViewerRefresh>(dark, "  Refresh  "));
    EXPECT_TRUE(message_of<msg::ToggleTheme>(dark, "  Dark  "));
    EXPECT_EQ(message_of<msg::ViewerSetSingleView>(dark, "  Navigate  ")->mode, ViewerMode::Navigate);
    EXPECT_EQ(message_of<msg::ViewerSetSingleView>(dark, "  Viewer  ")->mode, ViewerMode::Viewer);

    state.fullscreen = true;
    state.mode = ViewerMode::Navigate;
    const ui::Element light = viewer::view(state, kPalette, true);
    EXPECT_FALSE(message_of<msg::ViewerSetFullscreen>(light, "  Windowed  ")->value);
    EXPECT_TRUE(ui::find_button(light, "  Light  "));
    // Exactly one mode button is drawn active: accent background, the label
    // in white or black, whichever reads on it.
    int active = 0;
    for (const char* label : {"  Browse  ", "  Viewer  ", "  Navigate  "}) {
        const ui::ButtonStyle s = ui::find_button(light, label)->style_for(ui::ButtonStatus::Active);
        // Together with the count after the loop, this pins the accent to the button of the
        // state's mode: any other accented label fails the name check, and none at all leaves the
        // count at 0.
        if (s.background == kPalette.accent) {
            ++active;
            EXPECT_EQ(s.text_color, text_on(kPalette.accent));
            EXPECT_EQ(std::string(label), "  Navigate  ");
        }
    }
    EXPECT_EQ(active, 1);
    // The accent buttons read in every theme.
    for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
        // The state is still in Navigate mode from above, which is why the Navigate button is
        // checked beside Exit Viewer: both have the accent behind their label in each preset.
        const ThemePalette p = ThemePalette::for_preset(preset);
        const ui::Element v = viewer::view(state, p, p.is_light);
        for (const char* label : {"  Exit Viewer  ", "  Navigate  "}) {
            const ui::ButtonStyle s = ui::find_button(v, label)->style_for(ui::ButtonStatus::Active);
            EXPECT_GE(contrast_ratio(s.text_color, *s.background), kReadableContrast) << label << " in " << int(preset);
        }
    }
}

TEST(ViewerScreen, BrowseLayoutTextsPerState) {
    ViewerState state = three_pictures();
    // The index counts from zero while the texts count from one, so 1 reads as "2 / 3".
    state.current_index = 1;
    state.preview = picture(64, 48);
    ui::Element root = viewer::view(state, kPalette, false);
    EXPECT_TRUE(has_text(root, "3 Files | Selected: 2 / 3"));
    EXPECT_TRUE(has_text(root, "/photos"));
    EXPECT_TRUE(has_text(root, "b.png"));
    EXPECT_TRUE(has_text(root, "64x48"));
    EXPECT_TRUE(has_text(root, "Folders"));
    EXPECT_EQ(message_of<msg::ViewerSetDirectory>(root, "  Parent  ")->folder, fs::path("/"));

    // With no preview, the error takes the picture's place and gets the prefix "Error: " in this
    // layout.
    state.preview.reset();
    state.preview_error = "bad data";
    root = viewer::view(state, kPalette, false);
    EXPECT_TRUE(has_text(root, "Error: bad data"));

    state.preview_error.reset();
    // The index goes back to 0 along with the list. An empty list must read "0 / 0", so the usual
    // index plus one does not hold here.
    state.images.clear();
    state.current_index = 0;
    state.current_dir = "/";
    root = viewer::view(state, kPalette, false);
    EXPECT_TRUE(has_text(root, "0 Files | Selected: 0 / 0"));
    EXPECT_TRUE(has_text(root, "No images found in this folder."));
    EXPECT_TRUE(has_text(root, "No image selected"));
    // A folder without parent: the button is there but sends nothing.
    ASSERT_TRUE(ui::find_button(root, "  Parent  "));
    EXPECT_FALSE(ui::find_button(root, "  Parent  ")->is_enabled());

    // The image list is still empty at this point, so this also checks which text wins: the reason
    // the folder could not be read replaces the one about finding no images.
    state.list_error = "Cannot read /x: No such file or directory";
    root = viewer::view(state, kPalette, false);
    EXPECT_TRUE(has_text(root, "Cannot read /x: No such file or directory"));
    EXPECT_FALSE(has_text(root, "No images found in this folder."));
}

// A failure beside a picture on show (the editor refusing it) is told in
// every layout; a decoding failure without a picture is told once, in its
// picture area.
TEST(ViewerScreen, AFailureBesideAShownPictureIsTold) {
    const std::string refused = "Could not edit /photos/b.png: the file no longer exists";
    for (ViewerMode mode : {ViewerMode::Browse, ViewerMode::Viewer, ViewerMode::Navigate}) {
        ViewerState state = three_pictures();
        state.mode = mode;
        state.current_index = 1;
        state.preview = picture(64, 48);
        state.preview_error = refused;
        // The picture is present here, so the failure is looked for as its full text without any
        // prefix. The temporary tree lives until the end of the statement, long enough for the
        // search.
        EXPECT_TRUE(has_text(viewer::view(state, kPalette, false), refused)) << int(mode);

        state.preview.reset();
        state.preview_error = "bad data";
        // Counted by partial match, because the layouts put different prefixes before the error:
        // "Error: " in Browse, "Failed to load: " in the other two. A count of 2 would mean the
        // line for failures beside a picture appears as well.
        int told = 0;
        // Named, since find_all returns pointers into the tree and the loop below reads through
        // them.
        const ui::Element failed = viewer::view(state, kPalette, false);
        for (const ui::Text* t : ui::find_all<ui::Text>(failed))
            if (t->content().find("bad data") != std::string::npos) ++told;
        EXPECT_EQ(told, 1) << int(mode);
    }
}

// Parent goes one folder up however the folder is written: a trailing
// separator or "." names the same folder, and a root has nothing above it.
TEST(ViewerScreen, ParentGoesOneFolderUpHoweverTheFolderIsWritten) {
    // Plain parent_path is not enough for these: for "/photos/trip/" it only drops the trailing
    // separator and gives "/photos/trip", the same folder again. The last three cases have no
    // parent to offer, "." included.
    const struct {
        const char* folder;
        const char* parent;  // nullptr: the button sends nothing
    } kCases[] = {
        {"/photos/trip", "/photos"},
        {"/photos/trip/", "/photos"},
        {"/photos/trip//", "/photos"},
        {"/photos/trip/.", "/photos"},
        {"/photos/", "/"},
        {"/", nullptr},
        {"//", nullptr},
        {".", nullptr},
    };
    for (const auto& c : kCases) {
        ViewerState state;
        state.current_dir = c.folder;
        const ui::Element root = viewer::view(state, kPalette, false);
        const ui::Button* parent = ui::find_button(root, "  Parent  ");
        ASSERT_TRUE(parent) << c.folder;
        if (c.parent == nullptr) {
            EXPECT_FALSE(parent->is_enabled()) << c.folder;
            continue;
        }
        const auto* up = message_of<msg::ViewerSetDirectory>(root, "  Parent  ");
        ASSERT_TRUE(up) << c.folder;
        // Paths compare element by element, so a parent written "/photos/" would fail against
        // "/photos".
        EXPECT_EQ(up->folder, fs::path(c.parent)) << c.folder;
    }
}

// The preview box shows the picture's name and size under it whatever the
// picture's height: a 200-pixel picture pushed both out of the 220-pixel box.
TEST(ViewerScreen, ThePreviewKeepsItsNameAndSizeInsideTheBox) {
    // One picture wider than tall, one far taller than the window, and one tiny, so the check
    // covers pictures that must shrink as well as one that need not.
    for (const auto [w, h] : {std::pair{300u, 200u}, std::pair{40u, 900u}, std::pair{16u, 16u}}) {
        ViewerState state = three_pictures();
        state.preview = picture(w, h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        test::UiDriver d({1280, 800}, viewer::view(state, kPalette, false));
        std::optional<ui::Rect> name, dims;
        // The lambda is handed itself as a parameter because it cannot name itself, and the
        // written return type lets it be called inside its own body.
        const auto look = [&](const auto& self, const ui::Node& n, ui::Point at) -> void {
            // A node's position is relative to its parent, so the offsets are summed on the way
            // down to get window coordinates, which the 800-pixel limit below is measured in.
            const ui::Point here{at.x + n.position.x, at.y + n.position.y};
            if ((n.flags & ui::TextRun) && n.label && *n.label == "a.png") name = ui::Rect::from(here, n.size);
            if ((n.flags & ui::TextRun) && n.label && *n.label == size) dims = ui::Rect::from(here, n.size);
            for (const auto& c : n.children) self(self, c, here);
        };
        look(look, d.ui.layout(), {0, 0});
        ASSERT_TRUE(name && dims) << size;
        EXPECT_LE(dims->bottom(), 800.0f) << size;
        EXPECT_GT(dims->y, name->y) << size;
    }
}

TEST(ViewerScreen, ViewerAndNavigateShowThePictureWithItsHeader) {
    for (ViewerMode mode : {ViewerMode::Viewer, ViewerMode::Navigate}) {
        ViewerState state = three_pictures();
        state.mode = mode;
        state.current_index = 1;
        state.preview = picture(10, 10);
        ui::Element root = viewer::view(state, kPalette, false);
        EXPECT_TRUE(has_text(root, "2 / 3"));
        EXPECT_EQ(message_of<msg::ViewerOpenInEditor>(root, "Edit")->file, fs::path("/photos/b.png"));
        EXPECT_TRUE(message_of<msg::ViewerPreviousImage>(root, "  <  "));
        EXPECT_TRUE(message_of<msg::ViewerNextImage>(root, "  >  "));
        // This is the one difference checked between the two layouts while a picture is on show:
        // Navigate has the folder tree beside it, Viewer has not. The line with the file count
        // belongs to Browse.
        EXPECT_EQ(has_text(root, "Folders"), mode == ViewerMode::Navigate);
        EXPECT_FALSE(has_text(root, "3 Files | Selected: 2 / 3"));

        // Without a picture the buttons stay, so a damaged file can be passed.
        state.preview.reset();
        // Neither a picture nor an error is set, and with images in the list that reads as still
        // loading, not as a failure.
        root = viewer::view(state, kPalette, false);
        EXPECT_TRUE(has_text(root, "Loading..."));
        state.preview_error = "Could not edit /photos/b.png: broken";
        root = viewer::view(state, kPalette, false);
        EXPECT_TRUE(has_text(root, "Failed to load: Could not edit /photos/b.png: broken"));
        EXPECT_TRUE(message_of<msg::ViewerPreviousImage>(root, "  <  "));
        EXPECT_TRUE(message_of<msg::ViewerNextImage>(root, "  >  "));

        // The error from the step above is still set, yet the empty list is what gets told. Edit
        // disappears too, as there is no file it could carry.
        state.images.clear();
        state.current_index = 0;
        root = viewer::view(state, kPalette, false);
        EXPECT_TRUE(has_text(root, "No images found in this folder."));
        EXPECT_FALSE(ui::find_button(root, "Edit"));
        // The way out of an empty folder in the Viewer layout: the button sends the current folder
        // again as the one to open. Navigate does not have it.
        const auto* again = message_of<msg::ViewerSetDirectory>(root, "Browse Mode");
        EXPECT_EQ(again != nullptr, mode == ViewerMode::Viewer);
        if (again) EXPECT_EQ(again->folder, fs::path("/photos"));
    }
}

// While the selected picture is decoded, its thumbnail stands in, else the
// picture shown before, in the room the picture takes; the size under the
// preview box says it is loading. The same file decoded again shows as it is.
TEST(ViewerScreen, WhileThePictureDecodesAStandInShows) {
    for (ViewerMode mode : {ViewerMode::Browse, ViewerMode::Viewer, ViewerMode::Navigate}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The preview on hand is a.png while b.png is selected and wanted, which is the state
        // after the selection moved and before the new decode has answered.
        ViewerState state = three_pictures();
        state.mode = mode;
        state.current_index = 1;
        state.preview = picture(64, 48);
        state.preview_of = "/photos/a.png";
        state.preview_wanted = "/photos/b.png";
        state.thumbnails.emplace("/photos/b.png", picture(120, 90));
        // Gives the handle of the first image in the tree, or nothing when no image is drawn. That
        // first one is the large picture, or whatever stands in for it.
        const auto shown = [&](const ui::Element& root) -> std::optional<ui::ImageHandle> {
            // The preview comes before the grid's cells.
            const auto images = ui::find_all<ui::Image>(root);
            if (images.empty()) return std::nullopt;
            return images.front()->handle();
        };
        const bool browse = mode == ViewerMode::Browse;

        ui::Element root = viewer::view(state, kPalette, false);
        // A thumbnail of the selected file wins over the earlier, larger preview of another file.
        EXPECT_EQ(shown(root), state.thumbnails.at("/photos/b.png"));
        EXPECT_EQ(has_text(root, "Loading..."), browse);
        // Neither the old preview's size nor the thumbnail's may be shown, since neither is the
        // size of the selected picture.
        EXPECT_FALSE(has_text(root, "64x48"));
        EXPECT_FALSE(has_text(root, "120x90"));

        state.thumbnails.clear();
        root = viewer::view(state, kPalette, false);
        EXPECT_EQ(shown(root), state.preview);
        EXPECT_EQ(has_text(root, "Loading..."), browse);
        EXPECT_FALSE(has_text(root, "64x48"));

        state.preview_of = "/photos/./b.png";
        root = viewer::view(state, kPalette, false);
        EXPECT_EQ(shown(root), state.preview);
        EXPECT_EQ(has_text(root, "64x48"), browse);
        EXPECT_FALSE(has_text(root, "Loading..."));

        // Nothing is left to stand in: no preview and no thumbnail. Each layout then says it is
        // loading, and Browse must not claim that nothing is selected.
        state.preview.reset();
        root = viewer::view(state, kPalette, false);
        EXPECT_FALSE(shown(root));
        EXPECT_TRUE(has_text(root, "Loading..."));
        EXPECT_FALSE(has_text(root, "No image selected"));
    }
}

TEST(ViewerScreen, PicturesKeepTheirHandleFromFrameToFrame) {
    ViewerState state = three_pictures();
    state.preview = picture(400, 300);
    state.thumbnails.emplace("/photos/a.png", picture(120, 90));
    const ui::Element first = viewer::view(state, kPalette, false);
    const ui::Element second = viewer::view(state, kPalette, false);
    const auto a = ui::find_all<ui::Image>(first);
    const auto b = ui::find_all<ui::Image>(second);
    // One preview and one thumbnail; the cells of b.png and c.png have no picture yet and add no
    // image. The assertion also guards the indexing below.
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // The view has to pass on the handle kept in the state. A handle built anew in each call would
    // differ between the two trees although the picture is the same.
    EXPECT_EQ(a[0]->handle(), *state.preview);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->handle(), b[i]->handle());
        EXPECT_EQ(a[i]->handle().pixels(), b[i]->handle().pixels());
    }
}

TEST(ViewerBrowser, CellsComeFourARowWithCaptionsAndTheirState) {
    ViewerState state;
    for (const char* name : {"abcdefghijklmno.png", "abcdefghijk.png", "c.png", "d.png", "e.png", "f.png", "g.png",
                             "h.png", "i.png"})
        state.images.push_back(fs::path("/p") / name);
    state.current_index = 8;
    state.thumbnails.emplace("/p/c.png", picture(120, 60));
    state.failed_thumbnails.insert("/p/d.png");
    const ui::Element pane = viewer::browser_pane(state, kPalette);
    std::vector<std::size_t> row_sizes;
    // Collects each row in the pane, not just the first, so nine pictures must give 4, 4 and 1. A
    // row used for anything else in the pane would show up here too.
    for (const ui::Row* row : ui::find_all<ui::Row>(pane)) row_sizes.push_back(row->child_elements().size());
    EXPECT_EQ(row_sizes, (std::vector<std::size_t>{4, 4, 1}));

    const auto cells = ui::find_all<ui::Button>(pane);
    ASSERT_EQ(cells.size(), 9u);
    // The first child of the first row, so a single cell. Its picture is neither loaded nor
    // failed, which gives the leading "..." as placeholder, followed by the shortened name.
    const ui::Element& first_row = ui::find_all<ui::Row>(pane)[0]->child_elements()[0];
    EXPECT_EQ(ui::text_content(first_row), "... abcdefghijkl...");
    EXPECT_TRUE(has_text(pane, "abcdefghijk.png"));
    EXPECT_TRUE(has_text(pane, "Error"));
    EXPECT_EQ(ui::find_all<ui::Image>(pane).size(), 1u);
    // Cell 4 is the first of the second row, so the buttons are found in reading order, and the
    // message carries the whole path instead of the caption.
    EXPECT_EQ(cells[4]->message()->as<msg::ViewerSelectFile>()->file, fs::path("/p/e.png"));

    // The selected cell: accent border 2 wide, faint accent background.
    const ui::ButtonStyle selected = cells[8]->style_for(ui::ButtonStatus::Active);
    EXPECT_EQ(selected.border.width, 2.0f);
    EXPECT_EQ(selected.border.color, kPalette.accent);
    EXPECT_FLOAT_EQ(selected.background->a, kPalette.accent.a * 0.12f);
    const ui::ButtonStyle other = cells[0]->style_for(ui::ButtonStatus::Active);
    EXPECT_EQ(other.border.width, 1.0f);
    EXPECT_EQ(other.background, kPalette.window_bg);
    EXPECT_EQ(cells[0]->style_for(ui::ButtonStatus::Hovered).background, kPalette.hover_bg);
}

// A name of 15 characters stays whole; one of 16 is cut to its first 12 plus three dots, 15 again.
// The accented name has 11 letters and ".png", 15 characters but 26 bytes, so counting bytes would
// cut it. The last name has 12 characters of three bytes before its ending, and the cut falls
// right after them.
TEST(ViewerBrowser, CaptionsCutAfterTwelveCharactersNeverInsideOne) {
    EXPECT_EQ(viewer::thumbnail_caption("abcdefghijklmno.png"), "abcdefghijkl...");
    EXPECT_EQ(viewer::thumbnail_caption("abcdefghijk.png"), "abcdefghijk.png");
    EXPECT_EQ(viewer::thumbnail_caption(""), "");
    // 16 characters of two or three bytes each.
    EXPECT_EQ(viewer::thumbnail_caption("ÄÖÜäöüßéèêë.png"), "ÄÖÜäöüßéèêë.png");
    EXPECT_EQ(viewer::thumbnail_caption("写真写真写真写真写真写真.png"), "写真写真写真写真写真写真...");
}

// Builds a small real folder tree for the tests that read the disk: names in mixed case, a hidden
// folder, a nested one, and one holding only a file. It is made anew for each test and removed
// afterwards.
class ViewerFolders : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::scratch_dir("viewer-folders");
        for (const char* sub : {"B", "a", "C/deep/deeper", ".hidden"}) fs::create_directories(dir / sub);
        // Not a real picture in spite of its name. The folder listing must leave it out because it
        // is a file.
        std::ofstream(dir / "file.png") << "x";
        fs::create_directories(dir / "files-only");
        std::ofstream(dir / "files-only" / "x.txt") << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ViewerFolders, ChildrenAreFoldersInByteOrder) {
    std::vector<std::string> names;
    for (const fs::path& p : viewer::folder_children(dir)) names.push_back(p.filename().string());
    // Byte order puts "." before capitals and capitals before small letters, so "a" comes after
    // "C". A listing that ignored case would put it before "B".
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B", "C", "a", "files-only"}));
    // A folder that does not exist gives an empty list and no exception, so a tree naming one can
    // still be drawn.
    EXPECT_TRUE(viewer::folder_children(dir / "missing").empty());
    EXPECT_TRUE(viewer::folder_children(dir / "files-only").empty());
}

TEST_F(ViewerFolders, RowsToggleIndentAndMarkTheCurrentFolder) {
    ViewerState state;
    state.current_dir = dir / "C" / "deep";
    const ui::Element collapsed = viewer::folder_tree_rows(dir, "Shots", "~", state, kPalette, 0);
    ASSERT_TRUE(ui::find_button(collapsed, "\u25B6"));
    EXPECT_EQ(ui::find_button(collapsed, "\u25B6")->message()->as<msg::ViewerToggleFolder>()->folder, dir);
    EXPECT_EQ(ui::find_button(collapsed, "~ Shots")->message()->as<msg::ViewerSetDirectory>()->folder, dir);
    EXPECT_FALSE(ui::find_button(collapsed, "> B"));

    // Both levels must be in the set for "deep" to appear. C/deep itself is not, so "deeper" stays
    // out of the rows below even though deep is the current folder.
    state.expanded_folders = {dir, dir / "C"};
    const ui::Element open = viewer::folder_tree_rows(dir, "Shots", "~", state, kPalette, 0);
    EXPECT_TRUE(ui::find_button(open, "\u25BC"));
    std::vector<std::string> rows;
    for (const ui::Button* b : ui::find_all<ui::Button>(open)) {
        const std::string t = ui::text_content(b->child_elements()[0]);
        // The toggles are buttons as well, with only an arrow as text; this keeps the folder rows
        // and drops them.
        if (t.starts_with(">") || t.starts_with("~")) rows.push_back(t);
    }
    // Depth first: "deep" comes straight after its parent C and before C's next sibling.
    EXPECT_EQ(rows, (std::vector<std::string>{"~ Shots", "> .hidden", "> B", "> C", "> deep", "> a", "> files-only"}));
    // Left offsets of the nested containers add up to 16, 48, 96 ...
    std::vector<float> indents;
    for (const ui::Container* c : ui::find_all<ui::Container>(open)) indents.push_back(c->padding_value().left);
    // One container a row, in the same order as the names above. The 32 is deep's own offset,
    // which lies inside C's 16 and so puts it at 48.
    EXPECT_EQ(indents, (std::vector<float>{0, 16, 16, 16, 32, 16, 16}));
    // Only the current folder's row is tinted and written in the accent's
    // colour, which reads on the tint.
    const ui::Button* deep = ui::find_button(open, "> deep");
    const ui::Color marked = deep->style_for(ui::ButtonStatus::Active).text_color;
    EXPECT_NE(marked, kPalette.text);
    // The contrast is measured against the tint as it appears over the panel, with the accent at
    // the same 0.15 share that the background's alpha is checked for next.
    EXPECT_GE(contrast_ratio(marked, tinted(kPalette.panel_bg, kPalette.accent, 0.15f)), kReadableContrast);
    EXPECT_FLOAT_EQ(deep->style_for(ui::ButtonStatus::Hovered).background->a, kPalette.accent.a * 0.15f);
    EXPECT_EQ(ui::find_button(open, "> B")->style_for(ui::ButtonStatus::Active).text_color, kPalette.text);
    EXPECT_EQ(ui::find_button(open, "> B")->style_for(ui::ButtonStatus::Active).background, ui::Color::Transparent);
    // A folder without sub-folders has no toggle.
    EXPECT_EQ(ui::find_all<ui::Button>(viewer::folder_tree_rows(dir / "files-only", "f", ">", state, kPalette, 1)).size(),
              1u);
}

// Every row of an opened tree, toggles included, shows its whole text in
// its own box.
TEST_F(ViewerFolders, TheTreeFitsItsPane) {
    ViewerState state;
    state.expanded_folders = {dir, dir / "C"};
    test::UiDriver d({240, 400}, viewer::folder_tree_rows(dir, "Shots", "~", state, kPalette, 0));
    // The audit gets the pane's own 240 by 400 box as its bounds, and the faults are described on
    // failure so the offending row can be found from the test output.
    const auto faults = ui::audit_layout(d.ui.layout(), {0, 0, 240, 400});
    EXPECT_TRUE(faults.empty()) << ui::describe(faults);
}

// Pictures of the screen for a person to look at, written when
// MESK_VIEW_PICTURES names a folder; the checks hold either way.
void keep_picture(const ui::RgbaImage& image, const std::string& name) {
    const char* target = std::getenv("MESK_VIEW_PICTURES");
    // Without the variable nothing is encoded or written, so a normal run leaves no files behind.
    if (!target) return;
    auto bytes = mesk::io::encode_picture(image.pixels.data(), image.width, image.height, mesk::io::ImageFormat::Png);
    // A fatal assertion leaves only this helper, which must return void for it; the calling test
    // goes on to its next mode.
    ASSERT_TRUE(bytes);
    // The target folder has to exist already, since opening a stream creates no folders.
    std::ofstream(fs::path(target) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

TEST_F(ViewerFolders, TheScreenDrawsInEveryMode) {
    // Sizes run from 64 by 48 to 264 by 98, so the grid is drawn with pictures of different
    // shapes.
    for (int i = 0; i < 6; ++i) test::write_png(dir / ("shot-" + std::to_string(i) + ".png"), 64 + 40 * i, 48 + 10 * i);
    ViewerState state = ViewerState::create(dir);
    state.expanded_folders.insert(dir);
    // Seven files end in .png here, six shots and the fixture's file.png. With three handed out at
    // a time, three rounds reach them all: 3, 3 and 1.
    for (int i = 0; i < 3; ++i)
        for (const fs::path& p : state.pending_thumbnails()) state.load_thumbnail(p);
    // Moves off file.png, which sorts first and cannot be decoded, to shot-0.png. Without this
    // step there would be no preview for the assertion below.
    state.next_image();
    state.load_full_preview();
    test::decode_preview_now(state);
    ASSERT_TRUE(state.preview);
    const ui::Size size{1280, 800};
    struct Mode {
        ViewerMode mode;
        const char* file;
    };
    for (const Mode m : {Mode{ViewerMode::Browse, "viewer-browse.png"}, Mode{ViewerMode::Viewer, "viewer-single.png"},
                         Mode{ViewerMode::Navigate, "viewer-navigate.png"}}) {
        // Only the mode changes between the drawings; the pictures, thumbnails and opened folder
        // stay the same, so the three images can be compared with each other.
        state.mode = m.mode;
        const ui::RgbaImage image = ui::render_element(viewer::view(state, kPalette, false), size, 1, kPalette.window_bg);
        ASSERT_EQ(image.width, 1280u);
        // The Exit Viewer button at the top left is drawn in the accent.
        const auto px = image.at(12, 6);
        // Palette channels run from 0 to 1 and pixels from 0 to 255, hence the factor; the
        // tolerance of 2 leaves room for rounding in the drawing.
        EXPECT_NEAR(px[0], kPalette.accent.r * 255, 2) << m.file;
        EXPECT_NEAR(px[2], kPalette.accent.b * 255, 2) << m.file;
        keep_picture(image, m.file);
    }
}

}  // namespace
