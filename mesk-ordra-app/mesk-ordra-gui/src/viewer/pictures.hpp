#pragma once
// Decoding the viewer's pictures off the window's thread, and stopping it.
// Not for views: it reaches the picture codecs.

#include "viewer/viewer_state.hpp"

#include <mesk/io/rgba_image.hpp>
#include <mesk/ui/image_handle.hpp>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace mesk::ordra_gui::viewer {

// A control for one piece of work, not yet asked to stop.
WorkFlag make_work_flag();
// Asks the work under `flag`, if any, to stop.
void stop_work(const WorkFlag& flag);

// Decodes a picture file to 8-bit RGBA, or gives the decoder's error text.
using PictureDecoder = std::expected<io::RgbaImage, std::string> (*)(const std::filesystem::path&);

// One picture at its own size, or the decoder's error text; nothing when
// `stop` is asked for by the time it is decoded. The decoder watches `stop`
// on this thread and leaves the picture at its next check once stop_work is
// called. `decode` is the codecs' decoding by extension unless a test puts
// another in. Touches no state, so it runs on any thread.
std::optional<std::expected<ui::ImageHandle, std::string>> decode_preview(const std::filesystem::path& path,
                                                                          const WorkFlag& stop,
                                                                          PictureDecoder decode = nullptr);

// The viewer is closed: its running decodes stop and the preview is let go
// (opening decodes the selection again); the thumbnails stay.
void release_pictures(ViewerState& state);

// Lets the earlier preview go once it no longer stands in for the wanted
// picture (that picture's thumbnail does), so that only pictures on show are
// held.
void drop_hidden_preview(ViewerState& state);

}  // namespace mesk::ordra_gui::viewer
