#pragma once
// Filtering the active layer: at once on a small layer, off the window's
// thread on a large one, with its progress and Cancel; either way one
// "Filter: {id}" undo entry, and the unsaved mark only once the pixels have
// changed. While the task runs the document takes no edits; Cancel leaves
// the layer exactly as it was.

#include <mesk/ui/fwd.hpp>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

namespace tasks {

// A layer of this many pixels or more is filtered as a task.
inline constexpr std::uint64_t kFilterTaskPixels = std::uint64_t{1} << 20;

// Whether work on the tab's active layer runs as a task (its layer is large).
bool active_layer_runs_as_task(const DocumentTab& tab);

// The caller has checked that the active layer may be painted and has put
// back any preview. Returns the end of the handler.
ui::Task filter_active_layer(App& app, std::string_view id, const nlohmann::json& params);

// What follows a checked filter once it has ended, with the document it ran
// on: whether the layer changed (a filter that changes nothing records
// nothing), or the text of the refusal (the layer cannot be filtered, or the
// filter failed).
using FilterEnded = std::function<void(App&, DocumentTab&, const std::expected<bool, std::string>&)>;

// The same with the layer's checks made here and the filter's failure
// answered through `ended`; `label` is what the status bar says meanwhile.
ui::Task filter_active_layer_checked(App& app, std::string_view id, const nlohmann::json& params, FilterEnded ended,
                                     std::string label = "Applying the filter");

}  // namespace tasks
}  // namespace mesk::ordra_gui
