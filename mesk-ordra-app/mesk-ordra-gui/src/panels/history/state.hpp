#pragma once
// What the History panel keeps between frames: nothing; its steps and cursor
// come from the document's cached history.

namespace mesk::ordra_gui::panels::history {

struct State {};

}  // namespace mesk::ordra_gui::panels::history
