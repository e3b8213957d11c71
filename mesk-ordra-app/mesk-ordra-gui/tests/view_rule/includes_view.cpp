// Built like a view: compiles, a view sees its state, the toolkit and the
// document's plain records.
#include "panels/layer_details/view.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/ui/widget.hpp>
