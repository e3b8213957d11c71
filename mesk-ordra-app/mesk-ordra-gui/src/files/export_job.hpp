#pragma once
// Export in the background: the flattened picture of a document, written by
// a temporary engine of its own so that nothing is shared with the window.

#include <mesk/ui/fwd.hpp>

#include "mesk/support/pixel_bytes.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::files {

// Writes width x height RGBA8 pixels to `path` in the format of the
// lower-case `extension`; the writer's error text on failure.
std::expected<void, std::string> export_image_job(PixelBytes pixels, std::uint32_t width,
                                                  std::uint32_t height, const std::filesystem::path& path,
                                                  std::string_view extension);
// The name the export status uses for a path without a file name.
inline std::string_view export_name_fallback() { return "document"; }

// Runs export_image_job as a task of the document `document_serial` (which
// stays editable: the job owns its pixels), with its progress in the status
// bar and Cancel, which leaves no file behind; the status bar says how it
// ended ("Export task failed: {}" when the job threw).
ui::Task export_task(App& app, std::uint64_t document_serial, PixelBytes pixels, std::uint32_t width,
                     std::uint32_t height, std::filesystem::path path, std::string extension);

}  // namespace mesk::ordra_gui::files
