#pragma once
// What the panels keep between frames. Only memos live here: they save work
// and never change what a panel shows.

#include "panels/layers/state.hpp"

namespace mesk::ordra_gui::state {

struct Panels {
    panels::layers::State layers_panel = panels::layers::make_state();
};

}  // namespace mesk::ordra_gui::state
