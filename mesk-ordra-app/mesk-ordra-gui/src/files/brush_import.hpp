#pragma once
// Importing a brush file in the background: a KPP bundle or an ABR set read
// into brush presets, answered by msg::BrushImportResult.

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/ui/fwd.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace mesk::ordra_gui::files {

// Reads the file and parses it: a name ending in ".kpp" (any case) as a
// KPP bundle (one preset, or "No usable brush found in KPP file"), any other
// name as an ABR set (possibly no preset). A file that cannot be read gives
// "Failed to read file: {}".
std::expected<std::vector<brush_engine::BrushPreset>, std::string> import_brush_file(
    const std::filesystem::path& path, const std::string& file_name);

// Runs import_brush_file on a worker; answers with msg::BrushImportResult.
ui::Task brush_import_task(std::filesystem::path path, std::string file_name);

}  // namespace mesk::ordra_gui::files
