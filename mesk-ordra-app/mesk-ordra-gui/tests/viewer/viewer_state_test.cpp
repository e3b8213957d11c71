// The viewer's folder listing, selection, navigation, path rules and known
// folders.
#include "test_support.hpp"
#include "viewer/viewer_state.hpp"

#include <mesk/io/picture_format.hpp>
#include <mesk/support/log.hpp>

#include <cstdlib>
#include <fstream>

using namespace mesk::ordra_gui;
using viewer::ViewerState;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is closed at the end of the statement and the file is on disk
// before the next listing. One byte is no picture, so a file made here can be listed only by its
// name.
void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Keeps the order of the images, so comparing the result checks the sorting as well as the set of
// files.
std::vector<std::string> names(const ViewerState& state) {
    std::vector<std::string> out;
    for (const fs::path& p : state.images) out.push_back(p.filename().string());
    return out;
}

TEST(ViewerListing, KeepsTheSupportedFilesSortedByLowerCaseName) {
    const fs::path dir = test::scratch_dir("viewer-list");
    // Besides mixed case, the set holds near misses: std::filesystem gives ".png" and "noext" an
    // empty extension, and "photo." the extension ".".
    for (const char* name : {"b.PNG", "A.jpg", "x.JPEG", "c.txt", ".png", "noext", "photo."}) touch(dir / name);
    // A folder with a picture's name must be left out, so the extension alone does not decide.
    fs::create_directory(dir / "dir.png");
    // A link to a picture is listed as the file it leads to; a dangling one is not.
    fs::create_symlink(dir / "A.jpg", dir / "link.gif");
    fs::create_symlink(dir / "gone.png", dir / "dangling.png");
    // Has to start before create, because the expected records are logged while the state is being
    // built.
    mesk::log::Capture capture;
    const ViewerState state = ViewerState::create(dir);
    EXPECT_EQ(names(state), (std::vector<std::string>{"A.jpg", "b.PNG", "link.gif", "x.JPEG"}));
    EXPECT_EQ(state.current_index, 0u);
    EXPECT_FALSE(state.list_error);
    // Entries are paths joined onto the folder as it was given, not bare file names.
    EXPECT_EQ(state.images[0], dir / "A.jpg");
    EXPECT_TRUE(capture.contains("Initializing ViewerState with starting directory: " + dir.string()));
    EXPECT_TRUE(capture.contains("Found 4 supported images"));
    for (const auto& r : capture.records()) EXPECT_EQ(r.target, "mesk_ordra_gui::viewer");
    fs::remove_all(dir);
}

TEST(ViewerListing, AFolderThatCannotBeReadGivesItsError) {
    // "nowhere" is never created at this point, so reading it fails with
    // no_such_file_or_directory. The clean-up below removes the parent for the same reason: the
    // scratch folder is one level up.
    const fs::path dir = test::scratch_dir("viewer-missing") / "nowhere";
    ViewerState state = ViewerState::create(dir);
    EXPECT_TRUE(state.images.empty());
    EXPECT_EQ(state.current_index, 0u);
    ASSERT_TRUE(state.list_error);
    EXPECT_EQ(*state.list_error,
              "Cannot read " + dir.string() + ": " + std::make_error_code(std::errc::no_such_file_or_directory).message());
    // A later listing that works clears it.
    fs::create_directories(dir);
    touch(dir / "a.png");
    // The same object is listed again, which shows that the old error is reset and not merely
    // absent from a fresh state.
    state.refresh_image_list();
    EXPECT_FALSE(state.list_error);
    EXPECT_EQ(names(state), std::vector<std::string>{"a.png"});
    fs::remove_all(dir.parent_path());
}

TEST(ViewerListing, RefreshKeepsTheSelectedFileAndAFolderChangeResetsIt) {
    const fs::path dir = test::scratch_dir("viewer-refresh");
    const fs::path other = test::scratch_dir("viewer-refresh-other");
    for (const char* name : {"m.png", "p.png", "t.png"}) touch(dir / name);
    touch(other / "z.png");
    ViewerState state = ViewerState::create(dir);
    // create starts at index 0 (m.png), so one step selects p.png at index 1.
    state.next_image();
    ASSERT_EQ(state.images[state.current_index].filename(), "p.png");
    // Both caches are keyed by the full path. The image is the smallest possible one, a single
    // pixel of four bytes.
    state.thumbnails.emplace(dir / "m.png", *mesk::ui::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255}));
    state.failed_thumbnails.insert(dir / "t.png");
    state.preview_error = "stale";

    // New files sorting before it do not move the selection away.
    touch(dir / "a.png");
    touch(dir / "b.png");
    state.refresh_image_list();
    // The list is now a, b, m, p, t, so p.png has moved from index 1 to 3. Keeping the number
    // instead of the file would have selected b.png.
    EXPECT_EQ(state.images[state.current_index].filename(), "p.png");
    EXPECT_FALSE(state.preview_error);

    // The same folder chosen again keeps the selection but drops the caches.
    state.set_directory(dir);
    EXPECT_EQ(state.images[state.current_index].filename(), "p.png");
    EXPECT_TRUE(state.thumbnails.empty());
    EXPECT_TRUE(state.failed_thumbnails.empty());

    // A deleted selection falls back to the first picture.
    fs::remove(dir / "p.png");
    // clear_caches also lists the folder again, since the deletion is noticed without a refresh.
    // The old index 3 would still be in range (t.png), so the 0 comes from the missing file and
    // not from clamping.
    state.clear_caches();
    EXPECT_EQ(state.current_index, 0u);

    // Moves to index 1, which would lie past the end of the one-file listing of the other folder
    // if it were not reset.
    state.next_image();
    state.thumbnails.emplace(dir / "m.png", *mesk::ui::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255}));
    state.failed_thumbnails.insert(dir / "t.png");
    // Open folders, mode and full screen belong to the view and not to the folder, so they must
    // survive the change that empties the caches.
    state.expanded_folders.insert("/somewhere");
    state.mode = viewer::ViewerMode::Navigate;
    state.fullscreen = true;
    state.set_directory(other);
    EXPECT_EQ(names(state), std::vector<std::string>{"z.png"});
    EXPECT_EQ(state.current_index, 0u);
    EXPECT_TRUE(state.thumbnails.empty());
    EXPECT_TRUE(state.failed_thumbnails.empty());
    EXPECT_TRUE(state.expanded_folders.contains("/somewhere"));
    EXPECT_EQ(state.mode, viewer::ViewerMode::Navigate);
    EXPECT_TRUE(state.fullscreen);
    fs::remove_all(dir);
    fs::remove_all(other);
}

TEST(ViewerNavigation, NextAndPreviousWrapAndEmptyFoldersStayPut) {
    ViewerState state;
    // These paths are filled in by hand without a listing, as navigation works on the list alone.
    state.images = {"/p/a.png", "/p/b.png", "/p/c.png"};
    state.current_index = 2;
    state.preview = *mesk::ui::ImageHandle::from_rgba(1, 1, {0, 0, 0, 255});
    state.preview_error = "old";
    // From the last of three the step wraps from 2 to 0. The two steps back below go from 0 to 2
    // and then to 1.
    state.next_image();
    EXPECT_EQ(state.current_index, 0u);
    EXPECT_FALSE(state.preview_error);
    // The picture shown before stands in until the new one is decoded.
    EXPECT_EQ(state.preview_wanted, fs::path("/p/a.png"));
    EXPECT_TRUE(state.preview);
    EXPECT_TRUE(state.shown_picture().stand_in);
    state.previous_image();
    EXPECT_EQ(state.current_index, 2u);
    state.previous_image();
    EXPECT_EQ(state.current_index, 1u);

    // With no images both calls leave everything as it was: the index, the old error and the log.
    ViewerState empty;
    empty.preview_error = "kept";
    mesk::log::Capture capture;
    empty.next_image();
    empty.previous_image();
    EXPECT_EQ(empty.current_index, 0u);
    EXPECT_EQ(empty.preview_error, "kept");
    EXPECT_TRUE(capture.records().empty());
}

TEST(ViewerPaths, EqualityUsesOnlySlashAndIgnoresRepeatedTrailingAndInnerDots) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"/home/u/Pictures", "/home/u/Pictures/", true},
        {"/home/u/Pictures", "/home//u///Pictures", true},
        {"/home/u/./Pictures", "/home/u/Pictures", true},
        {"./a/b", "./a/./b/", true},
        {"./a", "a", false},             // a leading "." counts
        {"a\\b", "a/b", false},          // a backslash is part of a name
        {"/a/b\\", "/a/b", false},
        {"/a/B", "/a/b", false},         // case counts
        {"/a", "a", false},              // absolute and relative differ
        {"/a/..", "/", false},           // ".." is a name here, not resolved
        {"", "", true},
    };
    viewer::PathHash hash;
    for (const Case& c : cases) {
        EXPECT_EQ(viewer::same_path(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        // Equal paths must hash alike, or a hashed set or map would miss an entry written another
        // way. Unequal paths may share a hash, so nothing is checked for them.
        if (c.equal) EXPECT_EQ(hash(c.a), hash(c.b)) << c.a;
    }
    // The last two entries are the same path in two spellings, so the search must give the first
    // match, 1, and not 2.
    const std::vector<fs::path> images = {"/p/a.png", "/p/b.png", "/p//b.png"};
    EXPECT_EQ(viewer::position_of_viewer_file(images, "/p/./b.png"), 1u);
    EXPECT_EQ(viewer::position_of_viewer_file(images, "/p/c.png"), std::nullopt);
}

TEST(ViewerPaths, TogglingAFolderWrittenTwoWaysRestoresTheSet) {
    ViewerState state;
    state.expanded_folders = {"/home/u/Pictures"};
    state.toggle_folder_expanded("/tmp/shots/");
    EXPECT_EQ(state.expanded_folders.size(), 2u);
    // The other spelling finds the entry added above and removes it, instead of adding a second
    // one.
    state.toggle_folder_expanded("/tmp//shots");
    EXPECT_EQ(state.expanded_folders, viewer::PathSet{"/home/u/Pictures"});
    state.toggle_folder_expanded("/home/u/./Pictures");
    EXPECT_TRUE(state.expanded_folders.empty());
    // Two Linux files that differ by a backslash stay two entries.
    state.toggle_folder_expanded("/tmp/a\\b");
    state.toggle_folder_expanded("/tmp/a/b");
    EXPECT_EQ(state.expanded_folders.size(), 2u);
}

TEST(ViewerPaths, SupportedPicturesGoByTheirLowerCasedExtension) {
    struct Case {
        const char* name;
        bool listed;
    };
    // Only the last extension counts, so "a.b.png" is listed. In "a.png\xff" the stray byte, which
    // is not valid UTF-8, is part of the extension and must make it unsupported without failing.
    const Case cases[] = {
        {"a.png", true},  {"a.JPG", true},  {"a.jpeg", true}, {"a.Gif", true},  {"a.bmp", true},
        {"a.ico", true},  {"a.tif", true},  {"a.TIFF", true}, {"a.webp", true}, {"a.pnm", true},
        {"a.qoi", true},  {"a.hdr", true},  {"a.dds", true},  {"a.tga", true},  {"a.exr", true},
        {"a.ff", true},   {"a.avif", true}, {"a.b.png", true}, {".png", false}, {"png", false},
        {"photo.", false}, {"a.txt", false}, {"a.PPM", true}, {"a.psd", false}, {"a.png\xff", false},
    };
    for (const Case& c : cases) EXPECT_EQ(viewer::is_supported_image(fs::path("/d") / c.name), c.listed) << c.name;
    // Every picture the loader opens is shown, those of the loader's other
    // extensions (jfif, apng, pbm ...) too.
    for (const std::string& ext : mesk::io::load_extensions())
        EXPECT_TRUE(viewer::is_supported_image(fs::path("/d/a." + ext))) << ext;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const fs::path& value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may not stay
        // valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was unset is removed again and not left empty. Nested guards for one name
    // unwind in reverse order, so each puts back what it found.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* name_;
    // Empty when the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> old_;
};

TEST(ViewerKnownFolders, TheStartFolderAndTheOpenFoldersComeFromThoseThatExist) {
    const fs::path home = test::scratch_dir("viewer-home");
    ScopedEnv home_env("HOME", home);
    ScopedEnv pictures_env("XDG_PICTURES_DIR", home / "Bilder");
    ScopedEnv videos_env("XDG_VIDEOS_DIR", home / "Filme");
    // Only the profile exists so far.
    EXPECT_EQ(viewer::default_start_directory(), home);
    EXPECT_EQ(ViewerState::default_value().expanded_folders, viewer::PathSet{home});
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "Filme");
    fs::create_directories(home / "Desktop");
    EXPECT_EQ(viewer::default_start_directory(), home / "Bilder");
    const ViewerState state = ViewerState::default_value();
    EXPECT_EQ(state.expanded_folders, (viewer::PathSet{home, home / "Desktop", home / "Bilder", home / "Filme"}));
    // The default state only prepares the open folders; no folder is chosen or listed yet.
    EXPECT_TRUE(state.current_dir.empty());
    EXPECT_TRUE(state.images.empty());
    EXPECT_EQ(state.mode, viewer::ViewerMode::Browse);
    {
        // With both the pictures folder and the home folder missing, the last resort is the
        // current directory. The outer values return at the end of this block.
        ScopedEnv no_home("HOME", "/nonexistent-mesk-home");
        ScopedEnv no_pictures("XDG_PICTURES_DIR", "/nonexistent-mesk-home/p");
        EXPECT_EQ(viewer::default_start_directory(), fs::path("."));
    }
    fs::remove_all(home);
}

}  // namespace
