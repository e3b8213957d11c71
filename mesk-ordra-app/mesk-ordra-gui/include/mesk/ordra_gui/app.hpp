#pragma once
// The one application state. Created by App::create at start-up, changed only
// by App::update (which dispatches to one handler file per message group) and
// read by App::view and App::subscription.

#include <mesk/engine_api/tool.hpp>
#include <mesk/ordra_gui/pen_samples.hpp>
#include <mesk/recolor/recolor.hpp>
#include <mesk/ordra_gui/document_tab.hpp>
#include <mesk/ordra_gui/message.hpp>
#include <mesk/ordra_gui/plugin.hpp>
#include <mesk/ordra_gui/startup_options.hpp>
#include <mesk/ordra_gui/stroke_path.hpp>
#include <mesk/ordra_gui/tool_settings.hpp>
#include <mesk/ordra_gui/tool_state.hpp>
#include <mesk/ordra_gui/tablet_input.hpp>
#include <mesk/ui/subscription.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/widget.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

// The status line's message: its text, when it goes, and whether it warns.
struct StatusMessage {
    std::string text;
    Instant expiry;
    bool warning = false;
};

// The open context menu of a layer row or of its mask thumbnail.
struct LayerContextMenu {
    std::uint64_t layer_id = 0;
    float x = 0;
    float y = 0;
    LayerEditTarget target = LayerEditTarget::Pixels;
};

// The Recolor tool's running session and the layer it belongs to.
struct RecolorSessionKey {
    std::size_t document = 0;
    std::uint64_t layer_id = 0;
    friend bool operator==(const RecolorSessionKey&, const RecolorSessionKey&) = default;
};

struct RecentFileEntry {
    std::string path;
    std::string name;
    friend bool operator==(const RecentFileEntry&, const RecentFileEntry&) = default;
};

inline constexpr std::string_view kVersionText = "3.0.0-alpha.1+build.32690";
inline constexpr std::string_view kAppLogTarget = "mesk_ordra_gui::app";


class App {
public:
    // Builds the state and the start-up task (App::new).
    static std::pair<App, ui::Task> create(std::optional<std::filesystem::path> file,
                                           std::optional<ScreenshotRequest> screenshot);

    ui::Task update(Message message);
    ui::Element view() const;
    ui::Subscription subscription() const;

    // Recomposites what changed in the active document and stages it for the
    // GPU canvas; hands a changed selection to the canvas.
    void render_composite_region();
    // Rebuilds the layer rows, stale thumbnails and history names of the
    // active document.
    void panel_cache_refresh();
    // The closing step of every update that ends without a task of its own.
    ui::Task finish_update();
    // The primary colour and the brush colour; records it as a recent colour
    // unless a live pick defers it.
    void set_primary_color(PackedColor c);
    // Puts a colour first in the recent colours (unless it is within 2 of the
    // newest in red, green and blue) and writes colors.json.
    void push_recent_color(PackedColor c);
    // Puts a file first in the recent files and writes recent_files.json.
    void add_recent_file(const std::filesystem::path& path);
    // Hands the current tool, colour and size to the active document's brush.
    void sync_brush_to_document();
    // Pressure of a stroke point: the pen's, or the velocity pressure when it
    // is switched on, else 1.
    float stroke_pressure(Instant input_instant, std::pair<float, float> point);
    // Hands the clone stamp's settings to the active document's engine.
    void apply_clone_settings_to_document();
    // Combines the selection a tool just made with the one before it, by the
    // held modifiers or the document's selection mode, and keeps the one
    // before in the selection history.
    void commit_selection_mask(std::optional<std::vector<std::uint8_t>> previous);
    // Drops the Recolor session without recording it; what it painted stays.
    void drop_recolor_session();
    // Shows a Recolor preview that is waiting: its pixels go into the layer.
    void apply_recolor_preview();
    // Ends the Recolor stroke: records what it changed as one "Recolor" entry.
    void finish_recolor_session();

    DocumentTab& active_tab() { return documents.at(active_document); }
    const DocumentTab& active_tab() const { return documents.at(active_document); }

    // Documents, files and window.
    std::vector<DocumentTab> documents;
    std::size_t active_document = 0;
    std::vector<RecentFileEntry> recent_files;
    std::optional<ScreenshotRequest> screenshot;
    std::optional<ui::WindowId> main_window;
    // The open modal dialog (tag 0: none) and the document waiting to close
    // once its unsaved changes are settled.
    DialogKind open_dialog;
    std::optional<std::size_t> pending_close;
    std::optional<StatusMessage> status_message;
    std::string version_text{kVersionText};
    std::pair<float, float> window_size{1280.0f, 800.0f};

    // Colours.
    PackedColor primary_color = pack_rgba(0, 0, 0, 255);
    PackedColor secondary_color = pack_rgba(255, 255, 255, 255);
    std::vector<PackedColor> recent_colors;  // newest first
    bool colors_dirty = false;
    // A live pick (the colour picker being dragged) defers recents and the file.
    bool color_pick_live = false;
    std::optional<PackedColor> color_pick_pending;
    // The colour palette: its view (0..2) and the unfolded recent colours.
    std::size_t color_palette_mode = 0;
    bool color_history_expanded = false;
    // What the colour selector popup edits (None: closed), with the layer
    // style kind its style targets use.
    std::pair<ColorPickerTarget, std::size_t> color_selector_target{ColorPickerTarget::None, 0};

    // Popups: the side rail's open fly-out and the open title-bar menu.
    std::optional<PanelId> dock_flyout;
    std::optional<MenuId> open_menu;
    std::optional<LayerContextMenu> layer_context_menu;
    // The custom shapes as (name, SVG), for the Custom Shapes panel.
    std::vector<std::pair<std::string, std::string>> custom_shape_list;

    // Tools and input: the live tool state and the stored options of every tool.
    ToolState tool_state;
    ToolSettings tool_settings;
    // The clone stamp's last error text, and a pick of a new source waiting
    // for the next press.
    std::optional<std::string> clone_message;
    bool clone_pick_armed = false;
    std::uint32_t modifiers = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> last_pointer_pixel;
    std::optional<std::string> tool_notice;
    std::optional<std::pair<float, float>> canvas_context_menu;
    std::shared_ptr<SharedTabletInput> tablet_input = std::make_shared<SharedTabletInput>();
    // Pen samples from a pen driver, polled every 8 ms while attached; the
    // press they synthesised and have not released yet.
    std::shared_ptr<PenSampleChannel> pen_samples;
    bool tablet_pen_down = false;

    // The Recolor tool: the picked source colour, the running session with
    // the pixels it recolours from, and a preview waiting to be shown.
    std::optional<recolor::SampledColor> recolor_source;
    std::optional<recolor::RecolorSession> recolor_session;
    std::optional<RecolorSessionKey> recolor_session_key;
    std::optional<std::vector<std::uint8_t>> recolor_base_pixels;
    std::optional<std::vector<std::uint8_t>> recolor_before;  // the layer as the session began
    bool recolor_preview_pending = false;
    // The tool palette: the group of the current tool, the position last
    // chosen in each group, and the group whose tool list is unfolded.
    std::size_t active_tool_group = 7;
    std::vector<std::size_t> group_tool_choice = std::vector<std::size_t>(21, 0);
    std::optional<std::size_t> tool_flyout;
    float selection_phase = 0.0f;
    Instant last_update_instant;

    // Plug-ins, told about tool changes, strokes, renders and history steps.
    PluginRegistry plugins;

private:
    App() = default;
    // Moves the selection outline phase on by the time since the last update.
    void advance_selection_phase();
};

// The application folder ("mesk-ordra" under the user's configuration
// folder), created when missing.
std::filesystem::path config_dir();

// Opens a file into an engine by its extension; the loader's error text on
// failure.
std::expected<engine_api::Engine, std::string> open_document_file(const std::filesystem::path& path);
// The extension as the openers see it: after the file name's last dot,
// lower-cased; none for dot-files, ".." or a name without a dot.
std::optional<std::string> file_extension(const std::filesystem::path& path);

}  // namespace mesk::ordra_gui
