#pragma once
// What the settings module does about files it could not use: a file that
// failed to read or parse is copied beside itself when it is read, under a
// name no earlier copy has ("<name>.bad", then "<name>.bad.2", ...), so the
// first save may replace it and no later unusable file replaces a copy; a
// failed save is logged once per distinct error text.

#include <filesystem>
#include <optional>
#include <string>

namespace mesk::ordra_gui::settings_detail {

// Keeps the unusable file at `path`: the copy that holds the same bytes
// already, or a new copy under the first free name. Where it is kept, or
// nothing when it is no file that can be copied (a folder, say).
std::optional<std::filesystem::path> keep_bad_file(const std::filesystem::path& path);
// A warning with the text, unless the same text was logged before.
void warn_once(const std::string& text);

}  // namespace mesk::ordra_gui::settings_detail
