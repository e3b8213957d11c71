#pragma once
// The SVG node editor while it is open (App::svg_editor); none when closed.

#include "dialogs/svg_editor/state.hpp"

#include <optional>

namespace mesk::ordra_gui::state {

struct SvgEditor {
    std::optional<panels::svg_editor::SvgEditorState> svg_editor;
};

}  // namespace mesk::ordra_gui::state
