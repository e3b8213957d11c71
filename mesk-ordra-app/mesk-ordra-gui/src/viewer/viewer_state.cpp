// The viewer's folder listing, selection, navigation and path rules.
#include "viewer/viewer_state.hpp"
#include "viewer/path_components.hpp"
#include "viewer/pictures.hpp"

#include <mesk/io/picture_format.hpp>
#include <mesk/support/known_folders.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <algorithm>
#include <array>
#include <system_error>

namespace mesk::ordra_gui::viewer {

namespace fs = std::filesystem;

// Walks both paths in step. They are equal only if both run out at the same time, so "/photos"
// does not match "/photos/trip", which still has a component left.
bool same_path(const fs::path& a, const fs::path& b) {
    PathComponents left(a.native());
    PathComponents right(b.native());
    while (true) {
        const auto x = left.next();
        const auto y = right.next();
        if (!x || !y) return !x && !y;
        if (*x != *y) return false;
    }
}

// Splits the path with the same PathComponents as same_path, so paths that it finds equal get
// equal hashes. A change to how one of them reads a path must be made in the other too, or lookups
// would miss.
std::size_t PathHash::operator()(const fs::path& p) const {
    // FNV-1a over the components, each closed by a byte no component holds.
    std::uint64_t h = 1469598103934665603ull;
    PathComponents components(p.native());
    while (const auto c = components.next()) {
        for (unsigned char ch : *c) h = (h ^ ch) * 1099511628211ull;
        // Without the closing byte the components "ab", "c" and "a", "bc" would feed the same
        // bytes into the hash.
        h = (h ^ '/') * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

// Bytes that are not UTF-8 are replaced, so two different paths can give the same text. Compare
// paths with same_path, not by this text.
std::string display_path(const fs::path& path) { return text::from_utf8_lossy(std::string_view(path.native())); }

// Gives the last component, "trip" for "/photos/trip", and an empty string where the path ends in
// a root, "." or "..".
std::string file_name_text(const fs::path& path) {
    PathComponents components(path.native());
    std::string_view last;
    while (const auto c = components.next()) last = *c;
    if (last == "/" || last == "." || last == "..") return {};
    return text::from_utf8_lossy(last);
}

std::optional<std::size_t> position_of_viewer_file(const std::vector<fs::path>& images, const fs::path& path) {
    for (std::size_t i = 0; i < images.size(); ++i)
        if (same_path(images[i], path)) return i;
    return std::nullopt;
}

// Goes by the name alone and never opens the file, so a damaged picture is still listed and fails
// only when it is decoded.
bool is_supported_image(const fs::path& path) {
    // Filled on the first call and kept from then on, as this runs for each regular file of a
    // listing.
    static const std::vector<std::string> kExtensions = io::load_extensions();
    const auto parts = io::split_file_name(path);
    if (!parts.extension || parts.extension->empty()) return false;
    // A byte that is not UTF-8 became U+FFFD, which no accepted extension holds.
    const std::string lower = text::to_lower(*parts.extension);
    return std::find(kExtensions.begin(), kExtensions.end(), lower) != kExtensions.end();
}

std::optional<fs::path> resolve_known_folder(KnownFolder folder) {
    using known_folders::Folder;
    // Indexed by the value of KnownFolder, so the entries must stay in the enum's order. A new
    // enumerator without an entry here would read past the end.
    static constexpr Folder kMapping[] = {Folder::Profile,   Folder::Desktop,  Folder::Documents,
                                          Folder::Downloads, Folder::Pictures, Folder::Videos};
    auto path = known_folders::get(kMapping[static_cast<std::size_t>(folder)]);
    if (!path) return std::nullopt;
    // A folder that does not exist is not found, as the system's lookup reports it.
    std::error_code ec;
    // The overload with an error code does not throw; a failed query counts as no folder.
    if (!fs::is_directory(*path, ec)) return std::nullopt;
    return path;
}

fs::path default_start_directory() {
    if (auto pictures = resolve_known_folder(KnownFolder::Pictures)) return *pictures;
    if (auto profile = resolve_known_folder(KnownFolder::Profile)) return *profile;
    return fs::path(".");
}

ViewerState ViewerState::default_value() {
    ViewerState state;
    // The known folders that exist start out expanded in the tree; the others are skipped.
    for (KnownFolder folder : kKnownFolders)
        if (auto path = resolve_known_folder(folder)) state.expanded_folders.insert(std::move(*path));
    return state;
}

ViewerState ViewerState::create(fs::path start) {
    log::debug(kViewerLogTarget, "Initializing ViewerState with starting directory: {}", display_path(start));
    ViewerState state = default_value();
    state.current_dir = std::move(start);
    state.refresh_image_list();
    return state;
}

void ViewerState::set_directory(fs::path folder) {
    log::debug(kViewerLogTarget, "Setting current directory to: {}", display_path(folder));
    // Must come before refresh_image_list, which lists whatever current_dir holds.
    current_dir = std::move(folder);
    forget_thumbnails();
    refresh_image_list();
}

void ViewerState::clear_caches() {
    log::debug(kViewerLogTarget, "Clearing directory and thumbnail caches");
    // Done on a refresh too, so that files changed on disk and those that failed before are
    // decoded again.
    forget_thumbnails();
    refresh_image_list();
}

void ViewerState::refresh_image_list() {
    log::debug(kViewerLogTarget, "Refreshing image list for: {}", display_path(current_dir));
    // The selection is only an index into the list cleared below, so its path is copied first.
    // With a, b, c and c selected, index 2, a refresh after a was deleted finds c again at index
    // 1. If the selected file is gone, the first picture is selected.
    std::optional<fs::path> remembered;
    if (current_index < images.size()) remembered = images[current_index];
    images.clear();
    list_error.reset();

    struct Listed {
        std::string key;
        fs::path path;
    };
    std::vector<Listed> listed;
    std::error_code ec;
    fs::directory_iterator it(current_dir, ec);
    // No early return here: the steps after the loop must still reset the index, the preview and
    // the wanted picture for the empty list.
    if (ec) {
        list_error = "Cannot read " + display_path(current_dir) + ": " + ec.message();
    } else {
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path& path = it->path();
            // Kept apart from `ec`, so that an entry that cannot be queried is skipped and does
            // not end the whole listing.
            std::error_code query;
            if (!fs::is_regular_file(path, query) || !is_supported_image(path)) continue;
            // The key is made once per entry; a stable sort keeps the listing's
            // order among equal keys.
            listed.push_back({text::to_lower(text::from_utf8_lossy(std::string_view(path.filename().native()))), path});
        }
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.key < b.key; });
    images.reserve(listed.size());
    for (Listed& entry : listed) images.push_back(std::move(entry.path));

    current_index = 0;
    if (remembered)
        if (auto found = position_of_viewer_file(images, *remembered)) current_index = *found;
    preview_error.reset();
    // With pictures in the list the old preview may stand in until the new one is decoded; with
    // none, nothing would come to replace it.
    if (images.empty()) preview.reset();
    // Must follow the new list and index, since it takes the wanted path from them.
    want_preview();
    log::debug(kViewerLogTarget, "Found {} supported images", images.size());
}

void ViewerState::next_image() {
    if (images.empty()) return;
    // Wraps at the end: with 5 pictures, index 4 goes to 5 % 5 = 0.
    current_index = (current_index + 1) % images.size();
    preview_error.reset();
    want_preview();
    log::trace(kViewerLogTarget, "Navigated to next image, index: {}", current_index);
}

void ViewerState::previous_image() {
    if (images.empty()) return;
    // The index is unsigned, so 0 is handled on its own: with 5 pictures it goes to 4.
    current_index = current_index == 0 ? images.size() - 1 : current_index - 1;
    preview_error.reset();
    want_preview();
    log::trace(kViewerLogTarget, "Navigated to previous image, index: {}", current_index);
}

void ViewerState::toggle_folder_expanded(const fs::path& folder) {
    if (auto it = expanded_folders.find(folder); it != expanded_folders.end())
        expanded_folders.erase(it);
    else
        expanded_folders.insert(folder);
}

// Points into `images`, so the result is valid only until the list is changed. Null for an empty
// list.
const fs::path* ViewerState::selected_path() const {
    return current_index < images.size() ? &images[current_index] : nullptr;
}

// The new number makes the answer of a decode already running stale. That decode is only asked to
// stop, and preview_work stays set until it answers, so a second one does not start beside it.
void ViewerState::want_preview() {
    ++preview_request;
    stop_work(preview_work);
    if (const fs::path* selected = selected_path()) preview_wanted = *selected;
    else preview_wanted.reset();
    drop_hidden_preview(*this);
}

// Decodes nothing itself: it marks the picture as wanted, and the caller then starts the work
// through take_preview_job.
void ViewerState::load_full_preview() {
    const fs::path* path = selected_path();
    if (path == nullptr) return;
    log::debug(kViewerLogTarget, "Loading full preview image: {}", display_path(*path));
    preview_error.reset();
    want_preview();
}

std::optional<ViewerState::PreviewJob> ViewerState::take_preview_job() {
    if (preview_work || !preview_wanted) return std::nullopt;
    preview_work = make_work_flag();
    // The job holds its own copy of the path, because the selection may change while the worker
    // runs. preview_wanted stays set until store_preview accepts the answer.
    return PreviewJob{.path = *preview_wanted, .request = preview_request, .stop = preview_work};
}

bool ViewerState::store_preview(std::uint64_t request, const fs::path& path,
                                std::optional<std::expected<ui::ImageHandle, std::string>> decoded) {
    // Comes before the stale test: even a refused answer means the worker is done, and
    // take_preview_job gives no job while the flag is set.
    preview_work.reset();
    // If request 7 runs and the user steps on, the wanted request becomes 8. The answer to 7 is
    // refused here, preview_wanted stays, and the handler then starts 8.
    if (!decoded || request != preview_request || !preview_wanted || !same_path(path, *preview_wanted)) return false;
    // Cleared for a failure as well; otherwise the handler, which asks for the next job right
    // after this, would decode the damaged file again and again.
    preview_wanted.reset();
    if (!*decoded) {
        log::warn(kViewerLogTarget, "Failed to load preview {}: {}", display_path(path), decoded->error());
        preview.reset();
        preview_error = std::move(decoded->error());
        return true;
    }
    // An error that came in meanwhile (the editor refusing the file) stays.
    preview = std::move(**decoded);
    preview_of = path;
    return true;
}

// The image returned points into this state or is null. The flag beside it is true only when
// something else is shown in place of the wanted picture.
ViewerState::ShownPicture ViewerState::shown_picture() const {
    const ui::ImageHandle* earlier = preview ? &*preview : nullptr;
    if (!preview_wanted) return {earlier, false};
    // The same file decoded again (another layout, a refresh).
    if (earlier && same_path(preview_of, *preview_wanted)) return {earlier, false};
    // The wanted picture's own thumbnail goes before the earlier picture, as it at least shows the
    // right file.
    if (auto it = thumbnails.find(*preview_wanted); it != thumbnails.end()) return {&it->second, true};
    return {earlier, earlier != nullptr};
}

void ViewerState::forget_thumbnails() {
    thumbnails.clear();
    failed_thumbnails.clear();
    loading_thumbnails.clear();
    stop_work(thumbnail_work);
    // A batch still running carries the old number, so its late answer is dropped and cannot fill
    // the cleared cache. thumbnail_work stays set until that answer comes.
    ++thumbnail_visit;
}

std::vector<fs::path> ViewerState::pending_thumbnails() const {
    std::vector<fs::path> pending;
    for (const fs::path& path : images) {
        if (pending.size() == kThumbnailsPerMessage) break;
        // Failed files are passed over as well, so a damaged one is not tried again until
        // forget_thumbnails clears the record.
        if (thumbnails.contains(path) || failed_thumbnails.contains(path) || loading_thumbnails.contains(path))
            continue;
        pending.push_back(path);
    }
    return pending;
}

}  // namespace mesk::ordra_gui::viewer
