// Building the application state at start-up.
#include "app/app.hpp"
#include "settings/control_ranges.hpp"
#include "app/status.hpp"
#include "dialogs/image_menu/update.hpp"
#include "document/document_tab.hpp"
#include "document/open_file.hpp"
#include "document/open_task.hpp"
#include "messages/live_filters.hpp"
#include "messages/preferences.hpp"
#include "messages/window.hpp"
#include "dialogs/svg_editor/model.hpp"
#include "dialogs/svg_editor/state.hpp"

#include <mesk/engine_api/vector_text_hooks.hpp>
#include <mesk/ui/task.hpp>
#include "persist/persisted_files.hpp"

#include "plugins/built_in/debug_logger.hpp"
#include "settings/custom_brushes.hpp"
#include "sidebar/tool_groups.hpp"

#include <mesk/support/files.hpp>
#include <mesk/support/known_folders.hpp>
#include <mesk/text/font_catalogue.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace mesk::ordra_gui {

ToolState ToolState::create() {
    ToolState s;
    s.created_at = s.last_input_instant = std::chrono::steady_clock::now();
    return s;
}

std::filesystem::path config_dir() {
    std::filesystem::path base = known_folders::get(known_folders::Folder::RoamingAppData).value_or(".");
    std::filesystem::path dir = base / "mesk-ordra";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows up as failed reads later
    return dir;
}

namespace {

// The system's fonts, enumerated once per run: fonts installed later are seen
// at the next start.
std::shared_ptr<const text::FontCatalogue> system_fonts() {
    static const auto catalogue = std::make_shared<const text::FontCatalogue>(text::FontCatalogue::load_system());
    return catalogue;
}

// A warning of the start-up, in the status line once the window shows it
// (its time starts then); a second one joins the first.
void startup_notice(App& app, std::string text) {
    if (app.status_message) text = app.status_message->text + "  |  " + text;
    app.status_message = StatusMessage{std::move(text), std::chrono::steady_clock::time_point::max(), true};
}

// The settings file, read once; an unusable one is reported in the window
// with the place where it was kept.
AppSettings load_settings(App& app) {
    LoadedSettings loaded = load_settings_from(settings_path());
    if (!loaded.warning) return std::move(loaded.settings);
    log::warn(kSettingsLogTarget, "{}", *loaded.warning);
    std::string what = "The settings could not be read and were reset";
    if (loaded.partial)
        what = fmt::format("Some settings could not be read and were reset: {}", fmt::join(loaded.reset, ", "));
    if (loaded.kept)
        what += fmt::format("; the old file is kept as {}", text::from_utf8_lossy(std::string_view(loaded.kept->native())));
    startup_notice(app, std::move(what));
    return std::move(loaded.settings);
}

// Loads the command-line FILE into the first document, on the road of
// File > Open: the same reading, the same failures (a memory failure among
// them) said in the window, and the file joins the recent files.
void open_startup_file(App& app, const std::filesystem::path& path) {
    auto opened = prepare_open(path);
    if (!opened) {
        log::error(kAppLogTarget, "Failed to open file on startup: {}", opened.error());
        startup_notice(app, open_failure_text(path, opened.error()));
        return;
    }
    const bool warned = !opened->warnings.empty();
    app.adopt_opened(path, std::move(*opened), true);
    // What could not be read waits for the window, as the other start-up notices do.
    if (warned && app.status_message) app.status_message->expiry = std::chrono::steady_clock::time_point::max();
}

// A file of the command line that could not be opened: said in the window.
void open_startup_failed(App& app, const std::filesystem::path& path, const std::string& why) {
    startup_notice(app, open_failure_text(path, why));
    // Shown now for its time, if the window is there already.
    if (app.main_window && app.status_message) app.status_message->expiry = std::chrono::steady_clock::now() + std::chrono::seconds(10);
}

// What the loaded settings give the new state: the text tool's inputs, the
// remembered tool and brush values (not for a screenshot, which shows the
// start values), the dock and the custom brushes.
void start_from_settings(App& app, bool screenshot) {
    const ToolSettings& tools = app.settings.tool_settings;
    const auto finite_or = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    app.text_size_input =
        format_trimmed_number(controls::kTextSize.clamp(finite_or(tools.text_size, ToolSettings{}.text_size)));
    app.text_angle_input = format_trimmed_number(controls::kAngleDegrees.clamp(finite_or(tools.text_angle, 0.0f)));
    // The user's presets first: the remembered preset may be one of them.
    std::string brushes_notice;
    app.tool_state.custom_brushes = load_custom_brushes(&brushes_notice);
    if (!brushes_notice.empty()) startup_notice(app, std::move(brushes_notice));
    if (!screenshot) {
        app.settings.apply_tool_settings(app.tool_state);
        app.active_tool_group = sidebar::tool_group_of(app.tool_state.tool).value_or(sidebar::kFallbackToolGroup);
    }
    app.dock = apply_saved_dock_layout(app.settings.panel_layout);
    set_theme(app.theme, app.settings.theme_preset);
    // The server addresses set in Preferences are the ones the assistant and
    // the image-generation tab start from.
    if (!app.settings.ai_server_url.empty()) app.ai_chat.server_url = app.settings.ai_server_url;
    if (!app.settings.comfy_url.empty()) app.comfyui_url = app.settings.comfy_url;
}

// A panel, floating or side-rail screenshot shows its panel there first; a
// name that is no panel's title skips the step.
void prepare_screenshot_dock(App& app, const ScreenshotRequest& request) {
    if (request.welcome) app.show_welcome = true;
    const std::optional<std::string>* names[] = {&request.panel, &request.floating_panel, &request.auto_hide_panel};
    for (const auto* name : names) {
        if (!*name) continue;
        const PanelId panel = panel_id_from_title(**name);
        if (panel == PanelId::None) return;
        app.dock.show_panel(panel);
        const auto pane = app.dock.pane_of(panel);
        if (!pane) return;
        if (name == &request.floating_panel) app.dock.float_pane(*pane, {app.settings.window.width, app.settings.window.height});
        else if (name == &request.auto_hide_panel) app.dock.auto_hide_pane(*pane, DockEdge::Right);
    }
}

// Saves of the files this program knows (the recent ones, the one of the
// command line) that were interrupted in an earlier run left temporary
// files beside them: removed off the window's thread, those no running save
// owns.
ui::Task remove_stale_save_files(const App& app, const std::optional<std::filesystem::path>& file) {
    std::vector<std::filesystem::path> known;
    for (const RecentFileEntry& entry : app.recent_files) known.emplace_back(entry.path);
    if (file) known.push_back(*file);
    if (known.empty()) return ui::Task::none();
    return ui::Task::perform([known = std::move(known)] {
        for (const auto& path : known) {
            std::error_code ec;
            const auto resolved = std::filesystem::weakly_canonical(path, ec);
            const std::size_t removed = mesk::files::remove_stale_temporaries(ec ? path : resolved);
            if (removed > 0)
                log::info(kAppLogTarget, "removed {} temporary files of interrupted saves of {}", removed,
                          text::from_utf8_lossy(std::string_view(path.native())));
        }
        return msg::Ignored{};
    });
}

}  // namespace

std::pair<App, ui::Task> App::create(std::optional<std::filesystem::path> file,
                                     std::optional<ScreenshotRequest> screenshot, bool open_in_background) {
    // Engines draw vector and text layers through these hooks: install them
    // before the first document exists.
    engine_api::install_vector_text_hooks();
    App app;
    auto engine = engine_api::Engine::create("Untitled", 800, 600, true);
    if (!engine) {
        // 800 x 600 always fits; only an exhausted memory gets here.
        log::error(kAppLogTarget, "{}", engine.error());
        std::abort();
    }
    app.documents.push_back(DocumentTab::from_document(std::move(*engine), "Untitled", std::nullopt, false));
    app.active_document = 0;
    app.start_document_serial = app.documents[0].serial;
    app.tool_state = ToolState::create();
    app.settings = load_settings(app);
    app.font_database = system_fonts();
    app.font_names = app.font_database->families();
    start_from_settings(app, screenshot.has_value());
    app.plugins.register_plugin(std::make_unique<DebugLoggerPlugin>());
    app.last_update_instant = std::chrono::steady_clock::now();
    app.screenshot = std::move(screenshot);
    if (app.screenshot) prepare_screenshot_dock(app, *app.screenshot);
    // A screenshot of a menu opens it by its title.
    if (app.screenshot && app.screenshot->menu) {
        if (auto index = menu_title_index(app.menu_language, *app.screenshot->menu))
            app.open_menu = static_cast<MenuId>(*index);
        else
            log::error(kAppLogTarget, "unknown screenshot menu: {}", *app.screenshot->menu);
    }
    // A screenshot of the command search shows its results for the query.
    if (app.screenshot && app.screenshot->search) {
        app.palette_query = *app.screenshot->search;
        app.palette_open = true;
        app.palette_highlight = 0;
        app.open_menu.reset();
        app.open_submenu = kNoSubmenu;
        app.canvas_context_menu.reset();
        app.brush_context_menu.reset();
        app.layer_context_menu.reset();
    }
    // A screenshot of a dialog opens it by its name (case-sensitive).
    if (app.screenshot && app.screenshot->dialog) {
        const std::string& name = *app.screenshot->dialog;
        if (name == "About") app.open_dialog = DialogKind::About;
        else if (name == "New Image") app.open_dialog = DialogKind::NewImage;
        else if (name == "Preferences") app.open_dialog = DialogKind::Preferences;
        else if (name == "Curves") (void)app.update(msg::OpenDialog{DialogKind::Curves});
        else if (!dialogs::image_menu::open_by_title(app, name))
            log::error(kAppLogTarget, "unknown screenshot dialog: {}", name);
    }
    // A screenshot of the SVG node editor opens it on a sample arrow.
    if (app.screenshot && app.screenshot->svg_editor) {
        if (auto editor = panels::svg_editor::sample_editor()) {
            editor->document_serial = app.active_tab().serial;
            app.svg_editor = std::move(*editor);
            app.open_dialog = DialogKind::SvgEditor;
            app.dialog_offset = {0.0f, 0.0f};
            app.dialog_dragging = false;
            app.dialog_drag_anchor.reset();
        }
    }
    if (auto colors = load_persisted_colors()) {
        // Stored colours come back opaque.
        auto opaque = [](const Rgba8& c) { return pack_rgba(c[0], c[1], c[2], 255); };
        if (colors->fg) app.primary_color = opaque(*colors->fg);
        if (colors->bg) app.secondary_color = opaque(*colors->bg);
        for (const Rgba8& c : colors->recent) app.recent_colors.push_back(pack_rgba(c[0], c[1], c[2], c[3]));
    }
    app.recent_files = load_recent_files();
    app.viewer = viewer::ViewerState::default_value();
    // In the window the file comes in as a task, with its progress, and the
    // window shows at once; else (a screenshot, the tests) it is there at once.
    ui::Task open_file;
    // An empty argument (`mesk ""`) names no file: said so, instead of a
    // failure to open a file of no name.
    if (file && file->empty()) {
        log::error(kAppLogTarget, "Failed to open file on startup: no file name was given");
        startup_notice(app, "Could not open a file: no file name was given");
        file.reset();
    }
    // A relative path names a file of the folder the program started in; the
    // tab and the recent files keep it whole, so it still names that file
    // from anywhere.
    if (file) {
        std::error_code ec;
        if (auto whole = std::filesystem::absolute(*file, ec); !ec) file = std::move(whole);
    }
    // A folder is told as one, not as a picture whose format is unknown.
    if (std::error_code ec; file && std::filesystem::is_directory(*file, ec)) {
        log::error(kAppLogTarget, "Failed to open file on startup: {} is a folder",
                   text::from_utf8_lossy(std::string_view(file->native())));
        startup_notice(app, open_failure_text(*file, "it is a folder, not a picture"));
        file.reset();
    }
    if (file && open_in_background) open_file = files::start_open(app, *file, true, open_startup_failed);
    else if (file) open_startup_file(app, *file);
    // The first document paints with the primary colour.
    app.active_tab().engine.set_brush_color(app.primary_color);
    app.active_tab().engine.set_active_tool(app.tool_state.tool);
    std::vector<ui::Task> start;
    start.push_back(ui::window_ops::get_id([](ui::WindowId id) { return msg::WindowOpened{id}; }));
    start.push_back(std::move(open_file));
    start.push_back(remove_stale_save_files(app, file));
    return {std::move(app), ui::Task::batch(std::move(start))};
}

}  // namespace mesk::ordra_gui
