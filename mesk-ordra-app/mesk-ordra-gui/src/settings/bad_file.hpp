#pragma once
// What the settings module does about files it could not use: a file that
// failed to read or parse is kept beside itself as "<name>.bad" before the
// first save replaces it (one copy, never overwritten), and a failed save is
// logged once per distinct error text.

#include <filesystem>
#include <string>

namespace mesk::ordra_gui::settings_detail {

// Notes that the file at `path` was unusable.
void remember_bad_file(const std::filesystem::path& path);
// Before a save to `path`: when that file was noted as unusable, copies it to
// "<path>.bad" unless that exists already, and logs a warning naming the copy.
void keep_bad_file(const std::filesystem::path& path);
// A warning with the text, unless the same text was logged before.
void warn_once(const std::string& text);

}  // namespace mesk::ordra_gui::settings_detail
