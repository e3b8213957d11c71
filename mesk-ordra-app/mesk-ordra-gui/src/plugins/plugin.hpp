#pragma once
// In-process plug-ins that observe the editor: the events they are told,
// the interface they implement and the registry that owns them.

#include <mesk/protocol/tool.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mesk::ordra_gui {

struct ToolState;

namespace plugin_event {
struct ToolChanged { protocol::Tool tool; };
struct LayerAdded { std::uint64_t value = 0; };
struct LayerDeleted { std::uint64_t id = 0; };
struct LayerSelected { std::uint64_t id = 0; };
struct LayerModified { std::uint64_t value = 0; };
struct Undo {};
struct Redo {};
struct RenderRequested {};
struct DrawingStarted {};
struct DrawingFinished {};
struct DocSwitched { std::uint64_t value = 0; };
struct DocCreated { std::uint64_t value = 0; };
struct DocClosed { std::uint64_t value = 0; };
struct FileOpened { std::string path; };
struct FileSaved { std::string path; };
struct SettingsChanged {};
struct ThemeChanged {};
struct FrameTick {};
// JSON values travel as their text.
struct PluginBroadcast { std::string text; std::string json; };
struct ExecuteAiActions { std::string json; };
}  // namespace plugin_event

using PluginEvent =
    std::variant<plugin_event::ToolChanged, plugin_event::LayerAdded, plugin_event::LayerDeleted,
                 plugin_event::LayerSelected, plugin_event::LayerModified, plugin_event::Undo, plugin_event::Redo,
                 plugin_event::RenderRequested, plugin_event::DrawingStarted, plugin_event::DrawingFinished,
                 plugin_event::DocSwitched, plugin_event::DocCreated, plugin_event::DocClosed,
                 plugin_event::FileOpened, plugin_event::FileSaved, plugin_event::SettingsChanged,
                 plugin_event::ThemeChanged, plugin_event::FrameTick, plugin_event::PluginBroadcast,
                 plugin_event::ExecuteAiActions>;

// "Undo", "LayerDeleted(7)", "ToolChanged(CustomShape(3))", "FileOpened(\"a.png\")".
std::string debug_fmt_plugin_event(const PluginEvent& event);

// What a plug-in answers; the application collects answers without reading them.
struct PluginResponse {
    std::uint8_t kind = 0;  // 0..11
    std::vector<std::string> texts;
    std::string json;
    std::vector<PluginResponse> nested;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    virtual std::string_view version() const = 0;
    virtual void on_load() = 0;
    virtual std::vector<PluginResponse> on_event(const PluginEvent& event, const ToolState& tools) = 0;
    virtual std::vector<PluginResponse> poll() = 0;
};

class PluginRegistry {
public:
    // Loads the plug-in and adds it; a log under the same name starts afresh.
    void register_plugin(std::unique_ptr<Plugin> plugin);
    // Delivers one event to every plug-in in registration order and logs its text per plug-in.
    std::vector<PluginResponse> dispatch(const PluginEvent& event, const ToolState& tools);

    std::vector<std::unique_ptr<Plugin>> plugins;
    std::map<std::string, std::vector<std::string>, std::less<>> event_logs;
    std::size_t max_log_entries = 50;
};

}  // namespace mesk::ordra_gui
