#pragma once
// The built-in plug-in: a bounded, time-stamped log of its start and of
// every event it receives. It never answers.

#include "plugins/plugin.hpp"

namespace mesk::ordra_gui {

struct DebugLogEntry {
    unsigned __int128 timestamp_ms = 0;  // since the Unix epoch
    std::string text;
};

class DebugLoggerPlugin final : public Plugin {
public:
    std::string_view name() const override { return "debug-signal-logger"; }
    std::string_view version() const override { return "1.0.0"; }
    void on_load() override;
    std::vector<PluginResponse> on_event(const PluginEvent& event, const ToolState& tools) override;
    std::vector<PluginResponse> poll() override { return {}; }

    std::vector<DebugLogEntry> log;
    std::size_t max_entries = 200;
};

}  // namespace mesk::ordra_gui
