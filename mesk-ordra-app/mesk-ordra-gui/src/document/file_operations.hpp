#pragma once
// Saving a document by its file extension, the path proposed for a copy
// after a failed save, and the rules that keep the tab list valid while
// documents are saved and closed.

#include "app/fwd.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::engine_api {
struct SaveSource;
}

namespace mesk::ordra_gui {

// The writer of a path's extension: "mesk" natively, "psd" and "kra" as
// layered files, the picture formats flattened; the refusal text for an
// extension none writes.
using DocumentWriter = std::function<std::expected<void, std::string>(const engine_api::SaveSource&)>;
std::expected<DocumentWriter, std::string> document_writer(const std::filesystem::path& path);

// Writes the document at `index` by the path's extension: "mesk" natively,
// "psd" and "kra" as layered files, the picture formats flattened. Changes
// neither the tab's name, path nor unsaved flag.
std::expected<void, std::string> save_document_to_path(std::vector<DocumentTab>& documents, std::size_t index,
                                                       const std::filesystem::path& path);

// Whether a save to this lower-case extension writes a flattened picture.
bool is_flat_picture_extension(std::string_view extension);

// A path for a copy of `path` that does not exist yet: "<stem>_copy.<ext>"
// (then "_copy2", "_copy3", ...) in the user's home folder, or the current
// folder without one. Earlier "_copy" endings of the stem are not repeated.
std::filesystem::path suggested_copy_path(const std::filesystem::path& path);

// The tab now belongs to `path`: named after its file, saved, a recent file.
void mark_document_saved(App& app, std::size_t index, const std::filesystem::path& path);

// The tab that holds the file `path` names (compared as canonical paths),
// if any.
std::optional<std::size_t> tab_of_file(const App& app, const std::filesystem::path& path);

// Closes a tab (an index past the list does nothing); closing the last one
// leaves a new 800 x 600 "Untitled" document under the welcome card.
void close_document(App& app, std::size_t index);

// Goes on with a close: the document waiting for the prompt closes, else the
// first unsaved document is asked about, else the window closes.
ui::Task request_close(App& app);

// Makes `index` the active document as a switch does: a running clone
// stroke of the one before ends, a live preview is put back, and the canvas
// takes the new document's pixels and selection.
void activate_document(App& app, std::size_t index);

}  // namespace mesk::ordra_gui
