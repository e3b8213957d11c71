/*
 * Takes one message through the application: time-based state moves on first, plug-ins are told
 * next, and then the handler of the message's group runs. Handlers can end through finish_update,
 * which writes the colours to disk if a change marked them. The colour setters share that mark and
 * the live-pick flag, which holds back recent-colour entries while a pick is under way. The recent
 * colours and recent files are both kept newest first, without duplicates and up to a fixed
 * length.
 */
#include "handlers.hpp"

#include <mesk/ordra_gui/persisted_files.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace mesk::ordra_gui {

namespace {

// The plug-in event of a message, when it has one.
std::optional<PluginEvent> plugin_event_of(const Message& message) {
    namespace e = plugin_event;
    // Dereferencing get_if relies on the case label having matched the same message type, so the
    // two must be changed together. Both ways of selecting a layer give the same event.
    switch (message.number()) {
    case msg::SelectTool::kVariant: return e::ToolChanged{message.get_if<msg::SelectTool>()->tool};
    case msg::CanvasPressed::kVariant: return e::DrawingStarted{};
    case msg::CanvasReleased::kVariant: return e::DrawingFinished{};
    case msg::RequestRender::kVariant: return e::RenderRequested{};
    case msg::Undo::kVariant: return e::Undo{};
    case msg::Redo::kVariant: return e::Redo{};
    case msg::SelectLayer::kVariant: return e::LayerSelected{message.get_if<msg::SelectLayer>()->layer_id};
    case msg::LayerTargetSelect::kVariant: return e::LayerSelected{message.get_if<msg::LayerTargetSelect>()->layer_id};
    case msg::AddLayer::kVariant: return e::LayerAdded{};
    case msg::DeleteLayer::kVariant: return e::LayerDeleted{message.get_if<msg::DeleteLayer>()->layer_id};
    default: return std::nullopt;
    }
}

}  // namespace

// Still goes through finish_update, so colours marked earlier are saved even when the message
// itself does nothing.
ui::Task handlers::not_built(App& app, std::uint32_t number, std::string_view name) {
    log::debug(kAppLogTarget, "message {} ({}) has no handler yet", name, number);
    return app.finish_update();
}

ui::Task App::update(Message message) {
    advance_selection_phase();
    if (status_message && std::chrono::steady_clock::now() >= status_message->expiry) status_message.reset();
    // Plug-ins see the message before its handler; their answers are not used.
    if (auto event = plugin_event_of(message)) (void)plugins.dispatch(*event, tool_state);
    // The pointer event the canvas handled itself, the layer row's no-op,
    // the consumed input and the SVG editor's release change nothing.
    if (message.changes_nothing()) return finish_update();
    return std::visit([this](auto& group) { return handlers::handle(*this, group); }, message.groups());
}

ui::Task App::finish_update() {
    if (colors_dirty) {
        // The mark is cleared after the save, so several changes made before this point cost one
        // write here.
        save_persisted_colors(primary_color, secondary_color, recent_colors);
        colors_dirty = false;
    }
    return ui::Task::none();
}

void App::set_primary_color(PackedColor c) {
    primary_color = c;
    if (!documents.empty()) active_tab().document.brush_color = c;
    // During a live pick the colour and the brush follow at once, but the value only waits in
    // color_pick_pending. The return skips the recent list, the save mark and the redraw.
    if (color_pick_live) {
        color_pick_pending = c;
        return;
    }
    push_recent_color(c);
    colors_dirty = true;
    render_composite_region();
    panel_cache_refresh();
}

void App::push_recent_color(PackedColor c) {
    if (!recent_colors.empty()) {
        const PackedColor newest = recent_colors.front();
        bool close = true;
        // Compares the three low bytes and ignores the top one. With 0x102030 newest, 0x122130
        // differs by 2, 1 and 0 and is skipped, while 0x132030 differs by 3 and is added.
        for (int shift : {0, 8, 16}) close = close && std::abs(int((c >> shift) & 0xFF) - int((newest >> shift) & 0xFF)) <= 2;
        if (close) return;
    }
    std::erase(recent_colors, c);
    recent_colors.insert(recent_colors.begin(), c);
    if (recent_colors.size() > kMaxRecentColors) recent_colors.resize(kMaxRecentColors);
    if (!color_pick_live) save_persisted_colors(primary_color, secondary_color, recent_colors);
}

void App::add_recent_file(const std::filesystem::path& path) {
    // A path without a last component, such as one ending in a separator, is shown whole.
    // Duplicates are found by exact text, so two spellings of one file make two entries.
    RecentFileEntry entry{path.string(), path.has_filename() ? path.filename().string() : path.string()};
    std::erase_if(recent_files, [&](const RecentFileEntry& e) { return e.path == entry.path; });
    recent_files.insert(recent_files.begin(), std::move(entry));
    if (recent_files.size() > kMaxRecentFiles) recent_files.resize(kMaxRecentFiles);
    save_recent_files(recent_files);
}

void App::advance_selection_phase() {
    const Instant now = std::chrono::steady_clock::now();
    // The instant is renewed even when nothing is selected, so a new selection does not start with
    // a jump for the idle time.
    const Instant previous = std::exchange(last_update_instant, now);
    for (const DocumentTab& tab : documents) {
        if (!tab.selection_bounds) continue;
        const auto elapsed = now > previous ? now - previous : std::chrono::steady_clock::duration::zero();
        const float seconds = std::chrono::duration<float>(elapsed).count();
        // Half a cycle per second, wrapped below 1: from 0.9, 0.4 seconds give 1.1, which becomes
        // 0.1. The break keeps several selected documents from advancing the shared phase more
        // than once per update.
        selection_phase = std::fmod(selection_phase + 0.5f * seconds, 1.0f);
        break;
    }
}

}  // namespace mesk::ordra_gui
