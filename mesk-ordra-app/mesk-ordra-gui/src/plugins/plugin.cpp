/*
 * Renders plug-in events as one-line debug text and runs the registry that hands them out.
 * Registration loads a plug-in, opens a text log under its name and then takes it into the list;
 * dispatch finds that log again by the same name. A plug-in handles an event before the event's
 * text enters its log, which drops its oldest line past max_log_entries.
 */
#include "plugins/plugin.hpp"

#include <fmt/format.h>

namespace mesk::ordra_gui {

namespace {

// A text in double quotes with the usual escapes.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
            else out += c;
        }
    }
    return out + "\"";
}

std::string with(std::string_view name, const std::string& payload) { return fmt::format("{}({})", name, payload); }

}  // namespace

std::string debug_fmt_plugin_event(const PluginEvent& event) {
    namespace e = plugin_event;
    // The closing else takes whatever type has no branch of its own, now just ExecuteAiActions. A
    // new event type needs a branch above it, or it is labelled ExecuteAiActions or fails to
    // compile for lack of a json member.
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, e::ToolChanged>) return with("ToolChanged", protocol::tool_name(v.tool));
            else if constexpr (std::is_same_v<T, e::LayerAdded>) return with("LayerAdded", std::to_string(v.value));
            else if constexpr (std::is_same_v<T, e::LayerDeleted>) return with("LayerDeleted", std::to_string(v.id));
            else if constexpr (std::is_same_v<T, e::LayerSelected>) return with("LayerSelected", std::to_string(v.id));
            else if constexpr (std::is_same_v<T, e::LayerModified>) return with("LayerModified", std::to_string(v.value));
            else if constexpr (std::is_same_v<T, e::Undo>) return "Undo";
            else if constexpr (std::is_same_v<T, e::Redo>) return "Redo";
            else if constexpr (std::is_same_v<T, e::RenderRequested>) return "RenderRequested";
            else if constexpr (std::is_same_v<T, e::DrawingStarted>) return "DrawingStarted";
            else if constexpr (std::is_same_v<T, e::DrawingFinished>) return "DrawingFinished";
            else if constexpr (std::is_same_v<T, e::DocSwitched>) return with("DocSwitched", std::to_string(v.value));
            else if constexpr (std::is_same_v<T, e::DocCreated>) return with("DocCreated", std::to_string(v.value));
            else if constexpr (std::is_same_v<T, e::DocClosed>) return with("DocClosed", std::to_string(v.value));
            else if constexpr (std::is_same_v<T, e::FileOpened>) return with("FileOpened", quoted(v.path));
            else if constexpr (std::is_same_v<T, e::FileSaved>) return with("FileSaved", quoted(v.path));
            else if constexpr (std::is_same_v<T, e::SettingsChanged>) return "SettingsChanged";
            else if constexpr (std::is_same_v<T, e::ThemeChanged>) return "ThemeChanged";
            else if constexpr (std::is_same_v<T, e::FrameTick>) return "FrameTick";
            else if constexpr (std::is_same_v<T, e::PluginBroadcast>)
                return with("PluginBroadcast", quoted(v.text) + ", " + v.json);
            else return with("ExecuteAiActions", v.json);
        },
        event);
}

void PluginRegistry::register_plugin(std::unique_ptr<Plugin> plugin) {
    plugin->on_load();
    // Creates the log that dispatch looks up, or empties an older one. It must come before the
    // move below, which leaves the pointer null.
    event_logs[std::string(plugin->name())].clear();
    plugins.push_back(std::move(plugin));
}

std::vector<PluginResponse> PluginRegistry::dispatch(const PluginEvent& event, const ToolState& tools) {
    std::vector<PluginResponse> out;
    // Registering a plug-in from within on_event would grow this vector and invalidate the loop's
    // iterators.
    for (const auto& plugin : plugins) {
        const std::string name(plugin->name());
        auto responses = plugin->on_event(event, tools);
        // Plug-ins that share a name share one log, so an event then appears in it once per
        // plug-in.
        if (auto it = event_logs.find(name); it != event_logs.end()) {
            it->second.push_back(debug_fmt_plugin_event(event));
            if (it->second.size() > max_log_entries) it->second.erase(it->second.begin());
        }
        for (auto& r : responses) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace mesk::ordra_gui
