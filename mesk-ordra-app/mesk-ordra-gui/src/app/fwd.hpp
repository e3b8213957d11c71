#pragma once
// The application's state, its documents and the task a handler returns,
// named without their definitions: for headers that only pass them along.

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui {
class App;
struct DocumentTab;
}  // namespace mesk::ordra_gui
