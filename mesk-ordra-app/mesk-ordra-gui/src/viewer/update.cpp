// Messages of the image viewer and the Enter key. Folder listings run here,
// on the main thread; the selected picture is decoded on the worker pool, one
// at a time, and the grid's thumbnails a few at a time, so large pictures
// never hold up the window.
#include "sidebar/update.hpp"
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/open_task.hpp"
#include "messages/shapes.hpp"
#include "messages/text_edit.hpp"
#include "messages/ticks.hpp"
#include "messages/tool_drags.hpp"
#include "messages/transform.hpp"
#include "messages/viewer.hpp"
#include "viewer/pictures.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/progress.hpp>
#include <mesk/ui/task.hpp>

#include <memory>
#include <system_error>

namespace mesk::ordra_gui {

namespace handlers {

namespace fs = std::filesystem;

namespace {

// Where the first opening starts: the folder last chosen, while it exists,
// else the standard start folder.
fs::path start_folder(const App& app) {
    if (app.settings.viewer_last_dir) {
        fs::path last(*app.settings.viewer_last_dir);
        std::error_code ec;
        if (fs::exists(last, ec)) return last;
    }
    return viewer::default_start_directory();
}

// Hands the wanted preview's decode to the worker pool unless one runs; a
// decode that is no longer wanted answers without its picture.
ui::Task start_preview_decode(App& app) {
    ui::Task done = app.finish_update();
    auto job = app.viewer.take_preview_job();
    if (!job) return done;
    return ui::Task::perform([job = std::move(*job)] {
        return msg::ViewerPreviewLoaded{
            .request = job.request, .path = job.path, .decoded = viewer::decode_preview(job.path, job.stop)};
    });
}

ui::Task edit_current(App& app) {
    const fs::path* selected = app.viewer_open ? app.viewer.selected_path() : nullptr;
    if (selected == nullptr) return app.finish_update();
    return ui::Task::done(msg::ViewerOpenInEditor{*selected});
}

// Enter finishes the active document's pending input first: the crop
// rectangle on show, a transform being placed, a running text edit, then a
// vector-shape edit; with none of them it opens the viewer's picture in the
// editor.
ui::Task viewer_message(App& app, msg::EnterPressed&) {
    if (!app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        if (tab.crop.visible) {
            group::ToolDrags apply = msg::ApplyCrop{};
            return handle(app, apply);
        }
        if (tab.transform) {
            group::Transform apply = msg::TransformApply{};
            return handle(app, apply);
        }
        if (tab.text_edit) {
            group::TextEdit commit = msg::CommitInlineText{};
            return handle(app, commit);
        }
        if (tab.floating_shape || tab.selected_shape) {
            group::Shapes apply = msg::ApplyShapeEdit{};
            return handle(app, apply);
        }
    }
    return edit_current(app);
}

ui::Task viewer_message(App& app, msg::OpenViewer&) {
    app.viewer_open = !app.viewer_open;
    if (app.viewer_open) {
        if (app.viewer.current_dir.empty()) app.viewer = viewer::ViewerState::create(start_folder(app));
        app.viewer.load_full_preview();
    } else {
        viewer::release_pictures(app.viewer);
    }
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerSetSingleView& m) {
    app.viewer.mode = m.mode;
    app.viewer.load_full_preview();
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerSetDirectory& m) {
    app.settings.viewer_last_dir = viewer::display_path(m.folder);
    app.save_settings();
    app.viewer.set_directory(std::move(m.folder));
    app.viewer.load_full_preview();
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerSelectFile& m) {
    if (auto index = viewer::position_of_viewer_file(app.viewer.images, m.file)) {
        app.viewer.current_index = *index;
        app.viewer.load_full_preview();
        app.viewer.mode = viewer::ViewerMode::Viewer;
    }
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerOpenInEditor& m) {
    // The file opens off the window's thread; the viewer closes once its
    // tab is there, or shows why it could not open.
    return files::start_open(
        app, m.file, false,
        [](App& a, const std::filesystem::path& path, const std::string& why) {
            log::error(kAppLogTarget, "Failed to open file from viewer: {}", why);
            a.viewer.preview_error = "Could not edit " + viewer::display_path(path) + ": " + why;
            // Closed while the file was read: the editor's status bar tells it.
            if (!a.viewer_open) show_open_failure(a, path, why);
        },
        [](App& a) {
            a.viewer_open = false;
            viewer::release_pictures(a.viewer);
        });
}

ui::Task viewer_message(App& app, msg::ViewerRefresh&) {
    app.viewer.clear_caches();
    app.viewer.load_full_preview();
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerSetFullscreen& m) {
    app.viewer.fullscreen = m.value;
    if (!app.main_window) return app.finish_update();
    return ui::window_ops::set_fullscreen(m.value);
}

ui::Task viewer_message(App& app, msg::ViewerPreviousImage&) {
    if (app.viewer_open) {
        app.viewer.previous_image();
        app.viewer.load_full_preview();
    }
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerNextImage&) {
    if (app.viewer_open) {
        app.viewer.next_image();
        app.viewer.load_full_preview();
    }
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ViewerEditCurrent&) { return edit_current(app); }

ui::Task viewer_message(App& app, msg::ViewerToggleFolder& m) {
    app.viewer.toggle_folder_expanded(m.folder);
    return app.finish_update();
}

ui::Task viewer_message(App& app, msg::ViewerLoadThumbnails&) {
    if (!app.viewer_open || app.viewer.thumbnail_work) return app.finish_update();
    std::vector<fs::path> paths = app.viewer.pending_thumbnails();
    if (paths.empty()) return app.finish_update();
    for (const fs::path& path : paths) {
        log::debug(viewer::kViewerLogTarget, "Lazy loading thumbnail for: {}", viewer::display_path(path));
        app.viewer.loading_thumbnails.insert(path);
    }
    viewer::WorkFlag stop = viewer::make_work_flag();
    app.viewer.thumbnail_work = stop;
    // The work always answers, stopped or not, so that the next can start.
    // A stop reaches the decoder between its rows, so a large picture is
    // left at once; what it left is no failure and is not reported.
    return ui::Task::perform([visit = app.viewer.thumbnail_visit, paths = std::move(paths), stop = std::move(stop)] {
        msg::ViewerThumbnailsLoaded loaded{.visit = visit, .thumbnails = {}};
        const progress::Scope watched(*stop);
        for (const fs::path& path : paths) {
            if (stop->stop_requested()) break;
            auto thumbnail = viewer::decode_thumbnail(path);
            if (stop->stop_requested()) break;
            loaded.thumbnails.emplace_back(path, std::move(thumbnail));
        }
        return loaded;
    });
}

ui::Task viewer_message(App& app, msg::ViewerThumbnailsLoaded& m) {
    app.viewer.thumbnail_work.reset();
    // Pictures of a folder left, or of a list refreshed, since.
    if (m.visit != app.viewer.thumbnail_visit) return app.finish_update();
    for (auto& [path, thumbnail] : m.thumbnails) app.viewer.store_thumbnail(path, std::move(thumbnail));
    return app.finish_update();
}

ui::Task viewer_message(App& app, msg::ViewerPreviewLoaded& m) {
    // A stale answer only ends the running decode; the wanted one starts.
    app.viewer.store_preview(m.request, m.path, std::move(m.decoded));
    return start_preview_decode(app);
}

ui::Task viewer_message(App& app, msg::ToggleSidebar&) {
    sidebar::set_expanded(app, !app.settings.panel_layout.sidebar_expanded);
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Viewer& m) {
    return std::visit([&](auto& message) { return viewer_message(app, message); }, m);
}

}  // namespace handlers

}  // namespace mesk::ordra_gui
