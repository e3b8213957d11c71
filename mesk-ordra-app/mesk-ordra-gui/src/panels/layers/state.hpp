#pragma once
// What the Layers panel keeps between frames: no state of its own (the
// expanded groups, the highlighted row and the edit target all come from
// the document), only a memo of the tree lines it built, so a frame in which
// a row did not change reuses that row's elements instead of building them
// again. The memo never changes what the view shows.

#include <memory>

namespace mesk::ordra_gui::panels::layers {

class LineCache;

struct State {
    std::shared_ptr<LineCache> lines;
};

// A state made here keeps the memo of built lines; a default-constructed
// one builds every line on every call.
State make_state();

}  // namespace mesk::ordra_gui::panels::layers
