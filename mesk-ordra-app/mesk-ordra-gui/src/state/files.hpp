#pragma once
// The recently opened files, newest first (recent_files.json); the file
// operation waiting for its file dialog; the failed save the Save Error
// dialog shows; the question a save in place waits on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

struct RecentFileEntry {
    std::string path;
    std::string name;
    friend bool operator==(const RecentFileEntry&, const RecentFileEntry&) = default;
};

// What the answer of the one outstanding file dialog is for. A Save As
// started by the Unsaved Changes prompt closes the document once it saved.
// Save As, Export and the imports belong to the document they were started
// on (its DocumentTab::serial): the answer goes to that document, whichever
// is active by then, and to none once it has closed. Open and the brush
// import touch no open document. SkyPicture is the picture Sky Replacement
// puts into the active layer of its document.
struct PendingFileOp {
    enum class Kind : std::uint8_t {
        SaveAs = 0, Open = 2, Export = 4, ImportImage = 5, ImportSvg = 6, ImportBrushes = 7, SkyPicture = 8
    };
    Kind kind = Kind::Open;
    bool close_after_save = false;
    std::optional<std::uint64_t> document_serial;
    friend bool operator==(const PendingFileOp&, const PendingFileOp&) = default;
};

// A save that failed: "Save" or "Save As", the path it tried, the error and
// a free path for a copy.
struct SaveFailure {
    std::string operation;
    std::filesystem::path path;
    std::string error;
    std::filesystem::path suggested_path;
};

// What a save in place asks before it replaces the file, in this order:
// the file changed on disk since this tab read or wrote it; the open left
// part of the file out; the format cannot hold the layers.
enum class SaveQuestion : std::uint8_t { ChangedOnDisk = 1, OpenedIncompletely = 2, Flatten = 4 };

// The save in place of a document (its serial) waiting for the answer to
// `question`, with the questions it has already been told to go past; a
// save asked for by the Unsaved Changes prompt closes the document after.
struct PendingSaveCheck {
    SaveQuestion question = SaveQuestion::ChangedOnDisk;
    std::uint64_t document_serial = 0;
    bool close_after_save = false;
    std::uint8_t passed = 0;
};

namespace state {

struct Files {
    std::vector<RecentFileEntry> recent_files;
    std::optional<PendingFileOp> pending_file_op;
    std::optional<SaveFailure> save_failure;
    // The open Save Check question; after its "go on" answer, the same
    // record (its question passed) lets the save that follows through.
    std::optional<PendingSaveCheck> save_check;
};

}  // namespace state
}  // namespace mesk::ordra_gui
