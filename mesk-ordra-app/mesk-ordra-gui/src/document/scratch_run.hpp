#pragma once
// Work that makes several changes to a document (a script run, an
// assistant's reply) runs on a copy of it and comes back as one step of its
// history, so that one undo takes the whole of it back.

#include <mesk/engine_api/engine.hpp>

#include <expected>
#include <string>

namespace mesk::ordra_gui {

struct DocumentTab;

// A copy of the tab's document to work on: its layers, its active layer and
// the brush it paints with now, with an empty history. Strokes still
// finishing are applied to the tab first. The reason when no copy can be made.
std::expected<engine_api::Engine, std::string> scratch_copy(DocumentTab& tab);

// Takes the copy's layers and active layer into the tab as one step named
// `label` when the work recorded any change (else only its active layer),
// and its brush either way; the tab's canvas and panels are marked for a
// refresh.
void take_scratch_result(DocumentTab& tab, engine_api::Engine& result, std::string label);

}  // namespace mesk::ordra_gui
