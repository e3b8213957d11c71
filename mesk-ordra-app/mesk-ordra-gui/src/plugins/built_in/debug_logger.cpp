/*
 * Stamps log entries with wall-clock milliseconds and answers events with an empty list.
 */
#include "plugins/built_in/debug_logger.hpp"

#include <chrono>

namespace mesk::ordra_gui {

namespace {
unsigned __int128 now_ms() {
    // Clocks before the epoch stamp 0.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms > 0 ? static_cast<unsigned __int128>(ms) : 0;
}
}  // namespace

void DebugLoggerPlugin::on_load() { log.push_back({now_ms(), "Plugin initialized"}); }

std::vector<PluginResponse> DebugLoggerPlugin::on_event(const PluginEvent& event, const ToolState&) {
    log.push_back({now_ms(), debug_fmt_plugin_event(event)});
    // An event adds one entry, so dropping one is enough: at the default 200, the 201st pushes out
    // the oldest.
    if (log.size() > max_entries) log.erase(log.begin());
    return {};
}

}  // namespace mesk::ordra_gui
