/*
 * Writes a flattened picture from a pixel buffer the job owns, and reports the outcome in the
 * status bar. export_task moves the pixels into a background job, the job runs export_image_job,
 * and the closure it hands back is applied later with the App. Only that closure touches the App;
 * the job itself works on captured values alone. Errors and exceptions both end as text in one
 * std::expected.
 */
#include "files/export_job.hpp"

#include "app/app.hpp"
#include "app/status.hpp"
#include "tasks/run.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace mesk::ordra_gui::files {

std::expected<void, std::string> export_image_job(PixelBytes pixels, std::uint32_t width,
                                                  std::uint32_t height, const std::filesystem::path& path,
                                                  std::string_view extension) {
    auto engine = engine_api::Engine::create("Untitled", width, height, true);
    if (!engine) return std::unexpected(engine.error());
    // The buffer becomes the only layer added here, at the size of the engine's canvas, so it must
    // hold width x height pixels.
    engine->add_layer_with_pixels("Export", std::move(pixels), width, height);
    return engine->save_flattened_image(path, extension);
}

ui::Task export_task(App& app, std::uint64_t document_serial, PixelBytes pixels, std::uint32_t width,
                     std::uint32_t height, std::filesystem::path path, std::string extension) {
    // filename() returns a temporary that the string_view points into; it lives until the end of
    // the full expression, by which time the text has been converted.
    const std::string name = path.has_filename()
                                 ? text::from_utf8_lossy(std::string_view(path.filename().native()))
                                 : std::string(export_name_fallback());
    tasks::TaskSpec spec{TaskKind::Export, fmt::format("Exporting {}", name), document_serial, false};
    // The closure below is not mutable, so a buffer captured by value could not be moved out of
    // it. Through the shared pointer it can, and copying the closure does not copy the pixels.
    auto shared = std::make_shared<PixelBytes>(std::move(pixels));
    return tasks::start(app, std::move(spec),
                        [shared, width, height, path = std::move(path), extension = std::move(extension)] {
                            std::expected<void, std::string> result;
                            try {
                                // This empties the shared buffer, so the job can run only once.
                                result = export_image_job(std::move(*shared), width, height, path, extension);
                            } catch (const std::exception& e) {
                                result = std::unexpected(fmt::format("Export task failed: {}", e.what()));
                            }
                            auto done = tasks::done([result](App& a) {
                                using namespace std::chrono_literals;
                                if (result) {
                                    log::info(kAppLogTarget, "Export completed");
                                    show_status(a, "Export complete", 5s, false);
                                } else {
                                    log::error(kAppLogTarget, "Failed to export: {}", result.error());
                                    show_status(a, fmt::format("Export failed: {}", result.error()), 8s, true);
                                }
                                return a.finish_update();
                            });
                            // A file that was written is still reported when Cancel came too late;
                            // a failed or stopped export does not set this.
                            done->applies_after_stop = result.has_value();
                            return done;
                        });
}

}  // namespace mesk::ordra_gui::files
