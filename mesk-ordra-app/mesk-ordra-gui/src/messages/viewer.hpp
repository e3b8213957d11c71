#pragma once
// Messages of one handler group: image viewer, Enter key and sidebar (handled in viewer/update.cpp).

#include "messages/common.hpp"
#include "viewer/viewer_mode.hpp"

#include <mesk/ui/image_handle.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

namespace msg {

struct EnterPressed { MESK_MESSAGE(456, EnterPressed); };
struct OpenViewer { MESK_MESSAGE(457, OpenViewer); };
// Chooses the viewer's layout; a single-picture request is mode Viewer.
struct ViewerSetSingleView {
    MESK_MESSAGE(458, ViewerSetSingleView);
    viewer::ViewerMode mode = viewer::ViewerMode::Browse;
};
struct ViewerSetDirectory {
    MESK_MESSAGE(459, ViewerSetDirectory);
    std::filesystem::path folder;
};
struct ViewerSelectFile {
    MESK_MESSAGE(460, ViewerSelectFile);
    std::filesystem::path file;
};
struct ViewerOpenInEditor {
    MESK_MESSAGE(461, ViewerOpenInEditor);
    std::filesystem::path file;
};
struct ViewerRefresh { MESK_MESSAGE(462, ViewerRefresh); };
struct ViewerSetFullscreen {
    MESK_MESSAGE(463, ViewerSetFullscreen);
    bool value = false;
};
struct ViewerPreviousImage { MESK_MESSAGE(464, ViewerPreviousImage); };
struct ViewerNextImage { MESK_MESSAGE(465, ViewerNextImage); };
struct ViewerEditCurrent { MESK_MESSAGE(466, ViewerEditCurrent); };
struct ViewerToggleFolder {
    MESK_MESSAGE(467, ViewerToggleFolder);
    std::filesystem::path folder;
};
struct ToggleSidebar { MESK_MESSAGE(487, ToggleSidebar); };
// The viewer's timer while thumbnails are missing and none is being decoded:
// hands the next few to the worker pool.
struct ViewerLoadThumbnails {
    MESK_MESSAGE(494, ViewerLoadThumbnails);
};
// What the worker pool decoded for the folder visit `visit`; a picture
// without a thumbnail failed.
struct ViewerThumbnailsLoaded {
    MESK_MESSAGE(495, ViewerThumbnailsLoaded);
    std::uint64_t visit = 0;
    std::vector<std::pair<std::filesystem::path, std::optional<ui::ImageHandle>>> thumbnails;
};

// The selected picture decoded on the worker pool for the preview request
// `request`: the picture or the decoder's error text; nothing when it was
// dropped because the selection had moved on.
struct ViewerPreviewLoaded {
    MESK_MESSAGE(496, ViewerPreviewLoaded);
    std::uint64_t request = 0;
    std::filesystem::path path;
    std::optional<std::expected<ui::ImageHandle, std::string>> decoded;
};

}  // namespace msg

namespace group {
using Viewer =
    std::variant<msg::EnterPressed, msg::OpenViewer, msg::ViewerSetSingleView, msg::ViewerSetDirectory,
                 msg::ViewerSelectFile, msg::ViewerOpenInEditor, msg::ViewerRefresh, msg::ViewerSetFullscreen,
                 msg::ViewerPreviousImage, msg::ViewerNextImage, msg::ViewerEditCurrent, msg::ViewerToggleFolder,
                 msg::ToggleSidebar, msg::ViewerLoadThumbnails, msg::ViewerThumbnailsLoaded, msg::ViewerPreviewLoaded>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Viewer& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
