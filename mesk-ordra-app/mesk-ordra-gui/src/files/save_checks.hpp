#pragma once
// The questions a save in place asks before it replaces the file behind a
// tab: the file was changed on disk since this tab read or wrote it; the
// open left part of the file out; the format cannot hold the document's
// layers. Each is asked in the Save Check dialog; its "go on" answer lets
// that save past it.

#include "app/fwd.hpp"
#include "state/files.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mesk::document {
class Document;
}

namespace mesk::ordra_gui::files {

// How many layers a flat picture file flattens away: none when the document
// is what a picture holds (one plain, visible raster layer), else all of them.
std::size_t layers_a_flat_file_loses(const document::Document& document);

// The first question a save in place of `tab` to `path` must ask, past the
// `passed` ones (SaveQuestion bits).
std::optional<SaveQuestion> save_question(const DocumentTab& tab, const std::filesystem::path& path,
                                          std::uint8_t passed);

// Called before a save in place of the active document writes anything:
// true when a question is now open and the save waits for its answer.
// `close_after_save`: the save was asked for by a close (the Unsaved Changes
// prompt), which goes on once it saved.
bool ask_before_saving(App& app, bool close_after_save);

// What the Save Check dialog says for a question about `tab`.
struct SaveCheckText {
    std::string title;
    std::string text;
    std::string go_on;
    std::string save_as;
};
SaveCheckText save_check_text(SaveQuestion question, const DocumentTab& tab);

}  // namespace mesk::ordra_gui::files
