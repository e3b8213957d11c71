#pragma once
// A change of the whole document (Image Size, Canvas Size, the turns and
// flips) on a large document runs off the window's thread: the work makes
// the change on its own copy of the layers and the selection, read in place
// while the document takes no edits, and the copy is put into the document as
// one step when the work ends. Cancel drops the copy, so the document stays
// exactly as it was.

#include "app/fwd.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

namespace mesk::document {
class Document;
}

namespace mesk::ordra_gui::tasks {

// The change itself, made on a working document that holds the layers, the
// canvas size, the resolution and the selection; it records its own step
// there, whose name the document's step takes.
using DocumentChange = std::function<std::expected<bool, std::string>(document::Document&)>;
// What follows the change in the window (the result shown, the dialog
// closed, a failure said), on the window's thread; `result` is the change's.
using ChangeEnded = std::function<ui::Task(App&, DocumentTab&, const std::expected<bool, std::string>&)>;

// Whether a change of the active document to a canvas of `width` x `height`
// is large enough to run as a task; never for a canvas the document refuses
// outright, whose refusal is answered at once.
bool whole_document_runs_as_task(const DocumentTab& tab, std::uint32_t width, std::uint32_t height);

// Runs `change` as a task that holds the active document. The caller has
// settled the document and checked the memory the change needs.
ui::Task change_whole_document(App& app, std::string label, DocumentChange change, ChangeEnded ended);

}  // namespace mesk::ordra_gui::tasks
