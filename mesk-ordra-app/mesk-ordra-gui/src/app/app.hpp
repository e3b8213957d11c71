#pragma once
// The one application state. Created by App::create at start-up, changed only
// by App::update (which dispatches each message to its handler group) and
// read by App::view and App::subscription.
//
// App is composed of small state slices (state/*.hpp), one header each, so a
// field keeps its plain name (app.primary_color). This header includes every
// slice: a change to one recompiles each file that includes app/app.hpp (the
// handlers, the input builders, many tests); views, which see only their own
// state and input, and code that includes just the slice it reads are spared.
// The engine is not included here: the document tabs are complete only where
// document/document_tab.hpp is included.

#include "plugins/plugin.hpp"
#include "state/adjustments.hpp"
#include "state/appearance.hpp"
#include "state/assistant.hpp"
#include "state/colours.hpp"
#include "state/custom_shapes.hpp"
#include "state/dialogs.hpp"
#include "state/dock.hpp"
#include "state/documents.hpp"
#include "state/files.hpp"
#include "state/image_dialogs.hpp"
#include "state/layer_styles.hpp"
#include "state/live_filters.hpp"
#include "state/panels.hpp"
#include "state/pasting.hpp"
#include "state/popups.hpp"
#include "state/recolor.hpp"
#include "state/scripts.hpp"
#include "state/settings.hpp"
#include "state/shape_edit.hpp"
#include "state/svg_editor.hpp"
#include "state/tasks.hpp"
#include "state/tools.hpp"
#include "state/viewer.hpp"
#include "state/window.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::ui {
class Task;
class Element;
class Subscription;
class Msg;
enum class BaseTheme : std::uint8_t;
}  // namespace mesk::ui

namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui {

namespace dock {
struct Chrome;
}
struct PreparedOpen;

inline constexpr std::string_view kAppLogTarget = "mesk_ordra_gui::app";

class App : public state::Documents,
            public state::Window,
            public state::Files,
            public state::Dialogs,
            public state::ImageDialogs,
            public state::Colours,
            public state::Popups,
            public state::CustomShapes,
            public state::Tools,
            public state::Recolor,
            public state::ShapeEdit,
            public state::SvgEditor,
            public state::Settings,
            public state::Dock,
            public state::Viewer,
            public state::Appearance,
            public state::LiveFilters,
            public state::Pasting,
            public state::Scripts,
            public state::Assistant,
            public state::Panels,
            public state::Adjustments,
            public state::LayerStyles,
            public state::Tasks {
public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    // Builds the state and the start-up task (App::new). The file opens
    // before this returns, or with `open_in_background` as a task of the
    // start-up.
    static std::pair<App, ui::Task> create(std::optional<std::filesystem::path> file,
                                           std::optional<ScreenshotRequest> screenshot,
                                           bool open_in_background = false);

    // Takes any message of this application: the bare struct a widget, timer
    // or task carries, or a Message. Dispatches it to its handler group, then
    // refreshes what the handlers marked as changed.
    ui::Task update(ui::Msg message);
    ui::Element view() const;
    ui::Subscription subscription() const;
    // The toolkit's built-in look under the views: light for a light palette.
    ui::BaseTheme base_theme() const;

    // Marks the active document's composite as changed (recomposited and
    // handed to the canvas once the message is handled), or its panel caches
    // (layer rows, thumbnails, history names).
    void invalidate_composite();
    void invalidate_panels();
    // Refreshes every document marked by the two above; App::update calls it
    // after each message.
    void refresh_marked();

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
    // Opens a file by its extension into a new document tab and makes it
    // active; the tab's index, or the loader's error text with the tabs as
    // they were.
    std::expected<std::size_t, std::string> open_file_in_new_document(const std::filesystem::path& path);
    // Makes an opened file's tab the active one, after the others, or in
    // place of the untouched document of the start when
    // `into_start_document`; its index.
    std::size_t adopt_opened(const std::filesystem::path& path, PreparedOpen opened, bool into_start_document);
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
    // Writes the SVG node editor's paths into the shape it edits, in the
    // document it was opened on, and marks that document for recompositing;
    // nothing while the editor is closed or once that document is gone.
    void apply_svg_editor_shape();

    // Live previews on one layer: stash copies the active layer's pixels
    // (after putting back an older stash); revert writes them back and keeps
    // them; restore writes them back and drops them (false without a stash or
    // when its document is gone). None of them recomposites.
    bool stash_layer_preview();
    void revert_layer_preview();
    bool restore_layer_preview();
    // Ends a live filter preview when it shows on the active layer: the
    // unfiltered pixels go back and the stash is dropped, the chosen filter
    // stays. Called before an edit of that layer, whose result would
    // otherwise be overwritten by the stash later.
    void end_layer_preview_before_edit();

    // The document's own last copied region: placed into a new "Pasted
    // Layer" at its place, or floated 10 pixels right of and below it as a
    // transform. No task when there is none.
    ui::Task paste_as_new_layer();
    ui::Task begin_paste_transform();
    // Applies the transform box floating over the active document, if any.
    void apply_running_transform();

    // The bars around the dock area as the window shows them now.
    dock::Chrome dock_chrome() const;
    // The dock area in window pixels for the current window size.
    ui::Rect dock_area() const;
    // Fits the dock's pane tree to the dock area: the first time from the
    // panels' size limits (or keeping a restored layout's ratios), later
    // keeping the lower-priority side's pixels. Nothing while the area is empty.
    void relayout_dock();
    // The drop target under a window point; none when `allowed` is false
    // (a drag of the Canvas).
    DockDropTarget dock_drop_target_at(ui::Point point, bool allowed) const;
    // Captures the dock into the settings' panel layout and writes the
    // settings file.
    void persist_dock_layout();
    // Writes the settings file; a failure is logged once and shown in the
    // status line (the next save writes the same record).
    void save_settings();

    DocumentTab& active_tab();
    const DocumentTab& active_tab() const;
    // Moves a re-rendered text layer so that its frame's pivot stays at
    // (pivot_x, pivot_y); the new anchor, or none (nothing changed) when the
    // layer has no text data or the result is not finite.
    static std::optional<std::pair<float, float>> rerender_text_layer(engine_api::Engine& engine,
                                                                      std::uint64_t layer_id, TextOrigin origin,
                                                                      float pivot_x, float pivot_y);
    // Ends the active document's running inline text edit: accepted, or
    // cancelled when it created its layer and its text is blank; the task of
    // that handling is dropped. Clears the text box drag either way; true
    // when an edit was running.
    bool finish_inline_text_edit();
    // The open document with this DocumentTab::serial, or none once it closed.
    DocumentTab* document_by_serial(std::uint64_t serial);

    // Plug-ins, told about tool changes, strokes, renders and history steps.
    PluginRegistry plugins;
    float selection_phase = 0.0f;
    // How often the phase wrapped, modulo 3: the outline's animation time,
    // 2 x (turns + phase), wraps every 6 s, a whole number of dash periods.
    std::uint8_t selection_phase_turns = 0;
    Instant last_update_instant;

private:
    App();
    // Moves the selection outline phase on by the time since the last update.
    void advance_selection_phase();
};

// The application folder ("mesk-ordra" under the user's configuration
// folder), created when missing.
std::filesystem::path config_dir();

}  // namespace mesk::ordra_gui
