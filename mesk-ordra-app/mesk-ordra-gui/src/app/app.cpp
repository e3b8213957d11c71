// The frame around every message: the shared App operations and the
// refresh of what the handlers marked.
#include "app/app.hpp"
#include "document/document_tab.hpp"

#include "persist/persisted_files.hpp"
#include "shapes/shape_sync.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui {

// These are defined here, not in the header, because destroying or moving the documents needs the
// complete DocumentTab, which app.hpp leaves incomplete.
App::App() = default;
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

// Bounds-checked: throws std::out_of_range when no tab is open, so code that can run without a
// document tests for one first, as set_primary_color does.
DocumentTab& App::active_tab() { return documents.at(active_document); }
const DocumentTab& App::active_tab() const { return documents.at(active_document); }

// The pointer refers into documents itself, so look it up again by serial after tabs were added or
// removed instead of keeping it.
DocumentTab* App::document_by_serial(std::uint64_t serial) {
    auto it = std::ranges::find(documents, serial, &DocumentTab::serial);
    return it == documents.end() ? nullptr : &*it;
}

void App::invalidate_composite() {
    if (active_document < documents.size()) documents[active_document].composite_marked = true;
}

void App::invalidate_panels() {
    if (active_document < documents.size()) documents[active_document].panels_marked = true;
}

void App::refresh_marked() {
    for (DocumentTab& tab : documents) {
        // Each mark is cleared before its refresh runs, so several invalidations during one
        // message cost a single refresh.
        if (std::exchange(tab.composite_marked, false)) tab.render_composite_region();
        if (std::exchange(tab.panels_marked, false)) tab.panel_cache_refresh();
    }
}

ui::Task App::finish_update() {
    if (colors_dirty) {
        save_persisted_colors(primary_color, secondary_color, recent_colors);
        colors_dirty = false;
    }
    return ui::Task::none();
}

void App::set_primary_color(PackedColor c) {
    primary_color = c;
    if (!documents.empty()) active_tab().engine.set_brush_color(c);
    // During a live pick the brush already follows the colour, but the recent list, the shape's
    // stroke and the redraw are left out; only the last colour is kept as pending.
    if (color_pick_live) {
        color_pick_pending = c;
        return;
    }
    push_recent_color(c);
    colors_dirty = true;
    shape_sync::push_tool_settings_to_shape(*this, shape_sync::ShapeSetting::StrokeColor);
    invalidate_composite();
    invalidate_panels();
}

void App::push_recent_color(PackedColor c) {
    if (!recent_colors.empty()) {
        const PackedColor newest = recent_colors.front();
        bool close = true;
        // Compares the three low bytes and ignores alpha. With 100 in the newest colour, 102 still
        // counts as close and 103 does not; one differing channel is enough to record the colour.
        for (int shift : {0, 8, 16}) close = close && std::abs(int((c >> shift) & 0xFF) - int((newest >> shift) & 0xFF)) <= 2;
        if (close) return;
    }
    // Removing an equal entry first moves a reused colour to the front instead of listing it
    // twice.
    std::erase(recent_colors, c);
    recent_colors.insert(recent_colors.begin(), c);
    if (recent_colors.size() > kMaxRecentColors) recent_colors.resize(kMaxRecentColors);
    if (!color_pick_live) save_persisted_colors(primary_color, secondary_color, recent_colors);
}

void App::add_recent_file(const std::filesystem::path& path) {
    RecentFileEntry entry{path.string(), path.has_filename() ? path.filename().string() : path.string()};
    // Entries match by path text, so two spellings of one file stay separate.
    std::erase_if(recent_files, [&](const RecentFileEntry& e) { return e.path == entry.path; });
    recent_files.insert(recent_files.begin(), std::move(entry));
    if (recent_files.size() > kMaxRecentFiles) recent_files.resize(kMaxRecentFiles);
    save_recent_files(recent_files);
}

void App::advance_selection_phase() {
    const Instant now = std::chrono::steady_clock::now();
    // The time is taken even when no document has a selection; otherwise the outline would jump by
    // the whole idle time once one appears.
    const Instant previous = std::exchange(last_update_instant, now);
    for (const DocumentTab& tab : documents) {
        if (!tab.selection_bounds) continue;
        const auto elapsed = now > previous ? now - previous : std::chrono::steady_clock::duration::zero();
        const float seconds = std::chrono::duration<float>(elapsed).count();
        const float advanced = selection_phase + 0.5f * seconds;
        const float wraps = std::floor(advanced);
        // A turn takes 2 seconds. From phase 0.9, 7 seconds give 4.4: 4 wraps, which add 1 to the
        // turns modulo 3, and phase 0.4 remains. Reducing with fmod first keeps the cast in range
        // after a very long pause.
        if (wraps >= 1.0f)
            selection_phase_turns = static_cast<std::uint8_t>((selection_phase_turns + static_cast<unsigned>(std::fmod(wraps, 3.0f))) % 3);
        selection_phase = advanced - wraps;
        // The phase is shared by all documents, so it advances once however many have a selection.
        break;
    }
}

}  // namespace mesk::ordra_gui
