#pragma once
// A text layer dragged whole, by the Move tool or by the box of its inline
// edit: its mask goes along with it.

#include "document/document_tab.hpp"

#include <cstdint>
#include <optional>

namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui {

class App;

// A text layer's applied mask and where its pixels lie now, for the mask to
// follow a drag of the text; none when the layer has no such mask.
std::optional<DocumentTab::TextMaskAtPress> text_mask_of(const engine_api::Engine& engine, std::uint64_t layer_id);

// Ends the active document's Move-tool drag of a text layer cut short
// without a release (another tool, another document, an edit starting) as
// the one step a release would record. Nothing without such a drag.
void end_text_move(App& app);

}  // namespace mesk::ordra_gui
