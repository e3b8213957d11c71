#pragma once
// custom_brushes.json beside settings.json: the user's own brush presets (saved
// from the brush editor or imported), in list order. Read once at start-up,
// written whole after each change.

#include <mesk/brush_engine/brush_style.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {

// The folder of settings_path() (or ".") and "custom_brushes.json".
std::filesystem::path custom_brushes_path();

// The stored presets; the empty list when the file is missing (silently) or
// cannot be read or parsed (an error record; the file is kept beside itself,
// as custom_brushes.json.bad or the next free name). Presets whose bitmap is
// shorter than its size are skipped with an error record. When `notice` is
// given, it receives what the window should tell the user about a file it
// could not use in full, or stays empty.
std::vector<brush_engine::BrushPreset> load_custom_brushes(std::string* notice = nullptr);
std::vector<brush_engine::BrushPreset> load_custom_brushes_from(const std::filesystem::path& path,
                                                                std::string* notice = nullptr);

// Writes the list atomically; the error text on failure.
std::expected<void, std::string> save_custom_brushes(const std::vector<brush_engine::BrushPreset>& presets);
std::expected<void, std::string> save_custom_brushes_to(const std::vector<brush_engine::BrushPreset>& presets,
                                                        const std::filesystem::path& path);

// The pretty text of the file: the presets in order, no final line feed.
std::string custom_brushes_json(const std::vector<brush_engine::BrushPreset>& presets);

// Removes the presets whose tip bitmap holds fewer than width x height bytes
// (the brush engine reads that many), with an error record naming each and
// `source` ("custom brushes", "imported brushes"); how many it removed.
std::size_t drop_short_bitmaps(std::vector<brush_engine::BrushPreset>& presets, std::string_view source);

}  // namespace mesk::ordra_gui
