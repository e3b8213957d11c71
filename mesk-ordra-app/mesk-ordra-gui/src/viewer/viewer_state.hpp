#pragma once
// The image viewer's whole state: the folder shown, its pictures in order,
// the selection, the decoded preview and thumbnails, the folder tree's open
// folders, the layout and the fullscreen switch. It survives while the
// viewer is closed, so reopening returns to the same folder and picture.
//
// Decoded pictures are kept as image handles: the view hands the same handle
// to the image widget on every frame, so a picture is copied and uploaded
// once, not per frame.
//
// The selected picture's preview is decoded on the worker pool, one at a
// time: a selection that moves on while a decode runs only changes what is
// wanted next, and the running decode's answer is dropped when it comes.

#include "viewer/viewer_mode.hpp"

#include <mesk/support/progress.hpp>
#include <mesk/ui/image_handle.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::viewer {

inline constexpr std::string_view kViewerLogTarget = "mesk_ordra_gui::viewer";
// Thumbnails fit a square of this many pixels.
inline constexpr std::uint32_t kThumbnailBox = 120;
// Thumbnails decoded by one piece of work on the worker pool.
inline constexpr std::size_t kThumbnailsPerMessage = 3;

// Path equality of the viewer: component by component, "/" the only
// separator (a backslash is an ordinary file-name character here), repeated
// and trailing separators ignored, "." ignored except as the first
// component; components compare exactly.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

struct PathHash {
    std::size_t operator()(const std::filesystem::path& p) const;
};
struct PathEqual {
    bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const { return same_path(a, b); }
};
using PathSet = std::unordered_set<std::filesystem::path, PathHash, PathEqual>;
using ThumbnailMap = std::unordered_map<std::filesystem::path, ui::ImageHandle, PathHash, PathEqual>;

// The control of one piece of work handed to the worker pool: the work
// installs it on its thread, so that a stop asked for reaches the decoder
// between its rows and a picture nobody waits for any more is let go at once,
// with its memory, instead of being decoded to its end.
using WorkFlag = std::shared_ptr<progress::Control>;

struct ViewerState {
    std::filesystem::path current_dir;
    std::vector<std::filesystem::path> images;
    // Inside images while it is not empty, else 0.
    std::size_t current_index = 0;
    // The selected picture at its own size. While preview_wanted is set it
    // is the earlier selection's, shown as a stand-in, or nothing.
    std::optional<ui::ImageHandle> preview;
    // The file preview was decoded from.
    std::filesystem::path preview_of;
    std::optional<std::string> preview_error;
    // The selected picture while its preview is to be decoded or being
    // decoded; nothing once it is in or failed.
    std::optional<std::filesystem::path> preview_wanted;
    // The preview decode on the worker pool, while it runs; asked to stop
    // once the selection has moved on, so that its picture is dropped.
    WorkFlag preview_work;
    // Counts the preview requests; an answer to an earlier one is stale.
    std::uint64_t preview_request = 0;
    std::optional<std::string> list_error;
    PathSet expanded_folders;
    ThumbnailMap thumbnails;
    PathSet failed_thumbnails;
    // Handed to the worker pool and not back yet.
    PathSet loading_thumbnails;
    // The thumbnail work on the worker pool, while it runs; asking it to stop
    // leaves the picture being decoded at its next row. There is one at a time, whatever
    // folder it was for, so that leaving folders quickly never piles up
    // decodes of full pictures.
    WorkFlag thumbnail_work;
    // Counts the times the thumbnails were forgotten: work handed out before
    // the latest belongs to an earlier folder visit, and its results are
    // dropped.
    std::uint64_t thumbnail_visit = 0;
    ViewerMode mode = ViewerMode::Browse;
    bool fullscreen = false;

    // The state the application starts with: no folder yet, and the known
    // folders that exist open in the folder tree.
    static ViewerState default_value();
    // The default value showing `start`, listed.
    static ViewerState create(std::filesystem::path start);

    // Shows another folder: forgets its thumbnails and lists it.
    void set_directory(std::filesystem::path folder);
    // Lists current_dir again, keeping the selected picture when it is still
    // there.
    void refresh_image_list();
    // Forgets every thumbnail and failure, then lists the folder again.
    void clear_caches();
    // One step with wrap-around; nothing for an empty folder.
    void next_image();
    void previous_image();
    void toggle_folder_expanded(const std::filesystem::path& folder);

    // Asks for the selected picture's preview: it becomes preview_wanted
    // (nothing for an empty folder) and a running decode of another request
    // is marked stale. Decodes nothing; take_preview_job hands the decode out.
    void load_full_preview();
    struct PreviewJob {
        std::filesystem::path path;
        std::uint64_t request = 0;
        WorkFlag stop;
    };
    // The decode to hand to the worker pool: the wanted picture, when one is
    // wanted and no decode runs.
    std::optional<PreviewJob> take_preview_job();
    // Takes a decode's answer (nothing: it was dropped as stale): the running
    // decode is over, and the answer becomes preview or preview_error when it
    // is for the latest request. Whether it was.
    bool store_preview(std::uint64_t request, const std::filesystem::path& path,
                       std::optional<std::expected<ui::ImageHandle, std::string>> decoded);
    struct ShownPicture {
        const ui::ImageHandle* image = nullptr;
        // Another picture stands in while the selected one is decoded.
        bool stand_in = false;
    };
    // What the preview area shows: the selected picture's preview; while it
    // is decoded, its thumbnail, else the earlier preview.
    ShownPicture shown_picture() const;
    // Decodes one picture's thumbnail, once per folder visit.
    void load_thumbnail(const std::filesystem::path& path);
    // Keeps a thumbnail the worker pool decoded (nothing: it failed).
    void store_thumbnail(const std::filesystem::path& path, std::optional<ui::ImageHandle> thumbnail);
    // Up to kThumbnailsPerMessage listed pictures whose thumbnail is neither
    // decoded, failed nor being decoded, in list order.
    std::vector<std::filesystem::path> pending_thumbnails() const;

    // The entry of images at current_index, when there is one.
    const std::filesystem::path* selected_path() const;

private:
    // The selection changed or is to be decoded again: it becomes the wanted
    // preview, and a running decode is stale.
    void want_preview();
    // Empties the three thumbnail collections, stops the running work after
    // its current picture and starts a new visit.
    void forget_thumbnails();
};

// One picture's thumbnail, decoded and fitted to kThumbnailBox; nothing when
// it cannot be decoded. Touches no state, so it runs on any thread.
std::optional<ui::ImageHandle> decode_thumbnail(const std::filesystem::path& path);

// The first index whose entry equals `path`.
std::optional<std::size_t> position_of_viewer_file(const std::vector<std::filesystem::path>& images,
                                                   const std::filesystem::path& path);
// Whether the viewer lists a file, by its extension.
bool is_supported_image(const std::filesystem::path& path);
// Pictures, else the profile folder, else ".".
std::filesystem::path default_start_directory();

// The known folders the viewer shows, in the folder tree's order.
enum class KnownFolder : std::uint8_t { Profile, Desktop, Documents, Downloads, Pictures, Videos };
inline constexpr KnownFolder kKnownFolders[] = {KnownFolder::Profile,   KnownFolder::Desktop,
                                                KnownFolder::Documents, KnownFolder::Downloads,
                                                KnownFolder::Pictures,  KnownFolder::Videos};
// The folder when it is known and exists as a folder.
std::optional<std::filesystem::path> resolve_known_folder(KnownFolder folder);

// A path as text, invalid characters replaced.
std::string display_path(const std::filesystem::path& path);
// The last component as text (invalid characters replaced); empty without one.
std::string file_name_text(const std::filesystem::path& path);

// The size of a w x h picture's thumbnail: fitted to kThumbnailBox with its
// aspect ratio, each side rounded half away from zero and at least 1.
std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height);
// Resamples straight RGBA pixels to the given size: each target pixel is the
// mean of the source pixels that fall into it along an axis that shrinks,
// and a linear mix of the two nearest along an axis that grows.
std::vector<std::uint8_t> resample_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height);

}  // namespace mesk::ordra_gui::viewer
